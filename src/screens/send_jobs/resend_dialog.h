#pragma once
// The resend of a bulk-send job with an edited text: to all its recipients or
// only to those that failed. An e-mail starts from the stored templates (the
// job is loaded again first; the job as known serves when that fails). The
// dialog stays open until the server took the resend (a refusal is shown with
// the text kept) and refuses an empty text, or an e-mail without subject, at
// its field.

#include <QCoroTask>

class QWidget;
class SendJobArea;

namespace send_jobs {

// True once the resend went through (its message shown in a snack bar).
QCoro::Task<bool> openResend(QWidget *context, SendJobArea *job, bool onlyFailed);

} // namespace send_jobs

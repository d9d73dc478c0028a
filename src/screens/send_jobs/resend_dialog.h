#pragma once
// The resend of a bulk-send job with an edited text: to all its recipients or
// only to those that failed. The dialog stays open until the server took the
// resend (a refusal is shown with the text kept) and refuses an empty text, or
// an e-mail without subject, at its field.

#include "screens/send_jobs/job_kind.h"

#include <QCoroTask>

class QWidget;

namespace send_jobs {

// True once the resend went through (its message shown in a snack bar).
QCoro::Task<bool> openResend(QWidget *context, JobKind kind, qint64 id, bool onlyFailed, ResendDraft draft);

} // namespace send_jobs

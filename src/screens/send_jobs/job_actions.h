#pragma once
// The changes of a bulk-send job as the jobs page and the job sheet offer
// them: each asks first, then runs the job's change and shows its outcome
// (the server's message or refusal) in a snack bar over `context`.

#include <QCoroTask>

class QWidget;
class SendJobArea;

namespace send_jobs {

QCoro::Task<> retry(QWidget *context, SendJobArea *job);
QCoro::Task<> cancel(QWidget *context, SendJobArea *job);
// True once the server deleted it.
QCoro::Task<bool> remove(QWidget *context, SendJobArea *job);

} // namespace send_jobs

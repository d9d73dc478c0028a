/*
 * Puts a confirmation in front of three changes of a send job. retry and cancel ask through one
 * shared helper and then await the job's own coroutine, so a declined question never reaches the
 * job; remove hands question and call together to confirmedDelete and passes its result on.
 */
#include "screens/send_jobs/job_actions.h"

#include "areas/send_jobs/send_job_area.h"
#include "i18n/i18n.h"
#include "ui/snack_bar.h"
#include "widgets/app_dialog.h"

#include <QPointer>
#include <QWidget>

namespace send_jobs {
namespace {

// The question before a job change, with the cancel label every one of them has.
QCoro::Task<bool> confirmJobAction(QWidget *context, const char *titleKey, const char *messageKey, ConfirmType type)
{
    const app_dialog::ConfirmOptions options{.title = i18n::tr(titleKey), .type = type};
    co_return co_await app_dialog::showAppConfirm(context, i18n::tr(messageKey), i18n::tr(titleKey), options);
}

} // namespace

QCoro::Task<> retry(QWidget *context, SendJobArea *job)
{
    QPointer<QWidget> guard(context);
    // Both pointers are watched because the widget or the job may be destroyed while the question
    // is open; either one gone ends the action just as a declined question does.
    QPointer<SendJobArea> target(job);
    const bool confirmed = co_await confirmJobAction(context, "mkt2.retryFailed", "mkt2.retryFailedMsg", ConfirmType::warning);
    if (!guard || !target || !confirmed)
        co_return;
    const Fetched<QString> outcome = co_await target->retry();
    // A failure text takes precedence; without one the returned value is the message.
    if (guard)
        SnackBar::enqueue(guard, outcome.failure.value_or(outcome.value));
}

QCoro::Task<> cancel(QWidget *context, SendJobArea *job)
{
    QPointer<QWidget> guard(context);
    QPointer<SendJobArea> target(job);
    const bool confirmed = co_await confirmJobAction(context, "mkt2.cancelCampaign", "mkt2.cancelCampaignMsg", ConfirmType::danger);
    if (!guard || !target || !confirmed)
        co_return;
    const std::optional<QString> refusal = co_await target->cancel();
    // A cancel that went through stays silent here; only a refusal gets a snack bar.
    if (guard && refusal)
        SnackBar::enqueue(guard, *refusal);
}

QCoro::Task<bool> remove(QWidget *context, SendJobArea *job)
{
    // The job's owner outlives the question put over it.
    const app_dialog::Delete removeJob = [job] { return job->remove(); };
    co_return co_await app_dialog::confirmedDelete(context, i18n::tr("mkt2.deleteCampaignMsg"), removeJob,
                                                   i18n::tr("mkt2.deleteCampaign"));
}

} // namespace send_jobs

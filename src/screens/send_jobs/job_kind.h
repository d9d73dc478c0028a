#pragma once
// What the jobs page and the job sheet show of a channel (page, texts, icon)
// and of its jobs and recipients.

#include "areas/send_jobs/job_channel.h"
#include "models/send_job.h"

#include <QColor>
#include <QList>
#include <QString>
#include <utility>

namespace send_jobs {

struct KindInfo {
    const char *pageId;
    const char *titleKey;
    const char *subtitleKey;
    const char *icon;          // a Material icon name
};
const KindInfo &infoOf(JobKind kind);

// The colour of the progress bar for a status.
QColor fillColor(const QString &status);
// The first column and the sheet's title: the e-mail subject or the message, with their fallbacks.
QString titleOf(JobKind kind, const SendJob &job);

// The line of the resend dialog saying to how many recipients it goes.
QString resendInfo(qint64 recipients, bool onlyFailed);

// The counts above 0 of the breakdown, in its order.
QList<std::pair<QString, qint64>> queueCounts(const SendJobBreakdown &breakdown);
// The fact rows of the sheet by channel: label and value ("—" for an empty value).
QList<std::pair<QString, QString>> factsOf(JobKind kind, const SendJob &job);

// The action buttons of the sheet, in the order shown.
enum class SheetAction { cancel, retry, resend, resendFailed, remove };
QList<SheetAction> sheetActions(JobKind kind, const SendJob &job, const SendJobBreakdown &breakdown, bool canManage);

// The recipient's two lines under its name: contact, attempts and send time.
QString recipientDetails(JobKind kind, const SendJobRecipient &recipient);

} // namespace send_jobs

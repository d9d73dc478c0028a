#pragma once
// The channel of a bulk-send job and what follows from it (page, endpoint,
// right, texts, columns), with the readings of the server's job and recipient
// objects that the jobs page and the job sheet share.

#include "utils/json.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The channel of a bulk-send job.
enum class JobKind { email, sms, viber };

namespace send_jobs {

struct KindInfo {
    const char *pageId;
    const char *endpoint;      // the job collection, below the REST root
    const char *managePerm;
    const char *titleKey;
    const char *subtitleKey;
    const char *icon;          // a Material icon name
};
const KindInfo &infoOf(JobKind kind);

// ---- Lists ----------------------------------------------------------------------------------

// A list reply: `data` as a list (with the reply's `pagination`), or as an
// object holding the rows under `rowsKey` and its own `pagination`. Elements
// that are not objects are dropped; a null pagination counts as none.
struct ListPage {
    QList<Json> rows;
    std::optional<Json> pagination;
};
ListPage parseList(const Json &reply, const char *rowsKey);

// The total and page count of a list page: the pagination's (the total falls
// back to `totalFallback`, the pages to 1 and never below 1), or the number of
// rows and one page when the reply has no pagination.
struct PageCount {
    qint64 total = 0;
    int pages = 1;
};
PageCount pageCountOf(const ListPage &page, qint64 totalFallback);

// ---- Jobs -------------------------------------------------------------------------------------

// The status as shown: "pending" when missing.
QString shownStatus(const Json &job);
// A job still at work: its status (as sent, none when missing) is "pending" or "processing".
bool isRunning(const Json &job);
// "completed", "failed", "partial" or "cancelled".
bool hasEnded(const QString &status);
// Sent and failed over the total, within 0 and 1 (0 without recipients), and as a rounded percentage.
double progressOf(const Json &job);
int percentOf(const Json &job);
// The colour of the progress bar for a status.
QColor fillColor(const QString &status);
// The first column and the sheet's title: the e-mail subject or the message, with their fallbacks.
QString titleOf(JobKind kind, const Json &job);
// Whether a job matches the search text (lower-cased, trimmed) on its channel's fields.
bool matchesSearch(JobKind kind, const Json &job, const QString &query);
QString jobPath(JobKind kind, qint64 id);

// ---- Resend ---------------------------------------------------------------------------------

// What the resend dialog starts with.
struct ResendDraft {
    QString info;       // the line saying to how many recipients it goes
    QString subject;    // e-mail only
    QString text;       // the HTML body, or the message
};
ResendDraft resendDraft(JobKind kind, const Json &job, bool onlyFailed, const std::optional<Json> &breakdown);
QString resendPath(JobKind kind, qint64 id, bool onlyFailed);
Json resendBody(JobKind kind, const QString &subject, const QString &text);
// What a resend that went through says: the reply's `data` `quota_message`, else "common.success".
QString resendDoneText(const Json &reply);

// ---- The job sheet --------------------------------------------------------------------------

// A detail reply's job and its counts by recipient status: `data` holding the
// job under `job` (counts under `breakdown`), or `data` being the job with its
// own `breakdown`. None when `data` is no object.
struct JobDetail {
    Json job;
    Json breakdown;   // an object, empty when the reply has none
};
std::optional<JobDetail> parseDetail(const Json &reply);

// The recipient statuses, in the order of the queue pills and the filter.
const QStringList &recipientStatuses();
// The counts above 0 of the breakdown, in that order.
QList<std::pair<QString, qint64>> queueCounts(const Json &breakdown);
// The fact rows of the sheet by channel: label and value ("—" for an empty value).
QList<std::pair<QString, QString>> factsOf(JobKind kind, const Json &job);

// The action buttons of the sheet, in the order shown.
enum class SheetAction { cancel, retry, resend, resendFailed, remove };
QList<SheetAction> sheetActions(JobKind kind, const Json &job, const Json &breakdown, bool canManage);

// The recipient's two lines under its name: contact, attempts and send time.
QString recipientDetails(JobKind kind, const Json &recipient);

} // namespace send_jobs

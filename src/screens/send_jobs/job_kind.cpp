#include "screens/send_jobs/job_kind.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "widgets/entity_list.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace send_jobs {
namespace {

QString jobText(const Json &object, const char *key) { return models::asString(models::member(object, key)); }
qint64 jobInt(const Json &object, const char *key) { return models::asInt(models::member(object, key)); }

// The non-empty parts joined by `separator`.
QString joinedParts(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept.join(separator);
}

QString orDash(const QString &value) { return value.isEmpty() ? entity_list::kDash : value; }

} // namespace

const KindInfo &infoOf(JobKind kind)
{
    static const KindInfo kinds[] = {
        {"marketing-email-campaigns", "/email-jobs", "email_campaigns.manage", "mkt2.emailJobsTitle",
         "mkt2.emailJobsSubtitle", "outgoing_mail"},
        {"marketing-sms-campaigns", "/sms-jobs", "sms_campaigns.manage", "mkt2.smsJobsTitle", "mkt2.smsJobsSubtitle",
         "sms"},
        {"marketing-viber-campaigns", "/viber-jobs", "viber_campaigns.manage", "mkt2.viberJobsTitle",
         "mkt2.viberJobsSubtitle", "chat_bubble_outline"},
    };
    return kinds[int(kind)];
}

ListPage parseList(const Json &reply, const char *rowsKey)
{
    const Json &data = models::member(reply, "data");
    const Json *rows = nullptr;
    const Json *pagination = nullptr;
    if (data.is_array()) {
        rows = &data;
        pagination = &models::member(reply, "pagination");
    } else if (data.is_object()) {
        rows = &models::member(data, rowsKey);
        pagination = &models::member(data, "pagination");
    }
    ListPage page;
    if (rows && rows->is_array()) {
        for (const Json &row : *rows) {
            if (row.is_object())
                page.rows.append(row);
        }
    }
    if (pagination && !pagination->is_null())
        page.pagination = *pagination;
    return page;
}

PageCount pageCountOf(const ListPage &page, qint64 totalFallback)
{
    if (!page.pagination)
        return {qint64(page.rows.size()), 1};
    const qint64 pages = models::asInt(models::member(*page.pagination, "pages"), 1);
    return {models::asInt(models::member(*page.pagination, "total"), totalFallback),
            int(std::clamp<qint64>(pages, 1, 1'000'000))};
}

QString shownStatus(const Json &job) { return models::asString(models::member(job, "status"), QStringLiteral("pending")); }

bool isRunning(const Json &job)
{
    const QString status = jobText(job, "status");
    return status == u"pending" || status == u"processing";
}

bool hasEnded(const QString &status)
{
    return status == u"completed" || status == u"failed" || status == u"partial" || status == u"cancelled";
}

double progressOf(const Json &job)
{
    const qint64 total = jobInt(job, "total_recipients");
    if (total < 1)
        return 0;
    const double done = double(jobInt(job, "sent_count")) + double(jobInt(job, "failed_count"));
    return std::clamp(done / double(total), 0.0, 1.0);
}

int percentOf(const Json &job) { return int(std::lround(progressOf(job) * 100)); }

QColor fillColor(const QString &status)
{
    if (status == u"completed")
        return palette::green;
    if (status == u"failed")
        return palette::red;
    if (status == u"partial")
        return palette::amber;
    return T::accent;
}

QString titleOf(JobKind kind, const Json &job)
{
    if (kind == JobKind::email)
        return models::asString(models::member(job, "subject"), i18n::tr("mkt2.noSubject"));
    return models::asString(models::member(job, "message"), i18n::tr("mkt2.noMessage"));
}

bool matchesSearch(JobKind kind, const Json &job, const QString &query)
{
    if (query.isEmpty())
        return true;
    static const QList<QList<const char *>> fields = {{"subject", "sender_email", "sender_name"},
                                                      {"message"},
                                                      {"message", "sender", "account_label"}};
    const QString wanted = query.toLower();
    const QList<const char *> &keys = fields.at(int(kind));
    return std::any_of(keys.cbegin(), keys.cend(),
                       [&](const char *key) { return jobText(job, key).toLower().contains(wanted); });
}

QString jobPath(JobKind kind, qint64 id)
{
    return QString::fromLatin1(infoOf(kind).endpoint) + u'/' + QString::number(id);
}

ResendDraft resendDraft(JobKind kind, const Json &job, bool onlyFailed, const std::optional<Json> &breakdown)
{
    qint64 n = jobInt(job, "total_recipients");
    if (onlyFailed) {
        const bool counted = breakdown && !models::member(*breakdown, "failed").is_null();
        n = counted ? models::asInt(models::member(*breakdown, "failed")) : jobInt(job, "failed_count");
    }
    ResendDraft draft;
    draft.info = i18n::trv(QString::fromLatin1(onlyFailed ? "mkt2.resendFailedOnlyN" : "mkt2.resendSameN"),
                           {{QStringLiteral("n"), n}});
    draft.subject = models::asString(models::memberElse(job, "subject_template", "subject"));
    draft.text = kind == JobKind::email
                     ? models::asString(models::memberElse(job, "body_html_template", "body_text_template"))
                     : jobText(job, "message");
    return draft;
}

QString resendPath(JobKind kind, qint64 id, bool onlyFailed)
{
    return jobPath(kind, id) + (onlyFailed ? QStringLiteral("/resend-failed") : QStringLiteral("/resend"));
}

Json resendBody(JobKind kind, const QString &subject, const QString &text)
{
    Json body = Json::object();
    if (kind == JobKind::email) {
        body["subject"] = subject;
        body["body_html"] = text;
    } else {
        body["message"] = text;
    }
    return body;
}

QString resendDoneText(const Json &reply)
{
    const Json &data = models::member(reply, "data");
    const QString message = data.is_object() ? jobText(data, "quota_message") : QString();
    return message.isEmpty() ? i18n::tr("common.success") : message;
}

std::optional<JobDetail> parseDetail(const Json &reply)
{
    const Json &data = models::member(reply, "data");
    if (!data.is_object())
        return std::nullopt;
    const Json &nested = models::member(data, "job");
    const Json &job = nested.is_object() ? nested : data;
    const Json &breakdown = models::member(nested.is_object() ? data : job, "breakdown");
    return JobDetail{job, breakdown.is_object() ? breakdown : Json::object()};
}

const QStringList &recipientStatuses()
{
    static const QStringList statuses = {QStringLiteral("pending"), QStringLiteral("sending"), QStringLiteral("sent"),
                                         QStringLiteral("failed"), QStringLiteral("cancelled")};
    return statuses;
}

QList<std::pair<QString, qint64>> queueCounts(const Json &breakdown)
{
    QList<std::pair<QString, qint64>> counts;
    for (const QString &status : recipientStatuses()) {
        const qint64 count = models::asInt(models::member(breakdown, status.toLatin1().constData()));
        if (count > 0)
            counts.append({status, count});
    }
    return counts;
}

QList<std::pair<QString, QString>> factsOf(JobKind kind, const Json &job)
{
    const QString dot = QStringLiteral(" · ");
    QList<std::pair<QString, QString>> facts;
    if (kind == JobKind::email) {
        facts.append({i18n::tr("mkt2.sender"), joinedParts({jobText(job, "sender_name"), jobText(job, "sender_email")}, dot)});
        QString account = jobText(job, "account_label");
        if (account.isEmpty() && models::asBool(models::member(job, "use_system_email")))
            account = i18n::tr("mkt2.systemAccount");
        facts.append({i18n::tr("mkt2.account"), account});
        facts.append({i18n::tr("mkt2.createdBy"), jobText(job, "user_name")});
    } else {
        if (kind == JobKind::viber) {
            facts.append({i18n::tr("mkt2.sender"), joinedParts({jobText(job, "account_label"), jobText(job, "sender")}, dot)});
            facts.append({i18n::tr("mkt2.account"), jobText(job, "account_label")});
        }
        facts.append({i18n::tr("mkt2.createdBy"), jobText(job, "created_by_name")});
    }
    const std::optional<QDateTime> created = models::asDate(models::member(job, "created_at"));
    facts.append({i18n::tr("mkt2.created"), created ? i18n::fmtDateTime(*created) : QString()});
    for (auto &fact : facts)
        fact.second = orDash(fact.second);
    return facts;
}

QList<SheetAction> sheetActions(JobKind kind, const Json &job, const Json &breakdown, bool canManage)
{
    if (!canManage)
        return {};
    const QString status = shownStatus(job);
    const bool running = status == u"pending" || status == u"processing";
    QList<SheetAction> actions;
    if (kind == JobKind::email && running)
        actions.append(SheetAction::cancel);
    if (kind == JobKind::email && !running && jobInt(job, "failed_count") > 0)
        actions.append(SheetAction::retry);
    actions.append(SheetAction::resend);
    if (kind == JobKind::sms && models::asInt(models::member(breakdown, "failed")) > 0)
        actions.append(SheetAction::resendFailed);
    if (!running)
        actions.append(SheetAction::remove);
    return actions;
}

QString recipientDetails(JobKind kind, const Json &recipient)
{
    QStringList parts;
    parts.append(jobText(recipient, kind == JobKind::email ? "recipient_email" : "recipient_mobile"));
    parts.append(i18n::tr("mkt2.attempts") + QStringLiteral(": ") + QString::number(jobInt(recipient, "attempt_count")));
    if (const std::optional<QDateTime> sent = models::asDate(models::member(recipient, "sent_at")))
        parts.append(i18n::tr("mkt2.sentAt") + QStringLiteral(": ") + i18n::fmtShortDateTime(*sent));
    return joinedParts(parts, QStringLiteral(" · "));
}

} // namespace send_jobs

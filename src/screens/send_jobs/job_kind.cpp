/*
 * Holds the rules by which the send job views differ between email, SMS and Viber, and turns job
 * data into texts, colours and action lists. The functions create no widgets and keep no state, so
 * a view can call them again on each rebuild. The choices depend on the channel, the job's shown
 * status and the recipient counts; missing texts are dropped from joined lines or replaced by a
 * dash.
 */
#include "screens/send_jobs/job_kind.h"

#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "widgets/entity_list.h"

#include <QDateTime>
#include <QStringList>

namespace send_jobs {
namespace {

// The non-empty parts joined by `separator`.
QString joinedParts(const QStringList &parts, const QString &separator)
{
    // Empty parts are left out before joining, so a lone sender name gets no dangling separator
    // and all-empty input gives an empty string, which factsOf then turns into a dash.
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept.join(separator);
}

QString orDash(const QString &value) { return value.isEmpty() ? i18n::kDash : value; }

} // namespace

const KindInfo &infoOf(JobKind kind)
{
    static const KindInfo kinds[] = {
        {"marketing-email-campaigns", "mkt2.emailJobsTitle", "mkt2.emailJobsSubtitle", "outgoing_mail"},
        {"marketing-sms-campaigns", "mkt2.smsJobsTitle", "mkt2.smsJobsSubtitle", "sms"},
        {"marketing-viber-campaigns", "mkt2.viberJobsTitle", "mkt2.viberJobsSubtitle", "chat_bubble_outline"},
    };
    // The enum value is the index, so the rows must stay in the order of JobKind, and a new kind
    // needs its row at the matching position. The array is static, which keeps the returned
    // reference valid.
    return kinds[int(kind)];
}

QColor fillColor(const QString &status)
{
    if (status == u"completed")
        return palette::green;
    if (status == u"failed")
        return palette::red;
    if (status == u"partial")
        return palette::amber;
    // Covers the running states as well as a status not named above.
    return T::accent;
}

QString titleOf(JobKind kind, const SendJob &job)
{
    if (kind == JobKind::email)
        return job.subject.value_or(i18n::tr("mkt2.noSubject"));
    return job.message.value_or(i18n::tr("mkt2.noMessage"));
}

QString resendInfo(qint64 recipients, bool onlyFailed)
{
    return i18n::trv(QString::fromLatin1(onlyFailed ? "mkt2.resendFailedOnlyN" : "mkt2.resendSameN"),
                     {{QStringLiteral("n"), recipients}});
}

QList<std::pair<QString, qint64>> queueCounts(const SendJobBreakdown &breakdown)
{
    QList<std::pair<QString, qint64>> counts;
    for (const auto &[status, count] : breakdown.counts) {
        if (count > 0)
            counts.append({status, count});
    }
    return counts;
}

QList<std::pair<QString, QString>> factsOf(JobKind kind, const SendJob &job)
{
    const QString dot = QStringLiteral(" · ");
    QList<std::pair<QString, QString>> facts;
    if (kind == JobKind::email) {
        facts.append({i18n::tr("mkt2.sender"), joinedParts({job.senderName, job.senderEmail}, dot)});
        QString account = job.accountLabel;
        // The system account is named only if the job has no account label of its own; a label
        // wins even when useSystemEmail is set.
        if (account.isEmpty() && job.useSystemEmail)
            account = i18n::tr("mkt2.systemAccount");
        facts.append({i18n::tr("mkt2.account"), account});
        facts.append({i18n::tr("mkt2.createdBy"), job.userName});
    } else {
        if (kind == JobKind::viber) {
            facts.append({i18n::tr("mkt2.sender"), joinedParts({job.accountLabel, job.sender}, dot)});
            facts.append({i18n::tr("mkt2.account"), job.accountLabel});
        }
        facts.append({i18n::tr("mkt2.createdBy"), job.createdByName});
    }
    facts.append({i18n::tr("mkt2.created"), job.createdAt ? i18n::fmtDateTime(*job.createdAt) : QString()});
    // One pass at the end puts the dash in, so the branches above may append empty values. It
    // needs the reference to change the list itself.
    for (auto &fact : facts)
        fact.second = orDash(fact.second);
    return facts;
}

// Decides which buttons a manager gets, in display order. A finished email job with failedCount 2
// gives retry, resend and remove; a running one gives cancel and resend. A running SMS job with
// one failed recipient gives resend and resendFailed. Without the right the list is empty.
QList<SheetAction> sheetActions(JobKind kind, const SendJob &job, const SendJobBreakdown &breakdown, bool canManage)
{
    if (!canManage)
        return {};
    const QString status = job.shownStatus();
    const bool running = status == u"pending" || status == u"processing";
    QList<SheetAction> actions;
    if (kind == JobKind::email && running)
        actions.append(SheetAction::cancel);
    if (kind == JobKind::email && !running && job.failedCount > 0)
        actions.append(SheetAction::retry);
    actions.append(SheetAction::resend);
    if (kind == JobKind::sms && breakdown.count(QStringLiteral("failed")).value_or(0) > 0)
        actions.append(SheetAction::resendFailed);
    if (!running)
        actions.append(SheetAction::remove);
    return actions;
}

QString recipientDetails(JobKind kind, const SendJobRecipient &recipient)
{
    QStringList parts;
    parts.append(kind == JobKind::email ? recipient.email : recipient.mobile);
    // Attempts are listed even at 0, so the line is never empty; a missing address or number is
    // dropped by joinedParts.
    parts.append(i18n::tr("mkt2.attempts") + QStringLiteral(": ") + QString::number(recipient.attempts));
    if (recipient.sentAt)
        parts.append(i18n::tr("mkt2.sentAt") + QStringLiteral(": ") + i18n::fmtShortDateTime(*recipient.sentAt));
    return joinedParts(parts, QStringLiteral(" · "));
}

} // namespace send_jobs

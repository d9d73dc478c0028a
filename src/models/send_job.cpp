/*
 * Turns the server's JSON for bulk-send jobs into plain structs and derives the state and progress
 * shown from them. A detail reply goes through SendJobDetail, which finds the job and its
 * breakdown and hands each to its own reader. A missing status is kept as none, and the shown
 * status turns it into "pending" later.
 */
#include "models/send_job.h"

#include "models/readers.h"

#include <algorithm>
#include <cmath>

using namespace models;

SendJob SendJob::fromJson(const Json &o)
{
    return SendJob{
        .id = asInt(member(o, "id")),
        .status = textOrNone(member(o, "status")),
        .subject = textOrNone(member(o, "subject")),
        .message = textOrNone(member(o, "message")),
        .senderName = textAt(o, "sender_name"),
        .senderEmail = textAt(o, "sender_email"),
        .accountLabel = textAt(o, "account_label"),
        .sender = textAt(o, "sender"),
        .campaignName = textAt(o, "campaign_name"),
        .useSystemEmail = asBool(member(o, "use_system_email")),
        .userName = textAt(o, "user_name"),
        .createdByName = textAt(o, "created_by_name"),
        .createdAt = asDate(member(o, "created_at")),
        .sentCount = asInt(member(o, "sent_count")),
        .failedCount = asInt(member(o, "failed_count")),
        .totalRecipients = asIntOrNull(member(o, "total_recipients")),
        .errorMessage = textAt(o, "error_message"),
        .subjectTemplate = asString(memberElse(o, "subject_template", "subject")),
        .bodyTemplate = asString(memberElse(o, "body_html_template", "body_text_template")),
    };
}

// Compares the status as sent, so a job without one is not running although it is shown as
// "pending"; hasEnded() is false for it too.
bool SendJob::isRunning() const { return status == u"pending" || status == u"processing"; }

bool SendJob::hasEnded() const
{
    const QString shown = shownStatus();
    return shown == u"completed" || shown == u"failed" || shown == u"partial" || shown == u"cancelled";
}

double SendJob::progress() const
{
    // A missing total counts as 0 here, so this also keeps the division below from a zero or
    // negative divisor.
    if (total() < 1)
        return 0;
    // Each count is converted before the sum, which avoids integer division and integer overflow.
    // With 30 sent, 15 failed and a total of 60 the result is 0.75; 12 done of 10 is held at 1.
    const double done = double(sentCount) + double(failedCount);
    return std::clamp(done / double(total()), 0.0, 1.0);
}

// Rounding can reach 100 before the job is done: 999 of 1000 gives 99.9, shown as 100.
int SendJob::percent() const { return int(std::lround(progress() * 100)); }

const QStringList &SendJobBreakdown::statuses()
{
    static const QStringList statuses = {QStringLiteral("pending"), QStringLiteral("sending"), QStringLiteral("sent"),
                                         QStringLiteral("failed"), QStringLiteral("cancelled")};
    return statuses;
}

SendJobBreakdown SendJobBreakdown::fromJson(const Json &o)
{
    SendJobBreakdown breakdown;
    for (const QString &status : statuses()) {
        const Json &value = member(o, status.toLatin1().constData());
        // A count of 0 is kept as an entry, while a null one is left out; count() relies on this
        // to tell "none sent" from "not given".
        if (!value.is_null())
            breakdown.counts.append({status, asInt(value)});
    }
    return breakdown;
}

std::optional<qint64> SendJobBreakdown::count(const QString &status) const
{
    for (const auto &[given, count] : counts) {
        if (given == status)
            return count;
    }
    return std::nullopt;
}

SendJobDetail SendJobDetail::fromJson(const Json &data)
{
    const Json &nested = member(data, "job");
    const Json &job = nested.is_object() ? nested : data;
    // Both arms name the same object, since job is data itself when nothing is nested. The
    // breakdown is thus read beside "job", not inside it.
    return SendJobDetail{SendJob::fromJson(job), SendJobBreakdown::fromJson(member(nested.is_object() ? data : job, "breakdown"))};
}

SendJobRecipient SendJobRecipient::fromJson(const Json &o)
{
    return SendJobRecipient{
        .name = personName(o, "recipient_first_name", "recipient_last_name"),
        .companyName = textAt(o, "recipient_company_name"),
        .status = textOrNone(member(o, "status")),
        .email = textAt(o, "recipient_email"),
        .mobile = textAt(o, "recipient_mobile"),
        .attempts = asInt(member(o, "attempt_count")),
        .sentAt = asDate(member(o, "sent_at")),
        .lastError = textAt(o, "last_error"),
    };
}

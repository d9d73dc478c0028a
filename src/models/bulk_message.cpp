/*
 * Reads the server's replies around a bulk send into plain structs: sender accounts, a recipient
 * preview and the outcome with its failures. Each reader works alone on one JSON object, except
 * that the outcome reads its failures through BulkFailure.
 */
#include "models/bulk_message.h"

#include "models/readers.h"

using namespace models;

SenderAccount SenderAccount::fromJson(const Json &o)
{
    // Any other owner type, a missing one included, falls into the "company" group, so the group
    // is one of three values.
    const QString owner = textAt(o, "owner_type");
    return SenderAccount{
        .key = textAt(o, "id"),
        .group = owner == u"system" || owner == u"user" ? owner : QStringLiteral("company"),
        .label = textAt(o, "account_label"),
        .emailAddress = textAt(o, "email_address"),
        .senderId = textAt(o, "sender_id"),
        .ownerUserName = textAt(o, "owner_user_name"),
    };
}

BulkPreview BulkPreview::fromJson(const Json &o)
{
    constexpr qint64 fallback = 500;
    // The fallback is used twice: for a missing value, and below for one under 1. So 0 and -5 both
    // give 500, while 1 stays 1.
    const qint64 max = asInt(member(o, "max_recipients"), fallback);
    return BulkPreview{
        .total = asInt(member(o, "total")),
        .withMobile = asInt(member(o, "with_mobile")),
        .uniqueMobiles = asInt(member(o, "unique_mobiles")),
        .withEmail = asInt(member(o, "with_email")),
        .uniqueEmails = asInt(member(o, "unique_emails")),
        .maxRecipients = max < 1 ? fallback : max,
    };
}

BulkFailure BulkFailure::fromJson(const Json &o)
{
    return BulkFailure{textAt(o, "mobile"), textAt(o, "name"), textAt(o, "error")};
}

BulkSendResult BulkSendResult::fromJson(const Json &o)
{
    // The raw values are kept because hasCounts must tell a missing count from a zero: a reply
    // with only "failed": 0 has counts, one with neither field has none, though both read as 0. In
    // the same way a null job id stays unset instead of becoming job 0.
    const Json &queued = memberElse(o, "queued", "sent");
    const Json &failed = member(o, "failed");
    const Json &jobId = member(o, "job_id");
    const Json &failures = member(o, "failures");
    return BulkSendResult{
        .sent = asInt(queued),
        .failed = asInt(failed),
        .total = asInt(member(o, "total")),
        .hasCounts = !queued.is_null() || !failed.is_null(),
        .quotaRejected = asInt(member(o, "quota_rejected")),
        .quotaMessage = textAt(o, "quota_message"),
        .jobId = jobId.is_null() ? std::nullopt : std::optional<qint64>(asInt(jobId)),
        .totalRecipients = asInt(member(o, "total_recipients")),
        .failures = objectRows(failures, &BulkFailure::fromJson),
    };
}

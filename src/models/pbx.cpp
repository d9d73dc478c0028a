/*
 * Reads PBX accounts, their numbers and the AI rules from the server's JSON, and works out the
 * texts shown for them. An account reads its numbers through the number's own reader. The
 * operator's name is settled later, when asked for, because it may need the user list, which the
 * JSON of a number does not carry.
 */
#include "models/pbx.h"

#include "i18n/dash.h"
#include "models/readers.h"

using namespace models;

PbxNumber PbxNumber::fromJson(const Json &o)
{
    PbxNumber number{
        .id = asInt(member(o, "id")),
        .phoneNumber = textAt(o, "phone_number"),
        .extension = textAt(o, "extension"),
        .label = textAt(o, "label"),
        .assignedUserId = asIntOrNull(member(o, "assigned_user_id")),
        .assignedFirstName = QString(),
        .assignedLastName = QString(),
        .assignedEmail = QString(),
    };
    // Without an object here the three assigned texts stay empty, which is what sends
    // assignedName() on to the user list.
    if (const Json &user = member(o, "assigned_user"); user.is_object()) {
        number.assignedFirstName = textAt(user, "first_name");
        number.assignedLastName = textAt(user, "last_name");
        number.assignedEmail = textAt(user, "email");
    }
    return number;
}

QString PbxNumber::assignedName(const QList<User> &users) const
{
    // The sources are tried in turn: joined name, email, then the id. With both texts empty and id
    // 7, a user 7 in the list gives their full name; without one the result is "User #7".
    if (const QString name = joinedName(assignedFirstName, assignedLastName); !name.isEmpty())
        return name;
    if (!assignedEmail.isEmpty())
        return assignedEmail;
    // An id of 0 means nobody, the same as no id.
    if (!assignedUserId || *assignedUserId == 0)
        return QString();
    for (const User &u : users) {
        if (u.id == *assignedUserId)
            return u.fullName();
    }
    return QStringLiteral("User #") + QString::number(*assignedUserId);
}

PbxAccount PbxAccount::fromJson(const Json &o)
{
    PbxAccount account{
        .id = asInt(member(o, "id")),
        .accountLabel = textOrNone(member(o, "account_label")),
        .provider = textOrNone(member(o, "provider")),
        .webhookSecret = textAt(o, "webhook_secret"),
        .connectionStatus = textAt(o, "connection_status"),
        .isActive = asBool(member(o, "is_active")),
        .aiEnabled = asBool(member(o, "ai_enabled")),
        .aiSystemPrompt = textAt(o, "ai_system_prompt"),
        .transcriptLanguage = textOrNone(member(o, "transcript_language")),
        .atcBaseUrl = textAt(o, "atc_base_url"),
        .atcAuthKey = textAt(o, "atc_auth_key"),
        .autoCreateLead = asBool(member(o, "auto_create_lead")),
        .syncAutoCreateLead = asBool(member(o, "sync_auto_create_lead")),
        .lastEventAt = asDate(member(o, "last_event_at")),
        .lastErrorMessage = textAt(o, "last_error_message"),
        .numbers = {},
    };
    // Entries that are no objects are dropped and the other numbers kept, so one bad entry does
    // not cost the whole account.
    if (const Json &numbers = member(o, "numbers"); numbers.is_array())
        account.numbers = parseObjects(numbers, &PbxNumber::fromJson, NonObjects::Skip);
    return account;
}

QString PbxAccount::shownLabel() const { return accountLabel.value_or(i18n::kDash); }

PbxRule PbxRule::fromJson(const Json &o)
{
    // An empty text is kept as an empty description, distinct from none.
    const Json &description = member(o, "description");
    return PbxRule{
        .id = asInt(member(o, "id")),
        .pbxAccountId = asIntOrNull(member(o, "pbx_account_id")),
        .name = textAt(o, "name"),
        .description = description.is_string() ? std::optional<QString>(asString(description)) : std::nullopt,
        .instructions = textAt(o, "instructions"),
        .isActive = asBool(member(o, "is_active")),
    };
}

namespace pbx {

// A key added here also needs a branch in providerLabel(), or its raw key is shown.
QStringList providerKeys() { return {QStringLiteral("viva"), QStringLiteral("ucom"), QStringLiteral("generic")}; }

QString providerLabel(const QString &provider)
{
    if (provider == u"viva")
        return QStringLiteral("VIVA Armenia");
    if (provider == u"ucom")
        return QStringLiteral("Ucom");
    if (provider == u"generic")
        return QStringLiteral("Generic / Asterisk webhook");
    return provider;
}

} // namespace pbx

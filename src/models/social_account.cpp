/*
 * Reads social accounts, their stored settings and credentials, connect offers and reply rules
 * from JSON, and words the results of Facebook syncs for display. Fields known by name go into
 * struct members, while PresentTexts keeps the non-null members of an object as text by key, for
 * settings that differ by platform. The account detail and the credentials both build on it. The
 * sync texts share one helper for the error list, which gives an empty string when there is
 * nothing to report.
 */
#include "models/social_account.h"

#include "i18n/i18n.h"
#include "models/readers.h"

#include <QStringList>

namespace {

// For the list ["a", "b"] this gives "⚠ a, b". Anything but a non-empty array gives an empty
// string, which the callers use to leave the error line out.
QString joinedErrors(const Json &errors)
{
    if (!errors.is_array() || errors.empty())
        return QString();
    return QStringLiteral("⚠ ") + models::textForms(errors).join(QStringLiteral(", "));
}

} // namespace

SocialAccountRow SocialAccountRow::fromJson(const Json &object)
{
    SocialAccountRow row;
    row.id = models::asInt(models::member(object, "id"));
    row.platform = models::textAt(object, "platform");
    row.accountName = models::textAt(object, "account_name");
    row.ownerType = models::textAt(object, "owner_type");
    row.connectionStatus = models::textAt(object, "connection_status");
    row.isActive = models::asBool(models::member(object, "is_active"));
    row.followers = models::asInt(models::member(object, "followers_count"));
    row.following = models::asInt(models::member(object, "following_count"));
    row.posts = models::asInt(models::member(object, "posts_count"));
    row.lastErrorMessage = models::textAt(object, "last_error_message");
    row.lastSyncAt = models::asDate(models::memberElse(object, "last_sync_at", "last_synced_at"));
    // Keeps the object whole, with the fields not read above; other input is replaced by an empty
    // object, so raw is an object after reading.
    row.raw = object.is_object() ? object : Json::object();
    return row;
}

PresentTexts PresentTexts::of(const Json &object)
{
    PresentTexts present;
    if (!object.is_object())
        return present;
    for (const auto &item : object.items()) {
        // Null members are skipped, but false, 0 and an empty string are stored, so find() returns
        // a value for them and none for a null or missing key.
        if (!item.value().is_null())
            present.texts_.insert(QString::fromStdString(item.key()), models::textForm(item.value()));
    }
    return present;
}

std::optional<QString> PresentTexts::find(const QString &key) const
{
    const auto it = texts_.constFind(key);
    return it == texts_.cend() ? std::nullopt : std::optional<QString>(*it);
}

SocialAccountDetail SocialAccountDetail::fromJson(const Json &object)
{
    SocialAccountDetail account;
    account.id = models::asInt(models::member(object, "id"));
    account.platform = models::textAt(object, "platform");
    account.accountName = models::textAt(object, "account_name");
    account.accountId = models::textAt(object, "account_id");
    account.profileUrl = models::textAt(object, "profile_url");
    account.followers = models::asInt(models::member(object, "followers_count"));
    account.ownerType = models::textAt(object, "owner_type");
    account.aiEnabled = models::asBool(models::member(object, "ai_enabled"));
    account.aiPrompt = models::textAt(object, "ai_system_prompt");
    account.autoCreateLead = models::asBool(models::member(object, "auto_create_lead"));
    account.isActive = models::asBool(models::member(object, "is_active"));
    // Covers the whole object, so the fields read above are in here as well, next to the
    // platform's own settings.
    account.texts = PresentTexts::of(object);
    return account;
}

SocialCredentials SocialCredentials::fromJson(const Json &object)
{
    SocialCredentials credentials;
    credentials.texts = PresentTexts::of(object);
    const Json &extra = models::member(object, "extra_config");
    // The settings may arrive as an object or as a text holding one, which is parsed first.
    // PresentTexts::of gives an empty set for whatever turns out not to be an object.
    credentials.extraConfig = PresentTexts::of(extra.is_string() ? json::parse(models::textForm(extra).toUtf8()) : extra);
    return credentials;
}

namespace {

bool isTrue(const Json &object, const char *key)
{
    const Json &value = models::member(object, key);
    // The type is checked first because get<bool>() throws on a value that is not a boolean. The
    // number 1 and the text "true" therefore count as off.
    return value.is_boolean() && value.get<bool>();
}

} // namespace

SocialConnectOffer SocialConnectOffer::facebook(const Json &object)
{
    return {isTrue(object, "enabled"), models::textAt(object, "app_id")};
}

SocialConnectOffer SocialConnectOffer::whatsAppCoexistence(const Json &object)
{
    // Both flags must be true: "enabled" alone leaves this sign-up off. The app id stays empty, as
    // it is read for Facebook alone.
    return {isTrue(object, "enabled") && isTrue(object, "coexistence_enabled"), QString()};
}

SocialConnectOffer SocialConnectOffer::instagramLogin(const Json &object)
{
    return {isTrue(object, "available"), QString()};
}

SocialAccountTotals SocialAccountTotals::of(const QList<SocialAccountRow> &accounts)
{
    SocialAccountTotals totals;
    totals.total = int(accounts.size());
    for (const SocialAccountRow &account : accounts) {
        if (account.connectionStatus == u"connected")
            ++totals.connected;
        // Followers and posts are summed over all accounts, connected or not; the status affects
        // nothing but the connected count.
        totals.followers += account.followers;
        totals.posts += account.posts;
    }
    return totals;
}

// Takes the reply's data itself, unlike socialFullSyncText, which takes the whole reply and looks
// up "data" in it.
QString socialCommentSyncText(const Json &data)
{
    const auto count = [&data](const char *key) { return QString::number(models::asInt(models::member(data, key))); };
    // The server's names are mapped to the placeholders of the translated text: "posts_scanned": 3
    // fills "posts" with "3".
    QString text = i18n::trv(QStringLiteral("social.comments.syncResult"),
                             {{QStringLiteral("posts"), count("posts_scanned")},
                              {QStringLiteral("created"), count("comments_created")},
                              {QStringLiteral("updated"), count("comments_updated")},
                              {QStringLiteral("replied"), count("replies_matched")}});
    const QString errors = joinedErrors(models::member(data, "errors"));
    if (!errors.isEmpty())
        text += QLatin1Char('\n') + errors;
    return text;
}

QString socialFullSyncText(const Json &reply)
{
    const Json &data = models::member(reply, "data");
    QStringList lines = {models::textAt(reply, "message")};
    const Json &page = models::member(data, "page");
    // The page line is added just when the reply describes a page; otherwise the text goes on with
    // the counts.
    if (page.is_object()) {
        lines << models::textAt(page, "name") + QStringLiteral(" — ") + i18n::tr("mkt2.sa.followers") + QStringLiteral(": ")
                     + models::textAt(page, "followers");
    }
    lines << i18n::tr("mkt2.sa.posts") + QStringLiteral(": ") + models::textAt(data, "posts_count");
    lines << i18n::tr("mkt2.sa.conversations") + QStringLiteral(": ") + models::textAt(data, "conversations_count");
    lines << i18n::tr("mkt2.sa.webhookSubscribed") + QStringLiteral(": ")
                 + i18n::tr(models::asBool(models::member(data, "webhook_subscribed")) ? "common.yes" : "common.no");
    lines << joinedErrors(models::member(data, "errors"));
    // Drops the message and error lines when they are empty, so no blank lines appear. A null
    // QString equals an empty one, and the labelled lines stay because they hold at least their ":
    // ".
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

SocialRule SocialRule::fromJson(const Json &object)
{
    SocialRule rule;
    rule.id = models::asInt(models::member(object, "id"));
    rule.name = models::textAt(object, "name");
    // Read as an optional, so that a null description stays distinct from an empty one when the
    // rule is edited.
    rule.description = models::asStringOrNull(models::member(object, "description"));
    rule.instructions = models::textAt(object, "instructions");
    rule.isActive = models::asBool(models::member(object, "is_active"));
    return rule;
}

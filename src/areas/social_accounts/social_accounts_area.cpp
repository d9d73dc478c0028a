/*
 * Talks to the server about social accounts: SocialAccountsArea holds the loaded list and its
 * totals, while the free functions serve the wizard and keep no state. Paths grow from
 * kAccountsPath, and the POST actions go through postTo(), which gives a refusal back as a value.
 * After a success remove() and runAction() read the list again; the Facebook syncs and
 * saveAccount() do not touch it. webhookInfo() relies on credentials(), which is read through
 * configData() just as the connect offers are.
 */
#include "areas/social_accounts/social_accounts_area.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "i18n/i18n.h"
#include "models/readers.h"

#include <QPointer>
#include <exception>

namespace {

using social_accounts::kAccountsPath;

QString accountPath(qint64 id) { return kAccountsPath + QLatin1Char('/') + QString::number(id); }

// The reply of a POST, or the refusal text.
QCoro::Task<Fetched<Json>> postTo(QString path, std::optional<Json> body)
{
    return api::fetched(ApiClient::instance().post(std::move(path), std::move(body)));
}

} // namespace

SocialAccountsArea::SocialAccountsArea(QObject *parent)
    : QObject(parent), list_(kAccountsPath, [](int) { return Query(); }, &SocialAccountRow::fromJson)
{
    list_.changed = [this] {
        // Rows seen during a load or after a failed one are not counted, so the totals stay those
        // of the last load that worked. They are set before changed() goes out, so listeners read
        // rows and totals that match.
        if (!list_.loader().isLoading() && !list_.loader().error())
            totals_ = SocialAccountTotals::of(list_.rows());
        Q_EMIT changed();
    };
}

void SocialAccountsArea::load() { list_.start(1); }

QCoro::Task<SocialAccountDetail> SocialAccountsArea::formObject(SocialAccountRow account)
{
    try {
        const Json reply = co_await ApiClient::instance().get(accountPath(account.id));
        // A reply without a "data" object falls through to the list's values, just as a failed
        // request does.
        if (const Json &data = models::member(reply, "data"); data.is_object())
            co_return SocialAccountDetail::fromJson(data);
    } catch (...) {
        // The list's values are edited instead.
    }
    co_return SocialAccountDetail::fromJson(account.raw);
}

QCoro::Task<std::optional<QString>> SocialAccountsArea::remove(qint64 id)
{
    return api::reloadWhenTaken(api::refusalOf(ApiClient::instance().del(accountPath(id))), this, [this] { load(); });
}

QCoro::Task<Fetched<QString>> SocialAccountsArea::runAction(qint64 id, QString verb)
{
    // The list is reloaded only if the area still exists after the wait, but the caller gets the
    // outcome either way.
    QPointer self(this);
    // Account 7 with the verb "sync" posts to "/social-accounts/7/sync", without a body.
    const Fetched<Json> reply = co_await postTo(accountPath(id) + QLatin1Char('/') + verb, std::nullopt);
    if (!reply.ok())
        co_return Fetched<QString>{QString(), reply.failure};
    if (self)
        load();
    co_return Fetched<QString>{models::textAt(reply.value, "message"), std::nullopt};
}

QCoro::Task<Fetched<QString>> SocialAccountsArea::syncFacebookComments(qint64 id)
{
    Json body = Json::object();
    body["posts_limit"] = 25;
    body["comments_limit"] = 50;
    const Fetched<Json> reply = co_await postTo(accountPath(id) + QStringLiteral("/facebook/sync-comments"), std::move(body));
    if (!reply.ok())
        co_return Fetched<QString>{QString(), reply.failure};
    co_return Fetched<QString>{socialCommentSyncText(models::member(reply.value, "data")), std::nullopt};
}

QCoro::Task<Fetched<QString>> SocialAccountsArea::fullSyncFacebook(qint64 id)
{
    const Fetched<Json> reply = co_await postTo(accountPath(id) + QStringLiteral("/facebook/sync-full"), std::nullopt);
    if (!reply.ok())
        co_return Fetched<QString>{QString(), reply.failure};
    // The text is made from the whole reply here, where the comment sync passes only its "data".
    co_return Fetched<QString>{socialFullSyncText(reply.value), std::nullopt};
}

QCoro::Task<SocialWebhookInfo> SocialAccountsArea::webhookInfo(SocialAccountRow account)
{
    const QString platform = account.platform.isEmpty() ? QStringLiteral("facebook") : account.platform;
    // Credentials that could not be read count as empty ones: the built address then stands and
    // the token is empty.
    const SocialCredentials creds = (co_await social_accounts::credentials(account.id)).value_or(SocialCredentials());
    SocialWebhookInfo info;
    // Account 12 on "whatsapp" gets the server's address followed by "/api/webhooks/whatsapp/12".
    info.address = social_accounts::baseUrl() + QStringLiteral("/api/webhooks/") + platform + QLatin1Char('/')
                   + QString::number(account.id);
    const std::optional<QString> stored = creds.texts.find(QStringLiteral("webhook_url"));
    // Only the presence of a stored address is tested, not its text, so an empty one replaces the
    // built address too.
    if (platform != u"whatsapp" && stored)
        info.address = *stored;
    info.token = creds.texts.find(QStringLiteral("webhook_secret")).value_or(QString());
    co_return info;
}

namespace social_accounts {

QString baseUrl() { return ApiClient::instance().baseUrl(); }

namespace {

// The object under "/social-accounts/<which>" through `read`; none when it could not be had.
template <typename T>
QCoro::Task<std::optional<T>> configData(QString which, T (*read)(const Json &))
{
    try {
        const Json reply = co_await ApiClient::instance().get(kAccountsPath + QLatin1Char('/') + which);
        const Json &data = models::member(reply, "data");
        // A reply without an object is read as an empty one, so the caller gets a value with
        // nothing filled in; none is kept for a request or a reading that threw.
        co_return read(data.is_object() ? data : Json::object());
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace

QCoro::Task<std::optional<SocialConnectOffer>> facebookOffer()
{
    return configData(QStringLiteral("facebook/fb-config"), &SocialConnectOffer::facebook);
}

QCoro::Task<std::optional<SocialConnectOffer>> whatsAppOffer()
{
    return configData(QStringLiteral("whatsapp/es-config"), &SocialConnectOffer::whatsAppCoexistence);
}

QCoro::Task<std::optional<SocialConnectOffer>> instagramOffer()
{
    return configData(QStringLiteral("instagram/login-config"), &SocialConnectOffer::instagramLogin);
}

QCoro::Task<std::optional<SocialCredentials>> credentials(qint64 id)
{
    return configData(QString::number(id) + QStringLiteral("/credentials"), &SocialCredentials::fromJson);
}

// Reads the full account list and filters it here, independently of the rows an area holds. None
// means the request failed; an empty list means no account of that platform was found.
QCoro::Task<std::optional<QList<qint64>>> platformAccountIds(QString platform)
{
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(kAccountsPath);
    } catch (...) {
        co_return std::nullopt;
    }
    QList<qint64> ids;
    const Json &rows = models::member(reply, "data");
    // Anything but an array under "data" is walked as an empty array and so yields no ids.
    for (const Json &row : rows.is_array() ? rows : Json::array()) {
        if (row.is_object() && models::textAt(row, "platform") == platform)
            ids.append(models::asInt(models::member(row, "id")));
    }
    co_return ids;
}

QCoro::Task<QString> facebookAuthUrl(Json body)
{
    const Fetched<Json> reply = co_await postTo(kAccountsPath + QStringLiteral("/facebook/auth-url"), std::move(body));
    // The reason for a refusal is dropped here; the caller sees only an empty address.
    co_return reply.ok() ? models::asString(models::member(models::member(reply.value, "data"), "auth_url")) : QString();
}

Json accountBody(const SocialAccountInput &input)
{
    bool followersOk = false;
    // Text that is not a whole number counts as 0: " 350 " is sent as 350, while "12k" or an empty
    // field is sent as 0.
    const qint64 followers = input.followers.trimmed().toLongLong(&followersOk);
    Json body = Json::object();
    body["platform"] = input.platform;
    body["account_name"] = models::trimmedOrNull(input.name);
    body["profile_url"] = models::trimmedOrNull(input.profileUrl);
    body["account_id"] = models::trimmedOrNull(input.accountId);
    body["followers_count"] = followersOk ? followers : 0;
    body["owner_type"] = input.ownerType;
    body["ai_enabled"] = input.aiEnabled;
    body["ai_system_prompt"] = models::trimmedOrNull(input.aiPrompt);
    body["auto_create_lead"] = input.autoCreateLead;
    body["is_active"] = input.active;
    body["base_url"] = baseUrl();
    // Blank credentials are left out rather than sent as null, unlike the texts above. The keys
    // are written after the fixed ones, so a credential that shares a fixed key's name replaces
    // its value.
    for (const auto &[key, text] : input.credentials) {
        if (const QString value = text.trimmed(); !value.isEmpty())
            body[key.toStdString()] = value;
    }
    // For this one platform the settings go a level deeper. "extra_config" appears in the body
    // only once a setting with text is found.
    const bool nested = input.platform == u"viber_business";
    for (const auto &[key, text] : input.settings) {
        const QString value = text.trimmed();
        if (value.isEmpty())
            continue;
        if (nested)
            body["extra_config"][key.toStdString()] = value;
        else
            body[key.toStdString()] = value;
    }
    return body;
}

// Carries the flags as 1 or 0, where accountBody() sends booleans, and leaves out the name, the
// followers and the credentials.
Json facebookAuthBody(const QString &platform, const SocialAccountInput &input)
{
    Json settings = Json::object();
    settings["ai_enabled"] = input.aiEnabled ? 1 : 0;
    settings["ai_system_prompt"] = models::trimmedOrNull(input.aiPrompt);
    settings["auto_create_lead"] = input.autoCreateLead ? 1 : 0;
    settings["is_active"] = input.active ? 1 : 0;
    // Any owner type other than "user" is sent as "company", an empty one included.
    settings["owner_type"] = input.ownerType == u"user" ? "user" : "company";
    Json body = Json::object();
    body["base_url"] = baseUrl();
    body["platform"] = platform;
    body["client"] = "app";
    body["lang"] = L10n::currentLang();
    body["settings"] = settings;
    return body;
}

QCoro::Task<std::optional<QString>> saveAccount(SocialAccountInput input, std::optional<qint64> id)
{
    // With id 7 the body is put to "/social-accounts/7"; without an id it is posted to the list's
    // own path. The id is read only when there is one.
    return api::refusalOf(api::putOrPost(id.has_value(), id ? accountPath(*id) : kAccountsPath, accountBody(input)));
}

} // namespace social_accounts

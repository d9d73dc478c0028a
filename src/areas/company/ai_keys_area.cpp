/*
 * Lists the company's AI provider keys and changes them, for users who may manage the company
 * settings. reload and load run fetch through loads_, which fills keys_ and error_. setActive,
 * remove and save check the right before they send anything and return a refusal text or nothing;
 * the first two then reload the list, while save leaves that to its caller.
 */
#include "areas/company/ai_keys_area.h"

#include "api/api_client.h"
#include "api/latest_fetch.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "state/app_state.h"
#include "utils/log_redaction.h"

#include <QPointer>

namespace {

const QString kKeys = QStringLiteral("/company/ai-keys");

QString providerPath(const QString &provider) { return kKeys + u'/' + provider; }

} // namespace

AiKeysArea::AiKeysArea(QObject *parent) : QObject(parent), loads_([this] { Q_EMIT changed(); })
{
    loads_.keep([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "AI keys");
}

bool AiKeysArea::mayManage() { return AppState::userCan(QStringLiteral("company.settings.manage")); }

std::optional<QString> AiKeysArea::withoutRight()
{
    // Nothing means the user may go on. The explicit optional gives both branches of the
    // conditional a common type.
    return mayManage() ? std::nullopt : std::optional<QString>(i18n::tr("aik.noPermission"));
}

void AiKeysArea::start()
{
    // Without the right this stays silent, whereas reload would set the permission text as the
    // error.
    if (mayManage())
        reload();
}

void AiKeysArea::reload() { loads_.start(); }

QCoro::Task<> AiKeysArea::load() { return loads_.run(); }

QCoro::Task<> AiKeysArea::fetch(utils::LatestLoad::Ticket ticket)
{
    // Does two jobs: it clears the error of the previous load, or sets the missing right as the
    // new one and ends before any request.
    error_ = withoutRight();
    Q_EMIT changed();
    if (error_)
        co_return;
    const std::function<QList<AiKey>(const Json &)> read = [](const Json &reply) {
        return models::dataRows(reply, &AiKey::fromJson);
    };
    const std::function<void(Fetched<QList<AiKey>>)> apply = [this](Fetched<QList<AiKey>> keys) {
        error_ = keys.failure;
        // A failed load keeps the keys of the last good one and only sets the error; a good one
        // clears it.
        if (keys.ok())
            keys_ = std::move(keys.value);
    };
    co_await api::latestFetch<QList<AiKey>>(std::move(ticket), ApiClient::instance().get(kKeys), read, apply);
}

QCoro::Task<std::optional<QString>> AiKeysArea::setActive(QString provider, bool active)
{
    if (std::optional<QString> refused = withoutRight())
        co_return refused;
    QPointer self(this);
    Json body = Json::object();
    body["is_active"] = active;
    const QString path = providerPath(provider);
    const std::optional<QString> refusal = co_await api::refusalOf(ApiClient::instance().patch(path, std::move(body)));
    // Reloads after a refusal too, so the list again shows what the server holds.
    if (self)
        reload();
    co_return refusal;
}

QCoro::Task<std::optional<QString>> AiKeysArea::remove(QString provider)
{
    if (std::optional<QString> refused = withoutRight())
        co_return refused;
    QPointer self(this);
    const QString path = providerPath(provider);
    const std::optional<QString> refusal = co_await api::refusalOf(ApiClient::instance().del(path));
    if (self)
        reload();
    co_return refusal;
}

std::optional<QString> AiKeysArea::refusal(const AiKeyInput &input)
{
    const QString key = input.apiKey.trimmed();
    // An empty key is accepted when editing and means that the stored one stays. Otherwise the
    // trimmed key needs 8 characters: "abc" is refused in both cases.
    if (key.isEmpty() && !input.editing)
        return i18n::tr("aik.keyRequired");
    if (!key.isEmpty() && key.size() < 8)
        return i18n::tr("aik.keyTooShort");
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> AiKeysArea::save(AiKeyInput input)
{
    if (std::optional<QString> refused = withoutRight())
        co_return refused;
    if (std::optional<QString> refused = refusal(input))
        co_return refused;
    const QString key = input.apiKey.trimmed();
    const QString model = input.model.trimmed();
    Json body = Json::object();
    QString path = kKeys;
    // Decides the whole request: a typed key goes by PUT to the list's path with its provider in
    // the body, while a change of the model alone goes by PATCH to the provider's own path and
    // sends no key.
    const bool replace = !key.isEmpty();
    if (replace) {
        // From here on every log line masks it.
        log_redaction::registerSecret(key);
        body["provider"] = input.provider;
        body["api_key"] = key;
    } else {
        path = providerPath(input.provider);
    }
    body["model"] = models::trimmedOrNull(model);
    if (replace)
        co_return co_await api::refusalOf(ApiClient::instance().put(path, std::move(body)));
    co_return co_await api::refusalOf(ApiClient::instance().patch(path, std::move(body)));
}

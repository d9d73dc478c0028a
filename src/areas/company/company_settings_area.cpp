#include "areas/company/company_settings_area.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "api/latest_fetch.h"
#include "models/readers.h"
#include "state/app_state.h"
#include "utils/detached.h"

#include <QPointer>

namespace {

const QString kSettings = QStringLiteral("/company/settings");

Json oneKey(const QString &key, Json value)
{
    Json body = Json::object();
    body[key.toStdString()] = std::move(value);
    return body;
}

} // namespace

CompanySettingsArea::CompanySettingsArea(QObject *parent)
    : QObject(parent), settings_(std::make_shared<Json>(Json::object())), loads_([this] { Q_EMIT changed(); })
{
    loads_.keep([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "company settings");
}

CompanySettingsArea::~CompanySettingsArea() = default;

void CompanySettingsArea::reload() { loads_.start(); }

QCoro::Task<> CompanySettingsArea::load() { return loads_.run(); }

QCoro::Task<> CompanySettingsArea::fetch(utils::LatestLoad::Ticket ticket)
{
    error_.reset();
    Q_EMIT changed();
    const auto read = [](const Json &reply) {
        const Json &data = models::member(reply, "data");
        return data.is_object() ? data : Json::object();
    };
    return api::latestFetch<Json>(std::move(ticket), ApiClient::instance().get(kSettings), read, [this](Fetched<Json> map) {
        error_ = map.failure;
        if (!map.ok())
            return;
        general_ = company_settings::GeneralSettings::fromMap(map.value);
        stored_ = map.value;
        settings_ = std::make_shared<Json>(std::move(map.value));
    });
}

Json CompanySettingsArea::generalBody(const GeneralSettingsInput &input, const Json &map)
{
    Json body = Json::object();
    body["currency"] = input.currency.value_or(models::asString(models::member(map, "currency"), QStringLiteral("AMD")));
    body["email_notifications"] = input.emailNotifications;
    body["task_reminders"] = input.taskReminders;
    body["marketing_alerts"] = input.marketingAlerts;
    bool ok = false;
    const int perPage = input.itemsPerPage.toInt(&ok);
    body["items_per_page"] = ok ? perPage : 25;
    body["compact_mode"] = input.compactMode;
    body["nav_icons"] = input.navIcons.is_object() ? input.navIcons : Json::object();
    return body;
}

QCoro::Task<std::optional<QString>> CompanySettingsArea::saveGeneral(GeneralSettingsInput input)
{
    if (saving_)
        co_return std::nullopt;
    QPointer self(this);
    Json body = generalBody(input, *settings_);
    saving_ = true;
    Q_EMIT changed();
    const std::optional<QString> refusal = co_await api::refusalOf(ApiClient::instance().put(kSettings, std::move(body)));
    if (!self)
        co_return refusal;
    saving_ = false;
    if (!refusal) {
        if (AppState *state = AppState::instance())
            utils::detached(state->refreshNavIcons(), "navigation icons");
        reload();
    }
    Q_EMIT changed();
    co_return refusal;
}

utils::LatestLoad &CompanySettingsArea::saveLine(const QString &key)
{
    std::unique_ptr<utils::LatestLoad> &line = saveLines_[key];
    if (!line)
        line = std::make_unique<utils::LatestLoad>();
    return *line;
}

QCoro::Task<SettingSave> CompanySettingsArea::saveSetting(QString key, Json value)
{
    (*settings_)[key.toStdString()] = value;
    auto outcome = std::make_shared<SettingSave>();
    const std::shared_ptr<Json> map = settings_;
    const utils::LatestLoad::Load save = [this, key, value, map, outcome](utils::LatestLoad::Ticket ticket) {
        return store(std::move(ticket), key, value, map, outcome);
    };
    co_await saveLine(key).run(save);
    co_return *outcome;
}

QCoro::Task<> CompanySettingsArea::store(utils::LatestLoad::Ticket ticket, QString key, Json value,
                                         std::shared_ptr<Json> map, std::shared_ptr<SettingSave> outcome)
{
    QPointer self(this);
    const std::string name = key.toStdString();
    Json body = oneKey(key, value);
    const std::optional<QString> refusal = co_await api::refusalOf(ApiClient::instance().put(kSettings, std::move(body)));
    // A reload since the save began brought a map of its own: this one's answer concerns no card.
    if (!self || map != settings_)
        co_return;
    if (!refusal) {
        outcome->stored = true;
        stored_[name] = std::move(value);
        co_return;
    }
    // A newer value of the key waits to be sent: it decides what the key holds.
    if (!ticket.current())
        co_return;
    outcome->failure = refusal;
    if (stored_.contains(name))
        (*map)[name] = stored_[name];
    else
        map->erase(name);
    Q_EMIT settingReverted(key);
}

QCoro::Task<std::optional<QString>> CompanySettingsArea::saveFreeSetting(QString key, QString text)
{
    Json body = oneKey(key, company_settings::freeValueToSend(models::member(*settings_, key.toUtf8().constData()), text));
    return api::reloadWhenTaken(api::refusalOf(ApiClient::instance().put(kSettings, std::move(body))), this,
                                [this] { reload(); });
}

QCoro::Task<Fetched<QList<company_settings::AttachableForm>>> CompanySettingsArea::loadAttachableForms()
{
    return api::fetched<QList<company_settings::AttachableForm>>(
        ApiClient::instance().get(QStringLiteral("/custom-forms/attachable")), &company_settings::attachableForms);
}

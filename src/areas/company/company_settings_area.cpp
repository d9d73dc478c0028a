/*
 * Keeps the company's settings as one shared JSON map and sends changes to it. A card's value goes
 * into the map at once and into its line's waiting list; the line's LatestLoad then runs store(),
 * which sends the list one key at a time. stored_ follows what the server accepted, and putBack()
 * restores the map from it after a refusal. A load replaces the map object itself, which is how a
 * save in progress notices that its map is no longer the shown one.
 */
#include "areas/company/company_settings_area.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "api/latest_fetch.h"
#include "models/readers.h"
#include "state/app_state.h"
#include "utils/detached.h"

#include <QPointer>
#include <algorithm>
#include <utility>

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
    // Registers the fetch once, so reload() and load() can start it without passing it again.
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
        // This and the copy into stored_ must come before the map is moved into its new handle.
        general_ = company_settings::GeneralSettings::fromMap(map.value);
        stored_ = map.value;
        // A new object, not an assignment into the old one: store() compares handles to learn that
        // a load came in between.
        settings_ = std::make_shared<Json>(std::move(map.value));
    });
}

Json CompanySettingsArea::generalBody(const GeneralSettingsInput &input, const Json &map)
{
    Json body = Json::object();
    // The currency comes from the map, where chooseCurrency() puts it, since the form's input has
    // no field for it.
    body["currency"] = models::asString(models::member(map, "currency"), QStringLiteral("AMD"));
    body["email_notifications"] = input.emailNotifications;
    body["task_reminders"] = input.taskReminders;
    body["marketing_alerts"] = input.marketingAlerts;
    bool ok = false;
    const int perPage = input.itemsPerPage.toInt(&ok);
    // Text that is not a whole number goes out as 25: "50" gives 50, "abc" gives 25.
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

QString CompanySettingsArea::currency() const
{
    return models::asString(models::member(*settings_, "currency"), QStringLiteral("AMD"));
}

void CompanySettingsArea::chooseCurrency(const QString &code) { writeIntoMap(QStringLiteral("currency"), code); }

// Writes through the shared handle, so whoever holds this map sees the value before the server has
// it.
void CompanySettingsArea::writeIntoMap(const QString &key, Json value)
{
    (*settings_)[key.toStdString()] = std::move(value);
    if (key == u"currency")
        Q_EMIT currencyChanged();
}

utils::LatestLoad &CompanySettingsArea::saveLine(const QString &line)
{
    // The first use of a line creates its entry; later saves get the same LatestLoad, which is
    // what makes them wait for each other.
    std::unique_ptr<utils::LatestLoad> &saves = saveLines_[line];
    if (!saves)
        saves = std::make_unique<utils::LatestLoad>();
    return *saves;
}

QCoro::Task<SettingSave> CompanySettingsArea::saveSetting(QString key, Json value)
{
    QList<std::pair<QString, Json>> values;
    // The list takes a copy of the key, because the call below moves the original into the line's
    // name.
    values.append({key, std::move(value)});
    return saveSettings(std::move(key), std::move(values));
}

QCoro::Task<SettingSave> CompanySettingsArea::saveSettings(QString line, QList<std::pair<QString, Json>> values)
{
    auto outcome = std::make_shared<SettingSave>();
    QList<Waiting> &waiting = waiting_[line];
    // With a=1 and b=2 waiting, a change of a to 3 leaves b=2, a=3. The dropped a=1 is not sent,
    // and its outcome hears nothing about it.
    for (auto &change : values) {
        const QString key = change.first;
        // A newer value of a key takes its place in the order of the change that asked last.
        waiting.removeIf([&key](const Waiting &older) { return older.key == key; });
        writeIntoMap(key, change.second);
        waiting.append({key, std::move(change.second), outcome});
    }
    // Held from here on, so store() can tell whether a load has replaced the map.
    const std::shared_ptr<Json> map = settings_;
    // Whichever of the loads asked for meanwhile runs sends everything waiting on the line.
    const utils::LatestLoad::Load save = [this, line, map](utils::LatestLoad::Ticket) { return store(line, map); };
    co_await saveLine(line).run(save);
    co_return *outcome;
}

QCoro::Task<> CompanySettingsArea::store(QString line, std::shared_ptr<Json> map)
{
    QPointer self(this);
    // Empties the line before the first request, so values asked for during the requests wait for
    // the next round and putBack() can recognise them as newer.
    const QList<Waiting> sending = std::exchange(waiting_[line], {});
    qsizetype sent = 0;
    for (; sent < sending.size(); ++sent) {
        const Waiting &entry = sending.at(sent);
        Json body = oneKey(entry.key, entry.value);
        const std::optional<QString> refusal = co_await api::refusalOf(ApiClient::instance().put(kSettings, std::move(body)));
        // A reload since the save began brought a map of its own: this one's answer concerns no card.
        if (!self || map != settings_)
            co_return;
        if (refusal) {
            if (putBack(line, entry.key))
                entry.outcome->failure = refusal;
            break;
        }
        // Updated only with values the server took, since putBack() restores from here.
        stored_[entry.key.toStdString()] = entry.value;
    }
    // A refusal stops the change: what it had not sent goes back too.
    QList<std::shared_ptr<SettingSave>> unstored;
    // If the second of three values is refused, sent is 1: entry 1 was dealt with in the loop
    // above, so only entry 2 is put back here, while the outcomes of both count as unstored.
    for (qsizetype i = sent; i < sending.size(); ++i) {
        if (i > sent)
            putBack(line, sending.at(i).key);
        unstored.append(sending.at(i).outcome);
    }
    // One change may span several keys that share an outcome. It counts as stored only when none
    // of its entries is left over, even if the server took some of them.
    for (qsizetype i = 0; i < sent; ++i) {
        if (!unstored.contains(sending.at(i).outcome))
            sending.at(i).outcome->stored = true;
    }
}

bool CompanySettingsArea::putBack(const QString &line, const QString &key)
{
    // A newer value of the key waits to be sent: it decides what the key holds.
    const QList<Waiting> &waiting = waiting_[line];
    if (std::any_of(waiting.cbegin(), waiting.cend(), [&key](const Waiting &newer) { return newer.key == key; }))
        return false;
    const std::string name = key.toStdString();
    // A key that stored_ does not have is removed again, so it reads as absent and not as null.
    if (stored_.contains(name))
        (*settings_)[name] = stored_.at(name);
    else
        settings_->erase(name);
    if (key == u"currency")
        Q_EMIT currencyChanged();
    Q_EMIT settingReverted(key);
    return true;
}

QCoro::Task<std::optional<QString>> CompanySettingsArea::saveFreeSetting(QString key, QString text)
{
    // The map's present value goes along with the text to settle the kind of the new one. Unlike a
    // card's save this writes nothing into the map; the value arrives with the reload.
    Json body = oneKey(key, company_settings::freeValueToSend(models::member(*settings_, key.toUtf8().constData()), text));
    return api::reloadWhenTaken(api::refusalOf(ApiClient::instance().put(kSettings, std::move(body))), this,
                                [this] { reload(); });
}

QCoro::Task<Fetched<QList<company_settings::AttachableForm>>> CompanySettingsArea::loadAttachableForms()
{
    // The forms go straight to the caller; the area keeps no copy of them.
    return api::fetched<QList<company_settings::AttachableForm>>(
        ApiClient::instance().get(QStringLiteral("/custom-forms/attachable")), &company_settings::attachableForms);
}

#pragma once
// The company's settings map (GET "/company/settings") and its three ways of
// being saved: the general values and menu icons together by the page's
// button, each setting card's key at once, one at a time per key, and the
// free keys of the "other" tab. The map is held by handle: every load makes a
// new object, which the page hands to every card, and a card's save writes
// into it first, so a card made later shows what was saved since the load.
// The server merges each PUT into the stored map.

#include "api/request_types.h"
#include "models/company_settings.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>

// What the page's save button sends besides the menu icons and the page's
// currency (the map's, see CompanySettingsArea::chooseCurrency).
struct GeneralSettingsInput {
    bool emailNotifications = true;
    bool taskReminders = true;
    bool marketingAlerts = true;
    QString itemsPerPage = QStringLiteral("25");
    bool compactMode = false;
    Json navIcons = Json::object();   // already cleaned: section id -> icon name
};

// How one card's save of one key ended.
struct SettingSave {
    bool stored = false;   // the server took this value
    // The server's refusal, when this was the newest value of its key: the
    // key is then back at the value last stored. A value that a newer one of
    // the same key overtook reports none: the newer one decides.
    std::optional<QString> failure;
};

class CompanySettingsArea final : public QObject
{
    Q_OBJECT
public:
    explicit CompanySettingsArea(QObject *parent = nullptr);
    ~CompanySettingsArea() override;

    // The map of the last load, never null; an empty object before the first.
    const std::shared_ptr<Json> &settings() const { return settings_; }
    // The general values as that load read them.
    const company_settings::GeneralSettings &general() const { return general_; }
    bool isLoading() const { return loads_.isRunning(); }
    bool isSaving() const { return saving_; }
    const std::optional<QString> &error() const { return error_; }

    // A new map from the server (a reload asked for while one runs follows it).
    void reload();
    QCoro::Task<> load();

    // PUT of the general values and the menu icons; reloads once stored, and
    // the sidebar takes the new icons. The refusal text, or nothing.
    QCoro::Task<std::optional<QString>> saveGeneral(GeneralSettingsInput input);
    static Json generalBody(const GeneralSettingsInput &input, const Json &map);

    // The page's one default currency: the map's `currency` ("AMD" when it
    // has none). The general form's choice goes into the map, to be sent by
    // the header's save; a card's save of the key goes there too.
    QString currency() const;
    void chooseCurrency(const QString &code);

    // A card's save: writes the value into the map, then PUT {key: value}
    // with the value's JSON kind unchanged. Saves of one key go one at a
    // time; of those asked for while one runs only the newest follows it. A
    // refused newest value puts the map's entry back to the value last
    // stored, and settingReverted(key) tells the cards.
    QCoro::Task<SettingSave> saveSetting(QString key, Json value);
    // Saves of one card that must reach the server in order (a default before
    // the list that needs it), on the card's own `line`: every value goes into
    // the map at once, then one PUT per key, in the order given, one change
    // of the line at a time. Changes asked for while one runs follow it as
    // one, the newest value of each key in the place its newest change gave
    // it. A refusal stops the change: the refused key and those not sent yet
    // go back to their stored values (a key with a newer value waiting keeps
    // it). saveSetting is the line of one key.
    QCoro::Task<SettingSave> saveSettings(QString line, QList<std::pair<QString, Json>> values);

    // A free key of the "other" tab, typed as text: PUT {key: value} (see
    // company_settings::freeValueToSend for the value's kind), then a reload.
    QCoro::Task<std::optional<QString>> saveFreeSetting(QString key, QString text);

    // The custom forms that can show as tabs of the customer card.
    QCoro::Task<Fetched<QList<company_settings::AttachableForm>>> loadAttachableForms();

Q_SIGNALS:
    void changed();
    // A refused save put this key of the map back; the cards showing it re-read it.
    void settingReverted(const QString &key);
    // The page's currency took another value (chosen, saved or put back).
    void currencyChanged();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);
    // One value of a line waiting to be sent, and whose save it is.
    struct Waiting {
        QString key;
        Json value;
        std::shared_ptr<SettingSave> outcome;
    };
    QCoro::Task<> store(QString line, std::shared_ptr<Json> map);
    // The map's entry of `key` back at its stored value; false (nothing done)
    // while a newer value of it waits on the line.
    bool putBack(const QString &line, const QString &key);
    void writeIntoMap(const QString &key, Json value);
    utils::LatestLoad &saveLine(const QString &line);

    std::shared_ptr<Json> settings_;
    Json stored_ = Json::object();   // what the server holds of the map, as far as the client knows
    company_settings::GeneralSettings general_;
    std::optional<QString> error_;
    bool saving_ = false;
    utils::LatestLoad loads_;
    std::map<QString, std::unique_ptr<utils::LatestLoad>> saveLines_;
    std::map<QString, QList<Waiting>> waiting_;   // per line, in the order they go
};

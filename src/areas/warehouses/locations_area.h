#pragma once
// The company's locations: the list of cards, the latest load winning, a
// failed reload keeping the cards it had, and a deletion that reloads once
// the server took it. LocationArea is one location being saved with its
// phones: the phones as the form edits them and what already went through,
// so that a retry after a refusal midway sends only the rest.

#include "models/location.h"
#include "utils/latest_load.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QList>
#include <QString>
#include <optional>

class LocationsArea final : public QObject
{
    Q_OBJECT
public:
    explicit LocationsArea(QObject *parent = nullptr);

    const QList<LocationItem> &items() const { return items_; }
    bool isLoading() const { return loads_.isRunning(); }
    const std::optional<QString> &error() const { return error_; }

    // The list again; a reload asked for while one runs follows it.
    void reload();
    QCoro::Task<> load();
    QCoro::Task<std::optional<QString>> deleteLocation(qint64 id);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);

    QList<LocationItem> items_;
    std::optional<QString> error_;
    utils::LatestLoad loads_;
};

class LocationArea final : public QObject
{
    Q_OBJECT
public:
    // A new location without `stored`.
    explicit LocationArea(std::optional<LocationItem> stored, QObject *parent = nullptr);

    const std::optional<LocationItem> &stored() const { return stored_; }
    QList<LocationPhone> phones() const;
    // The first phone added is the primary one.
    void addPhone(LocationPhone phone);
    void removePhone(qsizetype index);

    // A new location: one POST with its phones. A stored one: the PUT unless
    // the server has that body already, the DELETE of each removed phone and
    // the POST of each new one, stopping at the first refusal.
    QCoro::Task<std::optional<QString>> save(LocationInput input);
    // True once some request of a save that stopped went through.
    bool partlySaved() const;

    // A cleared coordinate of a stored location is sent as null, so it goes.
    static Json body(const LocationInput &input, bool stored);

private:
    struct WorkingPhone {
        LocationPhone phone;
        bool sent = false;   // a new phone the server has taken
    };

    QCoro::Task<> sendSteps(Json fields);

    std::optional<LocationItem> stored_;
    QList<WorkingPhone> phones_;
    QList<qint64> onServer_;   // the ids of the phones the server holds for this location
    bool removedSome_ = false;
    std::optional<Json> putDone_;   // the body the server has taken
};

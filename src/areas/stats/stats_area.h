#pragma once
// The statistics of one path: each named member read as a count, or as an
// amount in minor units, the latest load winning. A failed load leaves what
// was shown (nothing before the first reply): a page stays usable without it.

#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

struct StatField {
    QString key;          // the member of the statistics object
    bool money = false;   // read as an amount in minor units
};

class StatsArea final : public QObject
{
    Q_OBJECT
public:
    StatsArea(QString path, QList<StatField> fields, QObject *parent = nullptr);

    // One value a field, in the order given; none until a reply was read.
    const std::optional<QList<qint64>> &values() const { return values_; }
    const QList<StatField> &fields() const { return fields_; }
    bool isLoading() const { return loads_.isRunning(); }

    void reload();
    QCoro::Task<> load();

Q_SIGNALS:
    // A reply was read into the values.
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);

    QString path_;
    QList<StatField> fields_;
    std::optional<QList<qint64>> values_;
    utils::LatestLoad loads_;
};

#pragma once
// An autonumber field on the server: its counters (the next code of each
// series) with their re-synchronisation, and the code a record would get next.
// Each load lets the latest reply win; a failed load keeps what was shown.

#include "models/autonumber.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class AutonumberArea final : public QObject
{
    Q_OBJECT
public:
    explicit AutonumberArea(qint64 fieldId, QObject *parent = nullptr);

    const QList<AutonumberCounter> &counters() const { return counters_; }

    QCoro::Task<> loadCounters();
    // Asks the server to set the counters from the stored codes, then reads
    // them again: the refusal text, or nothing.
    QCoro::Task<std::optional<QString>> sync();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetchCounters(utils::LatestLoad::Ticket ticket);

    qint64 fieldId_;
    QList<AutonumberCounter> counters_;
    utils::LatestLoad counterLoads_;
};

// The code the next record of a field (and series) would get.
class AutonumberPeekArea final : public QObject
{
    Q_OBJECT
public:
    explicit AutonumberPeekArea(QObject *parent = nullptr);

    // None while a read runs, "" when the server gave none or failed, else the code.
    const std::optional<QString> &code() const { return code_; }

    QCoro::Task<> peek(qint64 fieldId, std::optional<QString> series);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket, qint64 fieldId, std::optional<QString> series);

    std::optional<QString> code_;
    utils::LatestLoad loads_;
};

#pragma once
// The work entries of one payroll employee in one pay period, with their
// total; the entries added and deleted. A period that is no month asks for
// nothing and keeps what is shown; of loads for several periods only the
// reply for the period asked last applies. A failed load keeps the entries
// and the total as they were; an add or delete the server took reloads.

#include "models/payroll.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class WorkLogArea final : public QObject
{
    Q_OBJECT
public:
    explicit WorkLogArea(qint64 employeeId, QObject *parent = nullptr);

    qint64 employeeId() const { return employeeId_; }
    const QList<WorkEntry> &entries() const { return entries_; }
    qint64 total() const { return total_; }
    // A load for the period asked last runs (or waits for the one before it).
    bool isLoading() const { return loads_.isRunning(); }
    // The period of the entries shown; none before a load has ended.
    const std::optional<QString> &period() const { return period_; }

    // Loads that period (trimmed) when it is a month; nothing otherwise.
    void setPeriod(const QString &text);
    QCoro::Task<> load(QString text);

    // The server's refusal, translated, or nothing once stored (the entries are read again).
    QCoro::Task<std::optional<QString>> add(WorkEntryInput input);
    QCoro::Task<std::optional<QString>> remove(qint64 id);

    static Json entryBody(const WorkEntryInput &input);

Q_SIGNALS:
    void changed();

private:
    utils::LatestLoad::Load loadOf(QString period);
    QCoro::Task<> fetch(QString period, utils::LatestLoad::Ticket ticket);
    void reload();

    qint64 employeeId_;
    QList<WorkEntry> entries_;
    qint64 total_ = 0;
    std::optional<QString> period_;
    QString asked_;   // the last period asked for
    utils::LatestLoad loads_;
};

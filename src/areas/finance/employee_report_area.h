#pragma once
// What one payroll employee earns in one pay period, and the generation of
// that period's salary. A period that is no month asks for nothing and keeps
// what is shown; of loads for several periods only the reply for the period
// asked last applies, and a failed load keeps the report as it was. A
// generation the server took reads the report again.

#include "models/payroll.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class EmployeeReportArea final : public QObject
{
    Q_OBJECT
public:
    explicit EmployeeReportArea(qint64 employeeId, QObject *parent = nullptr);

    // The report of the last load that worked; none before one has.
    const std::optional<EmployeeReport> &report() const { return report_; }
    // The period of that report.
    const QString &period() const { return period_; }
    bool isLoading() const { return loads_.isRunning(); }

    // Loads that period (trimmed) when it is a month; nothing otherwise.
    void setPeriod(const QString &text);
    QCoro::Task<> load(QString text);
    // POST the generation for the period, then the report of the month asked
    // last again: the refusal's text, or nothing.
    QCoro::Task<std::optional<QString>> generate(QString period);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(QString period, utils::LatestLoad::Ticket ticket);

    qint64 employeeId_;
    std::optional<EmployeeReport> report_;
    QString period_;
    QString asked_;   // the last month asked for
    utils::LatestLoad loads_;
};

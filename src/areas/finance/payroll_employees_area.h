#pragma once
// The payroll employees of one pay period, the whole list in one reply: the
// period (the filter's text when it is a month, else this month, read again
// at every load), inactive employees only when asked for, a search; the
// statistics of the active ones; the company's active work types, which the
// work log offers; the employee saves and deletes; and the generation of a
// month's salaries for everyone. Of overlapping loads only the latest reply
// applies; a save or delete the server took reloads the list itself.

#include "api/request_types.h"
#include "models/payroll.h"
#include "services/row_list.h"
#include "utils/money.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

class WorkTypesArea;

// What the statistics cards show, of the active employees only.
struct PayrollStats {
    int activeCount = 0;
    int generatedCount = 0;     // with a salary of the period
    money::Sums monthlyTotal;   // base salaries of the monthly ones
    money::Sums worksTotal;     // the period's work of everyone
};

class PayrollEmployeesArea final : public QObject
{
    Q_OBJECT
public:
    // The filter panel's values by key: "period" and "include_inactive".
    using FilterValues = QMap<QString, QString>;

    explicit PayrollEmployeesArea(QObject *parent = nullptr);

    // The first load of the list and of the work types.
    void start();

    const QList<PayrollEmployee> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    const FilterValues &filterValues() const { return filterValues_; }
    // The period the list and the sheets use now.
    QString period() const;
    // The statistics of the rows shown (zeros before the first load).
    PayrollStats stats() const;
    WorkTypesArea *workTypes() const { return workTypes_; }

    Query listQuery() const;
    void applyFilters(const FilterValues &values);
    void setSearch(const QString &text);
    void reload();

    // POST for a new employee, PUT for a stored one: the translated refusal, or nothing.
    QCoro::Task<std::optional<QString>> saveEmployee(EmployeeInput input, std::optional<qint64> id);
    // The server's refusal text, or nothing once deleted (or made inactive).
    QCoro::Task<std::optional<QString>> deleteEmployee(qint64 id);
    // The salaries of the period for everyone: what was made and left out, or the translated refusal.
    QCoro::Task<Fetched<SalaryGeneration>> generateSalaries(QString period);

    static Json employeeBody(const EmployeeInput &input);

Q_SIGNALS:
    void changed();

private:
    FilterValues filterValues_;
    QString search_;
    RowList<PayrollEmployee> list_;
    WorkTypesArea *workTypes_;
};

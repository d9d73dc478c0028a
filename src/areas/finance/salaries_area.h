#pragma once
// The company's salaries, the whole list in one reply: a search and the
// filter panel's period and status as the query; the totals of the rows shown
// (gross with bonus, deductions, net and the net still unpaid, one amount per
// currency), which keep their values through a failed load; the active money
// accounts and payroll employees the form offers, each asked for once and
// neither waiting for the other; the saves, the pay action and deletes; the
// CSV export of the filtered list (not of the search); and the unsettled work
// of a piece-rate employee's month, which the form takes as the gross pay. A
// change the server took reloads the list itself.

#include "api/request_types.h"
#include "models/finance.h"
#include "models/payroll.h"
#include "services/row_list.h"
#include "utils/latest_load.h"
#include "utils/money.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

// What the statistics cards show, of the amounts the server computed.
struct SalaryStats {
    money::Sums gross;        // gross amount + bonus
    money::Sums deductions;   // income tax + social + stamp duty + other deductions
    money::Sums net;
    money::Sums pendingNet;   // the net of the unpaid ones

    static SalaryStats of(const QList<SalaryRecord> &rows);
};

class SalariesArea final : public QObject
{
    Q_OBJECT
public:
    using FilterValues = QMap<QString, QString>;

    explicit SalariesArea(QObject *parent = nullptr);

    // The first load of the list, then of the accounts and of the employees.
    void start();

    const QList<SalaryRecord> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    const QList<MoneyAccount> &accounts() const { return accounts_; }
    const QList<PayrollEmployee> &employees() const { return employees_; }
    const FilterValues &filterValues() const { return filterValues_; }
    SalaryStats stats() const { return SalaryStats::of(rows()); }

    // The trimmed search when not blank, then the filters (trimmed) with a value.
    Query listQuery() const;
    // The filters alone: what the export sends.
    Query filterQuery() const;
    void setSearch(const QString &text);
    void applyFilters(const FilterValues &values);
    void reload();
    QCoro::Task<> loadAccounts();
    QCoro::Task<> loadEmployees();

    // POST for a new salary, PUT for a stored one: the translated refusal, or nothing.
    QCoro::Task<std::optional<QString>> save(SalaryInput input, std::optional<qint64> id);
    // Marks the salary paid: the server's refusal text, or nothing.
    QCoro::Task<std::optional<QString>> pay(qint64 id);
    // The server's refusal text, or nothing once deleted.
    QCoro::Task<std::optional<QString>> remove(qint64 id);
    // The CSV of the filtered salaries, named by the server or after today.
    QCoro::Task<Fetched<RawDownload>> exportCsv() const;
    // The employee's work of `period` (trimmed) no salary settled yet; none when refused.
    static QCoro::Task<std::optional<qint64>> unsettledWork(qint64 employeeId, QString period);

    // The body of a save, its keys in the server's order; no status or computed amounts.
    static Json salaryBody(const SalaryInput &input);

Q_SIGNALS:
    void changed();
    void lookupsChanged();

private:
    QCoro::Task<> fetchAccounts(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> fetchEmployees(utils::LatestLoad::Ticket ticket);

    QString search_;
    FilterValues filterValues_;
    RowList<SalaryRecord> list_;
    QList<MoneyAccount> accounts_;
    QList<PayrollEmployee> employees_;
    utils::LatestLoad accountLoads_;
    utils::LatestLoad employeeLoads_;
};

#pragma once
// What the finance tests share: the served paths, and the accounts,
// categories, recurring payments and transactions the fake server lists.

#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace test::finance {

inline const QString kOverview = QStringLiteral("/api/v1/finance/overview");
inline const QString kAccounts = QStringLiteral("/api/v1/finance/accounts");
inline const QString kCategories = QStringLiteral("/api/v1/finance/categories");
inline const QString kRecurring = QStringLiteral("/api/v1/finance/recurring");
inline const QString kTransactions = QStringLiteral("/api/v1/finance/transactions");
inline const QString kExport = QStringLiteral("/api/v1/finance/transactions/export");
inline const QString kImport = QStringLiteral("/api/v1/finance/transactions/import");
inline const QStringList kManage{QStringLiteral("finance.view"), QStringLiteral("finance.manage")};

// Two active accounts and a closed one.
inline const QByteArray kAccountRows = R"([
    {"id": 1, "name": "Cash desk", "account_type": "cash", "currency": "AMD", "balance": 250000, "opening_balance": 100000, "is_active": true},
    {"id": 2, "name": "Bank", "account_type": "bank", "currency": "USD", "balance": -35.5, "opening_balance": 0, "is_active": 1},
    {"id": 3, "name": "Closed", "account_type": "bank", "currency": "AMD", "is_active": false}, 7])";
// Two expense categories, an income one and a retired one.
inline const QByteArray kCategoryRows = R"([
    {"id": 11, "name": "Rent", "kind": "expense", "color": "#EF4444", "is_active": true},
    {"id": 12, "name": "Sales", "kind": "income", "color": "22C55E", "is_active": true},
    {"id": 13, "name": "Fuel", "kind": "expense", "is_active": "true"},
    {"id": 14, "name": "Old", "kind": "expense", "is_active": false}])";
inline const QByteArray kRecurringRows = R"([
    {"id": 21, "name": "Retainer", "amount": 900000, "currency": "AMD", "kind": "income", "account_id": 1,
     "category_id": 12, "counterparty": "Nairi Hotel", "is_active": true},
    {"id": 22, "name": "Stopped", "amount": 5, "kind": "expense", "is_active": false}])";

// An expense of 1,250.50 AMD on the cash desk, for rent.
inline Json transactionRow(int id, const char *type = "expense")
{
    Json row = j(R"({"status": "posted", "transaction_date": "2026-03-05T10:00:00Z", "amount": 1250.5, "currency": "AMD",
        "account_id": 1, "account_name": "Cash desk", "category_id": 11, "category_name": "Rent",
        "counterparty": "Landlord", "description": "March"})");
    row["id"] = id;
    row["type"] = type;
    return row;
}

inline QList<Json> transactionRows(int count)
{
    QList<Json> rows;
    for (int i = 1; i <= count; ++i)
        rows.append(transactionRow(i));
    return rows;
}

// A list page as the server answers it, with the totals of the filter.
inline Json transactionPage(const QList<Json> &rows, const RecordedRequest &request, const Json &totals = j(R"({"income": 50, "expense": 20, "net": 30})"))
{
    Json reply = pageOf(rows, request);
    reply["totals"] = totals;
    return reply;
}

// The lookups the transactions page starts with.
inline void serveLookups(FakeServer &server)
{
    server.onJson(QStringLiteral("GET"), kAccounts, envelope(j(kAccountRows)));
    server.onJson(QStringLiteral("GET"), kCategories, envelope(j(kCategoryRows)));
    server.onJson(QStringLiteral("GET"), kRecurring, envelope(j(kRecurringRows)));
}

} // namespace test::finance

namespace test::payroll {

inline const QString kEmployees = QStringLiteral("/api/v1/finance/employees");
inline const QString kGenerateAll = QStringLiteral("/api/v1/finance/employees/generate-salaries");
inline const QString kWorkTypes = QStringLiteral("/api/v1/finance/work-types");
inline const QString kWorkEntries = QStringLiteral("/api/v1/finance/work-entries");
inline const QStringList kManage{QStringLiteral("finance.salaries.view"), QStringLiteral("finance.salaries.manage")};
inline const QStringList kView{QStringLiteral("finance.salaries.view")};

inline QString reportPath(int id) { return kEmployees + u'/' + QString::number(id) + QStringLiteral("/report"); }
inline QString generatePath(int id) { return kEmployees + u'/' + QString::number(id) + QStringLiteral("/generate-salary"); }

// Two active monthly employees (150,000 and 200,000 AMD, the first with this
// period's salary), an active piece-rate one with 35,000.50 of work, and an
// inactive monthly one that no statistic counts.
inline const QByteArray kEmployeeRows = R"([
    {"id": 1, "name": "Anna Hakobyan", "position": "Accountant", "salary_type": "monthly", "base_salary": 150000,
     "currency": "AMD", "income_tax_rate": 20, "social_rate": 5, "stamp_amount": 1500, "phone": "+374 91 000001",
     "email": "anna@example.am", "hire_date": "2023-02-01T00:00:00Z", "notes": "", "is_active": true,
     "period_salary_id": 31, "period_salary_status": "pending", "period_work_total": 0, "period_work_count": 0},
    {"id": 2, "name": "Boris Sarkisov", "position": null, "salary_type": "monthly", "base_salary": "200000",
     "is_active": 1, "period_salary_id": null, "phone": "", "email": ""},
    {"id": 3, "name": "Vardan Melikyan", "position": "Carpenter", "salary_type": "piece", "base_salary": 0,
     "currency": "AMD", "is_active": true, "period_work_total": 35000.5, "period_work_count": 7, "phone": "+374 94 000003"},
    {"id": 4, "name": "Gohar Old", "position": "Driver", "salary_type": "monthly", "base_salary": 900000,
     "is_active": false, "period_salary_id": 40, "period_work_total": 5000}])";

inline Json employeeRow(int at) { return j(kEmployeeRows).at(at); }

// Three work types, one of them retired and one without an answer on `is_active`.
inline const QByteArray kWorkTypeRows = R"([
    {"id": 11, "name": "Chair", "unit_price": 12.5, "currency": "AMD", "is_active": true},
    {"id": 12, "name": "Table", "unit_price": 1250.7, "is_active": 1},
    {"id": 13, "name": "Retired", "unit_price": 5, "is_active": false},
    {"id": 14, "name": "Unknown", "unit_price": 5}])";

// An open entry of 2.25 chairs and a settled one of 2 tables.
inline const QByteArray kEntryRows = R"([
    {"id": 51, "work_name": "Chair", "quantity": 2.25, "unit_price": 12.5, "currency": "AMD", "amount": 28.13, "salary_id": null},
    {"id": 52, "work_name": null, "quantity": 2.0, "unit_price": 1250.7, "amount": 2501.4, "salary_id": 31}])";

} // namespace test::payroll

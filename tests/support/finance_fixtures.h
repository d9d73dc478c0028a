#pragma once
// What the finance tests share: the served paths, and the accounts,
// categories, recurring payments and transactions the fake server lists.

#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"

#include "i18n/i18n.h"
#include "ui/file_dialogs.h"
#include "utils/json.h"
#include "widgets/app_dialog.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

namespace test::finance {

// A catalogue text by its key.
inline QString text(const char *key) { return i18n::tr(key); }
// The badge icon a dialog of that type shows.
inline QString iconOf(ConfirmType type) { return app_dialog::styleFor(type).icon; }
// A reply listing the rows of that JSON text.
inline Json listReply(const QByteArray &rows) { return envelope(j(rows)); }

// Save dialogs answer as cancelled and leave the file name they proposed in `*proposed`.
inline void keepProposedNames(QString *proposed)
{
    file_dialogs::setSaveDialog([proposed](QWidget *, const QString &, const QString &name, const QString &) {
        *proposed = name;
        return QString();
    });
}

// The name an export of that stem takes when the server names none: "<stem>-<today>.csv".
inline QString todaysCsv(const char *stem)
{
    return QString::fromLatin1(stem) + u'-' + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".csv");
}

// An exported CSV, named by a Content-Disposition unless `disposition` is empty.
inline ScriptedReply csvExport(const QByteArray &disposition)
{
    ScriptedReply csv = ScriptedReply::raw("date,amount\n", 200, "text/csv");
    return disposition.isEmpty() ? csv : csv.withHeader("Content-Disposition", disposition);
}

// What every finance test reads: how many requests went to a route.
class FinanceFixture : protected ScreenFixture
{
protected:
    int count(const QString &method, const QString &path) const { return int(requests(method, path).size()); }

    // A save the form refused: `warning` at the input named `fault` (as every
    // form says it), no alert, and nothing sent to `path`.
    void expectRefusedAt(const QString &fault, const QString &warning, const QString &path)
    {
        QTRY_COMPARE(faultShown(inRoute<QWidget>(fault)), warning);
        QVERIFY(!dialog());
        QVERIFY(idle());
        QCOMPARE(count(verbs::POST, path), 0);
    }
};

// A finance test without a window: the texts in English, a fresh client for each case.
class FinanceAreaCase : public QObject, protected FinanceFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }
    void init() { startClient(); }
    void cleanup() { endClient(); }
};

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

// The recurring payments page's rows: a monthly rent on the last day posted by
// hand, an inactive income, and one without a day.
inline const QByteArray kRecurringPage = R"([
    {"id": 31, "name": "Office rent", "kind": "expense", "amount": 450000, "currency": "AMD", "day_of_month": 31,
     "account_id": 1, "account_name": "Cash desk", "category_id": 11, "category_name": "Rent", "start_date": "2025-01-01T00:00:00Z",
     "counterparty": "Arabkir Center", "auto_post": false, "is_active": true, "notes": "Keys at the desk", "last_generated": "2026-02-28 09:00:00"},
    {"id": 32, "name": "Retainer", "kind": "income", "amount": "900000.5", "currency": "USD", "day_of_month": 5,
     "account_id": 3, "account_name": null, "category_id": 14, "start_date": "2025-06-10", "counterparty": "",
     "auto_post": true, "is_active": false, "last_generated": null},
    {"id": 33, "name": "Hosting", "amount": 12000, "is_active": true, "auto_post": true}])";

inline const QString kTaxes = QStringLiteral("/api/v1/finance/taxes");
inline const QString kTaxesExport = QStringLiteral("/api/v1/finance/taxes/export");
inline const QString kSalaries = QStringLiteral("/api/v1/finance/salaries");
inline const QString kSalariesExport = QStringLiteral("/api/v1/finance/salaries/export");
inline const QString kEmployeesLookup = QStringLiteral("/api/v1/finance/employees");
inline const QStringList kExportRight{QStringLiteral("finance.view"), QStringLiteral("finance.export")};
inline const QStringList kPayroll{QStringLiteral("finance.salaries.view"), QStringLiteral("finance.salaries.manage")};

inline QString actionPath(const QString &collection, int id, const char *action)
{
    return collection + u'/' + QString::number(id) + u'/' + QLatin1String(action);
}

// A day as "YYYY-MM-DD", `days` from today.
inline QString dayFromToday(int days) { return QDate::currentDate().addDays(days).toString(Qt::ISODate); }

// Taxes of every kind of due date: a pending VAT due yesterday, a pending
// income tax due today in dollars, a paid property tax long overdue, a social
// payment with no due date and an "other" one whose due date is empty.
inline Json taxRows()
{
    Json rows = j(R"([
        {"id": 41, "tax_type": "vat", "period": "2024-Q3", "amount": 1000, "currency": "AMD", "status": "pending", "account_id": 1},
        {"id": 42, "tax_type": "income_tax", "period": "2024-05", "amount": "250.5", "currency": "USD", "status": "pending"},
        {"id": 43, "tax_type": "property", "period": "2024", "amount": 300, "status": "paid", "due_date": "2020-01-01T00:00:00Z"},
        {"id": 44, "tax_type": "social", "period": "", "amount": 40, "currency": "AMD", "status": "pending", "due_date": null},
        {"id": 45, "tax_type": null, "period": "March", "amount": 5, "status": null, "due_date": ""}])");
    rows[0]["due_date"] = dayFromToday(-1);
    rows[1]["due_date"] = QString(dayFromToday(0) + QStringLiteral("T00:00:00Z"));
    return rows;
}

// Salaries: a pending one in drams from a payroll employee, a paid one in
// dollars typed by hand.
inline const QByteArray kSalaryRows = R"([
    {"id": 61, "employee_id": 1, "employee_name": "Anna Hakobyan", "position": "Accountant", "period": "2024-05",
     "gross_amount": 100000, "bonus": 5000, "income_tax_rate": 20, "income_tax_amount": 21000, "social_rate": 5,
     "social_amount": 5250, "stamp_amount": 1500, "other_deductions": 250, "net_amount": 77000, "currency": "AMD",
     "account_id": 2, "pay_date": null, "notes": "May", "status": "pending"},
    {"id": 62, "employee_id": null, "employee_name": "Tigran Vardanyan", "position": "", "period": "2024-04",
     "gross_amount": "1000.5", "bonus": 0, "income_tax_rate": 12.5, "income_tax_amount": 125.06, "social_rate": 4.5,
     "social_amount": 45.02, "stamp_amount": 0, "other_deductions": 0, "net_amount": 830.42, "currency": "USD",
     "account_id": null, "pay_date": "2024-05-03T10:00:00Z", "notes": "", "status": "paid"}])";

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

#pragma once
// The company's payroll: its employees as the list of one pay period shows
// them, the work types of piece-rate work, the work entries of an employee's
// month, the period report with its salary (or the server's preview of one),
// and the outcome of a month's salary generation. Amounts and quantities are
// held in hundredths (utils/money.h), read exactly; rates are percentages.

#include "utils/json.h"

#include <QList>
#include <QString>
#include <optional>

struct PayrollEmployee {
    qint64 id = 0;
    QString name;
    QString position;
    std::optional<QString> salaryType;   // "monthly" or "piece"; none: monthly
    qint64 baseSalary = 0;
    std::optional<QString> currency;     // none: "AMD"
    double incomeTaxRate = 0;
    double socialRate = 0;
    qint64 stampAmount = 0;
    QString phone;
    QString email;
    std::optional<QString> hireDate;
    QString notes;
    bool isActive = false;
    // The period's salary: whether one exists, and its status ("paid" when paid).
    bool hasPeriodSalary = false;
    QString periodSalaryStatus;
    qint64 periodWorkTotal = 0;
    qint64 periodWorkCount = 0;

    static PayrollEmployee fromJson(const Json &object);
    // Paid by the piece: only "piece" is; any other type is shown as monthly.
    bool isPiece() const { return salaryType == QStringLiteral("piece"); }
    QString currencyOrDefault() const { return currency.value_or(QStringLiteral("AMD")); }
};

struct WorkType {
    qint64 id = 0;
    QString name;
    qint64 unitPrice = 0;
    std::optional<QString> currency;
    bool isActive = false;

    static WorkType fromJson(const Json &object);
    QString currencyOrDefault() const { return currency.value_or(QStringLiteral("AMD")); }
};

struct WorkEntry {
    qint64 id = 0;
    QString workName;
    double quantity = 0;   // as the server holds it, not rounded
    qint64 unitPrice = 0;
    std::optional<QString> currency;
    qint64 amount = 0;
    bool settled = false;  // part of a salary already

    static WorkEntry fromJson(const Json &object);
    QString currencyOrDefault() const { return currency.value_or(QStringLiteral("AMD")); }
};

// The figures of a salary, stored or previewed; a preview has no bonus or status.
struct SalaryFigures {
    qint64 grossAmount = 0;
    qint64 bonus = 0;
    double incomeTaxRate = 0;
    qint64 incomeTaxAmount = 0;
    double socialRate = 0;
    qint64 socialAmount = 0;
    qint64 stampAmount = 0;
    qint64 otherDeductions = 0;
    qint64 netAmount = 0;
    QString status;

    static SalaryFigures fromJson(const Json &object);
};

// A stored salary of one employee for one month, as the salaries list has it.
struct SalaryRecord {
    qint64 id = 0;
    std::optional<qint64> employeeId;   // the payroll employee it was made from
    QString employeeName;
    QString position;
    QString period;                     // "YYYY-MM"
    SalaryFigures figures;              // the amounts and the status ("pending" or "paid")
    std::optional<QString> currency;
    std::optional<qint64> accountId;
    std::optional<QString> payDate;
    QString notes;

    static SalaryRecord fromJson(const Json &object);
    QString currencyOrDefault() const { return currency.value_or(QStringLiteral("AMD")); }
    bool isPending() const { return figures.status == u"pending"; }
};

// What one employee earns in one period.
struct EmployeeReport {
    // At most this many entries are read; a month holds far fewer.
    static constexpr qsizetype kMaxEntries = 10000;

    QList<WorkEntry> entries;
    qint64 workTotal = 0;
    qint64 unsettledTotal = 0;
    std::optional<SalaryFigures> salary;   // the salary of the period, once generated
    SalaryFigures preview;                 // what the server would generate

    // From the reply's `data`: empty (zeros, no salary) when it is no object.
    static EmployeeReport fromJson(const Json &data);
    // The stored salary when there is one, else the preview.
    const SalaryFigures &shown() const { return salary ? *salary : preview; }
};

// What a month's salary generation made and left out.
struct CreatedSalary {
    QString name;
    qint64 net = 0;
    std::optional<QString> currency;   // none: "AMD"
};
struct SkippedEmployee {
    QString name;
    QString reason;   // a code ("SALARY_EXISTS", ...) or the server's text
};
struct SalaryGeneration {
    QList<CreatedSalary> created;
    QList<SkippedEmployee> skipped;

    // From the reply's `data`: empty when it is no object.
    static SalaryGeneration fromJson(const Json &data);
};

// What the employee form sends.
struct EmployeeInput {
    QString name;
    QString position;
    QString salaryType;
    qint64 baseSalary = 0;
    QString currency;
    double incomeTaxRate = 0;
    double socialRate = 0;
    qint64 stampAmount = 0;
    QString phone;
    QString email;
    QString hireDate;                 // "yyyy-MM-dd", or empty
    QString notes;
    std::optional<bool> isActive;     // only for a stored employee
};

// What the work log's add form sends.
struct WorkEntryInput {
    qint64 employeeId = 0;
    std::optional<qint64> workTypeId;
    QString workName;
    QString period;
    QString workDate;                 // "yyyy-MM-dd", or empty
    double quantity = 0;              // as typed, not rounded
    std::optional<qint64> unitPrice;  // none: left out of the body
    QString notes;
};

// What the salary form sends; rates in millionths of a percent (exact).
struct SalaryInput {
    std::optional<qint64> employeeId;
    QString employeeName;
    QString position;
    QString period;
    qint64 grossAmount = 0;
    qint64 bonus = 0;
    qint64 incomeTaxRate = 0;
    qint64 socialRate = 0;
    qint64 stampAmount = 0;
    qint64 otherDeductions = 0;
    QString currency;
    std::optional<qint64> accountId;
    QString payDate;                  // "yyyy-MM-dd", or empty
    QString notes;
};

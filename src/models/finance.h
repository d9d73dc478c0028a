#pragma once
// The company's money: its accounts, transaction categories, recurring
// payments (the templates of a new transaction), transactions with their
// totals, the overview of the finance landing page and an import's outcome.
// Every amount is held in minor units (utils/money.h), read exactly.

#include "utils/json.h"

#include <QList>
#include <QString>
#include <optional>

struct MoneyAccount {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> accountType;   // "cash", "bank", "card", "other", or what the server keeps
    std::optional<QString> currency;      // none: "AMD"
    qint64 balance = 0;                   // computed by the server
    qint64 openingBalance = 0;
    QString description;
    bool isActive = false;

    static MoneyAccount fromJson(const Json &object);
    QString currencyOrDefault() const { return currency.value_or(QStringLiteral("AMD")); }
};

struct FinanceCategory {
    qint64 id = 0;
    QString name;
    std::optional<QString> kind;    // "expense" or "income"
    std::optional<QString> color;   // a hex colour text
    bool isActive = false;

    static FinanceCategory fromJson(const Json &object);
};

// A recurring payment: a monthly income or expense the server posts on its
// day (by itself when `autoPost`, else when asked), also offered as the
// template of a new transaction.
struct RecurringTemplate {
    qint64 id = 0;
    std::optional<QString> name;
    qint64 amount = 0;
    std::optional<QString> currency;
    QString kind;                          // "expense" or "income"; empty: expense
    qint64 dayOfMonth = 1;                 // 1 to 31; 31 is the last day of every month
    std::optional<qint64> accountId;
    std::optional<QString> accountName;
    std::optional<qint64> categoryId;
    std::optional<QString> categoryName;
    QString startDate;                     // "yyyy-MM-dd" (as sent)
    std::optional<QString> counterparty;
    bool autoPost = false;
    bool isActive = false;
    QString notes;
    std::optional<QString> lastGenerated;  // when it was last posted

    static RecurringTemplate fromJson(const Json &object);
    QString kindOrDefault() const { return kind.isEmpty() ? QStringLiteral("expense") : kind; }
    QString currencyOrDefault() const { return currency.value_or(QStringLiteral("AMD")); }
};

// A tax the company owes for a period: "pending" until the pay call makes it "paid".
struct TaxRecord {
    qint64 id = 0;
    std::optional<QString> taxType;   // one of the seven tax types; none: "other"
    QString period;                   // "YYYY-MM", "YYYY-Qn", "YYYY", or what the server keeps
    qint64 amount = 0;
    std::optional<QString> currency;
    std::optional<QString> dueDate;   // none, or a text whose first ten characters are the date
    std::optional<qint64> accountId;
    QString notes;
    QString status;

    static TaxRecord fromJson(const Json &object);
    QString taxTypeOrDefault() const { return taxType.value_or(QStringLiteral("other")); }
    QString currencyOrDefault() const { return currency.value_or(QStringLiteral("AMD")); }
    // The due date's first ten characters; empty when it has none.
    QString dueDay() const { return dueDate ? dueDate->left(10) : QString(); }
    bool isPaid() const { return status == u"paid"; }
    // Not paid, with a due date before `today` (both "YYYY-MM-DD", compared as texts).
    bool isOverdue(const QString &today) const { return !isPaid() && !dueDay().isEmpty() && dueDay() < today; }
};

struct FinanceTransaction {
    qint64 id = 0;
    std::optional<QString> type;        // "expense", "income" or "transfer"
    QString status;                     // only "pending" is shown
    QString transactionDate;            // as sent
    qint64 amount = 0;
    std::optional<QString> currency;
    std::optional<qint64> accountId;
    std::optional<qint64> transferAccountId;
    std::optional<qint64> categoryId;
    std::optional<QString> accountName;
    std::optional<QString> transferAccountName;
    std::optional<QString> categoryName;
    std::optional<QString> counterparty;
    std::optional<QString> description;

    static FinanceTransaction fromJson(const Json &object);
    // The type, "expense" when the server sent none.
    QString typeOrDefault() const { return type.value_or(QStringLiteral("expense")); }
    QString currencyOrDefault() const { return currency.value_or(QStringLiteral("AMD")); }
};

// The income, expense and net of the transactions a filter selects.
struct FinanceTotals {
    qint64 income = 0;
    qint64 expense = 0;
    qint64 net = 0;

    // From the reply's "totals": zeros when it is no object.
    static FinanceTotals fromJson(const Json &totals);
    bool operator==(const FinanceTotals &) const = default;
};

struct MonthFigures {
    QString label;   // the month's "ym", "—" when missing
    qint64 income = 0;
    qint64 expense = 0;
};

struct CategorySpend {
    std::optional<QString> category;
    qint64 total = 0;
    std::optional<QString> color;
};

struct UpcomingRecurring {
    QString name;
    qint64 dayOfMonth = 0;
    qint64 amount = 0;
    std::optional<QString> currency;
    QString kind;
};

struct UpcomingTax {
    std::optional<QString> taxType;
    QString period;
    std::optional<QString> dueDate;
    qint64 amount = 0;
    std::optional<QString> currency;
};

struct UpcomingSalary {
    QString employeeName;
    QString period;
    qint64 netAmount = 0;
    std::optional<QString> currency;
};

// The reply of the finance overview; every member read leniently, lists
// keeping only their objects.
struct FinanceOverview {
    qint64 balanceTotal = 0;
    qint64 monthIncome = 0;
    qint64 monthExpense = 0;
    qint64 monthNet = 0;
    QList<MoneyAccount> accounts;
    QList<MonthFigures> monthly;
    QList<CategorySpend> expenseByCategory;
    QList<UpcomingRecurring> upcomingRecurring;
    QList<UpcomingTax> upcomingTaxes;
    QList<UpcomingSalary> upcomingSalaries;

    // From the reply's `data`: empty when it is no object.
    static FinanceOverview fromJson(const Json &data);
};

struct ImportRowError {
    qint64 row = 0;
    QString error;
};

struct ImportResult {
    qint64 inserted = 0;
    qint64 total = 0;
    qint64 skipped = 0;
    QList<ImportRowError> errors;

    // From the reply's `data`: zeros when it is no object.
    static ImportResult fromJson(const Json &data);
};

// What the account form sends.
struct AccountInput {
    QString name;
    QString accountType;
    QString currency;
    qint64 openingBalance = 0;
    QString description;
};

// What the transaction form sends.
struct TransactionInput {
    QString type;   // "expense", "income" or "transfer"
    qint64 amount = 0;
    QString currency;
    QString transactionDate;
    std::optional<qint64> accountId;
    std::optional<qint64> transferAccountId;
    std::optional<qint64> categoryId;
    QString counterparty;
    QString description;
};

// What the recurring payment form sends.
struct RecurringInput {
    QString name;
    QString kind;   // "expense" or "income"
    qint64 amount = 0;
    QString currency;
    qint64 dayOfMonth = 1;
    std::optional<qint64> accountId;
    std::optional<qint64> categoryId;
    QString startDate;
    QString counterparty;
    bool autoPost = true;
    bool isActive = true;
    QString notes;
};

// What the tax form sends.
struct TaxInput {
    QString taxType;
    QString period;    // composed from the period controls, or the stored text kept
    qint64 amount = 0;
    QString currency;
    QString dueDate;   // "yyyy-MM-dd", or empty
    std::optional<qint64> accountId;
    QString notes;
};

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

// An active recurring payment, offered as a template of a new transaction.
struct RecurringTemplate {
    qint64 id = 0;
    std::optional<QString> name;
    qint64 amount = 0;
    std::optional<QString> currency;
    QString kind;
    std::optional<qint64> accountId;
    std::optional<qint64> categoryId;
    std::optional<QString> counterparty;
    bool isActive = false;

    static RecurringTemplate fromJson(const Json &object);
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

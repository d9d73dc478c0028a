/*
 * Reads the finance replies into plain structures: accounts, categories, recurring payments,
 * taxes, transactions, totals, the overview and an import's result. Every amount passes through
 * amountAt, so all of them are in the same minor units. Values that may be absent mostly stay
 * optional here, and the defaults are applied later by the structures' own methods, such as
 * currencyOrDefault. The small readers at the top serve the nested lists of the overview and the
 * import result.
 */
#include "models/finance.h"

#include "i18n/dash.h"
#include "models/readers.h"
#include "utils/money.h"

using namespace models;

namespace {

// The single way from JSON to an amount in this code. Reading an amount with asInt instead would
// bypass the conversion to minor units.
qint64 amountAt(const Json &object, const char *key) { return money::fromJson(member(object, key)); }

MonthFigures readMonth(const Json &o)
{
    const Json &ym = member(o, "ym");
    // Filled by position, so the values must follow the member order of MonthFigures. Income and
    // expense have the same type, and swapping them would still compile.
    return {ym.is_null() ? i18n::kDash : asString(ym), amountAt(o, "income"), amountAt(o, "expense")};
}

CategorySpend readCategorySpend(const Json &o)
{
    return {textOrNone(member(o, "category")), amountAt(o, "total"), textOrNone(member(o, "color"))};
}

UpcomingRecurring readUpcomingRecurring(const Json &o)
{
    // Also by position: day and amount are both integers, name and kind both texts, so a changed
    // member order in UpcomingRecurring would mix them up without an error. The day has no
    // fallback of 1 here, unlike in RecurringTemplate::fromJson.
    return {textAt(o, "name"), asInt(member(o, "day_of_month")), amountAt(o, "amount"), textOrNone(member(o, "currency")),
            textAt(o, "kind")};
}

UpcomingTax readUpcomingTax(const Json &o)
{
    return {textOrNone(member(o, "tax_type")), textAt(o, "period"), textOrNone(member(o, "due_date")), amountAt(o, "amount"),
            textOrNone(member(o, "currency"))};
}

UpcomingSalary readUpcomingSalary(const Json &o)
{
    // The amount comes from "net_amount", not from "amount" as in the other upcoming lists.
    return {textAt(o, "employee_name"), textAt(o, "period"), amountAt(o, "net_amount"), textOrNone(member(o, "currency"))};
}

ImportRowError readImportRowError(const Json &o) { return {asInt(member(o, "row")), textAt(o, "error")}; }

} // namespace

MoneyAccount MoneyAccount::fromJson(const Json &o)
{
    // Designated initialisers must keep the declaration order of the struct, else the code does
    // not compile. A member left out would quietly take its default, so a new member needs its
    // line here.
    return {
        .id = asInt(member(o, "id")),
        .name = textOrNone(member(o, "name")),
        .accountType = textOrNone(member(o, "account_type")),
        .currency = textOrNone(member(o, "currency")),
        .balance = amountAt(o, "balance"),
        .openingBalance = amountAt(o, "opening_balance"),
        .description = textAt(o, "description"),
        .isActive = asBool(member(o, "is_active")),
    };
}

FinanceCategory FinanceCategory::fromJson(const Json &o)
{
    return {
        .id = asInt(member(o, "id")),
        .name = textAt(o, "name"),
        .kind = textOrNone(member(o, "kind")),
        .color = textOrNone(member(o, "color")),
        .isActive = asBool(member(o, "is_active")),
    };
}

RecurringTemplate RecurringTemplate::fromJson(const Json &o)
{
    // A missing day of the month falls back to 1, which keeps it within 1 to 31. The account and
    // category ids stay without a value when null, so "none chosen" is not confused with an id of
    // 0.
    return {
        .id = asInt(member(o, "id")),
        .name = textOrNone(member(o, "name")),
        .amount = amountAt(o, "amount"),
        .currency = textOrNone(member(o, "currency")),
        .kind = textAt(o, "kind"),
        .dayOfMonth = asInt(member(o, "day_of_month"), 1),
        .accountId = asIntOrNull(member(o, "account_id")),
        .accountName = textOrNone(member(o, "account_name")),
        .categoryId = asIntOrNull(member(o, "category_id")),
        .categoryName = textOrNone(member(o, "category_name")),
        .startDate = textAt(o, "start_date"),
        .counterparty = textOrNone(member(o, "counterparty")),
        .autoPost = asBool(member(o, "auto_post")),
        .isActive = asBool(member(o, "is_active")),
        .notes = textAt(o, "notes"),
        .lastGenerated = textOrNone(member(o, "last_generated")),
    };
}

TaxRecord TaxRecord::fromJson(const Json &o)
{
    // The status is kept as sent with no default. TaxRecord::isPaid compares it with "paid"
    // exactly, so an empty or unknown status counts as unpaid and can become overdue.
    return {
        .id = asInt(member(o, "id")),
        .taxType = textOrNone(member(o, "tax_type")),
        .period = textAt(o, "period"),
        .amount = amountAt(o, "amount"),
        .currency = textOrNone(member(o, "currency")),
        .dueDate = textOrNone(member(o, "due_date")),
        .accountId = asIntOrNull(member(o, "account_id")),
        .notes = textAt(o, "notes"),
        .status = textAt(o, "status"),
    };
}

FinanceTransaction FinanceTransaction::fromJson(const Json &o)
{
    // Both account ids are optional, and nothing here checks that they fit the type. A missing
    // type is left empty, for typeOrDefault to read as an expense.
    return {
        .id = asInt(member(o, "id")),
        .type = textOrNone(member(o, "type")),
        .status = textAt(o, "status"),
        .transactionDate = textAt(o, "transaction_date"),
        .amount = amountAt(o, "amount"),
        .currency = textOrNone(member(o, "currency")),
        .accountId = asIntOrNull(member(o, "account_id")),
        .transferAccountId = asIntOrNull(member(o, "transfer_account_id")),
        .categoryId = asIntOrNull(member(o, "category_id")),
        .accountName = textOrNone(member(o, "account_name")),
        .transferAccountName = textOrNone(member(o, "transfer_account_name")),
        .categoryName = textOrNone(member(o, "category_name")),
        .counterparty = textOrNone(member(o, "counterparty")),
        .description = textOrNone(member(o, "description")),
    };
}

FinanceTotals FinanceTotals::fromJson(const Json &totals)
{
    if (!totals.is_object())
        return {};
    // The net is the server's own figure and is not worked out as income less expense.
    return {amountAt(totals, "income"), amountAt(totals, "expense"), amountAt(totals, "net")};
}

FinanceOverview FinanceOverview::fromJson(const Json &data)
{
    FinanceOverview overview;
    // Leaves every figure at 0 and every list empty. Only `data` is checked here; "totals" and
    // "upcoming" go to member as they are.
    if (!data.is_object())
        return overview;
    const Json &totals = member(data, "totals");
    overview.balanceTotal = amountAt(totals, "balance_total");
    overview.monthIncome = amountAt(totals, "month_income");
    overview.monthExpense = amountAt(totals, "month_expense");
    overview.monthNet = amountAt(totals, "month_net");
    // objectRows applies the given reader to each object of the list, so one element of another
    // kind does not cost the whole overview.
    overview.accounts = objectRows(member(data, "accounts"), &MoneyAccount::fromJson);
    overview.monthly = objectRows(member(data, "monthly"), &readMonth);
    overview.expenseByCategory = objectRows(member(data, "expense_by_category"), &readCategorySpend);
    // The three upcoming lists sit one level deeper than the others, each with its own reader.
    const Json &upcoming = member(data, "upcoming");
    overview.upcomingRecurring = objectRows(member(upcoming, "recurring"), &readUpcomingRecurring);
    overview.upcomingTaxes = objectRows(member(upcoming, "taxes"), &readUpcomingTax);
    overview.upcomingSalaries = objectRows(member(upcoming, "salaries"), &readUpcomingSalary);
    return overview;
}

ImportResult ImportResult::fromJson(const Json &data)
{
    ImportResult result;
    if (!data.is_object())
        return result;
    // The counters are taken as sent and are not compared with each other or with the number of
    // errors listed below.
    result.inserted = asInt(member(data, "inserted"));
    result.total = asInt(member(data, "total"));
    result.skipped = asInt(member(data, "skipped"));
    result.errors = objectRows(member(data, "errors"), &readImportRowError);
    return result;
}

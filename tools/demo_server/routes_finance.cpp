// Finance: four money accounts in AMD and USD whose balances follow their
// transactions, coloured income and expense categories (one retired), five
// recurring payments (one on the last day posted only by hand, one stopped)
// with their post-now, a year of transactions (sales, rent, salaries,
// suppliers, transfers between accounts, a few still pending), the totals of
// a filtered list, the overview of the landing page (the month, twelve
// months, expenses by category, what falls due), the CSV export and the
// import of a CSV file with its counts and row errors. The taxes and salaries
// that fall due are those the taxes and the payroll keep unpaid.
#include "demo_collection.h"
#include "demo_finance.h"
#include "demo_seed.h"
#include "demo_server.h"

#include "imports/contacts_csv_reader.h"
#include "utils/csv_writer.h"
#include "utils/money.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <algorithm>
#include <memory>

// Named, not anonymous: the routes files share one unity batch.
namespace finance_demo {

// What a dollar counts in the overview's totals, which are in drams.
constexpr qint64 kDramsPerDollar = 388;

// The opening amount is in whole units of the account's own currency. seed() writes it into the
// row as it stands, and balanceOf reads it back through money::fromJson, so the two have to agree
// on that form.
struct AccountSeed {
    const char *name;
    const char *type;
    const char *currency;
    qint64 opening;
    const char *description;
};

// The order matters: seed() adds these rows first to last and then points at them by number.
// Account 2 is the AMD bank account, 3 the USD card and 4 the USD savings, so a row put in the
// middle would move the seeded transactions to other accounts.
const AccountSeed kAccounts[] = {
    {"Main cash desk", "cash", "AMD", 250000, "The shop's till on Abovyan street"},
    {"Ameriabank current", "bank", "AMD", 4500000, "AM57 1570 0000 1234 5678"},
    {"Corporate card", "card", "USD", 4000, "Visa Business, purchases abroad"},
    {"Savings (USD)", "bank", "USD", 12000, "Reserve for the new showroom"},
};

struct CategorySeed {
    const char *name;
    const char *kind;
    const char *color;
    bool active;
};

// These too are pointed at by their place, counted from 1: the plans and transactions of seed()
// use 4 for Rent, 5 for Salaries and 11 for Old warehouse. New rows belong at the end.
const CategorySeed kCategories[] = {
    {"Sales", "income", "#22C55E", true},         {"Services", "income", "#14B8A6", true},
    {"Other income", "income", "#84CC16", true},  {"Rent", "expense", "#EF4444", true},
    {"Salaries", "expense", "#F59E0B", true},     {"Suppliers", "expense", "#3B82F6", true},
    {"Utilities", "expense", "#10B981", true},    {"Marketing", "expense", "#8B5CF6", true},
    {"Transport", "expense", "#06B6D4", true},    {"Taxes and fees", "expense", "", true},
    {"Old warehouse", "expense", "#9CA3AF", false},
};

// Days are kept as yyyy-MM-dd text, so comparing two of them as text also compares them as dates.
// The date filters, the sorting and the overview depend on this.
QString isoDay(const QDate &day) { return day.toString(Qt::ISODate); }

// Sums are worked out as whole minor units and turned into JSON only on the way out, so no
// rounding builds up while adding.
Json amountJson(qint64 minor) { return money::toJson(minor); }

// Holds references to the four collections the server owns, together with the sums and checks the
// routes share. It keeps no figures of its own: balances, totals and the overview are worked out
// from the rows at each call, so a changed transaction shows at once.
class FinanceStore
{
public:
    // The transactions are given their verbs without List, because their list has a route of its
    // own that adds the totals. The seeding comes last, as it needs all four references bound.
    explicit FinanceStore(DemoServer &server)
        : accounts(server.collection(QStringLiteral("/finance/accounts"), QStringLiteral("finance"), QStringLiteral("Account"))),
          categories(server.collection(QStringLiteral("/finance/categories"), QStringLiteral("finance"), QStringLiteral("Category"))),
          recurring(server.collection(QStringLiteral("/finance/recurring"), QStringLiteral("finance"), QStringLiteral("Recurring payment"))),
          transactions(server.collection(QStringLiteral("/finance/transactions"), QStringLiteral("finance"), QStringLiteral("Transaction"),
                                         {DemoVerb::Get, DemoVerb::Create, DemoVerb::Update, DemoVerb::Delete}))
    {
        // The four collections share one rule for changes: the finance.manage right. The import
        // asks for another right in its own route.
        for (DemoCollection *c : {&accounts, &categories, &recurring, &transactions}) {
            c->rights.insert(DemoVerb::List, QString());
            c->rights.insert(DemoVerb::Get, QString());
            c->rights.insert(DemoVerb::Create, QStringLiteral("finance.manage"));
            c->rights.insert(DemoVerb::Update, QStringLiteral("finance.manage"));
            c->rights.insert(DemoVerb::Delete, QStringLiteral("finance.manage"));
        }
        // The accounts, categories and recurring payments are answered whole; the transactions
        // keep the collection's own paging setting.
        accounts.paged = false;
        categories.paged = false;
        recurring.paged = false;
        seed();
    }

    // References to collections that belong to the server, so the server has to outlive this
    // store.
    DemoCollection &accounts;
    DemoCollection &categories;
    DemoCollection &recurring;
    DemoCollection &transactions;

    // The name of the row an id points at, or null.
    static Json nameOf(DemoCollection &collection, const Json &id)
    {
        // An id that is not a number, such as the null of a transaction without a category, is
        // never looked up. An id whose row is gone gives null too, so callers need no check of
        // their own.
        const Json *row = id.is_number() ? collection.find(models::asInt(id)) : nullptr;
        return row ? Json(textOf(*row, "name")) : Json();
    }

    // The account's balance: its opening balance and every posted transaction on it.
    qint64 balanceOf(const Json &account) const
    {
        // Computed afresh from the transactions, in the account's own currency and with no
        // conversion. Nothing stores a balance, so nothing has to be corrected when a transaction
        // is edited or deleted.
        const qint64 id = models::asInt(account["id"]);
        qint64 balance = money::fromJson(account["opening_balance"]);
        // Only the status "pending" keeps a transaction out; any other status counts as booked.
        for (const Json &t : transactions.where([](const Json &row) { return textOf(row, "status") != u"pending"; })) {
            const qint64 amount = money::fromJson(t["amount"]);
            const QString type = textOf(t, "type");
            // A transfer takes the minus branch here like an expense, because account_id is the
            // side the money leaves.
            if (models::asInt(t["account_id"]) == id)
                balance += type == u"income" ? amount : -amount;
            // The receiving side of a transfer. A cash deposit of 600000 from account 1 to account
            // 2 lowers the balance of 1 by 600000 through the test above and raises that of 2 by
            // the same through this one.
            if (type == u"transfer" && models::asInt(models::member(t, "transfer_account_id")) == id)
                balance += amount;
        }
        return balance;
    }

    // Works on a copy, so the balance goes into the answer and never into the stored row, where it
    // would grow stale with the next transaction.
    Json accountShown(const Json &row) const
    {
        Json shown = row;
        shown["balance"] = amountJson(balanceOf(row));
        return shown;
    }

    // Fills the names a transaction row shows from its ids.
    void name(Json &row)
    {
        // The names are copied into the row, so this has to run after the ids are set and before
        // the row is stored. The search, the list and the CSV export read these copies instead of
        // looking the ids up again.
        row["account_name"] = nameOf(accounts, models::member(row, "account_id"));
        row["transfer_account_name"] = nameOf(accounts, models::member(row, "transfer_account_id"));
        row["category_name"] = nameOf(categories, models::member(row, "category_id"));
    }

    // Decides whether one row passes the query's filters, which are joined by "and". The list, its
    // totals and the export all come through here, so a filter added here reaches the three of
    // them.
    bool listed(const Json &row, const DemoRequest &r) const
    {
        const QString day = textOf(row, "transaction_date");
        const QString from = r.queryText("date_from");
        const QString to = r.queryText("date_to");
        const QString account = r.queryText("account_id");
        // An account filter matches either side of a transfer: asking for account 2 also finds the
        // deposit that came from account 1. The empty filter is tested by itself, since it must
        // let through rows that have no account at all.
        const bool onAccount = account.isEmpty() || matches(row, "account_id", account) || matches(row, "transfer_account_id", account);
        return matches(row, "type", r.queryText("type")) && matches(row, "category_id", r.queryText("category_id")) && onAccount
               && (from.isEmpty() || day >= from) && (to.isEmpty() || day <= to)
               && containsSearch(row, r.queryText("search"), {"counterparty", "description", "category_name", "account_name"});
    }

    // Gives the matching rows with the newest day first, and the higher id first within one day,
    // so that rows of the same day keep a steady order from page to page.
    DemoCollection::Rows filtered(const DemoRequest &r) const
    {
        DemoCollection::Rows rows = transactions.where([&](const Json &row) { return listed(row, r); });
        std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
            const QString da = textOf(a, "transaction_date");
            const QString db = textOf(b, "transaction_date");
            return da != db ? da > db : models::asInt(a["id"]) > models::asInt(b["id"]);
        });
        return rows;
    }

    // In drams: what a dollar amount counts in the overview.
    qint64 inDrams(const Json &row, qint64 amount) const
    {
        // The row may be an account or a transaction, as both carry a currency. Only USD is
        // converted: a top-up of 2000 dollars counts 2000 * 388 = 776000. Other currencies pass
        // through unchanged, so a third one would need its own rate here.
        return textOf(row, "currency") == u"USD" ? amount * kDramsPerDollar : amount;
    }

    // Sums the rows it is given, in drams. Transfers fall through both tests, since they only move
    // money between the shop's own accounts. The status is not asked, so pending rows of the list
    // count here, whereas the overview leaves them out.
    Json totalsOf(const DemoCollection::Rows &rows) const
    {
        qint64 income = 0, expense = 0;
        for (const Json &t : rows) {
            const qint64 amount = inDrams(t, money::fromJson(t["amount"]));
            if (textOf(t, "type") == u"income")
                income += amount;
            else if (textOf(t, "type") == u"expense")
                expense += amount;
        }
        Json totals = Json::object();
        totals["income"] = amountJson(income);
        totals["expense"] = amountJson(expense);
        totals["net"] = amountJson(income - expense);
        return totals;
    }

    // Either pointer may be null, when that part is not served; its list of what falls due is then
    // empty.
    Json overview(const DemoCollection *taxes, const DemoCollection *payroll) const;
    // Gives a fault code, or nullopt when the body may be stored.
    std::optional<QString> refusal(const Json &body) const;
    // Checks nothing itself, so a body that comes from outside has to pass refusal first.
    Json transactionFrom(const Json &body) const;

private:
    void seed();
    // Returns the stored row, so that the caller can add a field to it at once, as seed() does
    // with recurring_id. A transferTo or category of 0 stands for none.
    Json &addTransaction(const QDate &day, const char *type, qint64 amount, qint64 account, qint64 category,
                         const char *counterparty, const char *description, qint64 transferTo = 0, bool pending = false);
};

// The order is fixed: accounts and categories first, because addTransaction reads the account's
// currency and copies the names from them, then the recurring payments with their past postings,
// then the other transactions. Dates are counted back from today, so the year shown always ends
// now.
void FinanceStore::seed()
{
    for (const AccountSeed &a : kAccounts) {
        Json row = Json::object();
        row["name"] = a.name;
        row["account_type"] = a.type;
        row["currency"] = a.currency;
        row["opening_balance"] = a.opening;
        row["description"] = a.description;
        row["is_active"] = true;
        accounts.add(row);
    }
    for (const CategorySeed &c : kCategories) {
        Json row = Json::object();
        row["name"] = c.name;
        row["kind"] = c.kind;
        row["color"] = textOrNull(c.color);
        row["is_active"] = c.active;
        categories.add(row);
    }
    // The account and category are ids, that is, places in the two seed tables above. The day may
    // go up to 31; the loop below fits it to shorter months.
    const struct {
        const char *name;
        const char *kind;
        qint64 amount;
        int day;
        qint64 account;
        qint64 category;
        const char *counterparty;
        bool autoPost;
        bool active;
        const char *notes;
    } plans[] = {
        {"Office rent", "expense", 450000, 5, 2, 4, "Arabkir Business Center", true, true, "Contract until the end of next year"},
        {"Internet and phone", "expense", 35000, 15, 2, 7, "Ucom", true, true, ""},
        {"Showroom cleaning", "expense", 60000, 31, 1, 7, "Mak Clean", false, true, "Paid in cash once the work is checked"},
        {"Retainer: Nairi Hotel", "income", 900000, 1, 2, 2, "Nairi Hotel", true, true, ""},
        {"Old warehouse lease", "expense", 150000, 10, 2, 11, "Malatia Storage", true, false, "Ended when the stock moved"},
    };
    const QDate today = QDate::currentDate();
    for (const auto &p : plans) {
        Json row = Json::object();
        row["name"] = p.name;
        row["kind"] = p.kind;
        row["amount"] = p.amount;
        row["currency"] = "AMD";
        row["day_of_month"] = p.day;
        row["account_id"] = p.account;
        row["category_id"] = p.category;
        row["counterparty"] = p.counterparty;
        row["start_date"] = isoDay(QDate::currentDate().addYears(-1));
        row["auto_post"] = p.autoPost;
        row["is_active"] = p.active;
        row["notes"] = p.notes;
        // The id is kept for two uses: to mark the transactions this payment produced, and to find
        // its row again once they are added.
        const qint64 planId = models::asInt(recurring.add(row)["id"]);
        // Its transactions of the last twelve months on its day (the last day for 31): the
        // server posts up to today, the one posted by hand was last posted last month.
        QDate last;
        // For a stopped payment the condition fails at once, so it gets no transactions, last
        // stays invalid and last_generated becomes null. The loop runs from the oldest month to
        // the newest, which leaves the latest posting in last.
        for (int back = 11; p.active && back >= (p.autoPost ? 0 : 1); --back) {
            const QDate month = today.addMonths(-back);
            // Day 31 becomes 30 in a month of thirty days and 28 or 29 in February. Without the
            // minimum the date would be invalid there.
            const QDate on(month.year(), month.month(), qMin(p.day, month.daysInMonth()));
            // This can happen only in the current month. On the 3rd, the rent due on the 5th is
            // left out and last stays at the 5th of the month before.
            if (on > today)
                continue;
            // The transaction takes the payment's name as its description and is tied to it
            // through recurring_id, as a payment posted by hand later is.
            addTransaction(on, p.kind, p.amount, p.account, p.category, p.counterparty, p.name)["recurring_id"] = planId;
            last = on;
        }
        (*recurring.find(planId))["last_generated"] =
            last.isValid() ? Json(QString(isoDay(last) + QStringLiteral("T06:00:00Z"))) : Json();
    }

    // Twelve months back from this one, five or six a month.
    const char *const buyers[] = {"Nairi Hotel", "Yerevan Mall", "Anna Petrosyan", "Kaskad Café", "Gevorg Sargsyan", "Dilijan Resort"};
    // The names are picked by remainder, back % 6 for the buyers and back % 4 for the suppliers.
    // The divisors have to follow the lengths of the arrays: a shorter array with the old divisor
    // would be read past its end.
    const char *const suppliers[] = {"Oak & Co", "Gyumri Timber", "IKEA Supply AM", "TextilPro"};
    for (int back = 11; back >= 0; --back) {
        // The first of the month is the base for the day numbers below. The latest day used is the
        // 25th, so none of them runs over into the next month.
        const QDate month(today.addMonths(-back).year(), today.addMonths(-back).month(), 1);
        // What falls after today in this month has not happened yet.
        const auto add = [&](int day, const char *type, qint64 amount, qint64 account, qint64 category, const char *counterparty,
                             const char *description, qint64 transferTo = 0) {
            // Takes one off because month already stands on day 1: day 12 is the first plus 11
            // days.
            const QDate on = month.addDays(day - 1);
            if (on <= today)
                addTransaction(on, type, amount, account, category, counterparty, description, transferTo);
        };
        // A repeatable percentage instead of a random one, so that the same month offset always
        // gives the same figure. For back = 11 it is 100 + 407 % 60 = 147, and the order below
        // becomes 1850000 * 147 / 100 = 2719500; for back = 0 it is 100.
        const int seasonal = 100 + (back * 37) % 60;   // some months sell more
        add(2, "income", 1850000LL * seasonal / 100, 2, 1, buyers[back % 6], "Furniture order");
        if (back % 2 == 0)
            add(9, "income", 385000LL + back * 12500, 1, 1, buyers[(back + 2) % 6], "Showroom sale");
        // The amount moves in four steps, from 640000 when back % 4 is 0 to 640000 + 3 * 85000 =
        // 895000 when it is 3. The supplier changes with the same remainder.
        add(12, "expense", 640000LL + (back % 4) * 85000, 2, 6, suppliers[back % 4], "Materials");
        add(25, "expense", 1200000, 2, 5, "Staff", "Salaries");
        if (back % 3 == 0)
            add(10, "transfer", 600000, 1, 0, "", "Cash deposit", 2);
        // These amounts are dollars, because account 3 is in USD and addTransaction takes the
        // currency from the account. They run from 255 for back = 1 to 390 for back = 10.
        if (back % 3 == 1)
            add(15, "expense", 240LL + back * 15, 3, 8, "Meta Ads", "Instagram campaign");
        if (back % 4 == 2)
            add(20, "expense", 45000, 1, 9, "Yandex Go", "Deliveries");
    }
    // This month's latest entries are not posted yet.
    addTransaction(today, "income", 720000, 2, 2, "Dilijan Resort", "Interior design advance", 0, true);
    // Pending entries can be seen in the list, but balanceOf and the overview pass over them, so
    // they change no balance.
    addTransaction(today, "expense", 180000, 2, 10, "State Revenue Committee", "Property tax", 0, true);
    // The transfer runs from account 4 to account 3, which are both in USD: balanceOf adds the
    // same figure on both sides and converts nothing.
    addTransaction(today.addDays(-1), "transfer", 2000, 4, 0, "", "Card top-up", 3, true);
}

Json &FinanceStore::addTransaction(const QDate &day, const char *type, qint64 amount, qint64 account, qint64 category,
                                   const char *counterparty, const char *description, qint64 transferTo, bool pending)
{
    Json row = Json::object();
    row["type"] = type;
    row["status"] = pending ? "pending" : "posted";
    row["transaction_date"] = isoDay(day);
    row["amount"] = amount;
    row["account_id"] = account;
    // Zero becomes null here and for the category below, because nameOf and the checks take null,
    // not 0, as the sign of no row.
    row["transfer_account_id"] = transferTo ? Json(transferTo) : Json();
    row["category_id"] = category ? Json(category) : Json();
    row["counterparty"] = counterparty;
    row["description"] = description;
    // The account has to exist already, since its row is read without a check. The currency always
    // follows the account and is not a parameter.
    row["currency"] = textOf(*accounts.find(account), "currency");
    row["created_at"] = QString(isoDay(day) + QStringLiteral("T10:00:00Z"));
    // The names go in before the row is added, so that the stored row carries them.
    name(row);
    return transactions.add(row);
}

// A transaction body's first fault, as the service names it.
std::optional<QString> FinanceStore::refusal(const Json &body) const
{
    // The checks run in a fixed order and stop at the first fault. A body with both a wrong type
    // and a wrong amount answers INVALID_TYPE only.
    const QString type = textOf(body, "type");
    if (type != u"income" && type != u"expense" && type != u"transfer")
        return QStringLiteral("INVALID_TYPE");
    const Json &amount = models::member(body, "amount");
    // A number sent as text is refused, and so are zero and negative amounts: the direction of the
    // money comes from the type, never from a sign.
    if (!amount.is_number() || money::fromJson(amount) <= 0)
        return QStringLiteral("INVALID_AMOUNT");
    // The day has to exist in the calendar, so 30 February is refused although its form is right.
    if (!QDate::fromString(textOf(body, "transaction_date"), Qt::ISODate).isValid())
        return QStringLiteral("INVALID_DATE");
    const Json &account = models::member(body, "account_id");
    // No account at all is accepted for an income or expense; an id that leads to no account is
    // not.
    if (!account.is_null() && !accounts.find(models::asInt(account)))
        return QStringLiteral("INVALID_ACCOUNT");
    // A transfer needs both accounts, and two different ones. The first is already known to exist
    // when it is not null, so only the second is looked up here.
    if (type == u"transfer") {
        const Json &to = models::member(body, "transfer_account_id");
        if (account.is_null() || to.is_null() || models::asInt(to) == models::asInt(account)
            || !accounts.find(models::asInt(to)))
            return QStringLiteral("INVALID_TRANSFER_ACCOUNT");
    }
    const Json &category = models::member(body, "category_id");
    // Only the row's existence is asked, not its is_active, so an old transaction in a retired
    // category can still be edited and saved.
    if (!category.is_null() && !categories.find(models::asInt(category)))
        return QStringLiteral("INVALID_CATEGORY");
    return std::nullopt;
}

Json FinanceStore::overview(const DemoCollection *taxes, const DemoCollection *payroll) const
{
    const QDate today = QDate::currentDate();
    // Today is read once and used throughout, so this key is the same as the one the month table
    // gets for back = 0.
    const QString thisMonth = today.toString(QStringLiteral("yyyy-MM"));
    Json data = Json::object();

    Json accountList = Json::array();
    qint64 balanceTotal = 0;
    // Accounts that are no longer active are left out of both the list and the total. Each account
    // is listed in its own currency, while the total adds them up in drams.
    for (const Json &a : accounts.where([](const Json &row) { return models::asBool(models::member(row, "is_active")); })) {
        const qint64 balance = balanceOf(a);
        balanceTotal += inDrams(a, balance);
        accountList.push_back(accountShown(a));
    }

    // The map keeps its keys sorted, and yyyy-MM text sorts by time, so the monthly list comes out
    // oldest first without a sort.
    QMap<QString, std::pair<qint64, qint64>> months;   // ym -> income, expense
    // The twelve months are entered with zeros beforehand. A month without transactions therefore
    // still has its place in the chart, and a transaction whose month is not found here is known
    // to lie outside the year.
    for (int back = 11; back >= 0; --back)
        months.insert(today.addMonths(-back).toString(QStringLiteral("yyyy-MM")), {0, 0});
    QHash<qint64, qint64> byCategory;
    const DemoCollection::Rows posted = transactions.where([](const Json &row) { return textOf(row, "status") != u"pending"; });
    for (const Json &t : posted) {
        // The first seven characters of yyyy-MM-dd are the yyyy-MM key of the month table.
        const QString ym = textOf(t, "transaction_date").left(7);
        const qint64 amount = inDrams(t, money::fromJson(t["amount"]));
        const QString type = textOf(t, "type");
        auto it = months.find(ym);
        // A transfer is neither earned nor spent, so it is passed over; it still shows in the
        // balances.
        if (it == months.end() || type == u"transfer")
            continue;
        (type == u"income" ? it->first : it->second) += amount;
    }
    // Expenses by category over the last three months, so the ring is full early in a month.
    const QString since = today.addMonths(-2).toString(QStringLiteral("yyyy-MM")) + QStringLiteral("-01");
    for (const Json &t : posted) {
        if (textOf(t, "type") == u"expense" && textOf(t, "transaction_date") >= since)
            byCategory[models::asInt(models::member(t, "category_id"))] += inDrams(t, money::fromJson(t["amount"]));
    }

    Json totals = Json::object();
    totals["balance_total"] = amountJson(balanceTotal);
    // The key was entered above even when nothing was booked, so a month without entries gives 0.
    totals["month_income"] = amountJson(months.value(thisMonth).first);
    totals["month_expense"] = amountJson(months.value(thisMonth).second);
    totals["month_net"] = amountJson(months.value(thisMonth).first - months.value(thisMonth).second);
    data["totals"] = totals;
    data["accounts"] = accountList;

    Json monthly = Json::array();
    for (auto it = months.cbegin(); it != months.cend(); ++it) {
        Json m = Json::object();
        m["ym"] = it.key();
        m["income"] = amountJson(it->first);
        m["expense"] = amountJson(it->second);
        monthly.push_back(m);
    }
    data["monthly"] = monthly;

    // The hash has no order, so its pairs are copied into a list to be sorted with the largest
    // expense first. Equal totals come in no fixed order.
    QList<std::pair<qint64, qint64>> spend;
    for (auto it = byCategory.cbegin(); it != byCategory.cend(); ++it)
        spend.append({it.key(), it.value()});
    std::sort(spend.begin(), spend.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    Json expenses = Json::array();
    for (const auto &[categoryId, total] : spend) {
        // The category may have been deleted since, or never been set. Its expenses are still
        // listed, with a null name and colour, so the parts keep adding up to the whole.
        const Json *category = categories.find(categoryId);
        Json e = Json::object();
        e["category"] = category ? Json(textOf(*category, "name")) : Json();
        e["total"] = amountJson(total);
        e["color"] = category ? models::member(*category, "color") : Json();
        expenses.push_back(e);
    }
    data["expense_by_category"] = expenses;

    Json upcoming = Json::object();
    Json plans = Json::array();
    // Only active payments are announced, reduced to the fields named here.
    for (const Json &p : recurring.where([](const Json &row) { return models::asBool(models::member(row, "is_active")); }))
        plans.push_back(picked(p, {"name", "day_of_month", "amount", "currency", "kind"}));
    upcoming["recurring"] = plans;
    // The taxes not paid yet (the taxes', when they are served).
    Json dueTaxes = Json::array();
    if (taxes) {
        // Any status other than "paid" counts as due here, while a salary below has to be exactly
        // "pending".
        for (const Json &tax : taxes->where([](const Json &row) { return textOf(row, "status") != u"paid"; }))
            dueTaxes.push_back(picked(tax, {"tax_type", "period", "due_date", "amount", "currency"}));
    }
    upcoming["taxes"] = dueTaxes;
    // The salaries made and not paid yet (the payroll's, when it is served).
    Json salaries = Json::array();
    if (payroll) {
        for (const Json &salary : payroll->where([](const Json &row) { return textOf(row, "status") == u"pending"; }))
            salaries.push_back(picked(salary, {"employee_name", "period", "net_amount", "currency"}));
    }
    upcoming["salaries"] = salaries;
    data["upcoming"] = upcoming;
    return data;
}

// A stored transaction from a request body.
Json FinanceStore::transactionFrom(const Json &body) const
{
    // Takes over only the fields that fit the type: a transfer loses its category and
    // counterparty, and an income or expense loses its second account. The status, created_at and
    // the names are not set, so callers that make a new row add them, and an edit keeps what the
    // row has.
    const bool transfer = textOf(body, "type") == u"transfer";
    Json row = Json::object();
    row["type"] = textOf(body, "type");
    row["amount"] = amountJson(money::fromJson(models::member(body, "amount")));
    // A body without a currency is stored in AMD.
    row["currency"] = textOf(body, "currency").isEmpty() ? QStringLiteral("AMD") : textOf(body, "currency");
    // Keeps the day alone when a time follows it. The text comparisons of days need ten
    // characters: with a time attached, the last day of a date filter would compare as later than
    // its bound and drop out.
    row["transaction_date"] = textOf(body, "transaction_date").left(10);
    row["account_id"] = models::member(body, "account_id");
    row["transfer_account_id"] = transfer ? models::member(body, "transfer_account_id") : Json();
    row["category_id"] = transfer ? Json() : models::member(body, "category_id");
    row["counterparty"] = transfer ? QString() : textOf(body, "counterparty");
    row["description"] = textOf(body, "description");
    return row;
}

// The columns of an import: header names in lower case.
struct ImportColumns {
    // An index into the cells of a line; -1 means the header has no such column, which the import
    // tests before it reads.
    int date = -1, type = -1, amount = -1, account = -1, category = -1, counterparty = -1, description = -1;
};

// Finds the columns by name, so their order is free: the header "Amount, Date, Type" gives amount
// 0, date 1 and type 2. Names it does not know are passed over, such as status and currency in the
// file of the export. When a name comes twice, the last one counts.
ImportColumns importColumns(const QStringList &header)
{
    ImportColumns c;
    for (int i = 0; i < header.size(); ++i) {
        const QString h = header[i].trimmed().toLower();
        if (h == u"date" || h == u"transaction_date")
            c.date = i;
        else if (h == u"type")
            c.type = i;
        else if (h == u"amount")
            c.amount = i;
        else if (h == u"account")
            c.account = i;
        else if (h == u"category")
            c.category = i;
        else if (h == u"counterparty")
            c.counterparty = i;
        else if (h == u"description")
            c.description = i;
    }
    return c;
}

} // namespace finance_demo

// Books an expense for another part of the server by sending a request to the transactions' own
// route, so the same rights, checks and name copying apply as for a user. Returns the id of the
// account it was booked to. The result is null when the finance collections are not served, when
// no account fits or when the request is not answered with 200.
Json bookExpense(DemoServer &server, const DemoRequest &by, const Json &amount, const QString &currency,
                 const Json &accountId, const QString &category, const QString &counterparty,
                 const QString &description)
{
    const DemoCollection *accounts = server.findCollection(QStringLiteral("/finance/accounts"));
    const DemoCollection *categories = server.findCollection(QStringLiteral("/finance/categories"));
    if (!accounts || !categories)
        return nullptr;
    Json account = accountId;
    // Without a given account, one that is active and in the right currency is chosen, bank
    // accounts before others.
    if (account.is_null()) {
        DemoCollection::Rows ofCurrency = accounts->where([&currency](const Json &a) {
            return textOf(a, "currency") == currency && models::asBool(models::member(a, "is_active"));
        });
        // The stable form keeps the order within both groups, so the first bank account wins. With
        // the seeded accounts AMD finds 1 (cash) and 2 (bank) and takes 2; USD finds 3 (card) and
        // 4 (bank) and takes 4.
        std::stable_partition(ofCurrency.begin(), ofCurrency.end(), [](const Json &a) { return textOf(a, "account_type") == u"bank"; });
        if (ofCurrency.isEmpty())
            return nullptr;
        account = models::member(ofCurrency.front(), "id");
    }
    // The name has to match exactly, including upper and lower case. When none does, the expense
    // is booked all the same, with a null category.
    const DemoCollection::Rows named = categories->where([&category](const Json &c) { return textOf(c, "name") == category; });
    // Starts from a copy of the caller's request, so that the booking is made as the same user;
    // the method, path, query and body are then replaced.
    DemoRequest post = by;
    post.method = QStringLiteral("POST");
    post.path = QStringLiteral("/api/v1/finance/transactions");
    post.query = QUrlQuery();
    post.body = Json::object({{"type", "expense"}, {"amount", amount}, {"currency", currency},
                              {"transaction_date", QDate::currentDate().toString(Qt::ISODate)}, {"account_id", account},
                              {"category_id", named.isEmpty() ? Json() : models::member(named.front(), "id")},
                              {"counterparty", counterparty}, {"description", description}});
    // The caller gets the account back because it may have been chosen here rather than passed in.
    return server.answer(post).status == 200 ? account : Json();
}

void registerFinanceRoutes(DemoServer &server)
{
    using namespace finance_demo;
    // The store is shared by the routes that capture it, and they keep it alive after this
    // function returns. The hooks and post-now hold only the plain pointer s, so at least one
    // registered route has to go on capturing store.
    const auto store = std::make_shared<FinanceStore>(server);
    FinanceStore *s = store.get();

    s->accounts.presentListed = [s](const Json &row, const DemoRequest &) { return s->accountShown(row); };
    // A single account is shown as in the list, with its balance. This copies the function set
    // above, so it has to come after it.
    s->accounts.present = s->accounts.presentListed;
    // Only these fields are taken from the body. A balance sent back by the client is ignored, as
    // it is always computed, and is_active is set only when the account is made.
    s->accounts.write = [](Json &row, const DemoRequest &r, bool creating) {
        for (const char *key : {"name", "account_type", "currency", "opening_balance", "description"})
            row[key] = models::member(r.body, key);
        if (creating)
            row["is_active"] = true;
    };
    s->accounts.refuse = [s](const DemoRequest &r, DemoVerb verb, const Json *row) -> std::optional<DemoReply> {
        if (verb == DemoVerb::Create || verb == DemoVerb::Update) {
            if (textOf(r.body, "name").trimmed().isEmpty())
                return DemoReply::fail(422, QStringLiteral("INVALID_NAME"), QStringLiteral("INVALID_NAME"));
            if (!models::member(r.body, "opening_balance").is_number())
                return DemoReply::fail(422, QStringLiteral("INVALID_AMOUNT"), QStringLiteral("INVALID_AMOUNT"));
        }
        if (verb == DemoVerb::Delete && row) {
            const qint64 id = models::asInt(models::member(*row, "id"));
            // An account counts as used from either side of a transfer, and pending transactions
            // count as well. Deleting it would leave rows whose account can no longer be found.
            const bool used = !s->transactions.where([id](const Json &t) {
                return models::asInt(models::member(t, "account_id")) == id || models::asInt(models::member(t, "transfer_account_id")) == id;
            }).isEmpty();
            if (used)
                return DemoReply::fail(409, QStringLiteral("This account has transactions and cannot be deleted"));
        }
        return std::nullopt;
    };

    s->categories.write = [](Json &row, const DemoRequest &r, bool creating) {
        row["name"] = textOf(r.body, "name").trimmed();
        // Anything other than "income" becomes an expense, so a stored category always has one of
        // the two kinds.
        row["kind"] = textOf(r.body, "kind") == u"income" ? "income" : "expense";
        // Colour and is_active are set only at the start, so renaming a category leaves both as
        // they are.
        if (creating) {
            row["color"] = nullptr;
            row["is_active"] = true;
        }
    };
    s->categories.refuse = [s](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        // Only a new category is checked here; an edit passes without a look at its name.
        if (verb != DemoVerb::Create)
            return std::nullopt;
        const QString name = textOf(r.body, "name").trimmed();
        if (name.isEmpty())
            return DemoReply::fail(422, QStringLiteral("INVALID_NAME"), QStringLiteral("INVALID_NAME"));
        // Compares without regard to case, so "rent" clashes with "Rent", but only among active
        // categories: the name of a retired one may be used again.
        const bool taken = !s->categories.where([&name](const Json &c) {
            return models::asBool(models::member(c, "is_active")) && textOf(c, "name").compare(name, Qt::CaseInsensitive) == 0;
        }).isEmpty();
        if (taken)
            return DemoReply::fail(409, QStringLiteral("A category of that name exists already"));
        return std::nullopt;
    };

    // The names are looked up when the payment is shown and not stored with it, so a renamed
    // account appears under its new name at once.
    s->recurring.presentListed = [s](const Json &row, const DemoRequest &) {
        Json shown = row;
        shown["account_name"] = FinanceStore::nameOf(s->accounts, models::member(row, "account_id"));
        shown["category_name"] = FinanceStore::nameOf(s->categories, models::member(row, "category_id"));
        return shown;
    };
    s->recurring.present = s->recurring.presentListed;
    s->recurring.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        if (verb != DemoVerb::Create && verb != DemoVerb::Update)
            return std::nullopt;
        // The tests form one chain, so the answer names only the first fault.
        std::optional<QString> code;
        const qint64 day = models::asInt(models::member(r.body, "day_of_month"));
        if (textOf(r.body, "name").trimmed().isEmpty())
            code = QStringLiteral("INVALID_NAME");
        else if (!models::member(r.body, "amount").is_number() || money::fromJson(r.body["amount"]) <= 0)
            code = QStringLiteral("INVALID_AMOUNT");
        else if (day < 1 || day > 31)
            code = QStringLiteral("INVALID_DAY");
        else if (!QDate::fromString(textOf(r.body, "start_date"), Qt::ISODate).isValid())
            code = QStringLiteral("INVALID_START_DATE");
        if (code)
            return DemoReply::fail(422, *code, *code);
        return std::nullopt;
    };
    s->recurring.write = [](Json &row, const DemoRequest &r, bool creating) {
        for (const char *key : {"name", "kind", "amount", "currency", "day_of_month", "account_id", "category_id", "start_date",
                                "counterparty", "auto_post", "is_active", "notes"})
            row[key] = models::member(r.body, key);
        // Overwrites the name copied by the loop with its trimmed form, so it has to come after
        // the loop.
        row["name"] = textOf(r.body, "name").trimmed();
        // A new payment has posted nothing yet. An edit keeps the time of the last posting.
        if (creating)
            row["last_generated"] = nullptr;
    };
    // The template's transaction of today, posted at once.
    server.route(QStringLiteral("POST"), QStringLiteral("/finance/recurring/(\\d+)/post-now"), [s](const DemoRequest &r) {
        // The right is asked for here because this route is not one of the collection's verbs,
        // whose rights the store has set.
        if (!r.allows(QStringLiteral("finance.manage")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to post recurring payments"));
        // A pointer to the stored payment, not a copy, so that last_generated can be written
        // through it at the end.
        Json *plan = s->recurring.find(r.capturedId());
        if (!plan)
            return DemoReply::fail(404, QStringLiteral("NOT_FOUND"), QStringLiteral("NOT_FOUND"));
        // balanceOf works by account, so a posting without one would change no balance.
        if (models::member(*plan, "account_id").is_null())
            return DemoReply::fail(409, QStringLiteral("Choose the account this payment is booked to first"));
        // Builds the body a client would send and passes it through transactionFrom, so the row
        // gets the same shape as one entered by hand. Neither is_active nor the day of the month
        // is asked: a stopped payment can be posted too.
        Json body = Json::object();
        body["type"] = textOf(*plan, "kind") == u"income" ? "income" : "expense";
        body["amount"] = models::member(*plan, "amount");
        body["currency"] = models::member(*plan, "currency");
        body["transaction_date"] = isoDay(QDate::currentDate());
        body["account_id"] = models::member(*plan, "account_id");
        body["category_id"] = models::member(*plan, "category_id");
        body["counterparty"] = models::member(*plan, "counterparty");
        body["description"] = models::member(*plan, "name");
        Json row = s->transactionFrom(body);
        row["status"] = "posted";
        row["recurring_id"] = r.capturedId();
        row["created_at"] = nowText();
        s->name(row);
        s->transactions.add(row);
        (*plan)["last_generated"] = nowText();
        return DemoReply::ok(row);
    });

    // Create and update share one set of checks, so an edit has to send the type, amount and date
    // again even when only the description changes.
    s->transactions.refuse = [s](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        if (verb != DemoVerb::Create && verb != DemoVerb::Update)
            return std::nullopt;
        if (const std::optional<QString> code = s->refusal(r.body))
            return DemoReply::fail(422, *code, *code);
        return std::nullopt;
    };
    s->transactions.write = [s](Json &row, const DemoRequest &r, bool creating) {
        const Json made = s->transactionFrom(r.body);
        // Only the fields transactionFrom makes are overwritten. An edit therefore keeps the
        // status, created_at and recurring_id of the row, and a pending entry stays pending.
        for (auto it = made.begin(); it != made.end(); ++it)
            row[it.key()] = it.value();
        if (creating) {
            // A transaction made by a client is posted at once and counts in the balances from
            // then on.
            row["status"] = "posted";
            row["created_at"] = nowText();
        }
        // Runs after the ids are copied, on an edit too, or the row would go on showing the name
        // of its former account or category.
        s->name(row);
    };

    server.route(QStringLiteral("GET"), QStringLiteral("/finance/transactions"), [store](const DemoRequest &r) {
        // The totals are taken from the whole filtered list and not from the page that listReply
        // cuts out of it, so they stay the same while the user turns pages.
        const DemoCollection::Rows rows = store->filtered(r);
        DemoReply reply = store->transactions.listReply(r, rows);
        reply.body["totals"] = store->totalsOf(rows);
        return reply;
    });

    server.route(QStringLiteral("GET"), QStringLiteral("/finance/overview"), [store, &server](const DemoRequest &) {
        // The two collections are looked up at each request, not at registration, so the order in
        // which the parts of the server are registered does not matter.
        return DemoReply::ok(store->overview(server.findCollection(QStringLiteral("/finance/taxes")),
                                             server.findCollection(QStringLiteral("/finance/salaries"))));
    });

    server.route(QStringLiteral("GET"), QStringLiteral("/finance/transactions/export"), [store](const DemoRequest &r) {
        QString out = csv::line({QStringLiteral("date"), QStringLiteral("type"), QStringLiteral("status"), QStringLiteral("amount"),
                                 QStringLiteral("currency"), QStringLiteral("account"), QStringLiteral("to_account"),
                                 QStringLiteral("category"), QStringLiteral("counterparty"), QStringLiteral("description")});
        // Exports what the same query shows in the list, in the same order but without paging.
        for (const Json &t : store->filtered(r)) {
            // The line break goes before each row, so the file does not end with an empty line.
            out += u'\n'
                   + csv::line({textOf(t, "transaction_date"), textOf(t, "type"), textOf(t, "status"),
                                money::fixed(money::fromJson(t["amount"])), textOf(t, "currency"), textOf(t, "account_name"),
                                textOf(t, "transfer_account_name"), textOf(t, "category_name"), textOf(t, "counterparty"),
                                textOf(t, "description")});
        }
        const QString name = QStringLiteral("transactions-") + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".csv");
        return DemoReply::raw(out.toUtf8(), "text/csv; charset=utf-8", name);
    });

    server.route(QStringLiteral("POST"), QStringLiteral("/finance/transactions/import"), [store](const DemoRequest &r) {
        // Importing has its own right, finance.import; the right to edit transactions is not asked
        // for.
        if (!r.allows(QStringLiteral("finance.import")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to import transactions"));
        const DemoFile *file = nullptr;
        // When several files carry the field name "file", the last one is taken.
        for (const DemoFile &f : r.files) {
            if (f.field == u"file")
                file = &f;
        }
        if (!file)
            return DemoReply::fail(400, QStringLiteral("NO_FILE"), QStringLiteral("NO_FILE"));
        if (file->bytes.isEmpty())
            return DemoReply::fail(400, QStringLiteral("EMPTY_FILE"), QStringLiteral("EMPTY_FILE"));
        if (!file->fileName.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
            return DemoReply::fail(415, QStringLiteral("UNSUPPORTED_FILE_TYPE"), QStringLiteral("UNSUPPORTED_FILE_TYPE"));
        const QList<QStringList> lines = csv_import::parseCsv(csv_import::decode(file->bytes));
        // Catches a file that has bytes but yields no lines; it gets the same answer as one of
        // zero length.
        if (lines.isEmpty())
            return DemoReply::fail(400, QStringLiteral("EMPTY_FILE"), QStringLiteral("EMPTY_FILE"));
        const ImportColumns c = importColumns(lines.first());
        // Only these three columns are required, as without any one of them no row could pass
        // refusal. The others may be missing.
        if (c.date < 0 || c.type < 0 || c.amount < 0)
            return DemoReply::fail(422, QStringLiteral("MISSING_COLUMNS"), QStringLiteral("MISSING_COLUMNS"));
        // Finds an id by name without regard to case or outer spaces. A name that is unknown or
        // left empty gives null, which refusal accepts for an income or expense, so such a row is
        // stored without an account or category instead of being reported.
        const auto byName = [](DemoCollection &collection, const QString &name) -> Json {
            const DemoCollection::Rows found = collection.where([&name](const Json &row) {
                return textOf(row, "name").compare(name.trimmed(), Qt::CaseInsensitive) == 0;
            });
            return found.isEmpty() || name.trimmed().isEmpty() ? Json() : found.first()["id"];
        };
        qint64 inserted = 0, skipped = 0;
        Json errors = Json::array();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList &cells = lines[i];
            // Gives an empty text both for a column the header lacks and for a line with too few
            // cells, so short lines need no check of their own.
            const auto at = [&cells](int column) { return column >= 0 ? cells.value(column).trimmed() : QString(); };
            Json body = Json::object();
            body["type"] = at(c.type).toLower();
            const std::optional<qint64> amount = money::parseDecimal(at(c.amount));
            // An amount that cannot be read becomes null, which refusal reports as INVALID_AMOUNT.
            body["amount"] = amount ? amountJson(*amount) : Json();
            body["transaction_date"] = at(c.date);
            body["account_id"] = byName(store->accounts, at(c.account));
            body["category_id"] = byName(store->categories, at(c.category));
            body["counterparty"] = at(c.counterparty);
            body["description"] = at(c.description);
            // A faulty row is noted and the import goes on, so the rows before and after it are
            // still stored. The body has no second account, so a row of type transfer ends up here
            // too.
            if (const std::optional<QString> code = store->refusal(body)) {
                Json error = Json::object();
                // Counts as a spreadsheet does, with the header as row 1: the first data line, i =
                // 1, is reported as row 2.
                error["row"] = i + 1;
                error["error"] = *code;
                errors.push_back(error);
                continue;
            }
            Json row = store->transactionFrom(body);
            // A row is a duplicate when day, counterparty and amount agree; type, account and
            // description are not compared. As accepted rows are stored at once, this also finds a
            // repetition within the same file, and importing one file twice adds nothing the
            // second time.
            const bool duplicate = !store->transactions.where([&row](const Json &t) {
                return textOf(t, "transaction_date") == textOf(row, "transaction_date") && textOf(t, "counterparty") == textOf(row, "counterparty")
                       && money::fromJson(t["amount"]) == money::fromJson(row["amount"]);
            }).isEmpty();
            if (duplicate) {
                ++skipped;
                continue;
            }
            row["status"] = "posted";
            row["created_at"] = nowText();
            store->name(row);
            store->transactions.add(row);
            ++inserted;
        }
        Json data = Json::object();
        data["inserted"] = inserted;
        data["total"] = lines.size() - 1;
        data["skipped"] = skipped;
        data["errors"] = errors;
        return DemoReply::ok(data);
    });
}

// Taxes: the company's tax obligations of the last two years, by month
// (income tax and social payments withheld from salaries), by quarter (VAT)
// and by year (profit and property tax), in drams and one in dollars (the
// withholding on a foreign designer's fees): paid ones, ones that fall due
// soon and ones past their due date; the pay call and the CSV of every tax.
#include "demo_collection.h"
#include "demo_finance.h"
#include "demo_seed.h"
#include "demo_server.h"

#include "utils/csv_writer.h"
#include "utils/money.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <memory>

// Named, not anonymous: the routes files share one unity batch.
namespace taxes_demo {

// Shared by the create, update and delete rights and by the pay route's own check, so changing a
// tax and paying it need the same permission.
const QString kManage = QStringLiteral("finance.manage");

// The types taxRefusal lets through. A type added here also needs a name in taxDescription, or its
// payment is booked simply as "Tax".
const QStringList kTaxTypes{QStringLiteral("income_tax"), QStringLiteral("vat"),      QStringLiteral("profit_tax"),
                            QStringLiteral("turnover_tax"), QStringLiteral("social"), QStringLiteral("property"),
                            QStringLiteral("other")};

// Accepts a year, a month or a quarter: 2024, 2024-03, 2024-Q1 and 2024-q1 pass, 2024-13 and
// 2024-Q5 fail. An empty period passes too, since a tax may have none.
bool isTaxPeriod(const QString &text)
{
    // Static, so the pattern is compiled once and not for each call.
    static const QRegularExpression period(QStringLiteral("^\\d{4}(-(0[1-9]|1[0-2])|-[Qq][1-4])?$"));
    return text.isEmpty() || period.match(text).hasMatch();
}

// How a paid tax reads among the finance transactions.
QString taxDescription(const Json &tax)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("income_tax"), QStringLiteral("Income tax")},     {QStringLiteral("vat"), QStringLiteral("VAT")},
        {QStringLiteral("profit_tax"), QStringLiteral("Profit tax")},     {QStringLiteral("turnover_tax"), QStringLiteral("Turnover tax")},
        {QStringLiteral("social"), QStringLiteral("Social payments")},    {QStringLiteral("property"), QStringLiteral("Property tax")},
        {QStringLiteral("other"), QStringLiteral("Tax")}};
    const QString period = textOf(tax, "period");
    // A type missing from the table still gets a readable name.
    const QString name = names.value(textOf(tax, "tax_type"), QStringLiteral("Tax"));
    // "vat" with 2024-Q1 gives "VAT 2024-Q1"; without a period the name stands alone, with no
    // trailing space.
    return period.isEmpty() ? name : name + u' ' + period;
}

// The month keeps its leading zero (2024-03), as isTaxPeriod requires.
QString monthOf(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM")); }

QString quarterOf(const QDate &day)
{
    // Integer division groups the months by three: May gives (5 - 1) / 3 + 1 = 2, so Q2.
    return QString::number(day.year()) + QStringLiteral("-Q") + QString::number((day.month() - 1) / 3 + 1);
}

// First day of the quarter the day falls in: for May, (4 / 3) * 3 + 1 = 4, so 1 April.
QDate quarterStart(const QDate &day) { return QDate(day.year(), ((day.month() - 1) / 3) * 3 + 1, 1); }

// A tax body's first fault, as the service names it.
std::optional<QString> taxRefusal(const Json &body)
{
    // The checks run in a fixed order and the first failure ends them, so a body with a bad type
    // and a bad amount reports only INVALID_TYPE.
    if (!kTaxTypes.contains(textOf(body, "tax_type")))
        return QStringLiteral("INVALID_TYPE");
    if (!isTaxPeriod(textOf(body, "period")))
        return QStringLiteral("INVALID_PERIOD");
    // The type is tested before the conversion, so an amount sent as text is refused without being
    // converted. Zero is allowed, a negative amount is not.
    const Json &amount = models::member(body, "amount");
    if (!amount.is_number() || money::fromJson(amount) < 0)
        return QStringLiteral("INVALID_AMOUNT");
    // A null due date is valid and means the tax has none; any other value must be a real ISO
    // date, so 2024-02-30 is refused.
    const Json &due = models::member(body, "due_date");
    if (!due.is_null() && !QDate::fromString(textOf(body, "due_date"), Qt::ISODate).isValid())
        return QStringLiteral("INVALID_DATE");
    // Null means no account chosen yet. A value such as 2.0 is parsed as a float and refused, as
    // only integers pass.
    const Json &account = models::member(body, "account_id");
    if (!account.is_null() && !account.is_number_integer())
        return QStringLiteral("INVALID_ACCOUNT");
    return std::nullopt;
}

void seed(DemoCollection &taxes)
{
    // The seeded dates all derive from this one reading of the clock, so the rows agree with each
    // other and the mix of paid, coming and late taxes does not age.
    const QDate today = QDate::currentDate();
    // Counting from the first of the month keeps addMonths from clamping the day, and makes
    // addDays(19) land on the 20th.
    const QDate thisMonth(today.year(), today.month(), 1);
    // First day of the previous quarter: in February 2025 this is 1 October 2024, so quarterOf
    // names it 2024-Q4.
    const QDate lastQuarter = quarterStart(today).addMonths(-3);
    // Builds one row from its arguments. An invalid QDate stands for "no due date", and paid
    // decides the status, the account and the payment time together.
    const auto add = [&taxes](const char *type, const QString &period, qint64 amount, const char *currency, const QDate &due,
                              bool paid, const char *notes) {
        Json row = Json::object();
        row["tax_type"] = type;
        row["period"] = period;
        row["amount"] = money::toJson(amount);
        row["currency"] = currency;
        row["due_date"] = due.isValid() ? Json(due.toString(Qt::ISODate)) : Json();
        // Pending rows carry no account; the pay route fills it in when the expense is booked.
        row["account_id"] = paid ? Json(2) : Json();
        row["notes"] = notes;
        row["status"] = paid ? "paid" : "pending";
        // A paid row is shown as settled two days ahead: due on the 20th, paid on the 18th at
        // 10:00 UTC.
        row["paid_at"] = paid && due.isValid() ? Json(QString(due.addDays(-2).toString(Qt::ISODate) + QStringLiteral("T10:00:00Z"))) : Json();
        row["created_at"] = nowText();
        taxes.add(row);
    };
    // Withheld from last month's salaries, due on the 20th; the month before paid.
    add("income_tax", monthOf(thisMonth.addMonths(-1)), 26400000, "AMD", thisMonth.addDays(19), false, "");
    // Day 1 plus 14 is the 15th, so this row turns from coming to late in the middle of the month.
    add("social", monthOf(thisMonth.addMonths(-1)), 6600000, "AMD", thisMonth.addDays(14), false, "");
    add("income_tax", monthOf(thisMonth.addMonths(-2)), 25800000, "AMD", thisMonth.addMonths(-1).addDays(19), true, "");
    add("social", monthOf(thisMonth.addMonths(-2)), 6450000, "AMD", thisMonth.addMonths(-1).addDays(14), true, "");
    // VAT of a quarter is due on the 20th after it ends.
    add("vat", quarterOf(lastQuarter), 134000000, "AMD", quarterStart(today).addDays(19), false, "Declaration filed online");
    // The quarter before the last one, due in the first month of the last one: in May 2025 this is
    // 2024-Q4, due on 20 January 2025.
    add("vat", quarterOf(lastQuarter.addMonths(-3)), 121500000, "AMD", lastQuarter.addDays(19), true, "");
    // Last year's profit tax paid; its property tax left unpaid past its date.
    add("profit_tax", QString::number(today.year() - 1), 215000000, "AMD", QDate(today.year(), 4, 20) < today ? QDate(today.year(), 4, 20) : QDate(today.year() - 1, 4, 20), true, "");
    // Two months back from today, so the row is overdue whatever day the server starts.
    add("property", QString::number(today.year() - 1), 18000000, "AMD", today.addMonths(-2), false, "Waiting for the cadastre's correction");
    // The withholding on the designer's fees, in dollars.
    add("other", monthOf(thisMonth.addMonths(-1)), 18000, "USD", today.addDays(10), false, "Withholding on Studio M's invoice");
    add("other", monthOf(thisMonth.addMonths(-2)), 18000, "USD", thisMonth.addMonths(-1).addDays(9), true, "Withholding on Studio M's invoice");
    // Due on the 10th two months ago and still pending, which gives a second overdue row, this one
    // in dollars.
    add("other", monthOf(thisMonth.addMonths(-3)), 9500, "USD", thisMonth.addMonths(-2).addDays(9), false, "Bank transfer bounced");
    // Covers the optional fields: no period, and an invalid date that is stored as a null due
    // date.
    add("turnover_tax", QString(), 4500000, "AMD", QDate(), false, "Showroom kiosk, to be declared");
}

} // namespace taxes_demo

void registerTaxesRoutes(DemoServer &server)
{
    using namespace taxes_demo;
    DemoCollection &taxes = server.collection(QStringLiteral("/finance/taxes"), QStringLiteral("finance"), QStringLiteral("Tax"));
    taxes.rights.insert(DemoVerb::List, QString());
    taxes.rights.insert(DemoVerb::Get, QString());
    taxes.rights.insert(DemoVerb::Create, kManage);
    taxes.rights.insert(DemoVerb::Update, kManage);
    taxes.rights.insert(DemoVerb::Delete, kManage);
    taxes.paged = false;
    seed(taxes);

    taxes.keep = [](const Json &row, const DemoRequest &r) {
        const QString status = r.queryText("status");
        // The filter splits the rows in two: "paid" keeps the paid ones and any other non-empty
        // value keeps the rest, so "overdue" selects the same rows as "pending".
        const bool statusOk = status.isEmpty() || (status == u"paid") == (textOf(row, "status") == u"paid");
        return statusOk && matches(row, "tax_type", r.queryText("tax_type"));
    };
    // The latest due date first; none last.
    taxes.order = [](DemoCollection::Rows &rows, const DemoRequest &) {
        // ISO dates compare correctly as text, and an empty date is less than any of them, so it
        // ends up last. The stable sort leaves taxes with the same due date in their earlier
        // order.
        std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
            return textOf(a, "due_date").left(10) > textOf(b, "due_date").left(10);
        });
    };
    taxes.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        // Only creating and updating bring a tax body to check.
        if (verb != DemoVerb::Create && verb != DemoVerb::Update)
            return std::nullopt;
        // The fault code is passed as both the message and the code of the reply.
        if (const std::optional<QString> code = taxRefusal(r.body))
            return DemoReply::fail(422, *code, *code);
        return std::nullopt;
    };
    // Status and payment time are not taken from the body, so an edit cannot mark a tax as paid;
    // that happens in the pay route, together with the expense.
    taxes.write = [](Json &row, const DemoRequest &r, bool creating) {
        // An update overwrites all six fields from the body, so the caller has to send the whole
        // tax and not just what changed.
        for (const char *key : {"tax_type", "period", "amount", "currency", "due_date", "account_id"})
            row[key] = models::member(r.body, key);
        row["notes"] = textOf(r.body, "notes").trimmed();
        // A new tax starts as pending and unpaid whatever the body says; an update leaves these
        // three fields as they were.
        if (creating) {
            row["status"] = "pending";
            row["paid_at"] = nullptr;
            row["created_at"] = nowText();
        }
    };

    // The route handlers keep this pointer, and the server reference, after this function has
    // returned, so both objects must stay alive and in place while the routes are in use.
    DemoCollection *store = &taxes;
    // A paid tax is booked as the day's expense too, so the transactions show it.
    server.route(QStringLiteral("POST"), QStringLiteral("/finance/taxes/(\\d+)/pay"), [store, &server](const DemoRequest &r) {
        if (!r.allows(kManage))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to pay taxes"));
        // Points at the stored row, so the assignments below change the collection itself.
        Json *tax = store->find(r.capturedId());
        if (!tax)
            return DemoReply::fail(404, QStringLiteral("NOT_FOUND"), QStringLiteral("NOT_FOUND"));
        // Checked before the booking, so paying twice does not book a second expense.
        if (textOf(*tax, "status") == u"paid")
            return DemoReply::fail(409, QStringLiteral("This tax is paid already"), QStringLiteral("ALREADY_PAID"));
        // The booking comes before the row is marked as paid, because the account it returns is
        // written to the row as well.
        const Json account = bookExpense(server, r, models::member(*tax, "amount"), textOf(*tax, "currency"),
                                         models::member(*tax, "account_id"), QStringLiteral("Taxes and fees"),
                                         QStringLiteral("State Revenue Committee"), taxDescription(*tax));
        // A null result leaves the account the tax already had.
        if (!account.is_null())
            (*tax)["account_id"] = account;
        (*tax)["status"] = "paid";
        (*tax)["paid_at"] = nowText();
        return DemoReply::ok(*tax);
    });

    server.route(QStringLiteral("GET"), QStringLiteral("/finance/taxes/export"), [store](const DemoRequest &) {
        // The columns here and the fields in the loop below must keep the same order.
        QString out = csv::line({QStringLiteral("tax_type"), QStringLiteral("period"), QStringLiteral("amount"), QStringLiteral("currency"),
                                 QStringLiteral("due_date"), QStringLiteral("status"), QStringLiteral("notes")});
        // The condition accepts every row, so the list's status and type filters do not narrow the
        // export. The newline goes before each row, so with no taxes only the header is written.
        for (const Json &t : store->where([](const Json &) { return true; })) {
            out += u'\n'
                   + csv::line({textOf(t, "tax_type"), textOf(t, "period"), money::fixed(money::fromJson(t["amount"])),
                                textOf(t, "currency"), textOf(t, "due_date").left(10), textOf(t, "status"), textOf(t, "notes")});
        }
        const QString name = QStringLiteral("taxes-") + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".csv");
        return DemoReply::raw(out.toUtf8(), "text/csv; charset=utf-8", name);
    });
}

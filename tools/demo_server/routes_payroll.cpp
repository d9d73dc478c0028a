// Payroll: the company's payroll employees (three of its users on a monthly
// salary, one of them paid in dollars, two piece-rate craftsmen of the
// workshop, a driver who has left), the work types of the workshop's price
// list, the work entries of this month and the last (some already settled by
// a salary), the period report of each employee with the preview of its
// salary, and the generation of one salary or of a whole month's. The
// salaries made are kept in "/finance/salaries", which the salaries page
// lists, edits, pays and exports: last month's paid, this month's partly
// made and unpaid.
#include "demo_collection.h"
#include "demo_finance.h"
#include "demo_seed.h"
#include "demo_server.h"

#include "utils/csv_writer.h"
#include "utils/money.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <memory>
#include <variant>

// Named, not anonymous: the routes files share one unity batch.
namespace payroll_demo {

// The one right behind the changes to payroll data. The collections get it through their rights
// table, while the routes written by hand below have to check it themselves with allows().
const QString kManage = QStringLiteral("finance.salaries.manage");

// Year first and a month of two digits, as in "2026-03", so that comparing two periods as text
// also compares them in time. The order of the salaries list depends on this.
QString monthOf(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM")); }

bool isMonth(const QString &text)
{
    // Takes "2026-09" but neither "2026-9" nor "2026-13". Periods are later compared as plain
    // text, so one month must have one spelling. The expression is static, so it is compiled once.
    static const QRegularExpression month(QStringLiteral("^\\d{4}-(0[1-9]|1[0-2])$"));
    return month.match(text).hasMatch();
}

qint64 minorOf(const Json &row, const char *key) { return money::fromJson(models::member(row, key)); }

// A share of an amount, both in minor units: the amount times the percentage, rounded.
qint64 percentOf(qint64 amount, double rate) { return std::llround(double(amount) * rate / 100.0); }

// A quantity (in hundredths) times a price (in minor units), in minor units.
qint64 amountOf(qint64 quantity, qint64 price)
{
    // The product is made in 128 bits, because a large quantity times a large price may not fit in
    // 64.
    const __int128 product = __int128(quantity) * price;
    // Division cuts towards zero, so half the divisor is added first, with the sign of the
    // product, to round halves away from zero. A quantity of 0.33 at 1,250.50 is 33 * 125050 =
    // 4126650, which gives 41267, or 412.67.
    const __int128 rounded = (product >= 0 ? product + 50 : product - 50) / 100;
    // The result is held within plus or minus kMaxMinor before it is narrowed, so an oversized
    // amount stops at the bound instead of wrapping round.
    const __int128 bound = money::kMaxMinor;
    return qint64(rounded > bound ? bound : rounded < -bound ? -bound : rounded);
}

// An employee of the start data. The base and the stamp duty are whole currency units here,
// because seed() writes them to the JSON as they stand, unlike WorkTypeSeed::price. When userId
// finds a user, the name and the email come from that user and the ones given here are only a
// fallback.
struct EmployeeSeed {
    qint64 userId;   // the company user it is, or 0
    const char *name;
    const char *position;
    const char *type;
    // Zero for piece-rate employees, whose gross comes from their work entries.
    qint64 base;
    const char *currency;
    qint64 stamp;   // the stamp duty, in the employee's currency
    const char *phone;
    const char *email;
    int hiredMonthsAgo;
    bool active;
};

// The order matters: seed() refers to these employees by their place in the table, counted from 1,
// as the sales manager (1), the carpenter (5) and the upholsterer (6). A row put in between would
// give the work entries to somebody else.
const EmployeeSeed kEmployees[] = {
    {2, "Aram Petrosyan", "Sales manager", "monthly", 450000, "AMD", 1500, "+374 91 234567", "aram@kelo.am", 30, true},
    {3, "Lilit Hakobyan", "Customer support", "monthly", 320000, "AMD", 1500, "+374 93 456123", "lilit@kelo.am", 18, true},
    {4, "Davit Grigoryan", "Warehouse keeper", "monthly", 280000, "AMD", 1500, "", "davit@kelo.am", 26, true},
    {0, "Mariam Sahakyan", "Interior designer (remote)", "monthly", 1800, "USD", 4, "+33 6 12 34 56 78", "mariam.sahakyan@studio-m.fr", 9, true},
    {0, "Hovhannes Avetisyan", "Carpenter", "piece", 0, "AMD", 1500, "+374 94 778899", "", 40, true},
    {0, "Karen Mkrtchyan", "Upholsterer", "piece", 0, "AMD", 1500, "+374 77 112233", "", 14, true},
    {0, "Gor Harutyunyan", "Delivery driver", "monthly", 250000, "AMD", 1500, "+374 98 665544", "", 22, false},
};

// A line of the price list. The price is in minor units, so 450000 stands for 4,500.00.
struct WorkTypeSeed {
    const char *name;
    qint64 price;   // minor units
    bool active;
};

// addEntry() is called with places in this table, counted from 1: 1 is the chair assembly, 4 the
// armchair upholstery. Add new types at the end.
const WorkTypeSeed kWorkTypes[] = {
    {"Dining chair assembly", 450000, true},   {"Table top sanding", 320050, true}, {"Cabinet door fitting", 125050, true},
    {"Armchair upholstery", 1800000, true},    {"Cushion sewing", 250000, true},    {"Lacquer coat (m²)", 220000, true},
    {"Old: hand varnishing", 150000, false},
};

// The payroll rules over four collections that belong to the server; the store holds only
// references, so it must not outlive them. An employee's work entries and salary meet through
// employee_id and period, and an entry's salary_id tells which salary settled it, null meaning
// still open. generate() closes entries, deleting a salary opens them again, and the sums of open
// work rest on that mark.
class PayrollStore
{
public:
    // The verbs left out for employees and work entries, listing and deleting, are served by
    // routes in registerPayrollRoutes, which need more than a plain collection does.
    explicit PayrollStore(DemoServer &server)
        : employees(server.collection(QStringLiteral("/finance/employees"), QStringLiteral("finance"), QStringLiteral("Employee"),
                                      {DemoVerb::Get, DemoVerb::Create, DemoVerb::Update})),
          workTypes(server.collection(QStringLiteral("/finance/work-types"), QStringLiteral("finance"), QStringLiteral("Work type"))),
          entries(server.collection(QStringLiteral("/finance/work-entries"), QStringLiteral("finance"), QStringLiteral("Work entry"),
                                    {DemoVerb::Get, DemoVerb::Create})),
          salaries(server.collection(QStringLiteral("/finance/salaries"), QStringLiteral("finance"), QStringLiteral("Salary")))
    {
        // These rights cover the verbs the collections serve themselves. Paging is turned off for
        // all four.
        for (DemoCollection *c : {&employees, &workTypes, &entries, &salaries}) {
            c->rights.insert(DemoVerb::List, QString());
            c->rights.insert(DemoVerb::Get, QString());
            c->rights.insert(DemoVerb::Create, kManage);
            c->rights.insert(DemoVerb::Update, kManage);
            c->rights.insert(DemoVerb::Delete, kManage);
            c->paged = false;
        }
        // Comes last, since it fills the collections set up above. No hook is set yet at this
        // point, so the start data does not pass through the checks of the routes.
        seed(server.data());
    }

    DemoCollection &employees;
    DemoCollection &workTypes;
    DemoCollection &entries;
    DemoCollection &salaries;

    static qint64 idOf(const Json &row) { return models::asInt(models::member(row, "id")); }

    // An entry belongs to the month in its period field; work_date is not looked at. Periods are
    // compared as text, so the caller must pass the form that monthOf() makes.
    DemoCollection::Rows entriesOf(qint64 employeeId, const QString &period) const
    {
        return entries.where([&](const Json &e) {
            return models::asInt(models::member(e, "employee_id")) == employeeId && textOf(e, "period") == period;
        });
    }

    // Looks the match up again by its id, because the list from where() is a temporary that ends
    // with this function and a pointer into it would dangle. Should several salaries match, the
    // first counts; null means there is none.
    Json *salaryOf(qint64 employeeId, const QString &period)
    {
        for (const Json &s : salaries.where([&](const Json &row) {
                 return models::asInt(models::member(row, "employee_id")) == employeeId && textOf(row, "period") == period;
             }))
            return salaries.find(idOf(s));
        return nullptr;
    }

    // The employee as the list of a period shows it.
    Json listed(const Json &employee, const QString &period)
    {
        // Works on a copy: the period_ fields belong to this reply and must not end up in the
        // stored employee.
        Json row = employee;
        const qint64 id = idOf(employee);
        qint64 total = 0;
        const DemoCollection::Rows work = entriesOf(id, period);
        for (const Json &e : work)
            total = money::add(total, minorOf(e, "amount"));
        const Json *salary = salaryOf(id, period);
        // Null when the period has no salary, which is how a client tells that one can still be
        // made.
        row["period_salary_id"] = salary ? Json(idOf(*salary)) : Json();
        row["period_salary_status"] = salary ? models::member(*salary, "status") : Json();
        // All the work of the period, settled or not, so the figure does not fall when a salary is
        // made.
        row["period_work_total"] = money::toJson(total);
        row["period_work_count"] = work.size();
        return row;
    }

    // The totals of an employee's period: all work, and the work no salary settled yet.
    std::pair<qint64, qint64> workTotals(qint64 employeeId, const QString &period) const
    {
        // For the upholsterer's current month the start data gives 90,250.00 in all, of which
        // 61,000.00 is settled by a salary, leaving 29,250.00 unsettled. Sums go through
        // money::add instead of a bare plus.
        qint64 all = 0, unsettled = 0;
        for (const Json &e : entriesOf(employeeId, period)) {
            all = money::add(all, minorOf(e, "amount"));
            if (models::member(e, "salary_id").is_null())
                unsettled = money::add(unsettled, minorOf(e, "amount"));
        }
        return {all, unsettled};
    }

    // The salary the server would make: the base (or the unsettled work) less the deductions.
    Json preview(const Json &employee, const QString &period) const
    {
        // Any type other than "piece" is treated as a monthly salary, so work entries of a monthly
        // employee do not change the gross.
        const bool piece = textOf(employee, "salary_type") == u"piece";
        const qint64 gross = piece ? workTotals(idOf(employee), period).second : minorOf(employee, "base_salary");
        const double taxRate = models::asDouble(models::member(employee, "income_tax_rate"));
        const double socialRate = models::asDouble(models::member(employee, "social_rate"));
        // Both shares are taken from the gross, not one from what the other leaves. A base of
        // 450,000 at 20 and 5 percent with a stamp duty of 1,500 gives 90,000 and 22,500, and a
        // net of 336,000.
        const qint64 tax = percentOf(gross, taxRate);
        const qint64 social = percentOf(gross, socialRate);
        // Without a gross there is no stamp duty, otherwise an employee with no work would be
        // shown a net below zero.
        const qint64 stamp = gross > 0 ? minorOf(employee, "stamp_amount") : 0;
        // generate() stores this object as the start of the salary row, so the keys must stay the
        // ones that computeSalary() reads and the export prints.
        Json p = Json::object();
        p["gross_amount"] = money::toJson(gross);
        p["income_tax_rate"] = taxRate;
        p["income_tax_amount"] = money::toJson(tax);
        p["social_rate"] = socialRate;
        p["social_amount"] = money::toJson(social);
        p["stamp_amount"] = money::toJson(stamp);
        p["other_deductions"] = 0;
        p["net_amount"] = money::toJson(gross - tax - social - stamp);
        return p;
    }

    Json report(const Json &employee, const QString &period)
    {
        const qint64 id = idOf(employee);
        // Settled and open work are reported side by side, while the entry list below holds both
        // kinds.
        const auto [all, unsettled] = workTotals(id, period);
        Json data = Json::object();
        Json list = Json::array();
        for (const Json &e : entriesOf(id, period))
            list.push_back(e);
        data["entries"] = list;
        Json totals = Json::object();
        totals["work_total"] = money::toJson(all);
        totals["unsettled_total"] = money::toJson(unsettled);
        data["totals"] = totals;
        const Json *salary = salaryOf(id, period);
        data["salary"] = salary ? *salary : Json();
        // Worked out even when the period already has a salary. For a piece-rate employee it then
        // covers only the work added since, which may be nothing.
        data["preview"] = preview(employee, period);
        return data;
    }

    // Makes the period's salary of an employee: the refusal's code, or the salary made.
    std::variant<QString, Json> generate(const Json &employee, const QString &period)
    {
        const qint64 id = idOf(employee);
        // One salary per employee and period. Work entered after it was made stays open, and a
        // second call is refused until that salary is deleted.
        if (salaryOf(id, period))
            return QStringLiteral("SALARY_EXISTS");
        const bool piece = textOf(employee, "salary_type") == u"piece";
        // Comes before the check of the gross so that a craftsman without open work gets a reason
        // of his own. Entries that add up to zero are answered in the same way.
        if (piece && workTotals(id, period).second == 0)
            return QStringLiteral("NO_WORK_ENTRIES");
        const Json figures = preview(employee, period);
        // Catches a monthly employee whose base salary is zero, which employeeRefusal() accepts.
        if (minorOf(figures, "gross_amount") <= 0)
            return QStringLiteral("ZERO_GROSS");
        // The figures were made without a bonus and with no other deductions, which agrees with
        // the zero bonus set below, so no recalculation is needed here.
        Json salary = figures;
        salary["employee_id"] = id;
        salary["employee_name"] = models::member(employee, "name");
        salary["position"] = models::member(employee, "position");
        salary["period"] = period;
        salary["bonus"] = 0;
        salary["currency"] = models::member(employee, "currency");
        salary["account_id"] = nullptr;
        salary["pay_date"] = nullptr;
        salary["notes"] = "";
        salary["status"] = "pending";
        salary["created_at"] = nowText();
        Json &made = salaries.add(salary);
        const qint64 salaryId = idOf(made);
        // The condition must stay the same as the one workTotals() uses for unsettled work: same
        // employee, same period, no salary_id. If they drift apart, a salary would pay for entries
        // it does not close, or close entries it did not pay for. It runs for monthly employees
        // too, whose entries are closed without adding to the gross.
        entries.changeEach([&](Json &e) {
            if (models::asInt(models::member(e, "employee_id")) == id && textOf(e, "period") == period
                && models::member(e, "salary_id").is_null())
                e["salary_id"] = salaryId;
        });
        // The caller receives a copy. To change the stored salary it has to find it again by id,
        // as seed() does.
        return made;
    }

    // A salary's computed amounts: the shares of gross + bonus, less the stamp duty and other deductions.
    static void computeSalary(Json &salary)
    {
        // Call this after any change to the gross, the bonus, a rate or a deduction, since the
        // stored tax, social and net amounts do not follow by themselves. The bonus is taxed with
        // the gross: 450,000 plus 50,000 at 20 and 5 percent is 100,000 and 25,000, and less a
        // stamp duty of 1,500 the net is 373,500.
        const qint64 base = money::add(minorOf(salary, "gross_amount"), minorOf(salary, "bonus"));
        const qint64 tax = percentOf(base, models::asDouble(models::member(salary, "income_tax_rate")));
        const qint64 social = percentOf(base, models::asDouble(models::member(salary, "social_rate")));
        salary["income_tax_amount"] = money::toJson(tax);
        salary["social_amount"] = money::toJson(social);
        salary["net_amount"] = money::toJson(base - tax - social - minorOf(salary, "stamp_amount") - minorOf(salary, "other_deductions"));
    }

    // The first of a body's two tax rates that is no percentage, as the service names it.
    static std::optional<QString> rateRefusal(const Json &body)
    {
        // The order decides which code is returned when both rates are wrong: the income tax comes
        // first.
        const std::pair<const char *, const char *> rates[] = {{"income_tax_rate", "INVALID_INCOME_TAX_RATE"},
                                                               {"social_rate", "INVALID_SOCIAL_RATE"}};
        for (const auto &[key, fault] : rates) {
            const Json &rate = models::member(body, key);
            // The type is tested first, because get<double>() throws on a value that is not a
            // number. Both 0 and 100 are accepted.
            if (!rate.is_number() || rate.get<double>() < 0 || rate.get<double>() > 100)
                return QString::fromLatin1(fault);
        }
        return std::nullopt;
    }

    // Whether a body's date is null or a calendar day.
    static bool isDateOrNull(const Json &body, const char *key)
    {
        // The text must name a real day: "2026-02-30" has the right form but is refused.
        return models::member(body, key).is_null() || QDate::fromString(textOf(body, key), Qt::ISODate).isValid();
    }

    // A salary body's first fault, as the service names it.
    static std::optional<QString> salaryRefusal(const Json &body)
    {
        // The checks run in a fixed order and the first failure is returned, so a body with
        // several faults shows them one at a time. The tax, social and net amounts are not
        // checked, because the salary's write hook ignores what the client sent for them and
        // computes its own.
        if (textOf(body, "employee_name").trimmed().isEmpty())
            return QStringLiteral("INVALID_EMPLOYEE");
        if (!isMonth(textOf(body, "period")))
            return QStringLiteral("INVALID_PERIOD");
        if (!models::member(body, "gross_amount").is_number())
            return QStringLiteral("INVALID_GROSS");
        // Shared by the three amounts that may be zero but not negative. The type is tested before
        // the amount is read.
        const auto amountOk = [&body](const char *key) {
            const Json &amount = models::member(body, key);
            return amount.is_number() && money::fromJson(amount) >= 0;
        };
        if (!amountOk("bonus"))
            return QStringLiteral("INVALID_BONUS");
        if (!amountOk("stamp_amount"))
            return QStringLiteral("INVALID_STAMP_AMOUNT");
        if (!amountOk("other_deductions"))
            return QStringLiteral("INVALID_OTHER_DEDUCTIONS");
        if (std::optional<QString> fault = rateRefusal(body))
            return fault;
        if (!isDateOrNull(body, "pay_date"))
            return QStringLiteral("INVALID_DATE");
        return std::nullopt;
    }

    // An employee body's first fault, as the service names it.
    static std::optional<QString> employeeRefusal(const Json &body)
    {
        if (textOf(body, "name").trimmed().isEmpty())
            return QStringLiteral("INVALID_NAME");
        const QString type = textOf(body, "salary_type");
        // preview() takes every type but "piece" for monthly, so an unknown word must be stopped
        // here or it would quietly be paid as a base salary.
        if (type != u"monthly" && type != u"piece")
            return QStringLiteral("INVALID_TYPE");
        const Json &base = models::member(body, "base_salary");
        // Zero is allowed, since a piece-rate employee has no base.
        if (!base.is_number() || money::fromJson(base) < 0)
            return QStringLiteral("INVALID_BASE_SALARY");
        if (std::optional<QString> fault = rateRefusal(body))
            return fault;
        const Json &stamp = models::member(body, "stamp_amount");
        if (!stamp.is_number() || money::fromJson(stamp) < 0)
            return QStringLiteral("INVALID_STAMP_AMOUNT");
        if (!isDateOrNull(body, "hire_date"))
            return QStringLiteral("INVALID_DATE");
        return std::nullopt;
    }

    // A work entry body's first fault, or none (the type's name and price filled in).
    std::optional<QString> completeEntry(Json &body)
    {
        // Checks and completes in one pass, writing into the body it is given. It therefore runs
        // twice for a new entry, each time on a copy: once in the refuse hook for the fault, and
        // once in the write hook for the completed values.
        const Json *employee = employees.find(models::asInt(models::member(body, "employee_id")));
        if (!employee)
            return QStringLiteral("INVALID_EMPLOYEE");
        if (!isMonth(textOf(body, "period")))
            return QStringLiteral("INVALID_PERIOD");
        const Json &typeId = models::member(body, "work_type_id");
        // A null type means work outside the price list; such an entry must bring its own name and
        // price. An id that is given but not found is a fault.
        const Json *type = typeId.is_null() ? nullptr : workTypes.find(models::asInt(typeId));
        if (!typeId.is_null() && !type)
            return QStringLiteral("INVALID_WORK_TYPE");
        if (textOf(body, "work_name").trimmed().isEmpty()) {
            if (!type)
                return QStringLiteral("INVALID_WORK_NAME");
            body["work_name"] = models::member(*type, "name");
        }
        // Quantities are read like money, in hundredths, so 2.5 becomes 250. Anything that comes
        // to zero or less is refused. The type test comes first, so body["quantity"] is only
        // reached when it exists.
        if (!models::member(body, "quantity").is_number() || money::fromJson(body["quantity"]) <= 0)
            return QStringLiteral("INVALID_QUANTITY");
        const Json &price = models::member(body, "unit_price");
        // No price means the price of the work type, while an explicit 0 is kept as a price of
        // zero. So null and 0 must not be treated alike.
        if (price.is_null()) {
            if (!type)
                return QStringLiteral("INVALID_PRICE");
            body["unit_price"] = models::member(*type, "unit_price");
        } else if (!price.is_number() || money::fromJson(price) < 0) {
            return QStringLiteral("INVALID_PRICE");
        }
        if (!isDateOrNull(body, "work_date"))
            return QStringLiteral("INVALID_DATE");
        // Overwrites whatever the client sent. Entries are summed into one salary without
        // conversion, so they must all be in the employee's currency.
        body["currency"] = models::member(*employee, "currency");
        return std::nullopt;
    }

private:
    void seed(const DemoData &data);
    // The quantity is in hundredths, and a type of 0 means work outside the price list.
    void addEntry(qint64 employee, qint64 type, const QDate &day, qint64 quantity, const char *notes = "");
};

// The steps build on each other: entries need the work types for their names and prices, and
// salaries need both employees and entries. Dates are counted from today, so the current month and
// the last one are filled whenever the server starts.
void PayrollStore::seed(const DemoData &data)
{
    const QDate today = QDate::currentDate();
    for (const EmployeeSeed &e : kEmployees) {
        // Employees who are also company users take their name and email from the user, so both
        // pages show the same person.
        const DemoUser *user = e.userId ? userById(data, e.userId) : nullptr;
        Json row = Json::object();
        row["name"] = user ? QString(user->firstName + u' ' + user->lastName) : QString::fromUtf8(e.name);
        row["position"] = e.position;
        row["salary_type"] = e.type;
        // Whole units, written without money::toJson(), which would take them for minor units.
        row["base_salary"] = e.base;
        row["currency"] = e.currency;
        row["income_tax_rate"] = 20;
        row["social_rate"] = 5;
        row["stamp_amount"] = e.stamp;
        row["phone"] = e.phone;
        row["email"] = user ? Json(user->email) : Json(e.email);
        row["hire_date"] = today.addMonths(-e.hiredMonthsAgo).toString(Qt::ISODate);
        row["notes"] = "";
        row["is_active"] = e.active;
        row["user_id"] = e.userId ? Json(e.userId) : Json();
        employees.add(row);
    }
    for (const WorkTypeSeed &t : kWorkTypes) {
        Json row = Json::object();
        row["name"] = t.name;
        row["unit_price"] = money::toJson(t.price);
        row["currency"] = "AMD";
        row["is_active"] = t.active;
        workTypes.add(row);
    }

    // Hovhannes (5), the carpenter: last month's work and this month's, all open.
    const QDate first(today.year(), today.month(), 1);
    // Counted from the first of the month, where going back one month always lands on another
    // first. The day offsets used below, up to 18, then stay inside last month even in February.
    const QDate lastMonth = first.addMonths(-1);
    addEntry(5, 1, lastMonth.addDays(3), 600);
    addEntry(5, 2, lastMonth.addDays(11), 250, "Walnut tops for the Nairi Hotel order");
    addEntry(5, 3, lastMonth.addDays(18), 1200);
    addEntry(5, 1, first, 400);
    // The offset is cut to the days already passed, so no entry lies in the future: on the 1st it
    // falls on the 1st, on the 2nd on the 2nd, and from the 3rd on it stays on the 3rd.
    addEntry(5, 3, first.addDays(qMin(2, today.day() - 1)), 900);
    addEntry(5, 0, first.addDays(qMin(4, today.day() - 1)), 150, "Repair of a returned wardrobe");
    // Karen (6), the upholsterer: this month's first work already paid out in a salary, then more.
    addEntry(6, 4, first, 200);
    addEntry(6, 5, first.addDays(qMin(1, today.day() - 1)), 1000);
    const Json *karen = employees.find(6);
    // Must run before the two entries at the end of this function. It closes 2 * 18,000 plus 10 *
    // 2,500, a gross of 61,000, and what is added later stays open, which shows a month with both
    // kinds of work.
    generate(*karen, monthOf(today));
    // Last month's salaries, paid on the 5th; this month's for the sales manager, with a bonus.
    for (const Json &e : employees.where([](const Json &row) { return models::asBool(models::member(row, "is_active")); })) {
        // The carpenter's three entries of last month are closed here, with a gross of 27,000 +
        // 8,001.25 + 15,006 = 50,007.25. The upholsterer has no work in that month, so his call
        // returns a refusal and is passed over.
        const std::variant<QString, Json> made = generate(e, monthOf(lastMonth));
        if (const Json *salary = std::get_if<Json>(&made)) {
            // The variant holds a copy, so the payment has to be written to the row found by id.
            Json *stored = salaries.find(idOf(*salary));
            (*stored)["status"] = "paid";
            (*stored)["account_id"] = 2;
            (*stored)["pay_date"] = first.addDays(4).toString(Qt::ISODate);
        }
    }
    const std::variant<QString, Json> aram = generate(*employees.find(1), monthOf(today));
    if (const Json *salary = std::get_if<Json>(&aram)) {
        Json *stored = salaries.find(idOf(*salary));
        (*stored)["bonus"] = 50000;
        (*stored)["notes"] = "Bonus for the Nairi Hotel contract";
        // The bonus was set after the salary was made, so its deductions and net must be worked
        // out again.
        computeSalary(*stored);
    }
    // Added after this month's salary was made, so these two stay open: 18,000 plus 11,250.
    addEntry(6, 4, today, 100, "Showroom sofa");
    addEntry(6, 5, today, 450);
}

// Writes a whole row by itself, as the hooks that complete and price a client's entry are not
// involved here.
void PayrollStore::addEntry(qint64 employee, qint64 type, const QDate &day, qint64 quantity, const char *notes)
{
    const Json *workType = type ? workTypes.find(type) : nullptr;
    Json row = Json::object();
    row["employee_id"] = employee;
    row["work_type_id"] = workType ? Json(type) : Json();
    row["work_name"] = workType ? models::member(*workType, "name") : Json("Free work");
    // Taken from the day, so the period and the date of a seeded entry always agree.
    row["period"] = monthOf(day);
    row["work_date"] = day.toString(Qt::ISODate);
    row["quantity"] = money::toJson(quantity);
    // Work outside the price list gets a fixed 6,000.00, here in minor units. With a quantity of
    // 150 the amount is 9,000.00.
    const qint64 price = workType ? minorOf(*workType, "unit_price") : 600000;
    row["unit_price"] = money::toJson(price);
    row["amount"] = money::toJson(amountOf(quantity, price));
    row["currency"] = "AMD";
    row["salary_id"] = nullptr;
    row["notes"] = notes;
    row["created_at"] = QString(day.toString(Qt::ISODate) + QStringLiteral("T12:00:00Z"));
    entries.add(row);
}

} // namespace payroll_demo

// Creates and seeds the store first, then sets the hooks of each collection and adds the routes a
// plain collection can't serve. The hooks divide the work: refuse checks a request, write copies
// its fields into the row, and onDelete undoes links.
void registerPayrollRoutes(DemoServer &server)
{
    using namespace payroll_demo;
    // Every route and hook shares the store, which lives as long as the last of them.
    const auto s = std::make_shared<PayrollStore>(server);
    // For reading, a missing or malformed period falls back to the current month. The routes that
    // make salaries do not use this; they answer 422, since a guessed month would create real
    // rows.
    const auto periodOf = [](const DemoRequest &r) {
        const QString asked = r.queryText("period");
        return isMonth(asked) ? asked : monthOf(QDate::currentDate());
    };
    const auto denied = [] { return DemoReply::fail(403, QStringLiteral("You do not have permission to manage salaries")); };
    const auto notFound = [] { return DemoReply::fail(404, QStringLiteral("NOT_FOUND"), QStringLiteral("NOT_FOUND")); };

    // Deleting is not handled here, because it has a route of its own below. The write hook copies
    // the body without checks and relies on this one.
    s->employees.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        if (verb != DemoVerb::Create && verb != DemoVerb::Update)
            return std::nullopt;
        if (const std::optional<QString> code = PayrollStore::employeeRefusal(r.body))
            return DemoReply::fail(422, *code, *code);
        return std::nullopt;
    };
    s->employees.write = [](Json &row, const DemoRequest &r, bool creating) {
        for (const char *key : {"name", "position", "salary_type", "base_salary", "currency", "income_tax_rate", "social_rate",
                                "stamp_amount", "phone", "email", "hire_date", "notes"})
            row[key] = models::member(r.body, key);
        // Replaces the name copied by the loop with its trimmed form. user_id is not among the
        // copied keys, so an update can't change the link to a user.
        row["name"] = textOf(r.body, "name").trimmed();
        // New employees start active. An update changes the mark only when it sends a true or
        // false, so a form that leaves it out does not bring back someone who was deactivated.
        if (creating)
            row["is_active"] = true;
        else if (models::member(r.body, "is_active").is_boolean())
            row["is_active"] = r.body["is_active"];
    };

    server.route(QStringLiteral("GET"), QStringLiteral("/finance/employees"), [s = s, periodOf](const DemoRequest &r) {
        const QString period = periodOf(r);
        const bool inactiveToo = r.queryText("include_inactive") == u"1";
        const QString search = r.queryText("search");
        // Both conditions must hold: a search does not bring up inactive employees unless they
        // were asked for.
        DemoCollection::Rows rows = s->employees.where([&](const Json &e) {
            return (inactiveToo || models::asBool(models::member(e, "is_active")))
                   && containsSearch(e, search, {"name", "position", "phone", "email"});
        });
        DemoCollection::sortRows(rows, QStringLiteral("name"), true);
        Json list = Json::array();
        for (const Json &e : rows)
            list.push_back(s->listed(e, period));
        return DemoReply::ok(list);
    });

    // An employee with linked work or salaries is kept, made inactive.
    server.route(QStringLiteral("DELETE"), QStringLiteral("/finance/employees/(\\d+)"), [s = s, denied, notFound](const DemoRequest &r) {
        // The right is checked before the lookup, so a user without it gets 403 whether or not the
        // id exists.
        if (!r.allows(kManage))
            return denied();
        Json *employee = s->employees.find(r.capturedId());
        if (!employee)
            return notFound();
        const qint64 id = r.capturedId();
        const auto linked = [id](const Json &row) { return models::asInt(models::member(row, "employee_id")) == id; };
        // Entries and salaries refer to the employee by id and would be left pointing at nothing.
        // The reply says "deactivated" so that the client can tell this from a real deletion.
        if (!s->entries.where(linked).isEmpty() || !s->salaries.where(linked).isEmpty()) {
            (*employee)["is_active"] = false;
            Json data = Json::object();
            data["deactivated"] = true;
            return DemoReply::ok(data);
        }
        s->employees.removeRow(id, r);
        return DemoReply::ok();
    });

    server.route(QStringLiteral("GET"), QStringLiteral("/finance/employees/(\\d+)/report"), [s = s, periodOf, notFound](const DemoRequest &r) {
        const Json *employee = s->employees.find(r.capturedId());
        return employee ? DemoReply::ok(s->report(*employee, periodOf(r))) : notFound();
    });

    server.route(QStringLiteral("POST"), QStringLiteral("/finance/employees/(\\d+)/generate-salary"), [s = s, denied, notFound](const DemoRequest &r) {
        if (!r.allows(kManage))
            return denied();
        const Json *employee = s->employees.find(r.capturedId());
        if (!employee)
            return notFound();
        const QString period = textOf(r.body, "period").trimmed();
        if (!isMonth(period))
            return DemoReply::fail(422, QStringLiteral("INVALID_PERIOD"), QStringLiteral("INVALID_PERIOD"));
        // A refusal here is a conflict with the present state, not a bad request, hence 409 with
        // the reason as its code.
        const std::variant<QString, Json> made = s->generate(*employee, period);
        if (const QString *code = std::get_if<QString>(&made))
            return DemoReply::fail(409, *code, *code);
        return DemoReply::ok(std::get<Json>(made));
    });

    server.route(QStringLiteral("POST"), QStringLiteral("/finance/employees/generate-salaries"), [s = s, denied](const DemoRequest &r) {
        if (!r.allows(kManage))
            return denied();
        const QString period = textOf(r.body, "period").trimmed();
        if (!isMonth(period))
            return DemoReply::fail(422, QStringLiteral("INVALID_PERIOD"), QStringLiteral("INVALID_PERIOD"));
        Json created = Json::array();
        Json skipped = Json::array();
        // Only active employees get a salary, and one refusal does not stop the rest. Run on the
        // start data for the current month, it makes four and skips the sales manager and the
        // upholsterer with SALARY_EXISTS. Running it again creates nothing new.
        for (const Json &e : s->employees.where([](const Json &row) { return models::asBool(models::member(row, "is_active")); })) {
            const std::variant<QString, Json> made = s->generate(e, period);
            Json line = Json::object();
            line["name"] = models::member(e, "name");
            if (const QString *code = std::get_if<QString>(&made)) {
                // The reason is the code from generate(), such as NO_WORK_ENTRIES for a craftsman
                // without open work.
                line["reason"] = *code;
                skipped.push_back(line);
                continue;
            }
            const Json &salary = std::get<Json>(made);
            line["salary_id"] = models::member(salary, "id");
            line["net"] = models::member(salary, "net_amount");
            line["currency"] = models::member(salary, "currency");
            created.push_back(line);
        }
        Json data = Json::object();
        data["created"] = created;
        data["skipped"] = skipped;
        return DemoReply::ok(data);
    });

    s->salaries.keep = [](const Json &row, const DemoRequest &r) {
        return matches(row, "period", r.queryText("period")) && matches(row, "status", r.queryText("status"))
               && containsSearch(row, r.queryText("search"), {"employee_name", "position", "notes"});
    };
    // The latest month first, then by name.
    s->salaries.order = [](DemoCollection::Rows &rows, const DemoRequest &) {
        // Periods compare correctly as text because the year comes first. A stable sort keeps
        // salaries with the same month and name in their earlier order.
        std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
            const QString pa = textOf(a, "period");
            const QString pb = textOf(b, "period");
            return pa != pb ? pa > pb : textOf(a, "employee_name") < textOf(b, "employee_name");
        });
    };
    s->salaries.refuse = [s = s](const DemoRequest &r, DemoVerb verb, const Json *row) -> std::optional<DemoReply> {
        // A paid salary has an expense behind it, and deleting the row would also open its work
        // entries to be paid again.
        if (verb == DemoVerb::Delete && row && textOf(*row, "status") == u"paid")
            return DemoReply::fail(409, QStringLiteral("A paid salary cannot be deleted"));
        if (verb != DemoVerb::Create && verb != DemoVerb::Update)
            return std::nullopt;
        if (const std::optional<QString> code = PayrollStore::salaryRefusal(r.body))
            return DemoReply::fail(422, *code, *code);
        // A salary may stand without a link to an employee, with only the name typed in, but a
        // link that is given must lead to one.
        const Json &employee = models::member(r.body, "employee_id");
        if (!employee.is_null() && !s->employees.find(models::asInt(employee)))
            return DemoReply::fail(422, QStringLiteral("INVALID_EMPLOYEE_ID"), QStringLiteral("INVALID_EMPLOYEE_ID"));
        return std::nullopt;
    };
    // status is not copied from the body, so an edit can't mark a salary as paid; that is left to
    // the pay route, which books the expense.
    s->salaries.write = [](Json &row, const DemoRequest &r, bool creating) {
        for (const char *key : {"employee_id", "position", "period", "gross_amount", "bonus", "income_tax_rate", "social_rate",
                                "stamp_amount", "other_deductions", "currency", "account_id", "pay_date", "notes"})
            row[key] = models::member(r.body, key);
        row["employee_name"] = textOf(r.body, "employee_name").trimmed();
        // Has to come after the loop, since it reads the gross, bonus, rates and deductions just
        // copied.
        PayrollStore::computeSalary(row);
        if (creating) {
            row["status"] = "pending";
            row["created_at"] = nowText();
        }
    };
    // The work a deleted salary settled is open again.
    s->salaries.onDelete = [s = s](Json &row, const DemoRequest &) {
        // Frees the entries so that the next salary of the period covers them. If the
        // upholsterer's current one is deleted, its 61,000 joins the 29,250 still open, and a new
        // salary has a gross of 90,250.
        const qint64 id = PayrollStore::idOf(row);
        s->entries.changeEach([id](Json &e) {
            if (models::asInt(models::member(e, "salary_id")) == id)
                e["salary_id"] = nullptr;
        });
    };
    server.route(QStringLiteral("POST"), QStringLiteral("/finance/salaries/(\\d+)/pay"), [s = s, denied, notFound, &server](const DemoRequest &r) {
        if (!r.allows(kManage))
            return denied();
        Json *salary = s->salaries.find(r.capturedId());
        if (!salary)
            return notFound();
        // Without this check a second click would book the same expense twice.
        if (textOf(*salary, "status") == u"paid")
            return DemoReply::fail(409, QStringLiteral("This salary is paid already"), QStringLiteral("ALREADY_PAID"));
        // Booked as the day's expense too, so the transactions show it.
        const Json account = bookExpense(server, r, models::member(*salary, "net_amount"), textOf(*salary, "currency"),
                                         models::member(*salary, "account_id"), QStringLiteral("Salaries"),
                                         textOf(*salary, "employee_name"),
                                         QStringLiteral("Salary ") + textOf(*salary, "period"));
        // The salary keeps the account that the booking returned; on null its own account_id stays
        // as it was.
        if (!account.is_null())
            (*salary)["account_id"] = account;
        (*salary)["status"] = "paid";
        // A pay date entered beforehand is kept, and today is filled in only when there is none.
        if (models::member(*salary, "pay_date").is_null())
            (*salary)["pay_date"] = QDate::currentDate().toString(Qt::ISODate);
        return DemoReply::ok(*salary);
    });
    server.route(QStringLiteral("GET"), QStringLiteral("/finance/salaries/export"), [s = s](const DemoRequest &r) {
        // The column names must stay in the same order as the values written for each row below.
        QString out = csv::line({QStringLiteral("employee"), QStringLiteral("position"), QStringLiteral("period"), QStringLiteral("gross"),
                                 QStringLiteral("bonus"), QStringLiteral("income_tax"), QStringLiteral("social"), QStringLiteral("stamp"),
                                 QStringLiteral("other"), QStringLiteral("net"), QStringLiteral("currency"), QStringLiteral("status"),
                                 QStringLiteral("pay_date")});
        const auto amount = [](const Json &row, const char *key) { return money::fixed(minorOf(row, key)); };
        // Filters by period and status like the list, but not by the search text, and leaves the
        // rows in the collection's order.
        for (const Json &p : s->salaries.where([&r](const Json &row) {
                 return matches(row, "period", r.queryText("period")) && matches(row, "status", r.queryText("status"));
             })) {
            // The line break goes in front of each row, so with no matching salaries the file is
            // just the header.
            out += u'\n'
                   + csv::line({textOf(p, "employee_name"), textOf(p, "position"), textOf(p, "period"), amount(p, "gross_amount"),
                                amount(p, "bonus"), amount(p, "income_tax_amount"), amount(p, "social_amount"), amount(p, "stamp_amount"),
                                amount(p, "other_deductions"), amount(p, "net_amount"), textOf(p, "currency"), textOf(p, "status"),
                                textOf(p, "pay_date").left(10)});
        }
        const QString name = QStringLiteral("salaries-") + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".csv");
        return DemoReply::raw(out.toUtf8(), "text/csv; charset=utf-8", name);
    });

    s->workTypes.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        if (verb != DemoVerb::Create && verb != DemoVerb::Update)
            return std::nullopt;
        if (textOf(r.body, "name").trimmed().isEmpty())
            return DemoReply::fail(422, QStringLiteral("INVALID_NAME"), QStringLiteral("INVALID_NAME"));
        const Json &price = models::member(r.body, "unit_price");
        // A price of zero is accepted, a negative one is not.
        if (!price.is_number() || money::fromJson(price) < 0)
            return DemoReply::fail(422, QStringLiteral("INVALID_PRICE"), QStringLiteral("INVALID_PRICE"));
        return std::nullopt;
    };
    s->workTypes.write = [](Json &row, const DemoRequest &r, bool creating) {
        row["name"] = textOf(r.body, "name").trimmed();
        // Passing through minor units stores the price with the precision used in the
        // calculations. Entries carry their own copy of the price, so a change here does not alter
        // work already recorded.
        row["unit_price"] = money::toJson(money::fromJson(models::member(r.body, "unit_price")));
        if (creating) {
            row["currency"] = "AMD";
            row["is_active"] = true;
        }
    };

    server.route(QStringLiteral("GET"), QStringLiteral("/finance/work-entries"), [s = s, periodOf](const DemoRequest &r) {
        const qint64 employee = models::asInt(Json(r.queryText("employee_id")));
        DemoCollection::Rows rows = s->entriesOf(employee, periodOf(r));
        // Latest work first. ISO dates sort correctly as text, and entries of the same day keep
        // their order.
        std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) { return textOf(a, "work_date") > textOf(b, "work_date"); });
        qint64 total = 0;
        Json list = Json::array();
        for (const Json &e : rows) {
            // Adds up settled and open entries alike, so this total can be higher than what the
            // next salary would pay.
            total = money::add(total, minorOf(e, "amount"));
            list.push_back(e);
        }
        Json reply = Json::object();
        reply["data"] = list;
        Json totals = Json::object();
        totals["total"] = money::toJson(total);
        reply["totals"] = totals;
        return DemoReply::okWith(reply);
    });
    s->entries.refuse = [s = s](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        if (verb != DemoVerb::Create)
            return std::nullopt;
        // completeEntry() writes into its argument, so it gets a copy; here only the fault matters
        // and the filled-in values are dropped.
        Json body = r.body;
        if (const std::optional<QString> code = s->completeEntry(body))
            return DemoReply::fail(422, *code, *code);
        return std::nullopt;
    };
    s->entries.write = [s = s](Json &row, const DemoRequest &r, bool) {
        Json body = r.body;
        // Run again for the values it fills in: name, price and currency. Its result is not looked
        // at, because the refuse hook has already turned away bodies with a fault.
        s->completeEntry(body);
        for (const char *key : {"employee_id", "work_type_id", "work_name", "period", "work_date", "quantity", "unit_price", "currency"})
            row[key] = models::member(body, key);
        row["work_name"] = textOf(body, "work_name").trimmed();
        // The amount is worked out here from the completed quantity and price and stored; a
        // client's own amount is ignored. For example 4.5 at 2,500 gives 11,250.
        row["amount"] = money::toJson(amountOf(money::fromJson(body["quantity"]), money::fromJson(body["unit_price"])));
        // A new entry is always open, even if the body names a salary, since only generate() may
        // close one.
        row["salary_id"] = nullptr;
        row["notes"] = textOf(body, "notes");
        row["created_at"] = nowText();
    };
    // A settled entry belongs to its salary: it is not deleted.
    server.route(QStringLiteral("DELETE"), QStringLiteral("/finance/work-entries/(\\d+)"), [s = s, denied, notFound](const DemoRequest &r) {
        if (!r.allows(kManage))
            return denied();
        const Json *entry = s->entries.find(r.capturedId());
        if (!entry)
            return notFound();
        // Removing it would leave a salary whose gross no longer matches its work. While that
        // salary is unpaid, deleting it opens the entry, which can then be removed.
        if (!models::member(*entry, "salary_id").is_null())
            return DemoReply::fail(409, QStringLiteral("WORK_SETTLED"), QStringLiteral("WORK_SETTLED"));
        s->entries.removeRow(r.capturedId(), r);
        return DemoReply::ok();
    });
}

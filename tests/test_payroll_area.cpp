// The payroll areas without a window: the pay period rule and the payroll's
// readers, the employees list (its query, statistics, saves, deletes and the
// month's generation), the work types, an employee's work log and period
// report: what each asks, what it keeps, and that only the reply for the
// period asked last applies.
#include "await.h"
#include "fake_server.h"
#include "finance_fixtures.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/finance/employee_report_area.h"
#include "areas/finance/finance_kit.h"
#include "areas/finance/payroll_employees_area.h"
#include "areas/finance/work_log_area.h"
#include "areas/finance/work_types_area.h"
#include "i18n/i18n.h"
#include "utils/money.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::payroll;

namespace {

// The expected texts are looked up by the same keys the areas use, so rewording a translation
// doesn't break these tests. Qt Test runs the _data functions after initTestCase, so rows that
// call this see the language chosen there.
QString text(const char *key) { return i18n::tr(key); }

// `rows` is JSON text. It is parsed first and then wrapped, so the reply carries a real array and
// not a string.
Json listReply(const QByteArray &rows) { return test::envelope(test::j(rows)); }

// A report of a monthly employee whose preview grosses `gross`.
Json reportReply(qint64 gross)
{
    // The salary is null, so a reader has just the preview to show. `gross` is in whole currency
    // units, while the areas keep hundredths: 1000 here is read back as 100000.
    Json data = test::j(R"({"entries": [], "totals": {"work_total": 0, "unsettled_total": 0}, "salary": null})");
    data["preview"] = Json::object({{"gross_amount", gross}, {"net_amount", gross}});
    return test::envelope(data);
}

} // namespace

// The fixture base supplies the server script, the client and the request log. The verbs, routes
// and rows come from the two namespaces opened above. The class must also be a QObject so that Qt
// Test can find its private slots and so that it can serve as the context of the signal
// connections below.
class TestPayrollArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }
    // Qt Test calls init and cleanup around each row of a data-driven test too, so every row
    // starts its own client and has to sign in and script its replies again.
    void init() { startClient(); }
    void cleanup() { endClient(); }

    // ---- The period rule and the readers --------------------------------------------------

    void periods_data()
    {
        QTest::addColumn<QString>("typed");
        // `month` is the strict check of the text as typed, `used` what the lenient reader makes
        // of it. The two differ for " 2024-11 ": isPeriod refuses the blanks, periodOr trims them
        // and takes the month.
        QTest::addColumn<bool>("month");
        QTest::addColumn<QString>("used");   // empty: this month
        QTest::newRow("a month") << u"2024-11"_s << true << u"2024-11"_s;
        QTest::newRow("blanks around") << u" 2024-11 "_s << false << u"2024-11"_s;
        QTest::newRow("a day") << u"2024-11-01"_s << false << QString();
        QTest::newRow("a short year") << u"24-11"_s << false << QString();
        QTest::newRow("month 00") << u"2024-00"_s << false << QString();
        QTest::newRow("month 13") << u"2024-13"_s << false << QString();
        QTest::newRow("one digit") << u"2025-1"_s << false << QString();
        // These are Arabic-Indic digits. A check that accepts any Unicode digit would let them
        // through and send them to the server, so the rule has to ask for 0 to 9.
        QTest::newRow("other digits") << u"٢٠٢٤-11"_s << false << QString();
        QTest::newRow("nothing") << QString() << false << QString();
    }
    void periods()
    {
        QFETCH(QString, typed);
        QFETCH(bool, month);
        QFETCH(QString, used);
        QCOMPARE(finance::isPeriod(typed), month);
        // A text that is no month falls back to the current one, so callers of periodOr get a
        // usable period whatever was typed.
        QCOMPARE(finance::periodOr(typed), used.isEmpty() ? QDate::currentDate().toString(u"yyyy-MM"_s) : used);
    }

    void numberTexts()
    {
        // Quantities: whole ones without decimals, the others with at least two.
        QCOMPARE(finance::quantityText(2), u"2"_s);
        // 2.25 already has two decimals and stays as it is, while 2.5 below is padded to "2.50".
        // Just a whole quantity drops the decimals.
        QCOMPARE(finance::quantityText(2.25), u"2.25"_s);
        QCOMPARE(finance::quantityText(2.5), u"2.50"_s);
        // Rates as the form shows them and as a report rounds them.
        QCOMPARE(finance::rateText(20), u"20.0"_s);
        QCOMPARE(finance::rateText(17.5), u"17.5"_s);
        QCOMPARE(finance::wholeRateText(12.0), u"12"_s);
        // A half goes up here: 12.5 gives 13, where rounding to the nearest even number would give
        // 12.
        QCOMPARE(finance::wholeRateText(12.5), u"13"_s);
        // -0.2 rounds to negative zero, which plain number formatting would print as "-0". The
        // sign must be gone.
        QCOMPARE(finance::wholeRateText(-0.2), u"0"_s);
        // A comma is read as the decimal sign and outer blanks are dropped. That is why "1,250.5"
        // below is refused: with both signs in one text, the comma can't be a decimal sign.
        QCOMPARE(finance::parseRate(u" 17,5 "_s), std::optional<double>(17.5));
        QCOMPARE(finance::parseRate(u"12.345"_s), std::optional<double>(12.345));
        QCOMPARE(finance::parseRate(u"twenty"_s), std::nullopt);
        QCOMPARE(finance::parseRate(u"1,250.5"_s), std::nullopt);
        // Prices as they are typed: exact and short.
        QCOMPARE(money::plain(1250), u"12.5"_s);
        // Amounts are whole hundredths. 125070 is 1250.70, and the trailing zero is dropped,
        // unlike in the shown sums, which keep two decimals.
        QCOMPARE(money::plain(125070), u"1250.7"_s);
        QCOMPARE(money::plain(150000), u"1500"_s);
        // The whole part of -50 hundredths is 0, which has no sign of its own, so the minus must
        // be written separately.
        QCOMPARE(money::plain(-50), u"-0.5"_s);
        QCOMPARE(money::plain(0), u"0"_s);
    }

    void refusedGenerations_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("exists") << u"SALARY_EXISTS"_s << text("fin.emp.errSalaryExists");
        QTest::newRow("no works") << u"NO_WORK_ENTRIES"_s << text("fin.emp.errNoWorks");
        QTest::newRow("zero") << u"ZERO_GROSS"_s << text("fin.emp.errZero");
        // A text that is no known code passes through unchanged, so the user still sees what the
        // server said.
        QTest::newRow("another text") << u"Payroll is closed"_s << u"Payroll is closed"_s;
    }
    void refusedGenerations()
    {
        QFETCH(QString, error);
        QFETCH(QString, shown);
        QCOMPARE(finance::genErrorText(error), shown);
    }

    // Sums of several currencies stay apart; zero parts are left out.
    void sumsByCurrency()
    {
        money::Sums sums;
        // An empty sum still shows an amount, in AMD, rather than an empty text.
        QCOMPARE(sums.shown(), u"0.00 AMD"_s);
        sums.add(u"AMD"_s, 15000000);
        sums.add(u"USD"_s, 0);
        QCOMPARE(sums.shown(), u"150,000.00 AMD"_s);
        sums.add(u"USD"_s, 180000);
        sums.add(u"AMD"_s, 20000000);
        // 15000000 + 20000000 hundredths make 350,000.00 AMD. The parts stand in the order their
        // currencies were first added, not by size.
        QCOMPARE(sums.shown(), u"350,000.00 AMD · 1,800.00 USD"_s);
        sums.add(u"EUR"_s, money::kMaxMinor);
        sums.add(u"EUR"_s, money::kMaxMinor);
        // Adding the largest amount twice stays at kMaxMinor. The sum saturates instead of
        // overflowing a signed integer.
        QCOMPARE(sums.parts().last().second, money::kMaxMinor);
    }

    void reportReader()
    {
        // A null JSON value must still give a usable report: no salary, and zero from shown(), so
        // callers need no check of their own before reading amounts.
        const EmployeeReport empty = EmployeeReport::fromJson(Json());
        QVERIFY(!empty.salary);
        QCOMPARE(empty.shown().netAmount, 0);
        // This mixes good and bad input: two entries that are no objects, a total sent as text,
        // and both a salary and a preview.
        const EmployeeReport report = EmployeeReport::fromJson(test::j(R"({
            "entries": [{"work_name": "Chair", "quantity": 2.25, "unit_price": 12.5, "amount": 28.13}, 7, null],
            "totals": {"work_total": "35000.5", "unsettled_total": 0},
            "salary": {"gross_amount": 1000, "bonus": 200, "net_amount": 900.1, "status": "paid"},
            "preview": {"gross_amount": 5}})"));
        // The 7 and the null are skipped without losing the entry before them.
        QCOMPARE(report.entries.size(), 1);
        QCOMPARE(report.entries.first().quantity, 2.25);
        // "35000.5" arrives as text and is still read as money: 3500050 hundredths.
        QCOMPARE(report.workTotal, 3500050);
        QVERIFY(report.salary);
        // shown() prefers the salary that was made over the preview: 900.1 gives 90010, although
        // the preview is there as well.
        QCOMPARE(report.shown().netAmount, 90010);
        // A salary that is no object is none.
        QVERIFY(!EmployeeReport::fromJson(test::j(R"({"salary": [1]})")).salary);
    }

    // A reply of more entries than a month holds is read up to the cap.
    void reportReaderIsBounded()
    {
        Json entries = Json::array();
        // 500 entries over the cap make sure the reader stops at kMaxEntries rather than refusing
        // the reply or reading it all.
        for (qsizetype i = 0; i < EmployeeReport::kMaxEntries + 500; ++i)
            entries.push_back(Json::object({{"amount", 1}}));
        Json data = Json::object();
        data["entries"] = entries;
        QCOMPARE(EmployeeReport::fromJson(data).entries.size(), EmployeeReport::kMaxEntries);
    }

    // ---- The employees list ------------------------------------------------------------------

    void listQuery_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("inactive");
        QTest::addColumn<QString>("search");
        // The items are compared as an ordered list, so an extra item fails a row just as a
        // missing or misplaced one does.
        QTest::addColumn<QStringList>("query");   // "<now>" stands for this month
        QTest::newRow("nothing set") << QString() << QString() << QString() << QStringList{u"period=<now>"_s};
        QTest::newRow("a month with blanks") << u" 2024-11 "_s << QString() << QString() << QStringList{u"period=2024-11"_s};
        QTest::newRow("a day") << u"2024-11-01"_s << QString() << QString() << QStringList{u"period=<now>"_s};
        QTest::newRow("a short year") << u"24-11"_s << QString() << QString() << QStringList{u"period=<now>"_s};
        QTest::newRow("month 00") << u"2024-00"_s << QString() << QString() << QStringList{u"period=<now>"_s};
        QTest::newRow("inactive too") << u"2024-11"_s << u"1"_s << QString()
                                      << QStringList{u"period=2024-11"_s, u"include_inactive=1"_s};
        // Just "1" asks for inactive employees. Another value leaves the item out altogether and
        // isn't sent on as include_inactive=0.
        QTest::newRow("inactive another value") << QString() << u"0"_s << QString() << QStringList{u"period=<now>"_s};
        QTest::newRow("a search") << QString() << QString() << u"  anna "_s << QStringList{u"period=<now>"_s, u"search=anna"_s};
        QTest::newRow("a blank search") << QString() << QString() << u"   "_s << QStringList{u"period=<now>"_s};
    }
    void listQuery()
    {
        QFETCH(QString, period);
        QFETCH(QString, inactive);
        QFETCH(QString, search);
        QFETCH(QStringList, query);
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(GET, kEmployees, listReply(kEmployeeRows));
        PayrollEmployeesArea area;
        PayrollEmployeesArea::FilterValues values;
        // An empty column means the filter isn't set at all, which differs from a filter set to an
        // empty text.
        if (!period.isEmpty())
            values.insert(u"period"_s, period);
        if (!inactive.isEmpty())
            values.insert(u"include_inactive"_s, inactive);
        area.applyFilters(values);
        if (!search.isEmpty())
            area.setSearch(search);
        // Filters and search can each cause a request, so the test waits until all is quiet and
        // then looks at the last one.
        QVERIFY(taken->waitForIdle());
        const auto last = lastRequest(GET, kEmployees);
        QVERIFY(last);
        query.replaceInStrings(u"<now>"_s, QDate::currentDate().toString(u"yyyy-MM"_s));
        QCOMPARE(test::queryItemsOf(*last), query);
        // mid(7) cuts off "period=", seven characters, which leaves the month itself. This relies
        // on the period being the first item of each row.
        QCOMPARE(area.period(), query.first().mid(7));
    }

    // Inactive employees are listed when asked for, and never counted.
    void statistics()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(GET, kEmployees, listReply(kEmployeeRows));
        server->onJson(GET, kWorkTypes, listReply(kWorkTypeRows));
        PayrollEmployeesArea area;
        // Statistics can be read before anything was loaded and must then be zeros.
        const PayrollStats before = area.stats();
        QCOMPARE(before.activeCount, 0);
        QCOMPARE(before.monthlyTotal.shown(), u"0.00 AMD"_s);
        QCOMPARE(before.worksTotal.shown(), u"0.00 AMD"_s);
        QCOMPARE(before.generatedCount, 0);
        // start() loads the employees and the work types. Both routes are scripted above because
        // the work types are checked at the end.
        area.start();
        QVERIFY(taken->waitForIdle());
        // Four rows are listed but just three are counted as active below, which keeps the list
        // and the statistics apart.
        QCOMPARE(area.rows().size(), 4);
        const PayrollStats stats = area.stats();
        QCOMPARE(stats.activeCount, 3);
        QCOMPARE(stats.monthlyTotal.shown(), u"350,000.00 AMD"_s);
        QCOMPARE(stats.worksTotal.shown(), u"35,000.50 AMD"_s);
        QCOMPARE(stats.generatedCount, 1);
        // The work types the work log offers: the active ones.
        QCOMPARE(area.workTypes()->types().size(), 2);
    }

    // Money of several currencies is summed per currency; a failed load keeps the statistics.
    void statisticsByCurrencyAndAfterAFailure()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // B has no currency and counts as AMD. C is hourly, so its base of 7 stays out of the
        // monthly sum, but its work total of 0.5 EUR is counted.
        server->onJson(GET, kEmployees, listReply(R"([
            {"id": 1, "name": "A", "salary_type": "monthly", "base_salary": 1500, "currency": "USD", "is_active": true},
            {"id": 2, "name": "B", "salary_type": "monthly", "base_salary": 100, "is_active": true},
            {"id": 3, "name": "C", "salary_type": "hourly", "base_salary": 7, "is_active": true, "period_work_total": 0.5, "currency": "EUR"}])"));
        PayrollEmployeesArea area;
        area.reload();
        QVERIFY(taken->waitForIdle());
        // Only "monthly" itself counts towards the monthly sum.
        QCOMPARE(area.stats().monthlyTotal.shown(), u"1,500.00 USD · 100.00 AMD"_s);
        QCOMPARE(area.stats().worksTotal.shown(), u"0.50 EUR"_s);
        server->onJson(GET, kEmployees, test::j(R"({"success": false, "error": "down"})"), 500);
        area.reload();
        QVERIFY(taken->waitForIdle());
        QVERIFY(area.list().error());
        // The reload failed and the list reports its error, yet the three rows of the earlier
        // reply are still there to count.
        QCOMPARE(area.stats().activeCount, 3);
    }

    void employeeBodies_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        // The input's 150050 and 150000 hundredths go out as 1500.5 and 1500. A missing hire date
        // is sent as null, while the other fields left unset go as empty texts.
        QTest::newRow("new") << false << POST << kEmployees
                             << uR"({"name":"Anna","position":"","salary_type":"monthly","base_salary":1500.5,"currency":"AMD","income_tax_rate":20,"social_rate":5,"stamp_amount":1500,"phone":"","email":"","hire_date":null,"notes":""})"_s;
        // is_active goes out just when the input sets it. The row for a new employee has no such
        // key, so the choice is left to the server.
        QTest::newRow("stored") << true << PUT << kEmployees + u"/7"_s
                                << uR"({"name":"Anna","position":"","salary_type":"monthly","base_salary":1500.5,"currency":"AMD","income_tax_rate":20,"social_rate":5,"stamp_amount":1500,"phone":"","email":"","hire_date":null,"notes":"","is_active":false})"_s;
    }
    void employeeBodies()
    {
        QFETCH(bool, edit);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(method, path, test::envelope(nullptr));
        server->onJson(GET, kEmployees, listReply("[]"));
        PayrollEmployeesArea area;
        EmployeeInput input;
        input.name = u"  Anna "_s;
        input.salaryType = u"monthly"_s;
        // A blank groups the thousands and a comma starts the decimals, so "1 500,50" is 150050
        // hundredths. parseAmount returns an optional, and the star relies on this text being
        // valid.
        input.baseSalary = *finance::parseAmount(u"1 500,50"_s);
        input.currency = u"AMD"_s;
        input.incomeTaxRate = 20;
        input.socialRate = 5;
        input.stampAmount = 150000;
        if (edit)
            input.isActive = false;
        // The id decides the request: none means POST to the list, 7 means PUT to the employee's
        // own path.
        const auto saved = test::await(area.saveEmployee(input, edit ? std::optional<qint64>(7) : std::nullopt));
        QVERIFY(saved.ok());
        // The result has two layers. ok() says that the call itself came through; the optional
        // inside holds the text of a refusal, and an empty one means the server accepted.
        QCOMPARE(*saved.value, std::nullopt);
        // The bodies are compared as text, so the order of the keys and the form of the numbers
        // count as well.
        QCOMPARE(test::dumped(lastBody(method, path)), body);
        // What the server took is read again.
        QVERIFY(taken->waitFor(GET, kEmployees, 1));
    }

    void refusedSaveIsTranslated()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(POST, kEmployees, test::j(R"({"success": false, "error": "INVALID_BASE_SALARY"})"), 422);
        PayrollEmployeesArea area;
        EmployeeInput input;
        input.name = u"A"_s;
        const auto saved = test::await(area.saveEmployee(input, std::nullopt));
        // A 422 with a code isn't a failed call: it comes back as a value holding the translated
        // text, ready to be shown.
        QCOMPARE(*saved.value, std::optional<QString>(text("fin.err.INVALID_BASE_SALARY")));
        // Counting right after the save could miss a reload that is still on its way, so the test
        // waits for quiet before it expects none.
        QVERIFY(idle());
        QCOMPARE(asked(GET, kEmployees), 0);
    }

    void deleteEmployee()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(DELETE, kEmployees + u"/3"_s, test::envelope(nullptr));
        server->onJson(DELETE, kEmployees + u"/4"_s, test::j(R"({"success": false, "error": "Not allowed here"})"), 403);
        server->onJson(GET, kEmployees, listReply(kEmployeeRows));
        PayrollEmployeesArea area;
        QCOMPARE(*test::await(area.deleteEmployee(3)).value, std::nullopt);
        // The reload after the first delete must be over before the second delete starts.
        // Otherwise the final count of 1 couldn't tell which delete caused the request.
        QVERIFY(taken->waitFor(GET, kEmployees, 1));
        // A refusal is the server's own text; nothing is read again.
        QCOMPARE(*test::await(area.deleteEmployee(4)).value, std::optional<QString>(u"Not allowed here"_s));
        QVERIFY(idle());
        QCOMPARE(asked(GET, kEmployees), 1);
    }

    void generateSalaries()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // The 3 and the "x" are no objects and must be dropped. A has no currency and U has one,
        // so the currency is optional for each salary made.
        server->onJson(POST, kGenerateAll, test::envelope(test::j(R"({
            "created": [{"name": "A", "net": 100}, {"name": "U", "net": 50.5, "currency": "USD"}, 3],
            "skipped": [{"name": "B", "reason": "ZERO_GROSS"}, "x"]})")));
        PayrollEmployeesArea area;
        const auto generated = test::await(area.generateSalaries(u" 2024-10 "_s));
        // The outer ok() is for the call, the inner one for the server's answer. Just when both
        // hold may `value->value` be read.
        QVERIFY(generated.ok() && generated.value->ok());
        // The blanks around the month are trimmed before it is sent.
        QCOMPARE(test::dumped(lastBody(POST, kGenerateAll)), uR"({"period":"2024-10"})"_s);
        const SalaryGeneration &made = generated.value->value;
        QCOMPARE(made.created.size(), 2);
        QCOMPARE(made.created.last().net, 5050);
        QCOMPARE(made.created.last().currency, std::optional<QString>(u"USD"_s));
        QCOMPARE(made.skipped.size(), 1);
        QCOMPARE(made.skipped.first().reason, u"ZERO_GROSS"_s);
        // Scripting the same route again replaces the earlier reply, so the next call with the
        // same month is refused.
        server->onJson(POST, kGenerateAll, test::j(R"({"success": false, "error": "INVALID_PERIOD"})"), 422);
        const auto refused = test::await(area.generateSalaries(u"2024-10"_s));
        QCOMPARE(refused.value->failure, std::optional<QString>(text("fin.err.INVALID_PERIOD")));
    }

    // ---- Work types ------------------------------------------------------------------------

    void workTypes()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(GET, kWorkTypes, listReply(kWorkTypeRows));
        server->onJson(POST, kWorkTypes, test::envelope(nullptr));
        server->onJson(PUT, kWorkTypes + u"/12"_s, test::envelope(nullptr));
        server->onJson(DELETE, kWorkTypes + u"/11"_s, test::j(R"({"success": false, "error": "WORK_SETTLED"})"), 409);
        WorkTypesArea area;
        // The area counts as loading from its construction, before the first request, so a view
        // doesn't take the empty list for a final one.
        QVERIFY(area.isLoading());
        QVERIFY(test::await(area.load()).ok());
        QVERIFY(!area.isLoading());
        // Only types whose `is_active` reads true, in the server's order.
        QCOMPARE(area.types().size(), 2);
        QCOMPARE(area.types().last().unitPrice, 125070);
        QCOMPARE(area.find(12)->name, u"Table"_s);
        QVERIFY(!area.find(14));

        // "1 250,7" becomes 125070 hundredths and leaves as 1250.7. No id means a new type.
        QCOMPARE(*test::await(area.save(u" Stool "_s, *finance::parseAmount(u"1 250,7"_s), std::nullopt)).value, std::nullopt);
        QCOMPARE(test::dumped(lastBody(POST, kWorkTypes)), uR"({"name":"Stool","unit_price":1250.7})"_s);
        // A price of 0 is a real price and is sent as 0, not left out. The id 12 turns the save
        // into a PUT.
        QCOMPARE(*test::await(area.save(u"Table"_s, 0, 12)).value, std::nullopt);
        QCOMPARE(test::dumped(lastBody(PUT, kWorkTypes + u"/12"_s)), uR"({"name":"Table","unit_price":0})"_s);
        // Three reads: the load above and one after each of the two accepted saves.
        QVERIFY(taken->waitFor(GET, kWorkTypes, 3));
        QCOMPARE(*test::await(area.remove(11)).value, std::optional<QString>(text("fin.err.WORK_SETTLED")));
    }

    // ---- The work log -----------------------------------------------------------------------

    void workLogAsksOnlyForMonths()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(GET, kWorkEntries, test::envelope(test::j(kEntryRows)));
        WorkLogArea area(9);
        // A month typed halfway must cause no request, and it must leave neither a loading state
        // nor a period behind.
        area.setPeriod(u"2025-1"_s);
        QVERIFY(idle());
        QCOMPARE(asked(GET, kWorkEntries), 0);
        QVERIFY(!area.isLoading());
        QVERIFY(!area.period());
        area.setPeriod(u" 2025-01 "_s);
        QVERIFY(taken->waitForIdle());
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kWorkEntries)), (QStringList{u"employee_id=9"_s, u"period=2025-01"_s}));
        QCOMPARE(area.entries().size(), 2);
        QVERIFY(!area.entries().first().settled);
        QVERIFY(area.entries().last().settled);
        // A work without a name reads as an empty text, and its entry is kept.
        QCOMPARE(area.entries().last().workName, QString());
        // No totals: 0.
        QCOMPARE(area.total(), 0);
        QCOMPARE(area.period(), std::optional<QString>(u"2025-01"_s));
    }

    // Of loads for two months, only the reply for the month asked last is shown.
    void workLogShowsTheMonthAskedLast()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // The replies are held until the test lets them go, so the test sets their order. The
        // totals differ by month, 111 and 222, to show whose reply was applied; they sit beside
        // the data, not in it.
        server->respond(GET, kWorkEntries, [](const test::RecordedRequest &r) {
            Json reply = test::envelope(Json::array());
            reply["totals"] = Json::object({{"total", r.queryValue(u"period"_s) == u"2025-01"_s ? 111 : 222}});
            return test::ScriptedReply::json(reply).held();
        });
        WorkLogArea area(9);
        QList<qint64> shown;
        // The total is noted at each change signal. The final value alone would hide an old month
        // that was shown for a moment and then replaced.
        connect(&area, &WorkLogArea::changed, this, [&] { shown.append(area.total()); });
        area.setPeriod(u"2025-01"_s);
        // The first request must have reached the server before the month changes. Otherwise there
        // might be no reply to supersede.
        QVERIFY(server->waitForHeld(1));
        area.setPeriod(u"2025-02"_s);
        QVERIFY(server->release(GET, kWorkEntries));
        // One reply has to be taken by the client before the other is released, so that the area
        // gets to deal with them one at a time.
        QVERIFY(taken->waitFor(GET, kWorkEntries, 1));
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kWorkEntries));
        QTRY_VERIFY(!area.isLoading());
        QCOMPARE(area.total(), 22200);
        QCOMPARE(area.period(), std::optional<QString>(u"2025-02"_s));
        QVERIFY2(!shown.contains(11100), "the superseded month was shown");
    }

    void workEntryBodies_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("body");
        // Without a price of its own the entry has no unit_price key at all, whereas a missing
        // date and type are sent as null.
        QTest::newRow("a type, no price")
            << true << uR"({"employee_id":9,"work_type_id":11,"work_name":"Chair","period":"2025-01","work_date":null,"quantity":1.5,"notes":""})"_s;
        QTest::newRow("free work")
            << false << uR"({"employee_id":9,"work_type_id":null,"work_name":"Chair","period":"2025-01","work_date":"2025-01-09","quantity":1.5,"unit_price":12.5,"notes":"late"})"_s;
    }
    void workEntryBodies()
    {
        QFETCH(bool, typed);
        QFETCH(QString, body);
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(GET, kWorkEntries, test::envelope(Json::array()));
        server->onJson(POST, kWorkEntries, test::envelope(nullptr));
        WorkLogArea area(9);
        // The load sets the month that is read again after the entry is added. It is also the
        // first of the two reads counted at the end.
        QVERIFY(test::await(area.load(u"2025-01"_s)).ok());
        WorkEntryInput input;
        input.employeeId = 9;
        input.workTypeId = typed ? std::optional<qint64>(11) : std::nullopt;
        input.workName = u" Chair "_s;
        input.period = u" 2025-01"_s;
        input.workDate = typed ? QString() : u"2025-01-09"_s;
        // The quantity stays a decimal number: "1,5" is sent as 1.5. The price beside it is money,
        // so "12.5" is kept as 1250 hundredths.
        input.quantity = *finance::parseQuantity(u"1,5"_s);
        input.unitPrice = typed ? std::nullopt : finance::parseAmount(u"12.5"_s);
        input.notes = typed ? QString() : u" late "_s;
        QCOMPARE(*test::await(area.add(input)).value, std::nullopt);
        QCOMPARE(test::dumped(lastBody(POST, kWorkEntries)), body);
        // The month is read again.
        QVERIFY(taken->waitFor(GET, kWorkEntries, 2));
    }

    // A work entry's quantity is read with its decimals, not as money.
    void workEntryQuantities_data()
    {
        QTest::addColumn<QByteArray>("quantity");
        QTest::addColumn<QString>("shown");
        // Read as money, 0.125 would be rounded to hundredths and the 0.004 of the next row would
        // become 0.
        QTest::newRow("thousandths") << QByteArray("0.125") << u"0.125"_s;
        QTest::newRow("below a cent") << QByteArray("0.004") << u"0.004"_s;
        QTest::newRow("as a text") << QByteArray(R"(" 1.75")") << u"1.75"_s;
        QTest::newRow("whole") << QByteArray("2.0") << u"2"_s;
    }
    void workEntryQuantities()
    {
        QFETCH(QByteArray, quantity);
        QFETCH(QString, shown);
        // The quantity is spliced into the JSON as raw text, so a row can give a number or, with
        // its own quotes, a string.
        const WorkEntry entry = WorkEntry::fromJson(test::j(R"({"id": 1, "quantity": )" + quantity + "}"));
        QCOMPARE(finance::quantityText(entry.quantity), shown);
    }

    // ---- The period report ------------------------------------------------------------------

    void reportGeneration()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // The same reply is served before and after the generation, so it is the number of reads,
        // not the content, that shows the second one.
        server->onJson(GET, reportPath(3), reportReply(1000));
        server->onJson(POST, generatePath(3), test::envelope(nullptr));
        EmployeeReportArea area(3);
        // Month 13 has the right shape but is no month, so nothing is asked.
        area.setPeriod(u"2024-13"_s);
        QVERIFY(idle());
        QCOMPARE(asked(GET, reportPath(3)), 0);
        QVERIFY(test::await(area.load(u" 2024-10 "_s)).ok());
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, reportPath(3))), QStringList{u"period=2024-10"_s});
        QCOMPARE(area.period(), u"2024-10"_s);
        QCOMPARE(area.report()->preview.grossAmount, 100000);
        QCOMPARE(*test::await(area.generate(u"2024-10"_s)).value, std::nullopt);
        QCOMPARE(test::dumped(lastBody(POST, generatePath(3))), uR"({"period":"2024-10"})"_s);
        // The report again, with the salary made.
        QCOMPARE(requests(GET, reportPath(3)).size(), 2);
    }

    void refusedReportGeneration_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("exists") << u"SALARY_EXISTS"_s << text("fin.emp.errSalaryExists");
        QTest::newRow("no works") << u"NO_WORK_ENTRIES"_s << text("fin.emp.errNoWorks");
        QTest::newRow("zero") << u"ZERO_GROSS"_s << text("fin.emp.errZero");
        QTest::newRow("the server's text") << u"Closed month"_s << u"Closed month"_s;
    }
    void refusedReportGeneration()
    {
        QFETCH(QString, error);
        QFETCH(QString, shown);
        QVERIFY(signIn(u"staff"_s, kManage));
        // The reply has a `code` too, with a value that matches no row. The text shown must
        // therefore come from `error`.
        Json refusal = Json::object({{"success", false}, {"error", error}, {"code", "OTHER"}});
        server->onJson(POST, generatePath(3), refusal, 409);
        EmployeeReportArea area(3);
        QCOMPARE(*test::await(area.generate(u"2024-10"_s)).value, std::optional<QString>(shown));
        QVERIFY(idle());
        // A refused generation changed nothing, so the report isn't read again.
        QCOMPARE(asked(GET, reportPath(3)), 0);
    }

    // Of reports for two months, only the one of the month asked last is kept.
    void reportOfTheMonthAskedLast()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->respond(GET, reportPath(3), [](const test::RecordedRequest &r) {
            // The gross is 1 for January and 2 for any other month, read back as 100 and 200
            // hundredths, so the amount tells which reply was kept.
            return test::ScriptedReply::json(reportReply(r.queryValue(u"period"_s) == u"2024-01"_s ? 1 : 2)).held();
        });
        EmployeeReportArea area(3);
        QStringList shown;
        // Each change notes the period the area stands at, so a January report applied even
        // briefly would leave its mark in the list.
        connect(&area, &EmployeeReportArea::changed, this, [&] { shown.append(area.period()); });
        area.setPeriod(u"2024-01"_s);
        QVERIFY(server->waitForHeld(1));
        area.setPeriod(u"2024-02"_s);
        QVERIFY(server->release(GET, reportPath(3)));
        QVERIFY(taken->waitFor(GET, reportPath(3), 1));
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, reportPath(3)));
        QTRY_VERIFY(!area.isLoading());
        QCOMPARE(area.period(), u"2024-02"_s);
        QCOMPARE(area.report()->preview.grossAmount, 200);
        QVERIFY2(!shown.contains(u"2024-01"_s), "the superseded month was shown");
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a source file:
// its generated code needs the full class, so it has to come after it.
KELO_TEST_MAIN(TestPayrollArea)
#include "test_payroll_area.moc"

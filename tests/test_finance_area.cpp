// The finance area without a window: the kit's readers (refusal texts, typed
// amounts, money in minor units, tax periods, axis numbers, import messages),
// the overview with its account saves and deletes, the transactions with
// their lookups, totals, filters, saves, export and import, and the
// categories: what each asks, what it keeps, the latest reply winning, and
// the reloads a change the server took makes.
#include "await.h"
#include "file_fixtures.h"
#include "fake_server.h"
#include "finance_fixtures.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_exception.h"
#include "areas/finance/categories_area.h"
#include "areas/finance/finance_kit.h"
#include "areas/finance/finance_overview_area.h"
#include "areas/finance/transactions_area.h"
#include "i18n/i18n.h"
#include "utils/json_metatype.h"
#include "utils/money.h"

#include <QDate>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::finance;
using test::keysOf;

namespace {

// Types an empty amount for the data rows: a cell must have exactly its column's type, and a bare
// std::nullopt is a std::nullopt_t, not a std::optional<qint64>.
std::optional<qint64> none() { return std::nullopt; }

} // namespace

// Lets a std::optional<qint64> be a column of a data table that QFETCH reads back. The macro has
// to stand at global scope, hence outside the anonymous namespace.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestFinanceArea : public FinanceAreaCase
{
    Q_OBJECT

private Q_SLOTS:
    // ---- The kit's readers ------------------------------------------------------------------

    void finErrorMessage_data()
    {
        QTest::addColumn<QByteArray>("reply");   // empty: no reply (a transport failure)
        QTest::addColumn<QString>("expected");
        const QString amount = text("fin.err.INVALID_AMOUNT");
        const QString date = text("fin.err.INVALID_DATE");
        QTest::newRow("one code") << "{\"error\": \"INVALID_AMOUNT\"}"_ba << amount;
        // A list in "errors" wins over "error": each known code gives one line, in the reply's
        // order, and NOT_FOUND leaves no trace.
        QTest::newRow("a list, its error ignored")
            << "{\"errors\": [\"INVALID_AMOUNT\", \"INVALID_DATE\"], \"error\": \"NOT_FOUND\"}"_ba << amount + u'\n' + date;
        // The unknown code in the middle gives neither a line nor a blank one, and the same code
        // twice gives its text twice.
        QTest::newRow("repeats kept, unknown dropped")
            << "{\"errors\": [\"INVALID_DATE\", \"NO_SUCH_CODE\", \"INVALID_DATE\"]}"_ba << date + u'\n' + date;
        // Once "errors" is a list, "error" is not consulted even when nothing in the list can be
        // read. Neither the unknown code nor the number 5 gives a line, so the exception's own
        // message is shown.
        QTest::newRow("only unknown codes") << "{\"errors\": [\"NO_SUCH_CODE\", 5], \"error\": \"INVALID_DATE\"}"_ba << u"Server says no"_s;
        QTest::newRow("an empty list") << "{\"errors\": [], \"error\": \"INVALID_DATE\"}"_ba << u"Server says no"_s;
        // "errors" as a plain string does not count as a list, so here the reader does go on to
        // "error".
        QTest::newRow("errors not a list") << "{\"errors\": \"INVALID_DATE\", \"error\": \"INVALID_AMOUNT\"}"_ba << amount;
        QTest::newRow("error null") << "{\"error\": null}"_ba << u"Server says no"_s;
        QTest::newRow("no error") << "{\"success\": false}"_ba << u"Server says no"_s;
        QTest::newRow("no reply") << QByteArray() << u"Server says no"_s;
    }
    void finErrorMessage()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        // The message is the fallback the rows expect when the reply yields no text. The code
        // given beside it appears in no expected text: codes are read from the reply's body, not
        // from the exception.
        const ApiException failure(u"Server says no"_s, 422, u"CODE_NOT_READ"_s,
                                   reply.isEmpty() ? std::nullopt : std::optional<Json>(test::j(reply)));
        QCOMPARE(finance::finErrorMessage(failure), expected);
    }

    // A reply of thousands of codes is read up to the cap.
    void finErrorMessageIsBounded()
    {
        Json errors = Json::array();
        for (int i = 0; i < 5000; ++i)
            errors.push_back("INVALID_AMOUNT");
        // The codes are known ones, so the cap alone can shorten the result. Each gives one line,
        // and the number of lines is the number of codes read.
        Json reply = Json::object();
        reply["errors"] = errors;
        const QString text = finance::finErrorMessage(ApiException(u"x"_s, 422, std::nullopt, reply));
        QCOMPARE(text.split(u'\n').size(), finance::kMaxErrorCodes);
    }

    // Amounts are kept in hundredths. Each readable row also gives the number a request body
    // carries, and each refused row leaves that column empty.
    void parseAmount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<qint64>>("minor");
        QTest::addColumn<QString>("json");   // what a body carries
        // Blanks inside and around the number are dropped and the comma is the decimal mark:
        // 1250.5 becomes 125050 hundredths.
        QTest::newRow("blanks and a decimal comma") << u" 1 250,5 "_s << std::optional<qint64>(125050) << u"1250.5"_s;
        QTest::newRow("a whole amount") << u"1500"_s << std::optional<qint64>(150000) << u"1500"_s;
        QTest::newRow("a tenth") << u"0.1"_s << std::optional<qint64>(10) << u"0.1"_s;
        // 0.005 is half a hundredth and rounds up to 1, so the body carries 0.01 rather than what
        // was typed.
        QTest::newRow("half a hundredth up") << u"0.005"_s << std::optional<qint64>(1) << u"0.01"_s;
        // -12.345 is -1234.5 hundredths and goes to -1235. Halves move away from zero on both
        // sides, so a sum and its negative round alike.
        QTest::newRow("half away from zero") << u"-12.345"_s << std::optional<qint64>(-1235) << u"-12.35"_s;
        QTest::newRow("an exponent") << u"1.5e3"_s << std::optional<qint64>(150000) << u"1500"_s;
        QTest::newRow("a point first") << u".5"_s << std::optional<qint64>(50) << u"0.5"_s;
        // A comma is taken only as a decimal mark. With a point there too the text is refused, not
        // guessed to be 1250.50.
        QTest::newRow("thousands comma and a point") << u"1,250.50"_s << none() << QString();
        QTest::newRow("letters") << u"abc"_s << none() << QString();
        QTest::newRow("nothing") << QString() << none() << QString();
        QTest::newRow("a sign alone") << u"-"_s << none() << QString();
        QTest::newRow("an exponent without digits") << u"1e"_s << none() << QString();
        // One hundredth above the largest amount. What is typed past the bound is refused, while a
        // server's number past it is held at the bound.
        QTest::newRow("past the largest amount") << u"1000000000000000.01"_s << none() << QString();
        QTest::newRow("a text longer than the cap") << QString(200, u'1') << none() << QString();
        QTest::newRow("not a number") << u"NaN"_s << none() << QString();
    }
    void parseAmount()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<qint64>, minor);
        QFETCH(QString, json);
        const std::optional<qint64> read = finance::parseAmount(typed);
        QCOMPARE(read, minor);
        // Only a readable amount is turned back into JSON, which checks the way out as well:
        // 125050 is written as 1250.5, without a trailing zero.
        if (read)
            QCOMPARE(test::dumped(money::toJson(*read)), json);
    }

    // Amounts the server sends as numbers go through their decimal form.
    void minorUnitsOfServerNumbers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("minor");
        QTest::addColumn<QString>("shown");
        // The double nearest to 1.005 lies slightly below it, so multiplying by 100 and rounding
        // would give 100. Read through its decimal form it is 100.5 hundredths, which rounds to
        // 101.
        QTest::newRow("a binary near-half") << "1.005"_ba << qint64(101) << u"1.01 AMD"_s;
        QTest::newRow("thousands") << "1234567.5"_ba << qint64(123456750) << u"1,234,567.50 AMD"_s;
        QTest::newRow("negative") << "-35.5"_ba << qint64(-3550) << u"-35.50 AMD"_s;
        // -0.001 is a tenth of a hundredth and rounds to 0. The shown text must not keep the minus
        // sign.
        QTest::newRow("a tiny negative") << "-0.001"_ba << qint64(0) << u"0.00 AMD"_s;
        // A number sent as text is read as well, with its blanks dropped: 2500.125 is 250012.5
        // hundredths and rounds to 250013.
        QTest::newRow("a numeric text") << "\" 2500.125 \""_ba << qint64(250013) << u"2,500.13 AMD"_s;
        QTest::newRow("a text that is no number") << "\"abc\""_ba << qint64(0) << u"0.00 AMD"_s;
        // The value does not fit a qint64 even before it is turned into hundredths. It has to stop
        // at the bound, not wrap round to some other amount.
        QTest::newRow("a number past the bound") << "90000000000000000000"_ba << money::kMaxMinor
                                                   << u"1,000,000,000,000,000.00 AMD"_s;
        QTest::newRow("a double past the bound") << "-1e300"_ba << -money::kMaxMinor << u"-1,000,000,000,000,000.00 AMD"_s;
    }
    void minorUnitsOfServerNumbers()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, minor);
        QFETCH(QString, shown);
        QCOMPARE(money::fromJson(test::j(value)), minor);
        QCOMPARE(money::shown(minor, u"AMD"_s), shown);
    }

    void sumsHoldAtTheBound()
    {
        QCOMPARE(money::add(money::kMaxMinor, 1), money::kMaxMinor);
        // A plain qint64 addition would overflow here, which is undefined behaviour. The sum stops
        // at the negative bound, and that bound is the mirror of the positive one, not the type's
        // own minimum.
        QCOMPARE(money::add(std::numeric_limits<qint64>::min(), -1), -money::kMaxMinor);
        QCOMPARE(money::add(125050, -50), qint64(125000));
    }

    void taxPeriods_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("quarter");
        const QDate today = QDate::currentDate();
        // A quarter also gives its first month: for the third that is (3 - 1) * 3 + 1 = 7. The
        // letter's case does not matter.
        QTest::newRow("a quarter, lower case") << u"2024-q3"_s << u"quarter"_s << 2024 << 7 << 3;
        // A month also gives the quarter it falls in: November is (11 - 1) / 3 + 1 = 4 in whole
        // numbers.
        QTest::newRow("a month") << u"2024-11"_s << u"month"_s << 2024 << 11 << 4;
        QTest::newRow("a year in blanks") << u" 2024 "_s << u"year"_s << 2024 << 1 << 1;
        // A text that cannot be read gives an empty kind with today's year and month. The quarter
        // is then 1 whatever today's month is; it is not worked out from it.
        QTest::newRow("month 13") << u"2024-13"_s << QString() << today.year() << today.month() << 1;
        QTest::newRow("month 00") << u"2024-00"_s << QString() << today.year() << today.month() << 1;
        QTest::newRow("quarter 5") << u"2024-Q5"_s << QString() << today.year() << today.month() << 1;
        // These are digits to Unicode, and so to QChar::isDigit, but only 0 to 9 make a period.
        QTest::newRow("digits of another script") << u"٢٠٢٤"_s << QString() << today.year() << today.month() << 1;
    }
    void taxPeriods()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, quarter);
        // The extra parentheses are needed: the preprocessor would otherwise split the macro's
        // arguments at the commas inside the braces. The same holds for the other braced values
        // compared below.
        QCOMPARE(finance::parseTaxPeriod(text), (finance::TaxPeriod{kind, year, month, quarter}));
    }

    void composedTaxPeriods_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("text");
        QTest::newRow("a month") << u"month"_s << 2024 << u"2024-03"_s;
        QTest::newRow("a quarter") << u"quarter"_s << 2024 << u"2024-Q4"_s;
        QTest::newRow("a year") << u"year"_s << 2024 << u"2024"_s;
        // 1999 and 2101 give an empty text instead of a period, whether the kind is a month or a
        // year.
        QTest::newRow("1999") << u"month"_s << 1999 << QString();
        QTest::newRow("2101") << u"year"_s << 2101 << QString();
        QTest::newRow("no kind") << QString() << 2024 << QString();
    }
    void composedTaxPeriods()
    {
        QFETCH(QString, kind);
        QFETCH(int, year);
        QFETCH(QString, text);
        // Every row passes month 3 and quarter 4, which do not belong together. A kind that used
        // the wrong one would show: a month must give 03, a quarter Q4, and a year neither.
        QCOMPARE(finance::composeTaxPeriod(kind, year, 3, 4), text);
    }

    void taxPeriodLabels()
    {
        QCOMPARE(finance::taxPeriodLabel(u"  "_s), u"—"_s);
        QCOMPARE(finance::taxPeriodLabel(u"2024-Q2"_s), u"II "_s + text("fin.taxes.quarter").toLower() + u" 2024"_s);
        QCOMPARE(finance::taxPeriodLabel(u"2024-03"_s), i18n::fmtMonthName(3) + u" 2024"_s);
        // A text that is no period is shown as it stands, so what was stored stays visible. Only a
        // blank one becomes a dash.
        QCOMPARE(finance::taxPeriodLabel(u"spring"_s), u"spring"_s);
        // Without a type the general name is used, and a blank period adds nothing, not even a
        // trailing space.
        QCOMPARE(finance::taxName(std::nullopt, u" "_s), text("fin.taxes.type.other"));
        QCOMPARE(finance::taxName(u"vat"_s, u"2024"_s), text("fin.taxes.type.vat") + u" 2024"_s);
    }

    void compactNumbers_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("text");
        // The unit is chosen before rounding: 999999 is under a million, so it is divided by a
        // thousand, and 999.999 rounds to 1000K, not 1.0M.
        QTest::newRow("just under a million") << 999999.0 << u"1000K"_s;
        QTest::newRow("a million") << 1e6 << u"1.0M"_s;
        QTest::newRow("1.26 million") << 1.26e6 << u"1.3M"_s;
        // The unit goes by the size without the sign, or a negative sum would never be shortened.
        QTest::newRow("minus two million") << -2e6 << u"-2.0M"_s;
        QTest::newRow("thousands without decimals") << 15300.0 << u"15K"_s;
        // The same order one step down: 999.6 is under a thousand and gets no K, although it
        // rounds to 1000.
        QTest::newRow("under a thousand, rounded") << 999.6 << u"1000"_s;
        QTest::newRow("zero") << 0.0 << u"0"_s;
    }
    void compactNumbers()
    {
        QFETCH(double, x);
        QFETCH(QString, text);
        QCOMPARE(finance::compactNum(x), text);
    }

    void sharesOfTheDonut()
    {
        QCOMPARE(finance::sharePercent(5000, 20000), 25);
        QCOMPARE(finance::sharePercent(0, 20000), 0);
        QCOMPARE(finance::sharePercent(15000, 20000), 75);
        QCOMPARE(finance::sharePercent(1, 8), 13);   // 12.5 rounds up
        // An empty total gives 0 instead of a division by zero.
        QCOMPARE(finance::sharePercent(10, 0), 0);
        // The largest amount is 10^17 hundredths, and a hundred times that is past the top of a
        // qint64 (about 9.2 * 10^18). The share must therefore not be worked out as a plain qint64
        // product.
        QCOMPARE(finance::sharePercent(money::kMaxMinor, money::kMaxMinor), 100);
    }

    void importMessages_data()
    {
        QTest::addColumn<int>("errors");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("warning");
        // One line says how many rows went in, then come the row errors up to the cap. No row was
        // skipped, so there is no line about skipping.
        QTest::newRow("twelve row errors") << 12 << 0 << 1 + finance::kShownImportErrors << true;
        // Three lines: the count, the skipped rows, the one row error.
        QTest::newRow("skipped rows") << 1 << 2 << 3 << true;
        QTest::newRow("all in") << 0 << 0 << 1 << false;
    }
    void importMessages()
    {
        QFETCH(int, errors);
        QFETCH(int, skipped);
        QFETCH(int, lines);
        QFETCH(bool, warning);
        ImportResult result{40, 52, skipped, {}};
        // The made-up errors carry the row numbers 2, 3, 4 and so on, so that a shown line can be
        // traced back to its error.
        for (int i = 0; i < errors; ++i)
            result.errors.append({i + 2, u"INVALID_DATE"_s});
        const finance::ImportSummary summary = finance::importSummary(result);
        const QStringList shown = summary.text.split(u'\n');
        QCOMPARE(shown.size(), lines);
        QCOMPARE(summary.warning, warning);
        QCOMPARE(shown.first(), i18n::trv(u"fin.tx.importDone"_s, {{u"n"_s, 40}, {u"total"_s, 52}}));
        if (skipped)
            QCOMPARE(shown.at(1), i18n::trv(u"fin.tx.importSkipped"_s, {{u"n"_s, skipped}}));
        // With n errors shown, the last has index n - 1 and so row n + 1. This proves that the
        // first errors are the ones kept when the cap cuts the list.
        if (errors)
            QCOMPARE(shown.last(), i18n::trv(u"fin.tx.importRow"_s, {{u"n"_s, qMin(errors, finance::kShownImportErrors) + 1},
                                                                     {u"err"_s, text("fin.err.INVALID_DATE")}}));
    }

    // ---- The overview ---------------------------------------------------------------------

    void overviewReadsItsReply_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("an empty object") << "{}"_ba;
        QTest::newRow("no object") << "[1, 2]"_ba;
        // Each member is read by itself: one of the wrong kind counts as absent, giving a zero
        // total or an empty list, and does not fail the whole reply.
        QTest::newRow("members of the wrong kind") << R"({"totals": 5, "accounts": {}, "monthly": "x", "upcoming": []})"_ba;
    }
    void overviewReadsItsReply()
    {
        QFETCH(QByteArray, data);
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(GET, kOverview, test::envelope(test::j(data)));
        FinanceOverviewArea area;
        // No overview before the first reply. The view can tell "nothing loaded yet" from "loaded,
        // and empty", which the checks after the load show.
        QVERIFY(!area.overview());
        QVERIFY(test::await(area.load()).ok());
        QCOMPARE(count(GET, kOverview), 1);
        QVERIFY(area.overview());
        QCOMPARE(area.overview()->balanceTotal, 0);
        QVERIFY(area.overview()->accounts.isEmpty());
        QVERIFY(area.overview()->monthly.isEmpty());
        QVERIFY(area.overview()->upcomingTaxes.isEmpty());
    }

    void overviewKeepsWhatItShowedThroughAFailure()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // The total comes as text and is read as 150050. The "x" among the accounts is dropped,
        // leaving one, and the month without a label gets a dash.
        server->onJson(GET, kOverview, test::envelope(test::j(R"({"totals": {"balance_total": "1500.5"},
            "accounts": [{"id": 4, "name": "Till", "balance": -12}, "x"], "monthly": [{"income": 5}, 3],
            "expense_by_category": [{"category": "Rent", "total": 50, "color": "123"}]})")));
        // Replies set for the same path are used in turn: the first load gets the data, the second
        // this failure.
        server->onJson(GET, kOverview, test::failure("Overview is down"), 503);
        FinanceOverviewArea area;
        QVERIFY(test::await(area.load()).ok());
        QCOMPARE(area.overview()->balanceTotal, 150050);
        QCOMPARE(area.overview()->accounts.size(), 1);
        QCOMPARE(area.overview()->accounts.first().balance, -1200);
        QCOMPARE(area.overview()->monthly.first().label, u"—"_s);
        // The load counts as ok although the server answered 503. The failure is told through
        // error(), so a caller must look there and not at the outcome.
        QVERIFY(test::await(area.load()).ok());
        QCOMPARE(area.error(), std::optional<QString>(u"Overview is down"_s));
        QCOMPARE(area.overview()->balanceTotal, 150050);
        // The failed load did not raise the generation; only the load whose reply was applied
        // counts.
        QCOMPARE(area.generation(), 1);
    }

    // Of two loads, only the second's reply is ever shown.
    void onlyTheLatestOverviewApplies()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // The handler is kept by the server and called later, so the counter is shared with it and
        // not a local captured by reference.
        auto asked = std::make_shared<int>(0);
        server->respond(GET, kOverview, [asked](const test::RecordedRequest &) {
            Json data = Json::object();
            // The first request is answered with 111 and later ones with 222. Both replies are
            // held, so the test decides when each one arrives.
            data["totals"] = Json::object({{"balance_total", ++*asked == 1 ? 111 : 222}});
            return test::ScriptedReply::json(test::envelope(data)).held();
        });
        FinanceOverviewArea area;
        QList<qint64> shown;
        // Records the total at every change. Checking only the final value would miss an old reply
        // that was shown briefly and then replaced.
        connect(&area, &FinanceOverviewArea::changed, this, [&] {
            if (area.overview())
                shown.append(area.overview()->balanceTotal);
        });
        area.reload();
        // The first request must have reached the server before the second load starts, or the
        // replies 111 and 222 could belong to the wrong loads.
        QVERIFY(server->waitForHeld(1));
        area.reload();
        QVERIFY(server->release(GET, kOverview));
        QVERIFY(taken->waitFor(GET, kOverview, 1));
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kOverview));
        // Loading ends with the latest load's reply, so the value checked next is the final one:
        // 222 in hundredths.
        QTRY_VERIFY(!area.isLoading());
        QCOMPARE(area.overview()->balanceTotal, 22200);
        QVERIFY2(!shown.contains(11100), "the superseded reply was shown");
    }

    void accountBodies_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("method");
        QTest::newRow("new") << false << kAccounts << POST;
        // With an id the same input goes to that account's own path by PUT; without one it is
        // posted to the collection.
        QTest::newRow("stored") << true << kAccounts + u"/7"_s << PUT;
    }
    void accountBodies()
    {
        QFETCH(bool, edit);
        QFETCH(QString, path);
        QFETCH(QString, method);
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(method, path, test::envelope(nullptr));
        server->onJson(GET, kOverview, test::envelope(Json::object()));
        FinanceOverviewArea area;
        // The typed balance is read by parseAmount as 150050 hundredths and leaves as 1500.5. The
        // blanks round the name and the description must be gone from the body.
        const AccountInput input{u"  Till  "_s, u"cash"_s, u"USD"_s, *finance::parseAmount(u" 1 500,50 "_s), u" front desk "_s};
        const auto saved = test::await(area.saveAccount(input, edit ? std::optional<qint64>(7) : std::nullopt));
        QVERIFY(saved.ok());
        // Two results in one: ok() says that the call ran to its end, the value inside says what
        // the server thought. No text means saved; a text is the refusal to show.
        QCOMPARE(*saved.value, std::nullopt);
        const Json body = lastBody(method, path);
        QCOMPARE(keysOf(body), (QStringList{u"name"_s, u"account_type"_s, u"currency"_s, u"opening_balance"_s, u"description"_s}));
        QCOMPARE(test::dumped(body), uR"({"name":"Till","account_type":"cash","currency":"USD","opening_balance":1500.5,"description":"front desk"})"_s);
        // The area reloads the overview itself: it does not wait for the form to say so.
        QTRY_COMPARE(count(GET, kOverview), 1);
    }

    void accountRefusalsAndDeletes()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // The refusal carries one code in "error" and two in "errors". Both of the list must reach
        // the user, one line each.
        Json refusal = test::failure("INVALID_NAME");
        refusal["errors"] = test::j(R"(["INVALID_NAME", "INVALID_AMOUNT"])");
        server->onJson(POST, kAccounts, refusal, 422);
        server->onJson(DELETE, kAccounts + u"/3"_s, test::failure("This account has transactions"), 409);
        server->onJson(DELETE, kAccounts + u"/4"_s, test::envelope(nullptr));
        server->onJson(GET, kOverview, test::envelope(Json::object()));
        FinanceOverviewArea area;
        const auto refused = test::await(area.saveAccount(AccountInput{u"x"_s, u"cash"_s, u"AMD"_s, 0, {}}, std::nullopt));
        QCOMPARE(*refused.value, std::optional<QString>(text("fin.err.INVALID_NAME") + u'\n' + text("fin.err.INVALID_AMOUNT")));
        // A delete's refusal is the server's own text.
        QCOMPARE(*test::await(area.deleteAccount(3)).value, std::optional<QString>(u"This account has transactions"_s));
        // Waits until nothing is under way. Without it a wrongly started reload might not be
        // counted yet, and the zero would prove nothing.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(count(GET, kOverview), 0);
        QCOMPARE(*test::await(area.deleteAccount(4)).value, std::nullopt);
        QTRY_COMPARE(count(GET, kOverview), 1);
    }

    // ---- The transactions -----------------------------------------------------------------

    // The lookups go one after the other; the first page and the totals alongside.
    void startAsksInTurn()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // The accounts and the categories are held back, so the test can see that each lookup is
        // sent only after the one before it was answered.
        server->on(GET, kAccounts, test::ScriptedReply::json(test::envelope(test::j(kAccountRows))).held());
        server->on(GET, kCategories, test::ScriptedReply::json(test::envelope(test::j(kCategoryRows))).held());
        server->onJson(GET, kRecurring, test::envelope(test::j(kRecurringRows)));
        const QList<Json> rows = transactionRows(3);
        server->respond(GET, kTransactions, [rows](const test::RecordedRequest &r) { return test::ScriptedReply::json(transactionPage(rows, r)); });
        TransactionsArea area;
        area.start();
        QVERIFY(server->waitForHeld(1));
        QCOMPARE(taken->sent(GET, kCategories), 0);
        // One request is for the page of rows, the other for the totals; neither waits for the
        // held accounts.
        QCOMPARE(taken->sent(GET, kTransactions), 2);
        QVERIFY(taken->waitFor(GET, kTransactions, 2));
        QList<QStringList> queries;
        for (const test::RecordedRequest &r : requests(GET, kTransactions))
            queries.append(test::queryItemsOf(r));
        // The two go out side by side, so either may be recorded first and the test only asks that
        // both are there. The one with limit=1 is for the totals, which come with a page of rows.
        QVERIFY(queries.contains(QStringList{u"page=1"_s, u"limit=25"_s}));
        QVERIFY(queries.contains(QStringList{u"page=1"_s, u"limit=1"_s}));
        QVERIFY(server->release(GET, kAccounts));
        QVERIFY(server->waitForHeld(1));
        QCOMPARE(taken->sent(GET, kRecurring), 0);
        QVERIFY(server->release(GET, kCategories));
        // The recurring templates are the last lookup. Once they are there the other two lists can
        // be checked without waiting.
        QTRY_COMPARE(area.templates().size(), 1);
        // Only the active objects, in the server's order.
        QCOMPARE(area.accounts().size(), 2);
        QCOMPARE(area.accounts().at(1).currency, std::optional<QString>(u"USD"_s));
        QCOMPARE(area.categories().size(), 3);
        QCOMPARE(area.categories().at(2).name, u"Fuel"_s);
        QCOMPARE(area.rows().size(), 3);
        QCOMPARE(area.rows().first().amount, 125050);
        QCOMPARE(area.totals(), (FinanceTotals{5000, 2000, 3000}));
    }

    // A refused lookup leaves all three lists as they were.
    void aFailedLookupKeepsEveryList()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        serveLookups(*server);
        TransactionsArea area;
        QVERIFY(test::await(area.fetchLookupsNow()).ok());
        QCOMPARE(area.categories().size(), 3);
        // The accounts now answer with an empty list and succeed, but the categories fail after
        // them. Two accounts must remain: the lists are replaced together once all three lookups
        // are in, never one by one.
        server->onJson(GET, kAccounts, test::envelope(test::j("[]")));
        server->onJson(GET, kCategories, test::failure("Categories are down"), 500);
        QVERIFY(test::await(area.fetchLookupsNow()).ok());
        QCOMPARE(area.accounts().size(), 2);
        QCOMPARE(area.categories().size(), 3);
        QCOMPARE(area.templates().size(), 1);
        // Still the one request of the first round: a failed lookup ends the round, and the
        // templates are not asked for.
        QCOMPARE(count(GET, kRecurring), 1);
    }

    void filtersReloadTheTotalsTheSearchDoesNot()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        serveLookups(*server);
        // Sixty rows make three pages of 25, so there is a second page to leave when the filters
        // change.
        const QList<Json> rows = transactionRows(60);
        server->respond(GET, kTransactions, [rows](const test::RecordedRequest &r) { return test::ScriptedReply::json(transactionPage(rows, r)); });
        TransactionsArea area;
        area.start();
        QVERIFY(taken->waitForIdle());
        area.loadPage(2);
        // Three replies so far: the first page, the totals and the second page.
        QVERIFY(taken->waitFor(GET, kTransactions, 3));
        QTRY_COMPARE(area.list().page(), 2);

        area.applyFilters({{u"type"_s, u"expense"_s}, {u"account_id"_s, u"1"_s}, {u"date_from"_s, u"2026-01-01"_s}});
        QVERIFY(taken->waitForIdle());
        const QList<test::RecordedRequest> asked = requests(GET, kTransactions);
        QCOMPARE(asked.size(), 5);
        QStringList last2{test::queryItemsOf(asked.at(3)).join(u'&'), test::queryItemsOf(asked.at(4)).join(u'&')};
        // The page and the totals may arrive in either order. Sorting makes the comparison steady:
        // the totals' query starts with account_id, the page's with page=1.
        last2.sort();
        QCOMPARE(last2, (QStringList{u"account_id=1&date_from=2026-01-01&type=expense&page=1&limit=1"_s,
                                     u"page=1&limit=25&account_id=1&date_from=2026-01-01&type=expense"_s}));
        // A new filter goes back to the first page, since the page shown before may not exist in
        // the shorter list.
        QCOMPARE(area.list().page(), 1);

        area.setSearch(u"  land "_s);
        QVERIFY(taken->waitForIdle());
        // Just one more request, the page. The totals do not depend on the search, so asking for
        // them again would be wasted.
        QCOMPARE(count(GET, kTransactions), 6);
        QCOMPARE(test::queryItemsOf(requests(GET, kTransactions).last()),
                 (QStringList{u"page=1"_s, u"limit=25"_s, u"search=land"_s, u"account_id=1"_s, u"date_from=2026-01-01"_s,
                              u"type=expense"_s}));
    }

    // Of two totals loads, only the second's reply is ever shown.
    void onlyTheLatestTotalsApply()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->respond(GET, kTransactions, [](const test::RecordedRequest &r) {
            const bool expenses = r.queryValue(u"type"_s) == u"expense"_s;
            const Json totals = expenses ? test::j(R"({"income": 0, "expense": 7, "net": -7})") : test::j(R"({"income": 9, "expense": 0, "net": 9})");
            test::ScriptedReply reply = test::ScriptedReply::json(transactionPage({}, r, totals));
            // Only the totals' replies are held, told by limit=1. The pages are answered at once,
            // so a release always frees a totals reply.
            return r.queryValue(u"limit"_s) == u"1"_s ? reply.held() : reply;
        });
        TransactionsArea area;
        QList<FinanceTotals> shown;
        connect(&area, &TransactionsArea::totalsChanged, this, [&] { shown.append(area.totals()); });
        area.applyFilters({{u"type"_s, u"income"_s}});
        QVERIFY(server->waitForHeld(1));
        area.applyFilters({{u"type"_s, u"expense"_s}});
        QVERIFY(server->release(GET, kTransactions));
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kTransactions));
        QVERIFY(taken->waitForIdle());
        // Exactly one change, the second load's, with 7 read as 700. The first load's 900 must not
        // appear, even for a moment.
        QCOMPARE(shown, (QList<FinanceTotals>{{0, 700, -700}}));
    }

    void transactionBodies_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("body");
        QTest::newRow("expense") << u"expense"_s
                                 << uR"({"type":"expense","amount":1250.5,"currency":"AMD","transaction_date":"2026-03-05","account_id":1,"transfer_account_id":null,"category_id":13,"counterparty":"Landlord","description":"March"})"_s;
        QTest::newRow("income") << u"income"_s
                                << uR"({"type":"income","amount":1250.5,"currency":"AMD","transaction_date":"2026-03-05","account_id":1,"transfer_account_id":null,"category_id":13,"counterparty":"Landlord","description":"March"})"_s;
        QTest::newRow("transfer") << u"transfer"_s
                                  << uR"({"type":"transfer","amount":1250.5,"currency":"AMD","transaction_date":"2026-03-05","account_id":1,"transfer_account_id":2,"category_id":null,"counterparty":"","description":"March"})"_s;
    }
    void transactionBodies()
    {
        QFETCH(QString, type);
        QFETCH(QString, body);
        // Every type gets the same input, with both a second account and a category filled in. The
        // body has to clear what does not fit: a transfer loses its category and counterparty, the
        // other types lose the second account.
        const TransactionInput input{type, 125050, u"AMD"_s, u"2026-03-05"_s, 1, 2, 13, u" Landlord "_s, u"March  "_s};
        QCOMPARE(test::dumped(TransactionsArea::transactionBody(input)), body);
    }

    void savesReloadTheListAndTotals()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        Json refusal = test::failure("INVALID_TRANSFER_ACCOUNT");
        server->onJson(PUT, kTransactions + u"/9"_s, refusal, 422);
        server->onJson(POST, kTransactions, test::envelope(nullptr));
        server->respond(GET, kTransactions, [](const test::RecordedRequest &r) { return test::ScriptedReply::json(transactionPage({}, r)); });
        TransactionsArea area;
        // The optional fields stay empty. The server's scripted reply decides the outcome, not the
        // input.
        const TransactionInput input{u"expense"_s, 100, u"AMD"_s, u"2026-03-05"_s, {}, {}, {}, {}, {}};
        QCOMPARE(*test::await(area.saveTransaction(input, 9)).value, std::optional<QString>(text("fin.err.INVALID_TRANSFER_ACCOUNT")));
        // As with the accounts, the count of zero means something only once everything has
        // settled.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(count(GET, kTransactions), 0);
        QCOMPARE(*test::await(area.saveTransaction(input, std::nullopt)).value, std::nullopt);
        QVERIFY(taken->waitForIdle());
        // The first page and the totals.
        QCOMPARE(count(GET, kTransactions), 2);
    }

    void exportsTheFilteredList_data()
    {
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("name");
        QTest::newRow("named by the server") << "attachment; filename=\"march.csv\""_ba << u"march.csv"_s;
        // Without a name from the server the area makes one itself, from a fixed stem and today's
        // date.
        QTest::newRow("unnamed") << QByteArray() << todaysCsv("finance-transactions");
    }
    void exportsTheFilteredList()
    {
        QFETCH(QByteArray, disposition);
        QFETCH(QString, name);
        QVERIFY(signIn(u"staff"_s, kManage));
        server->on(GET, kExport, csvExport(disposition));
        server->respond(GET, kTransactions, [](const test::RecordedRequest &r) { return test::ScriptedReply::json(transactionPage({}, r)); });
        TransactionsArea area;
        // The search is set so that the query checked below can prove it is left out of the
        // export.
        area.setSearch(u"rent"_s);
        area.applyFilters({{u"type"_s, u"expense"_s}});
        const auto exported = test::await(area.exportCsv());
        QVERIFY(exported.ok());
        // An export also has two levels: the call may end well and still carry a refusal in
        // failure. The file is in value, to be read only when there is none.
        QVERIFY(!exported.value->failure);
        QCOMPARE(exported.value->value.filename, std::optional<QString>(name));
        QCOMPARE(exported.value->value.bytes, "date,amount\n"_ba);
        // The filters only: no page, limit or search; the token is the client's own.
        QStringList query = test::queryItemsOf(*lastRequest(GET, kExport));
        QCOMPARE(query.first(), u"type=expense"_s);
        QCOMPARE(query.size(), 2);
        QVERIFY(query.last().startsWith(u"token="_s));
    }

    void exportRefusal()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(GET, kExport, test::failure("Nothing to export"), 404);
        TransactionsArea area;
        // The server's sentence is shown unchanged, unlike the import's refusal, which is a code
        // to be translated.
        QCOMPARE(test::await(area.exportCsv()).value->failure, std::optional<QString>(u"Nothing to export"_s));
    }

    void importsAFile()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // Loosely typed on purpose: the total is text, one row is 4.0 and one is "x". The 5 is no
        // object and is dropped; the entry with row "x" stays with row 0, so two errors remain of
        // three.
        server->onJson(POST, kImport, test::envelope(test::j(R"({"inserted": 2, "total": "3", "skipped": 0,
            "errors": [{"row": 4.0, "error": "INVALID_DATE"}, 5, {"row": "x", "error": null}]})")));
        server->respond(GET, kTransactions, [](const test::RecordedRequest &r) { return test::ScriptedReply::json(transactionPage({}, r)); });
        QTemporaryDir dir;
        // The blank in the name must survive into the multipart part, where the name and the bytes
        // are compared with what was written.
        const QString path = test::writtenFile(dir, u"bank export.csv"_s, "date,type,amount\n2026-03-05,expense,10\n");
        QVERIFY(!path.isEmpty());
        TransactionsArea area;
        const auto imported = test::await(area.importFile(path));
        QVERIFY(!imported.value->failure);
        const ImportResult &result = imported.value->value;
        QCOMPARE(result.inserted, 2);
        QCOMPARE(result.total, 3);
        QCOMPARE(result.errors.size(), 2);
        QCOMPARE(result.errors.at(0).row, 4);
        QCOMPARE(result.errors.at(1).row, 0);
        const std::optional<test::MultipartPart> part = lastRequest(POST, kImport)->part(u"file"_s);
        QVERIFY(part);
        QCOMPARE(part->fileName, std::optional<QString>(u"bank export.csv"_s));
        QCOMPARE(part->body, "date,type,amount\n2026-03-05,expense,10\n"_ba);
        QVERIFY(taken->waitForIdle());
        // Rows were inserted, so the first page and the totals are read again, as after a save.
        QCOMPARE(count(GET, kTransactions), 2);

        Json refusal = test::failure("MISSING_COLUMNS");
        server->onJson(POST, kImport, refusal, 422);
        QCOMPARE(test::await(area.importFile(path)).value->failure, std::optional<QString>(text("fin.err.MISSING_COLUMNS")));
    }

    // ---- The categories -------------------------------------------------------------------

    void categoriesAddAndDelete()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(GET, kCategories, test::envelope(test::j(kCategoryRows)));
        server->onJson(POST, kCategories, test::envelope(nullptr));
        server->onJson(DELETE, kCategories + u"/12"_s, test::failure("NOT_FOUND"), 404);
        CategoriesArea area;
        // The area counts as loading from the moment it is made, before anything was asked. An
        // empty list is thus not mistaken for "no categories".
        QVERIFY(area.isLoading());
        QVERIFY(test::await(area.load()).ok());
        QVERIFY(!area.isLoading());
        QCOMPARE(area.categories().size(), 3);
        // A blank name is no error and no request: the call ends without a text, so a caller
        // cannot take that as proof that something was added.
        QCOMPARE(*test::await(area.add(u"   "_s, u"income"_s)).value, std::nullopt);
        QCOMPARE(count(POST, kCategories), 0);
        QCOMPARE(*test::await(area.add(u"  Fuel  "_s, u"income"_s)).value, std::nullopt);
        QCOMPARE(test::dumped(lastBody(POST, kCategories)), uR"({"name":"Fuel","kind":"income"})"_s);
        // The first request was the load above; the second is the reload after the accepted add.
        // The blank name caused none.
        QTRY_COMPARE(count(GET, kCategories), 2);
        // The refusal is a code here and comes back translated, whereas a refused account delete
        // shows the server's own sentence.
        QCOMPARE(*test::await(area.remove(12)).value, std::optional<QString>(text("fin.err.NOT_FOUND")));
        QCOMPARE(count(DELETE, kCategories + u"/12"_s), 1);
    }

    void aFailedCategoryLoadKeepsTheList()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(GET, kCategories, test::failure("Down"), 503);
        CategoriesArea area;
        // As with the overview, a refused load still ends ok. Loading must be switched off all the
        // same, or the view would wait for ever.
        QVERIFY(test::await(area.load()).ok());
        QVERIFY(!area.isLoading());
        QVERIFY(area.categories().isEmpty());
    }
};

KELO_TEST_MAIN(TestFinanceArea)
#include "test_finance_area.moc"

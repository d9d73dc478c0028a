// The recurring payments, taxes and salaries without a window: the kit's
// next due date, day hint, exact rates and net preview; what each area asks
// at start and by filter, the bodies it sends and the reloads a change the
// server took makes, its totals by currency, and its exports.
#include "await.h"
#include "fake_server.h"
#include "finance_fixtures.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/finance/finance_kit.h"
#include "areas/finance/recurring_area.h"
#include "areas/finance/salaries_area.h"
#include "areas/finance/taxes_area.h"
#include "i18n/i18n.h"

#include <QDate>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::finance;

// Checks the pure functions of the finance kit by table, then drives the recurring, tax and salary
// areas against a scripted server. A case that uses the server signs in, scripts the replies, lets
// the area act, and then reads back what was sent through lastRequest, lastBody and count. Replies
// must be scripted before the call that needs them, and scripting a route again replaces its
// reply. Amounts are whole hundredths and rates whole millionths inside the areas, plain numbers
// in JSON. A slot ending in _data fills the table for the slot of the same name, which runs once
// per row.
class TestFinanceRecordsArea : public FinanceAreaCase
{
    Q_OBJECT

private Q_SLOTS:
    // ---- The kit -------------------------------------------------------------------------

    void nextDueDate_data()
    {
        // Values in a row must follow the order of these columns, and QFETCH must use the same
        // name and type, or the case fails at run time.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("due");   // empty: none
        // The search begins at today: 30 January is already past on the 31st, and February has no
        // 30th, so the result is the 28th.
        QTest::newRow("the 30th has passed, February clamped") << QDate(2025, 1, 31) << QString() << 30 << u"2025-02-28"_s;
        QTest::newRow("the last day is today") << QDate(2025, 1, 31) << QString() << 31 << u"2025-01-31"_s;
        // A start in the future takes the place of today as the earliest day. 5 March lies before
        // 10 March, so the first match is 5 April.
        QTest::newRow("a later start, its day passed") << QDate(2025, 1, 15) << u"2025-03-10"_s << 5 << u"2025-04-05"_s;
        QTest::newRow("a later start, on its day") << QDate(2025, 1, 15) << u"2025-03-10"_s << 10 << u"2025-03-10"_s;
        QTest::newRow("a later start, the last day") << QDate(2025, 1, 15) << u"2025-03-10"_s << 31 << u"2025-03-31"_s;
        QTest::newRow("leap February") << QDate(2024, 1, 15) << u"2024-02-10"_s << 30 << u"2024-02-29"_s;
        QTest::newRow("plain February") << QDate(2025, 1, 15) << u"2025-02-10"_s << 29 << u"2025-02-28"_s;
        // The earliest day is the later of start and today. With a start in 2024 that is 20
        // January 2025, and the 15th next comes round in February.
        QTest::newRow("a past start counts from today") << QDate(2025, 1, 20) << u"2024-06-01"_s << 15 << u"2025-02-15"_s;
        QTest::newRow("a start of today") << QDate(2025, 1, 20) << u"2025-01-20"_s << 20 << u"2025-01-20"_s;
        QTest::newRow("the year rolls over") << QDate(2025, 12, 2) << QString() << 1 << u"2026-01-01"_s;
        // An unreadable start gives no date at all; it doesn't fall back to counting from today.
        QTest::newRow("a start that is no date") << QDate(2025, 1, 20) << u"soon"_s << 5 << QString();
        // Days outside the month are pulled into 1 to 31 first. Day 0 becomes 1, and from 31
        // January the next first is 1 February.
        QTest::newRow("a day of 0 is the first") << QDate(2025, 1, 31) << QString() << 0 << u"2025-02-01"_s;
        QTest::newRow("a negative day is the first") << QDate(2025, 1, 1) << QString() << -3 << u"2025-01-01"_s;
        // 45 is first held to 31 and then to the length of the month, which gives 28 February.
        QTest::newRow("a day past 31 is the last") << QDate(2025, 2, 3) << QString() << 45 << u"2025-02-28"_s;
        QTest::newRow("a start of month 13") << QDate(2025, 1, 20) << u"2025-13-01"_s << 5 << QString();
    }
    void nextDueDate()
    {
        QFETCH(QDate, today);
        QFETCH(QString, start);
        QFETCH(int, day);
        QFETCH(QString, due);
        // An empty cell stands for no date, so it is turned into nullopt before comparing.
        QCOMPARE(finance::nextDueDate(day, start, today), due.isEmpty() ? std::nullopt : std::optional<QString>(due));
    }

    void dayHints_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("hint");
        // The blanks around the start check that it is trimmed before it is read. Days 29 and 30
        // carry the short month note because some months lack them.
        QTest::newRow("day 29 with its note") << 29 << u" 2025-02-10 "_s << u"Day 29 of the month · Next posting: 2025-02-28 · "_s + text("fin.rec.dayShortNote");
        QTest::newRow("day 30 with its note") << 30 << u"2025-02-10"_s << u"Day 30 of the month · Next posting: 2025-02-28 · "_s + text("fin.rec.dayShortNote");
        // 31 is worded as the last day instead of by number, so the note on short months would add
        // nothing and is left out.
        QTest::newRow("the last day, no note") << 31 << u"2025-02-10"_s << text("fin.rec.dayLast") + u" · Next posting: 2025-02-28"_s;
        QTest::newRow("day 28") << 28 << u"2025-02-10"_s << u"Day 28 of the month · Next posting: 2025-02-28"_s;
        // When the start can't be read, the part with the next posting drops out whole, while the
        // day and its note stay.
        QTest::newRow("no next date") << 30 << u"later"_s << u"Day 30 of the month · "_s + text("fin.rec.dayShortNote");
    }
    void dayHints()
    {
        QFETCH(int, day);
        QFETCH(QString, start);
        QFETCH(QString, hint);
        // Today is passed in as a fixed 15 January 2025, so the hints don't depend on the day the
        // test runs. The start of 10 February is later and decides.
        QCOMPARE(finance::dayHintText(day, start, QDate(2025, 1, 15)), hint);
    }

    void netPreview_data()
    {
        QTest::addColumn<QStringList>("texts");   // gross, bonus, tax rate, social rate, stamp, other
        QTest::addColumn<qint64>("net");
        // Both rates apply to gross plus bonus: 100000 less 25 % is 75000, less the stamp of 1500
        // is 73500, or 7350000 hundredths.
        QTest::newRow("the example") << QStringList{u"100000"_s, u"0"_s, u"20"_s, u"5"_s, u"1500"_s, u"0"_s} << qint64(7350000);
        // An empty gross counts as 0 but the stamp is still taken off, so the preview may go below
        // zero.
        QTest::newRow("a new form") << QStringList{QString(), u"0"_s, u"20"_s, u"5"_s, u"1500"_s, u"0"_s} << qint64(-150000);
        QTest::newRow("an emptied rate counts as 0") << QStringList{u"100000"_s, u"0"_s, QString(), u"5"_s, u"0"_s, u"0"_s} << qint64(9500000);
        // 1000 + 200 = 1200, less 10 % is 1080, less the other 50 is 1030. Without tax on the
        // bonus the result would be 1050.
        QTest::newRow("the bonus is taxed too") << QStringList{u"1000"_s, u"200"_s, u"10"_s, u"0"_s, u"0"_s, u"50"_s} << qint64(103000);
        // 1250.50 less 12.5 % is 1094.1875, which rounds to 109419 hundredths. The blank in the
        // gross is read as a thousands gap.
        QTest::newRow("decimal comma and blanks") << QStringList{u"1 250,5"_s, u"0"_s, u"12,5"_s, u"0"_s, u"0"_s, u"0"_s} << qint64(109419);
        // Exact shares: a double of 0.05 x 50 % lies just under the half cent.
        QTest::newRow("a half cent goes up") << QStringList{u"0.05"_s, u"0"_s, u"50"_s, u"0"_s, u"0"_s, u"0"_s} << qint64(3);
        // 5 hundredths less 150 % is -2.5, rounded to -3. The row above gives +2.5 and 3, so
        // halves move away from zero on both sides. Rounding the tax on its own first would give 5
        // - 3 = 2 there.
        QTest::newRow("and away from zero below it") << QStringList{u"0.05"_s, u"0"_s, u"150"_s, u"0"_s, u"0"_s, u"0"_s} << qint64(-3);
        // 0.000001 % of 1000000 is 0.01, one hundredth off 100000000. This is the smallest step a
        // rate can hold, and it must not be lost.
        QTest::newRow("a rate of six decimals") << QStringList{u"1000000"_s, u"0"_s, u"0.000001"_s, u"0"_s, u"0"_s, u"0"_s} << qint64(99999999);
        // A text that can't be read counts as 0 and doesn't void the preview. A comma and a dot
        // together can't be read either, so of the deductions just the stamp of 10 remains.
        QTest::newRow("letters count as 0") << QStringList{u"abc"_s, u"x"_s, u"20"_s, u"5"_s, u"10"_s, u"1,000.5"_s} << qint64(-1000);
    }
    void netPreview()
    {
        QFETCH(QStringList, texts);
        QFETCH(qint64, net);
        QCOMPARE(finance::netPreview({texts.at(0), texts.at(1), texts.at(2), texts.at(3), texts.at(4), texts.at(5)}), net);
    }

    // The product must be held at the limit in both directions. Gross and bonus make about 2e17
    // hundredths, and a rate near 1e11 % multiplies that by about 1e9, far past what a qint64 can
    // hold, so a plain multiplication would overflow. The negative rate drives the net up, the
    // positive one down.
    void aPreviewOfHugeAmountsIsHeld()
    {
        const QString huge = u"999999999999999"_s;
        QCOMPARE(finance::netPreview({huge, huge, u"-99999999999"_s, QString(), QString(), QString()}), money::kMaxMinor);
        QCOMPARE(finance::netPreview({huge, huge, u"99999999999"_s, QString(), QString(), QString()}), -money::kMaxMinor);
    }

    void exactRates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("millionths");   // -1: none
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("whole") << u"20"_s << qint64(20'000'000) << "20"_ba;
        QTest::newRow("a half") << u" 12,5 "_s << qint64(12'500'000) << "12.5"_ba;
        // One millionth is written in exponent form by the JSON library. That is the same number
        // to a JSON reader, but the text compared here has to match it.
        QTest::newRow("six decimals") << u"0.000001"_s << qint64(1) << "1e-06"_ba;
        // Half a millionth is rounded up to 1, so a very small rate typed by the user doesn't turn
        // into 0.
        QTest::newRow("past six, rounded") << u"0.0000005"_s << qint64(1) << "1e-06"_ba;
        QTest::newRow("letters") << u"twenty"_s << qint64(-1) << QByteArray();
        QTest::newRow("empty") << QString() << qint64(-1) << QByteArray();
    }
    void exactRates()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, millionths);
        QFETCH(QByteArray, json);
        const std::optional<qint64> rate = finance::parseExactRate(typed);
        // -1 in the table stands for no rate. A rate that can't be read is nullopt here, while the
        // net preview counts the same text as 0.
        QCOMPARE(rate, millionths < 0 ? std::nullopt : std::optional<qint64>(millionths));
        // Rows without a rate have no JSON to compare, and an empty optional must not be
        // dereferenced.
        if (rate)
            QCOMPARE(QByteArray::fromStdString(finance::exactRateJson(*rate).dump()), json);
    }

    // ---- Recurring payments --------------------------------------------------------------

    void theRecurringRows()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(GET, kRecurring, listReply(kRecurringPage));
        RecurringArea area;
        area.reload();
        QTRY_COMPARE(area.rows().size(), 3);
        // The whole list, no paging, search or filter.
        QVERIFY(test::queryItemsOf(*lastRequest(GET, kRecurring)).isEmpty());
        const RecurringTemplate &rent = area.rows().at(0);
        QCOMPARE(rent.dayOfMonth, 31);
        QVERIFY(!rent.autoPost);
        // Dates are kept as the text the server sent, time part included, and are not cut or
        // converted on reading.
        QCOMPARE(rent.startDate, u"2025-01-01T00:00:00Z"_s);
        QCOMPARE(rent.lastGenerated, std::optional<QString>(u"2026-02-28 09:00:00"_s));
        // 900,000.50 held as hundredths.
        QCOMPARE(area.rows().at(1).amount, 90000050);
        QCOMPARE(area.rows().at(1).lastGenerated, std::nullopt);
        // No day: the first; no kind: an expense.
        QCOMPARE(area.rows().at(2).dayOfMonth, 1);
        QCOMPARE(area.rows().at(2).kindOrDefault(), u"expense"_s);
    }

    // The accounts first, the categories once they are in; only the active ones.
    void recurringLookupsInTurn()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // The accounts reply is held back, so the area stays in the middle of its lookups until
        // the release below.
        server->on(GET, kAccounts, test::ScriptedReply::json(test::envelope(test::j(kAccountRows))).held());
        server->onJson(GET, kCategories, test::envelope(test::j(kCategoryRows)));
        server->onJson(GET, kRecurring, listReply(kRecurringPage));
        RecurringArea area;
        area.start();
        QVERIFY(server->waitForHeld(1));
        // With the accounts still unanswered, a request for categories here would mean that the
        // two lookups run side by side.
        QCOMPARE(taken->sent(GET, kCategories), 0);
        QVERIFY(server->release(GET, kAccounts));
        QTRY_COMPARE(area.categories().size(), 3);
        QCOMPARE(area.accounts().size(), 2);
        // No filter is sent, so leaving out the inactive entries is the area's own work.
        QVERIFY(test::queryItemsOf(*lastRequest(GET, kCategories)).isEmpty());
    }

    void aRefusedRecurringLookup_data()
    {
        QTest::addColumn<bool>("accountsFail");
        QTest::newRow("accounts refused: no categories asked") << true;
        QTest::newRow("categories refused") << false;
    }
    // A refused lookup leaves both lists as they were.
    void aRefusedRecurringLookup()
    {
        QFETCH(bool, accountsFail);
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(GET, kAccounts, accountsFail ? test::failure("down") : test::envelope(test::j(kAccountRows)), accountsFail ? 500 : 200);
        server->onJson(GET, kCategories, test::failure("down"), 500);
        RecurringArea area;
        // The task ends normally although the server refused: the failure is dealt with inside
        // loadLookups and doesn't reach the caller as an exception.
        QVERIFY(test::await(area.loadLookups()).ok());
        // In the second row the accounts did arrive, yet the list stays empty. The area takes over
        // both lists together or neither.
        QVERIFY(area.accounts().isEmpty());
        QVERIFY(area.categories().isEmpty());
        // The count shows how far the chain got: none when the accounts failed first, one when the
        // categories themselves were refused.
        QCOMPARE(count(GET, kCategories), accountsFail ? 0 : 1);
    }

    void recurringBodies_data()
    {
        QTest::addColumn<bool>("withIds");
        QTest::addColumn<QString>("body");
        QTest::newRow("with account and category") << true
            << uR"({"name":"Office rent","kind":"expense","amount":1200.5,"currency":"AMD","day_of_month":31,"account_id":1,"category_id":14,"start_date":"2025-03-01","counterparty":"Arabkir","auto_post":false,"is_active":true,"notes":"keys"})"_s;
        // A missing account or category is sent as null; the key is not left out.
        QTest::newRow("without") << false
            << uR"({"name":"Office rent","kind":"expense","amount":1200.5,"currency":"AMD","day_of_month":31,"account_id":null,"category_id":null,"start_date":"2025-03-01","counterparty":"Arabkir","auto_post":false,"is_active":true,"notes":"keys"})"_s;
    }
    // The twelve keys in order, texts trimmed; POST for a new one, PUT for a
    // stored one, each reloading the list.
    void recurringBodies()
    {
        QFETCH(bool, withIds);
        QFETCH(QString, body);
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(POST, kRecurring, test::envelope(nullptr));
        server->onJson(PUT, kRecurring + u"/31"_s, test::envelope(nullptr));
        server->onJson(GET, kRecurring, listReply(kRecurringPage));
        RecurringArea area;
        // The amount is in hundredths, so 120050 must leave as 1200.5. The padded texts show the
        // trimming.
        RecurringInput input{u" Office rent "_s, u"expense"_s, 120050, u"AMD"_s, 31, std::nullopt, std::nullopt, u"2025-03-01"_s,
                             u" Arabkir "_s, false, true, u" keys "_s};
        if (withIds) {
            input.accountId = 1;
            input.categoryId = 14;
        }
        // The outer optional comes from the await helper, the inner one is the refusal text. An
        // inner nullopt means that the server took the save.
        QCOMPARE(*test::await(area.save(input, std::nullopt)).value, std::nullopt);
        QCOMPARE(test::dumped(lastBody(POST, kRecurring)), body);
        // The reload may still be on its way when save returns, so the count is waited for and not
        // read at once.
        QTRY_COMPARE(count(GET, kRecurring), 1);
        // Passing an id is what turns the same input into a PUT to that id's path.
        QCOMPARE(*test::await(area.save(input, 31)).value, std::nullopt);
        QCOMPARE(test::dumped(lastBody(PUT, kRecurring + u"/31"_s)), body);
        QTRY_COMPARE(count(GET, kRecurring), 2);
    }

    // Post-now sends an empty object and reads the list again; a refusal is the server's text, untranslated.
    void postingNow()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        const QString post = actionPath(kRecurring, 31, "post-now");
        server->onJson(POST, post, test::envelope(nullptr));
        server->onJson(GET, kRecurring, listReply(kRecurringPage));
        RecurringArea area;
        QCOMPARE(*test::await(area.postNow(31)).value, std::nullopt);
        QCOMPARE(test::dumped(lastBody(POST, post)), u"{}"_s);
        QTRY_COMPARE(count(GET, kRecurring), 1);
        server->onJson(POST, post, Json::object({{"success", false}, {"error", "INVALID_AMOUNT"}}), 422);
        QCOMPARE(*test::await(area.postNow(31)).value, std::optional<QString>(u"INVALID_AMOUNT"_s));
        // Waiting until nothing is under way gives a wrong reload time to show up; otherwise the
        // unchanged count below would prove little.
        QVERIFY(idle());
        QCOMPARE(count(GET, kRecurring), 1);
    }

    // ---- Taxes -----------------------------------------------------------------------------

    void taxQueries_data()
    {
        QTest::addColumn<QString>("status");   // empty: the "All" chip
        QTest::addColumn<QString>("taxType");  // empty: "All" in the panel
        QTest::addColumn<QStringList>("query");
        // An empty choice adds no query item at all, not an item with an empty value.
        QTest::newRow("everything") << QString() << QString() << QStringList();
        QTest::newRow("pending") << u"pending"_s << QString() << QStringList{u"status=pending"_s};
        QTest::newRow("paid VAT") << u"paid"_s << u"vat"_s << QStringList{u"status=paid"_s, u"tax_type=vat"_s};
        QTest::newRow("VAT of any status") << QString() << u"vat"_s << QStringList{u"tax_type=vat"_s};
    }
    void taxQueries()
    {
        QFETCH(QString, status);
        QFETCH(QString, taxType);
        QFETCH(QStringList, query);
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(GET, kTaxes, test::envelope(taxRows()));
        TaxesArea area;
        area.setStatus(status.isEmpty() ? std::nullopt : std::optional<QString>(status));
        area.applyFilters({{u"tax_type"_s, taxType}});
        // Changing the chip or the filter can ask for the list by itself, so the last request is
        // read once all of them are done. It must carry both choices.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kTaxes)), query);
    }

    // Pending holds every unpaid tax, overdue only those due before today;
    // one amount per currency; the totals stay through a failed load.
    void taxTotals()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(GET, kTaxes, test::envelope(taxRows()));
        TaxesArea area;
        area.reload();
        QTRY_COMPARE(area.rows().size(), 5);
        // QCOMPARE returns from the lambda only, so a mismatch marks the test as failed but the
        // lines after the call still run.
        const auto check = [&area] {
            const TaxStats stats = area.stats();
            // The overdue 1,000.00 is part of these 1,045.00. Overdue is a subset of pending, so
            // the two must not be added up.
            QCOMPARE(stats.pending.shown(), u"1,045.00 AMD · 250.50 USD"_s);
            QCOMPARE(stats.overdue.shown(), u"1,000.00 AMD"_s);
            QCOMPARE(stats.paid.shown(), u"300.00 AMD"_s);
            QCOMPARE(stats.overdueCount, 1);
        };
        check();
        server->onJson(GET, kTaxes, test::failure("down"), 500);
        area.reload();
        // The error is the sign that the failed load has ended. Only then does the second check
        // say something about the totals kept.
        QTRY_VERIFY(area.list().error());
        check();
    }

    void taxDueDates_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("dueIn");   // days from today
        QTest::addColumn<bool>("overdue");
        QTest::newRow("pending, due yesterday") << u"pending"_s << -1 << true;
        QTest::newRow("pending, due today") << u"pending"_s << 0 << false;
        // A tax without a status counts as unpaid, so it can be pending and overdue.
        QTest::newRow("no status, due last year") << QString() << -365 << true;
        QTest::newRow("paid, due yesterday") << u"paid"_s << -1 << false;
    }
    void taxDueDates()
    {
        QFETCH(QString, status);
        QFETCH(int, dueIn);
        QFETCH(bool, overdue);
        // No currency is given, and the totals below count the amount as AMD.
        Json row = Json::object({{"id", 1}, {"amount", 10}, {"status", status}});
        // The time is the last second of the day: due today is not yet overdue, due yesterday is.
        row["due_date"] = QString(dayFromToday(dueIn) + u" 23:59:59"_s);
        const TaxStats stats = TaxStats::of({TaxRecord::fromJson(row)}, finance::todayStr());
        QCOMPARE(stats.overdueCount, overdue ? 1 : 0);
        // The amount goes to paid or to pending, not to both, and a total without amounts still
        // shows 0.00 AMD.
        QCOMPARE(stats.paid.shown(), status == u"paid" ? u"10.00 AMD"_s : u"0.00 AMD"_s);
        QCOMPARE(stats.pending.shown(), status == u"paid" ? u"0.00 AMD"_s : u"10.00 AMD"_s);
    }

    void taxBodies()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(PUT, kTaxes + u"/41"_s, test::envelope(nullptr));
        server->onJson(GET, kTaxes, test::envelope(taxRows()));
        TaxesArea area;
        // An amount of 0 is allowed and sent as 0, and an empty due date becomes null instead of
        // an empty string.
        const TaxInput input{u"vat"_s, u"2024-Q3"_s, 0, u"USD"_s, QString(), 2, u" paid by card "_s};
        QCOMPARE(*test::await(area.save(input, 41)).value, std::nullopt);
        QCOMPARE(test::dumped(lastBody(PUT, kTaxes + u"/41"_s)),
                 uR"({"tax_type":"vat","period":"2024-Q3","amount":0,"currency":"USD","due_date":null,"account_id":2,"notes":"paid by card"})"_s);
        QTRY_COMPARE(count(GET, kTaxes), 1);
    }

    // Pay sends an empty object; the export asks for every tax, whatever the chip and filter.
    void payingAndExportingTaxes()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        const QString pay = actionPath(kTaxes, 41, "pay");
        server->onJson(POST, pay, test::envelope(nullptr));
        server->onJson(GET, kTaxes, test::envelope(taxRows()));
        // The reply names no file, so the area has to make up the name, which carries today's
        // date.
        server->on(GET, kTaxesExport, test::ScriptedReply::raw("tax_type,amount\n", 200, "text/csv"));
        TaxesArea area;
        area.setStatus(u"paid"_s);
        area.applyFilters({{u"tax_type"_s, u"vat"_s}});
        QVERIFY(taken->waitForIdle());
        QCOMPARE(*test::await(area.pay(41)).value, std::nullopt);
        QCOMPARE(test::dumped(lastBody(POST, pay)), u"{}"_s);
        // The chip, the filter and the payment each loaded the list once, 1 + 1 + 1 = 3.
        QTRY_COMPARE(count(GET, kTaxes), 3);
        const auto exported = test::await(area.exportCsv());
        QCOMPARE(exported.value->value.filename, std::optional<QString>(todaysCsv("finance-taxes")));
        const QStringList query = test::queryItemsOf(*lastRequest(GET, kTaxesExport));
        // A single item, the token, proves that status=paid and tax_type=vat were left out, though
        // both are still set on the area.
        QCOMPARE(query.size(), 1);
        QVERIFY(query.first().startsWith(u"token="_s));
    }

    // ---- Salaries --------------------------------------------------------------------------

    // The search and filters go to the list; the export takes the filters, never the search.
    void salaryQueries()
    {
        QVERIFY(signIn(u"staff"_s, kPayroll));
        server->onJson(GET, kSalaries, listReply(kSalaryRows));
        // Here the server names the file, and that name wins over one the area would make up.
        server->on(GET, kSalariesExport, test::ScriptedReply::raw("x\n", 200, "text/csv").withHeader("Content-Disposition", "attachment; filename=\"may.csv\""));
        SalariesArea area;
        area.setSearch(u" Anna "_s);
        area.applyFilters({{u"period"_s, u" 2024-05 "_s}, {u"status"_s, u"paid"_s}});
        QVERIFY(taken->waitForIdle());
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kSalaries)), (QStringList{u"search=Anna"_s, u"period=2024-05"_s, u"status=paid"_s}));
        // Emptied filters leave the query, while the search is kept apart from them and stays.
        area.applyFilters({{u"period"_s, QString()}, {u"status"_s, QString()}});
        QVERIFY(taken->waitForIdle());
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kSalaries)), QStringList{u"search=Anna"_s});
        area.applyFilters({{u"period"_s, u"2024-05"_s}, {u"status"_s, u"paid"_s}});
        // The export reads the filters set just before and needn't wait for the list to load with
        // them.
        const auto exported = test::await(area.exportCsv());
        QCOMPARE(exported.value->value.filename, std::optional<QString>(u"may.csv"_s));
        QStringList query = test::queryItemsOf(*lastRequest(GET, kSalariesExport));
        QCOMPARE(query.mid(0, 2), (QStringList{u"period=2024-05"_s, u"status=paid"_s}));
        QCOMPARE(query.size(), 3);
    }

    // Of the server's amounts: gross with bonus, the four deductions, the net, the unpaid net.
    void salaryTotals()
    {
        QVERIFY(signIn(u"staff"_s, kPayroll));
        server->onJson(GET, kSalaries, listReply(kSalaryRows));
        SalariesArea area;
        // Before the first load there are no rows, and the total shows a zero in AMD instead of an
        // empty text.
        QCOMPARE(area.stats().gross.shown(), u"0.00 AMD"_s);
        area.reload();
        QTRY_COMPARE(area.rows().size(), 2);
        const SalaryStats stats = area.stats();
        QCOMPARE(stats.gross.shown(), u"105,000.00 AMD · 1,000.50 USD"_s);
        // Gross less deductions gives the net in each currency: 105,000 - 28,000 = 77,000 and
        // 1,000.50 - 170.08 = 830.42.
        QCOMPARE(stats.deductions.shown(), u"28,000.00 AMD · 170.08 USD"_s);
        QCOMPARE(stats.net.shown(), u"77,000.00 AMD · 830.42 USD"_s);
        // The USD salary isn't unpaid, so its currency is missing here and is not shown as 0.00.
        QCOMPARE(stats.pendingNet.shown(), u"77,000.00 AMD"_s);
    }

    // The accounts and the employees are asked at once, neither waiting; only active ones are kept.
    void salaryLookups()
    {
        QVERIFY(signIn(u"staff"_s, kPayroll));
        server->on(GET, kAccounts, test::ScriptedReply::json(test::envelope(test::j(kAccountRows))).held());
        server->onJson(GET, kEmployeesLookup, listReply(test::payroll::kEmployeeRows));
        server->onJson(GET, kSalaries, listReply(kSalaryRows));
        SalariesArea area;
        area.start();
        QVERIFY(server->waitForHeld(1));
        // The employees arrive while the accounts are still held, which couldn't happen if the two
        // were asked in turn.
        QTRY_COMPARE(area.employees().size(), 3);
        QVERIFY(area.accounts().isEmpty());
        QVERIFY(test::queryItemsOf(*lastRequest(GET, kEmployeesLookup)).isEmpty());
        QVERIFY(server->release(GET, kAccounts));
        QTRY_COMPARE(area.accounts().size(), 2);
    }

    void salaryBodies()
    {
        QVERIFY(signIn(u"staff"_s, kPayroll));
        server->onJson(POST, kSalaries, test::envelope(nullptr));
        server->onJson(GET, kSalaries, listReply(kSalaryRows));
        SalariesArea area;
        // Two scales meet here. 10000050 and 150000 are hundredths, sent as 100000.5 and 1500;
        // 12'500'000 is in millionths of a percent, sent as 12.5. Swapping them would shift a
        // value by a factor of 10000.
        const SalaryInput input{1, u" Anna "_s, u" Accountant "_s, u" 2024-05 "_s, 10000050, 0, 12'500'000, 0, 150000, 0,
                                u"AMD"_s, std::nullopt, QString(), u" May "_s};
        QCOMPARE(*test::await(area.save(input, std::nullopt)).value, std::nullopt);
        QCOMPARE(test::dumped(lastBody(POST, kSalaries)),
                 uR"({"employee_id":1,"employee_name":"Anna","position":"Accountant","period":"2024-05","gross_amount":100000.5,"bonus":0,"income_tax_rate":12.5,"social_rate":0,"stamp_amount":1500,"other_deductions":0,"currency":"AMD","account_id":null,"pay_date":null,"notes":"May"})"_s);
        QTRY_COMPARE(count(GET, kSalaries), 1);
    }

    void unsettledWork()
    {
        QVERIFY(signIn(u"staff"_s, kPayroll));
        const QString report = test::payroll::reportPath(3);
        server->onJson(GET, report, test::envelope(test::j(R"({"totals": {"work_total": 90, "unsettled_total": 35000.5}})")));
        // The sum is read from unsettled_total, not work_total, and turned into hundredths:
        // 35000.5 becomes 3500050.
        QCOMPARE(*test::await(SalariesArea::unsettledWork(3, u" 2024-05 "_s)).value, std::optional<qint64>(3500050));
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, report)), QStringList{u"period=2024-05"_s});
        server->onJson(GET, report, test::envelope(nullptr));
        // A good reply without data means that nothing is unsettled, which is 0.
        QCOMPARE(*test::await(SalariesArea::unsettledWork(3, u"2024-05"_s)).value, std::optional<qint64>(0));
        server->onJson(GET, report, test::failure("INVALID_PERIOD"), 422);
        // A refusal gives nullopt, so the caller can tell an unknown sum from a real 0.
        QCOMPARE(*test::await(SalariesArea::unsettledWork(3, u"2024-5"_s)).value, std::nullopt);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the code moc makes for it is included below,
// after the class.
KELO_TEST_MAIN(TestFinanceRecordsArea)
#include "test_finance_records_area.moc"

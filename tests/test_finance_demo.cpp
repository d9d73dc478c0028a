// The demo server's finance, for trying the finance pages by hand: balances
// that follow the transactions, a year of overview, the filtered totals, the
// CSV export with its name, the import with its counts and row errors; the
// payroll's employees, work and salaries, and the generation of a month; the
// recurring payments with post-now, the taxes and the salaries with their pay
// calls and exports.
#include "demo_fixture.h"
#include "test_main.h"

#include "models/readers.h"
#include "utils/money.h"

#include <QDate>
#include <QSet>

using namespace Qt::StringLiterals;
using namespace models;

// Puts requests to the demo server by direct calls and checks its finance replies against one
// another: balances against transactions, the overview's lists against the tax and salary lists,
// exports against list sizes. init() gives each test function a fixture of its own, so the tests
// can post, pay and import and then compare with a count they took themselves. allTransactions()
// and importCsv() are the shared shortcuts; the rest goes through demo->api(). Several
// expectations are worked out from the current date, as are the periods asked for.
class TestFinanceDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::DemoFixture> demo;

    // The query is joined to a path that already has "?limit=200", so it has to begin with "&", as
    // in "&type=transfer". Callers take the size of the list as the number of transactions, which
    // holds while no more than 200 match.
    Json allTransactions(const QString &query = QString())
    {
        const DemoReply reply = demo->api(u"GET"_s, u"/finance/transactions?limit=200"_s + query);
        return optionalList(reply.body, "data");
    }

    // Builds the request by hand because it carries a file, so the "/api/v1" prefix and the token,
    // which the api() calls leave out, are set here. The content type stays text/csv whatever the
    // name, so a wrong kind of file can be posed only through the name.
    DemoReply importCsv(const QByteArray &bytes, const QString &name = u"bank.csv"_s)
    {
        DemoRequest request;
        request.method = u"POST"_s;
        request.path = u"/api/v1/finance/transactions/import"_s;
        request.token = demo->token();
        request.files.append(DemoFile{u"file"_s, name, "text/csv", bytes});
        return demo->server().answer(request);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row of one. The new
    // fixture is built before the assignment destroys the old one, so two exist for a moment.
    void init() { demo = std::make_unique<test::DemoFixture>(); }

    // Works out each balance again from the opening balance and the transactions, then compares it
    // with the overview. An opening balance of 1,000 with an income of 500, an expense of 200 and
    // a transfer out of 100 must show 1,200, and the account that receives the transfer must show
    // 100 more.
    void balancesFollowTheTransactions()
    {
        const Json transactions = allTransactions();
        // With an empty or very small seed the balance loop below would pass with next to nothing
        // compared.
        QVERIFY(transactions.size() >= 50);
        QSet<QString> types;
        int pending = 0;
        for (const Json &t : transactions) {
            types.insert(asString(member(t, "type")));
            // The comparison gives a bool, which adds 0 or 1. That pending ends above 0 proves the
            // skip in the balance loop is really used.
            pending += asString(member(t, "status")) == u"pending";
        }
        QCOMPARE(types, (QSet<QString>{u"income"_s, u"expense"_s, u"transfer"_s}));
        QVERIFY(pending > 0);

        // Held by value: the reply is a temporary that is gone at the end of this line, while the
        // lists below are read from overview until the test ends.
        const Json overview = demo->api(u"GET"_s, u"/finance/overview"_s).body["data"];
        const Json &accounts = optionalList(overview, "accounts");
        QSet<QString> currencies;
        for (const Json &account : accounts) {
            currencies.insert(asString(member(account, "currency")));
            const qint64 id = asInt(member(account, "id"));
            qint64 expected = money::fromJson(member(account, "opening_balance"));
            for (const Json &t : transactions) {
                // A pending transaction has not moved the balance yet; counting it would put the
                // expected sum off by its amount.
                if (asString(member(t, "status")) == u"pending")
                    continue;
                const qint64 amount = money::fromJson(member(t, "amount"));
                const QString type = asString(member(t, "type"));
                // Expense and the sending side of a transfer both lower the account, so only
                // income needs to be told apart.
                if (asInt(member(t, "account_id")) == id)
                    expected += type == u"income" ? amount : -amount;
                // A second "if", not an "else", because a transfer touches two accounts: as the
                // outer loop goes over the accounts, the same row is subtracted at its source and
                // added at its target. The amount is added as it stands, without conversion
                // between currencies.
                if (type == u"transfer" && asInt(member(t, "transfer_account_id")) == id)
                    expected += amount;
            }
            // The amounts are whole hundredths in a qint64, so the sums are exact and can be
            // compared without a tolerance.
            QCOMPARE(money::fromJson(member(account, "balance")), expected);
        }
        QVERIFY(currencies.contains(u"AMD"_s) && currencies.contains(u"USD"_s));
        QCOMPARE(int(optionalList(overview, "monthly").size()), 12);
        QVERIFY(!optionalList(overview, "expense_by_category").empty());
        QVERIFY(!optionalList(member(overview, "upcoming"), "recurring").empty());
    }

    // The page is cut to one row while the totals come beside it. With type=income there is no
    // expense to count, so net, which is income less expense, must equal income.
    void theTotalsFollowTheFilters()
    {
        const DemoReply incomes = demo->api(u"GET"_s, u"/finance/transactions?type=income&page=1&limit=1"_s);
        QCOMPARE(int(optionalList(incomes.body, "data").size()), 1);
        const Json totals = incomes.body["totals"];
        QVERIFY(money::fromJson(member(totals, "income")) > 0);
        QCOMPARE(money::fromJson(member(totals, "expense")), 0);
        QCOMPARE(money::fromJson(member(totals, "net")), money::fromJson(member(totals, "income")));
    }

    void exportsTheFilteredListAsNamedCsv()
    {
        const DemoReply reply = demo->api(u"GET"_s, u"/finance/transactions/export?type=transfer"_s);
        QVERIFY(reply.contentType.startsWith("text/csv"));
        QVERIFY(!reply.bytes.isEmpty());
        bool named = false;
        // Header names do not depend on case in HTTP, hence the comparison without case. The
        // "named ||" keeps a match found earlier when later headers do not fit.
        for (const auto &[header, value] : reply.headers)
            named = named || (header.compare("Content-Disposition", Qt::CaseInsensitive) == 0 && value.contains(".csv"));
        QVERIFY(named);
        // The pieces are one header line and one line for each transaction, so their number less
        // one is the size of the list. This counts on a file that does not end in a line break,
        // since a closing one would add an empty piece.
        const QList<QByteArray> lines = reply.bytes.split('\n');
        QCOMPARE(qsizetype(lines.size() - 1), qsizetype(allTransactions(u"&type=transfer"_s).size()));
    }

    // Four rows, three outcomes: the first and third are booked, the second has an amount that is
    // no number, and the fourth repeats the first and is skipped. So 2 inserted, 1 skipped and 1
    // error make up the total of 4.
    void importsCountsAndRowErrors()
    {
        const qsizetype before = qsizetype(allTransactions().size());
        const DemoReply reply = importCsv("date,type,amount,account,category,counterparty\n"
                                          "2026-03-01,income,1500.50,Main cash desk,Sales,Walk-in\n"
                                          "2026-03-02,expense,abc,Main cash desk,Rent,Landlord\n"
                                          "2026-03-03,expense,20000,Main cash desk,Rent,Landlord\n"
                                          "2026-03-01,income,1500.50,Main cash desk,Sales,Walk-in\n");
        QCOMPARE(reply.status, 200);
        const Json data = reply.body["data"];
        QCOMPARE(asInt(member(data, "total")), 4);
        QCOMPARE(asInt(member(data, "inserted")), 2);
        QCOMPARE(asInt(member(data, "skipped")), 1);
        const Json &errors = optionalList(data, "errors");
        QCOMPARE(int(errors.size()), 1);
        // Row numbers count the header as row 1, so the second data row, the one with "abc", is
        // row 3.
        QCOMPARE(asInt(member(errors.front(), "row")), 3);
        // The bad row does not stop the import: the valid row after it is booked too, and the list
        // grows by the inserted rows alone.
        QCOMPARE(qsizetype(allTransactions().size()), before + 2);
    }

    // The first two rows keep the name bank.csv, so the refusal must come from the bytes; the last
    // one is given a name that is not a CSV file's.
    void importRefusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << QByteArray() << u"bank.csv"_s << u"EMPTY_FILE"_s;
        QTest::newRow("columns missing") << "name,total\nx,1\n"_ba << u"bank.csv"_s << u"MISSING_COLUMNS"_s;
        QTest::newRow("not csv") << "x"_ba << u"bank.pdf"_s << u"UNSUPPORTED_FILE_TYPE"_s;
    }
    void importRefusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QString, code);
        const DemoReply reply = importCsv(bytes, name);
        QVERIFY(reply.status >= 400);
        // The import puts its code under "error", while the second pay of a tax in
        // taxesSeedAndPay() is read from "code".
        QCOMPARE(asString(member(reply.body, "error")), code);
    }

    // A template on the last day posted only by hand, a stopped one; post-now
    // books today's transaction and stamps when.
    void recurringSeedAndPostNow()
    {
        const Json plans = optionalList(demo->api(u"GET"_s, u"/finance/recurring"_s).body, "data");
        bool lastDayByHand = false, stopped = false;
        for (const Json &p : plans) {
            // Day 31 stands for the last day of the month. Both conditions must hold for the same
            // template, so they share one flag; two flags could be met by two different templates.
            lastDayByHand = lastDayByHand || (asInt(member(p, "day_of_month")) == 31 && !asBool(member(p, "auto_post")));
            stopped = stopped || !asBool(member(p, "is_active"));
            QVERIFY(!asString(member(p, "account_name")).isEmpty());
        }
        QVERIFY(lastDayByHand);
        QVERIFY(stopped);
        const qsizetype before = qsizetype(allTransactions().size());
        // Id 2 is fixed here, so the seed must keep a template with that id that can be posted.
        const DemoReply posted = demo->api(u"POST"_s, u"/finance/recurring/2/post-now"_s, Json::object());
        QCOMPARE(posted.status, 200);
        QCOMPARE(qsizetype(allTransactions().size()), before + 1);
        // Read again from the server, because the copy in plans was taken before the posting.
        const Json plan = demo->api(u"GET"_s, u"/finance/recurring/2"_s).body["data"];
        // Only the start is compared, so a time after the date makes no difference.
        QVERIFY(asString(member(plan, "last_generated")).startsWith(QDate::currentDate().toString(Qt::ISODate)));
    }

    // Month, quarter and year periods, overdue and paid ones in two currencies;
    // the overview's due taxes are the unpaid ones; pay makes one paid, once.
    void taxesSeedAndPay()
    {
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const Json taxes = optionalList(demo->api(u"GET"_s, u"/finance/taxes"_s).body, "data");
        QSet<QString> periodKinds, overdueCurrencies, paidCurrencies;
        int unpaid = 0;
        qint64 pendingId = 0;
        for (const Json &t : taxes) {
            const QString period = asString(member(t, "period"));
            // The kind is told from the shape of the text: four characters such as "2024" are a
            // year, a Q as in "2024-Q3" a quarter, nothing at all "none", and whatever is left a
            // month.
            periodKinds.insert(period.size() == 4 ? u"year"_s : period.contains(u'Q') ? u"quarter"_s : period.isEmpty() ? u"none"_s : u"month"_s);
            const bool paid = asString(member(t, "status")) == u"paid";
            const QString due = asString(member(t, "due_date")).left(10);
            if (paid)
                paidCurrencies.insert(asString(member(t, "currency")));
            else {
                ++unpaid;
                // Ends up as the last unpaid tax of the list; which one it is does not matter. The
                // check for two overdue currencies below fails if there was none, so the id is set
                // by the time it is paid.
                pendingId = asInt(member(t, "id"));
                // ISO dates sort as text in the order of time: "2024-09-30" comes before
                // "2024-10-01". A tax due today is not overdue yet.
                if (!due.isEmpty() && due < today)
                    overdueCurrencies.insert(asString(member(t, "currency")));
            }
        }
        QCOMPARE(periodKinds, (QSet<QString>{u"month"_s, u"quarter"_s, u"year"_s, u"none"_s}));
        QCOMPARE(overdueCurrencies, (QSet<QString>{u"AMD"_s, u"USD"_s}));
        QCOMPARE(paidCurrencies, (QSet<QString>{u"AMD"_s, u"USD"_s}));
        const Json overview = demo->api(u"GET"_s, u"/finance/overview"_s).body["data"];
        // unpaid also counts taxes without a due date, so the overview must list those as well.
        QCOMPARE(int(optionalList(member(overview, "upcoming"), "taxes").size()), unpaid);
        const QString pay = u"/finance/taxes/"_s + QString::number(pendingId) + u"/pay"_s;
        QCOMPARE(demo->api(u"POST"_s, pay, Json::object()).status, 200);
        QCOMPARE(asString(member(demo->api(u"POST"_s, pay, Json::object()).body, "code")), u"ALREADY_PAID"_s);
        const qsizetype paidNow = qsizetype(optionalList(demo->api(u"GET"_s, u"/finance/taxes?status=paid"_s).body, "data").size());
        const qsizetype pendingNow = qsizetype(optionalList(demo->api(u"GET"_s, u"/finance/taxes?status=pending"_s).body, "data").size());
        // The two statuses together must make up the whole list, so no tax may be in a third state
        // or be lost by paying. The one that was paid has moved from pending to paid.
        QCOMPARE(paidNow + pendingNow, qsizetype(taxes.size()));
        QCOMPARE(pendingNow, qsizetype(unpaid - 1));
        const DemoReply file = demo->api(u"GET"_s, u"/finance/taxes/export"_s);
        QVERIFY(file.contentType.startsWith("text/csv"));
        // As in the transactions export, one header line and no closing line break.
        QCOMPARE(qsizetype(file.bytes.split('\n').size() - 1), qsizetype(taxes.size()));
    }

    // A salary typed by hand gets its amounts from the rates; pay makes it paid
    // with today's date; the export takes the period and status.
    void salariesSavePayAndExport()
    {
        // The null fields make this a salary without a stored employee, account or pay date. The
        // filter on 2024-05 and paid further down must find this salary alone, so the seed may
        // hold no other paid one in that month.
        Json body = Json::object({{"employee_id", nullptr}, {"employee_name", "Narine Hovsepyan"}, {"position", "Intern"},
                                  {"period", "2024-05"}, {"gross_amount", 100000}, {"bonus", 0}, {"income_tax_rate", 20},
                                  {"social_rate", 5}, {"stamp_amount", 1500}, {"other_deductions", 0}, {"currency", "AMD"},
                                  {"account_id", nullptr}, {"pay_date", nullptr}, {"notes", ""}});
        const DemoReply made = demo->api(u"POST"_s, u"/finance/salaries"_s, body);
        QCOMPARE(made.status, 200);
        const Json salary = made.body["data"];
        // 100,000 less 20% (20,000), less 5% (5,000), less the stamp amount of 1,500 is 73,500,
        // which is 7,350,000 in hundredths.
        QCOMPARE(money::fromJson(member(salary, "net_amount")), 7350000);
        QCOMPARE(asString(member(salary, "status")), u"pending"_s);
        const QString pay = u"/finance/salaries/"_s + QString::number(asInt(member(salary, "id"))) + u"/pay"_s;
        QCOMPARE(demo->api(u"POST"_s, pay, Json::object()).status, 200);
        const Json listed = optionalList(demo->api(u"GET"_s, u"/finance/salaries?period=2024-05&status=paid"_s).body, "data");
        QCOMPARE(int(listed.size()), 1);
        // The salary was sent with a null pay date, so today's date can only come from paying it.
        QCOMPARE(asString(member(listed.front(), "pay_date")), QDate::currentDate().toString(Qt::ISODate));
        const DemoReply file = demo->api(u"GET"_s, u"/finance/salaries/export?period=2024-05&status=paid"_s);
        // Two pieces: the header and the one salary, with no line break after it.
        QCOMPARE(qsizetype(file.bytes.split('\n').size()), qsizetype(2));
        QVERIFY(file.bytes.contains("Narine Hovsepyan"));
    }

    // Monthly and piece-rate employees (one paid in dollars, one gone), this
    // month's open and settled work, and this month's two salaries made (of a
    // piece-rate and a monthly employee), due in the overview.
    void thePayrollSeed()
    {
        const QString month = QDate::currentDate().toString(u"yyyy-MM"_s);
        const Json active = optionalList(demo->api(u"GET"_s, u"/finance/employees?period="_s + month).body, "data");
        const Json all = optionalList(demo->api(u"GET"_s, u"/finance/employees?include_inactive=1&period="_s + month).body, "data");
        // Without include_inactive the list leaves out exactly one employee, the one who is gone.
        QCOMPARE(all.size(), active.size() + 1);
        QSet<QString> types, currencies;
        int generated = 0;
        qint64 pieceId = 0;
        for (const Json &e : active) {
            types.insert(asString(member(e, "salary_type")));
            currencies.insert(asString(member(e, "currency")));
            generated += !member(e, "period_salary_id").is_null();
            // Keeps a piece-rate employee who has no salary for the month yet, since the preview
            // checked at the end needs work that is still open.
            if (asString(member(e, "salary_type")) == u"piece" && member(e, "period_salary_id").is_null())
                pieceId = asInt(member(e, "id"));
        }
        QCOMPARE(types, (QSet<QString>{u"monthly"_s, u"piece"_s}));
        QVERIFY(currencies.contains(u"USD"_s));
        QCOMPARE(generated, 2);
        // A user of the company is on the payroll under the same name.
        bool aramListed = false;
        for (const Json &e : active)
            aramListed = aramListed || asString(member(e, "email")) == u"aram@kelo.am"_s;
        QVERIFY(aramListed);

        const Json salaries = optionalList(demo->api(u"GET"_s, u"/finance/salaries?status=pending"_s).body, "data");
        QCOMPARE(int(salaries.size()), 2);
        // The id is looked up through the salary's employee name instead of being fixed. It stays
        // 0 if no salary carries that name, and the check after the loop refuses that.
        qint64 karen = 0;
        for (const Json &salary : salaries) {
            QCOMPARE(asString(member(salary, "period")), month);
            if (asString(member(salary, "employee_name")) == u"Karen Mkrtchyan"_s)
                karen = asInt(member(salary, "employee_id"));
        }
        QVERIFY(karen > 0);
        const Json work = optionalList(demo->api(u"GET"_s, u"/finance/work-entries?employee_id="_s + QString::number(karen) + u"&period="_s + month).body, "data");
        QSet<bool> settled;
        for (const Json &entry : work)
            settled.insert(!member(entry, "salary_id").is_null());
        // An entry with a salary_id is settled. The set equals both values only if the month has
        // at least one settled and one open entry.
        QCOMPARE(settled, (QSet<bool>{true, false}));
        const Json overview = demo->api(u"GET"_s, u"/finance/overview"_s).body["data"];
        const Json &due = optionalList(member(overview, "upcoming"), "salaries");
        QCOMPARE(int(due.size()), 2);

        // The piece-rate employee without a salary: the preview is the open work less the deductions.
        const Json report = demo->api(u"GET"_s, u"/finance/employees/"_s + QString::number(pieceId) + u"/report?period="_s + month).body["data"];
        const Json preview = member(report, "preview");
        QCOMPARE(money::fromJson(member(preview, "gross_amount")), money::fromJson(member(member(report, "totals"), "unsettled_total")));
        // The net is worked out from the preview's own parts, so the check holds whatever rates
        // the employee has.
        QCOMPARE(money::fromJson(member(preview, "net_amount")),
                 money::fromJson(member(preview, "gross_amount")) - money::fromJson(member(preview, "income_tax_amount"))
                     - money::fromJson(member(preview, "social_amount")) - money::fromJson(member(preview, "stamp_amount")));
    }

    // The month's generation makes the salaries the salaries page lists; a second run skips them all.
    void generatingAMonth()
    {
        const QString month = QDate::currentDate().toString(u"yyyy-MM"_s);
        const qsizetype active = qsizetype(optionalList(demo->api(u"GET"_s, u"/finance/employees?period="_s + month).body, "data").size());
        const Json body = Json::object({{"period", month}});
        const DemoReply first = demo->api(u"POST"_s, u"/finance/employees/generate-salaries"_s, body);
        QCOMPARE(first.status, 200);
        const Json &created = optionalList(first.body["data"], "created");
        const Json &skipped = optionalList(first.body["data"], "skipped");
        // Each active employee must turn up once, as created or as skipped, so nobody is dropped
        // without a reason.
        QCOMPARE(qsizetype(created.size() + skipped.size()), active);
        // front() needs a list that is not empty; the two employees who already have a salary this
        // month see to that.
        QCOMPARE(asString(member(skipped.front(), "reason")), u"SALARY_EXISTS"_s);
        // The month's two salaries made before, and those made now.
        QCOMPARE(qsizetype(optionalList(demo->api(u"GET"_s, u"/finance/salaries?period="_s + month).body, "data").size()),
                 qsizetype(created.size()) + 2);
        const DemoReply again = demo->api(u"POST"_s, u"/finance/employees/generate-salaries"_s, body);
        QVERIFY(optionalList(again.body["data"], "created").empty());
        const Json one = Json::object({{"period", month}});
        // The call for a single employee refuses with the same code, but as an error of the reply
        // and not as a reason in a list. By now employee 1 has a salary, from the seed or from the
        // first run.
        const DemoReply single = demo->api(u"POST"_s, u"/finance/employees/1/generate-salary"_s, one);
        QCOMPARE(asString(member(single.body, "error")), u"SALARY_EXISTS"_s);
    }
};

// The Q_OBJECT class stands in a .cpp file, so the moc output has to be included here, after the
// class is complete.
KELO_TEST_MAIN(TestFinanceDemo)
#include "test_finance_demo.moc"

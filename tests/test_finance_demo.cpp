// The demo server's finance, for trying the finance pages by hand: balances
// that follow the transactions, a year of overview, the filtered totals, the
// CSV export with its name, the import with its counts and row errors; the
// payroll's employees, work and salaries, and the generation of a month.
#include "demo_fixture.h"
#include "test_main.h"

#include "models/readers.h"
#include "utils/money.h"

#include <QDate>
#include <QSet>

using namespace Qt::StringLiterals;
using namespace models;

class TestFinanceDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::DemoFixture> demo;

    Json allTransactions(const QString &query = QString())
    {
        const DemoReply reply = demo->api(u"GET"_s, u"/finance/transactions?limit=200"_s + query);
        return optionalList(reply.body, "data");
    }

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
    void init() { demo = std::make_unique<test::DemoFixture>(); }

    void balancesFollowTheTransactions()
    {
        const Json transactions = allTransactions();
        QVERIFY(transactions.size() >= 50);
        QSet<QString> types;
        int pending = 0;
        for (const Json &t : transactions) {
            types.insert(asString(member(t, "type")));
            pending += asString(member(t, "status")) == u"pending";
        }
        QCOMPARE(types, (QSet<QString>{u"income"_s, u"expense"_s, u"transfer"_s}));
        QVERIFY(pending > 0);

        const Json overview = demo->api(u"GET"_s, u"/finance/overview"_s).body["data"];
        const Json &accounts = optionalList(overview, "accounts");
        QSet<QString> currencies;
        for (const Json &account : accounts) {
            currencies.insert(asString(member(account, "currency")));
            const qint64 id = asInt(member(account, "id"));
            qint64 expected = money::fromJson(member(account, "opening_balance"));
            for (const Json &t : transactions) {
                if (asString(member(t, "status")) == u"pending")
                    continue;
                const qint64 amount = money::fromJson(member(t, "amount"));
                const QString type = asString(member(t, "type"));
                if (asInt(member(t, "account_id")) == id)
                    expected += type == u"income" ? amount : -amount;
                if (type == u"transfer" && asInt(member(t, "transfer_account_id")) == id)
                    expected += amount;
            }
            QCOMPARE(money::fromJson(member(account, "balance")), expected);
        }
        QVERIFY(currencies.contains(u"AMD"_s) && currencies.contains(u"USD"_s));
        QCOMPARE(int(optionalList(overview, "monthly").size()), 12);
        QVERIFY(!optionalList(overview, "expense_by_category").empty());
        QVERIFY(!optionalList(member(overview, "upcoming"), "recurring").empty());
    }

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
        for (const auto &[header, value] : reply.headers)
            named = named || (header.compare("Content-Disposition", Qt::CaseInsensitive) == 0 && value.contains(".csv"));
        QVERIFY(named);
        const QList<QByteArray> lines = reply.bytes.split('\n');
        QCOMPARE(qsizetype(lines.size() - 1), qsizetype(allTransactions(u"&type=transfer"_s).size()));
    }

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
        QCOMPARE(asInt(member(errors.front(), "row")), 3);
        QCOMPARE(qsizetype(allTransactions().size()), before + 2);
    }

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
        QCOMPARE(asString(member(reply.body, "error")), code);
    }

    // Monthly and piece-rate employees (one paid in dollars, one gone), this
    // month's open and settled work, and the one salary made, due in the overview.
    void thePayrollSeed()
    {
        const QString month = QDate::currentDate().toString(u"yyyy-MM"_s);
        const Json active = optionalList(demo->api(u"GET"_s, u"/finance/employees?period="_s + month).body, "data");
        const Json all = optionalList(demo->api(u"GET"_s, u"/finance/employees?include_inactive=1&period="_s + month).body, "data");
        QCOMPARE(all.size(), active.size() + 1);
        QSet<QString> types, currencies;
        int generated = 0;
        qint64 pieceId = 0;
        for (const Json &e : active) {
            types.insert(asString(member(e, "salary_type")));
            currencies.insert(asString(member(e, "currency")));
            generated += !member(e, "period_salary_id").is_null();
            if (asString(member(e, "salary_type")) == u"piece" && member(e, "period_salary_id").is_null())
                pieceId = asInt(member(e, "id"));
        }
        QCOMPARE(types, (QSet<QString>{u"monthly"_s, u"piece"_s}));
        QVERIFY(currencies.contains(u"USD"_s));
        QCOMPARE(generated, 1);
        // A user of the company is on the payroll under the same name.
        bool aramListed = false;
        for (const Json &e : active)
            aramListed = aramListed || asString(member(e, "email")) == u"aram@kelo.am"_s;
        QVERIFY(aramListed);

        const Json salaries = optionalList(demo->api(u"GET"_s, u"/finance/salaries"_s).body, "data");
        QCOMPARE(int(salaries.size()), 1);
        const qint64 karen = asInt(member(salaries.front(), "employee_id"));
        const Json work = optionalList(demo->api(u"GET"_s, u"/finance/work-entries?employee_id="_s + QString::number(karen) + u"&period="_s + month).body, "data");
        QSet<bool> settled;
        for (const Json &entry : work)
            settled.insert(!member(entry, "salary_id").is_null());
        QCOMPARE(settled, (QSet<bool>{true, false}));
        const Json overview = demo->api(u"GET"_s, u"/finance/overview"_s).body["data"];
        const Json &due = optionalList(member(overview, "upcoming"), "salaries");
        QCOMPARE(int(due.size()), 1);
        QCOMPARE(member(due.front(), "employee_name"), member(salaries.front(), "employee_name"));

        // The piece-rate employee without a salary: the preview is the open work less the deductions.
        const Json report = demo->api(u"GET"_s, u"/finance/employees/"_s + QString::number(pieceId) + u"/report?period="_s + month).body["data"];
        const Json preview = member(report, "preview");
        QCOMPARE(money::fromJson(member(preview, "gross_amount")), money::fromJson(member(member(report, "totals"), "unsettled_total")));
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
        QCOMPARE(qsizetype(created.size() + skipped.size()), active);
        QCOMPARE(asString(member(skipped.front(), "reason")), u"SALARY_EXISTS"_s);
        QCOMPARE(qsizetype(optionalList(demo->api(u"GET"_s, u"/finance/salaries"_s).body, "data").size()), qsizetype(created.size()) + 1);
        const DemoReply again = demo->api(u"POST"_s, u"/finance/employees/generate-salaries"_s, body);
        QVERIFY(optionalList(again.body["data"], "created").empty());
        const Json one = Json::object({{"period", month}});
        const DemoReply single = demo->api(u"POST"_s, u"/finance/employees/1/generate-salary"_s, one);
        QCOMPARE(asString(member(single.body, "error")), u"SALARY_EXISTS"_s);
    }
};

KELO_TEST_MAIN(TestFinanceDemo)
#include "test_finance_demo.moc"

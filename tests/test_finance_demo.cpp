// The demo server's finance, for trying the finance pages by hand: balances
// that follow the transactions, a year of overview, the filtered totals, the
// CSV export with its name, the import with its counts and row errors.
#include "demo_fixture.h"
#include "test_main.h"

#include "models/readers.h"
#include "utils/money.h"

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
};

KELO_TEST_MAIN(TestFinanceDemo)
#include "test_finance_demo.moc"

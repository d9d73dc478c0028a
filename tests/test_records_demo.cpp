// The demo's figures agree with the lists they summarise: a customer's
// financial summary with that customer's orders and payments, the payments
// report with the transactions list, and what the notifications and the
// assistant name with orders that exist.
#include "demo_fixture.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "models/readers.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString GET = u"GET"_s;
const QString POST = u"POST"_s;

// Rows the predicate turns down add nothing, and a list without a match gives 0. A comparison of
// two such sums can therefore pass on no data, so callers first check that there is something to
// add up.
double sumOf(const Json &rows, const std::function<bool(const Json &)> &counted, const char *key)
{
    double sum = 0;
    for (const Json &row : rows) {
        if (counted(row))
            sum += models::asDouble(row[key]);
    }
    return sum;
}

} // namespace

// Every test builds its own DemoFixture, reads the lists through the demo's API and works the
// expected figure out from those rows. No amount is written down here except the zeros of a
// settled customer, so demo records can change as long as summary and lists change together.
class TestRecordsDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // John Miller's order came back whole: he owes nothing and got back what he paid.
    void aCustomerSummaryMatchesTheRecords()
    {
        test::DemoFixture demo;
        const qint64 john = 112;
        const Json summary = demo.api(GET, u"/customer-interactions/transactions/customer-summary/112"_s).body["data"];
        const Json orders = demo.api(GET, u"/customer-interactions/orders?contact_id=112"_s).body["data"];
        const Json payments = demo.api(GET, u"/customer-interactions/transactions?contact_id=112"_s).body["data"];
        // With both lists empty the sums below would be 0 and could match an equally empty
        // summary.
        QVERIFY(!orders.empty() && !payments.empty());
        // The contact is checked again on the rows although the query already names it, so another
        // customer's row in the reply cannot slip into the sum. The type pointer is captured as it
        // is, which is fine for the string literals passed here.
        const auto of = [john](const char *type) {
            return [john, type](const Json &t) {
                return models::asInt(t["contact_id"]) == john && models::asString(t["transaction_type"]) == QLatin1String(type)
                       && models::asString(t["status"]) == u"completed";
            };
        };
        QCOMPARE(models::asDouble(summary["total_payment"]), sumOf(payments, of("payment"), "amount"));
        QCOMPARE(models::asDouble(summary["total_refund"]), sumOf(payments, of("refund"), "amount"));
        // QCOMPARE allows doubles a relative tolerance, which shrinks to nothing against 0: these
        // two must be exactly zero.
        QCOMPARE(models::asDouble(summary["total_debit"]), 0.0);
        QCOMPARE(models::asDouble(summary["balance"]), 0.0);
    }

    void thePaymentsReportSumsTheTransactions()
    {
        test::DemoFixture demo;
        const Json transactions = demo.api(GET, u"/customer-interactions/transactions?limit=50"_s).body["data"];
        // Other currencies, refunds and unfinished payments stay out, so the sum covers the same
        // money as the report's received_amd figure. It also covers just the rows returned: a demo
        // list that outgrew the 50 asked for could leave payments out.
        const double received = sumOf(transactions, [](const Json &t) {
            return models::asString(t["currency"]) == u"AMD" && models::asString(t["transaction_type"]) == u"payment"
                   && models::asString(t["status"]) == u"completed";
        }, "amount");
        QVERIFY(received > 0);
        const Json reports = demo.api(GET, u"/reports"_s).body["data"];
        // The report is found by its name, and 0 stands for not found.
        qint64 paymentsReport = 0;
        for (const Json &report : reports) {
            if (models::asString(report["name"]) == u"Payments overview")
                paymentsReport = models::asInt(report["id"]);
        }
        QVERIFY(paymentsReport);
        const Json blocks = demo.api(POST, u"/reports/%1/run"_s.arg(paymentsReport)).body["data"]["blocks"];
        // An optional keeps a report without the received_amd column apart from one that shows 0.
        // All blocks are searched, so the figure may move to another block without breaking the
        // test.
        std::optional<double> shown;
        for (const Json &block : blocks) {
            for (const Json &row : models::member(block, "data")) {
                if (row.contains("received_amd"))
                    shown = models::asDouble(row["received_amd"]);
            }
        }
        QVERIFY(shown);
        QCOMPARE(*shown, received);
    }

    // Every kind of entry the activity log holds has a label of its own in each language.
    void everyActivityTypeHasALabel()
    {
        test::DemoFixture demo;
        const Json entries = demo.api(GET, u"/customer-interactions/activity-log?limit=50"_s).body["data"];
        QSet<QString> types;
        for (const Json &entry : entries)
            types.insert(models::asString(entry["activity_type"]));
        QVERIFY(types.size() >= 3);
        for (const QString &type : types) {
            const QString key = u"actl.type."_s + type;
            // The empty fallback marks a missing label: an entry of type "x" looks up
            // "actl.type.x" and fails if nothing but the fallback comes back. A blank label fails
            // as well.
            QVERIFY2(i18n::trOr(key, QString()) != QString(), qPrintable(key));
        }
    }

    // Every order number the notifications and the assistant's answers name is an order of the list.
    void namedOrdersExist()
    {
        test::DemoFixture demo;
        QSet<QString> numbers;
        const Json orders = demo.api(GET, u"/customer-interactions/orders?limit=50"_s).body["data"];
        for (const Json &order : orders)
            numbers.insert(models::asString(order["order_number"]));
        QStringList texts;
        const Json notifications = demo.api(GET, u"/notifications?limit=50"_s).body["data"];
        for (const Json &n : notifications)
            texts << models::asString(n["title"]) + u' ' + models::asString(n["message"]);
        Json ask = Json::object();
        ask["message"] = "Mark the order as paid";
        // The whole reply is searched as JSON text, so a number counts in whichever field the
        // assistant puts it.
        texts << QString::fromStdString(demo.call(POST, u"/api/chat/message"_s, ask).body.dump());
        // Two spellings match: "ORD-1234-5678" and "#1234". The word boundary keeps "#12345" from
        // being read as "#1234". The captured text includes its prefix, and must equal a listed
        // order number in that form.
        static const QRegularExpression orderNumber(u"ORD-\\d{4}-\\d{4}|#\\d{4}\\b"_s);
        qsizetype named = 0;
        for (const QString &text : texts) {
            for (auto it = orderNumber.globalMatch(text); it.hasNext();) {
                const QString number = it.next().captured();
                QVERIFY2(numbers.contains(number), qPrintable(number + u" in "_s + text.left(120)));
                ++named;
            }
        }
        // Mentions are counted, not distinct orders, so one order named twice counts as two.
        // Without this floor, texts that name no order at all would pass.
        QVERIFY2(named >= 4, qPrintable(texts.join(u"\n").left(1500)));
    }
};

KELO_TEST_MAIN(TestRecordsDemo)
#include "test_records_demo.moc"

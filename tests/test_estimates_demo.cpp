// The demo server's sales estimates, for trying the estimate screens by hand:
// eight estimates in every status, newest first, their statistics, the
// reference data of the editor drawn from the seeded contacts and the active
// suppliers' catalogs and published prices, lines priced from those prices
// and summed as the editor sums them, saves that a stale lock version cannot
// pass, and the status changes the view offers.
#include "demo_fixture.h"
#include "test_main.h"

#include "models/estimate_lines.h"
#include "models/estimates.h"
#include "models/readers.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;
using namespace models;

namespace {

// Rounds to two decimals, halves away from zero, so 10.126 becomes 10.13. The tests apply it to
// sums worked out here before comparing them with the amounts the server reports.
double cents(double amount) { return std::round(amount * 100) / 100; }

// The body the editor sends for a stored estimate, with the lock version given.
Json editBody(const Json &estimate, qint64 lockVersion)
{
    // Only the fields named here go back to the server; the status, number and totals of the
    // stored estimate are left out. Each line passes through EstimateLine and back, so the body
    // has the shape the editor's own model writes, read in the estimate's base currency.
    Json body = Json::object();
    for (const char *key : {"contact_id", "title", "project_name", "project_address", "base_currency", "valid_until",
                            "notes", "customer_notes"})
        body[key] = member(estimate, key);
    // Passed in rather than copied from the estimate, so a caller decides which version the save
    // claims to be based on.
    body["lock_version"] = lockVersion;
    Json items = Json::array();
    for (const Json &line : member(estimate, "items"))
        items.push_back(EstimateLine::fromJson(line, textAt(estimate, "base_currency")).toJson());
    body["items"] = items;
    return body;
}

} // namespace

// QtTest runs the private slots as tests; the helpers above them are ordinary members and are not
// run on their own. The fixture is shared by the helpers and replaced before each test.
class TestEstimatesDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::DemoFixture> demo;

    // The target is appended as it stands, so it must begin with "/" or "?", or be empty for the
    // collection itself. Without a body, a JSON null is passed on.
    DemoReply root(const QString &method, const QString &target, Json body = nullptr)
    {
        return demo->call(method, u"/api/company/estimates"_s + target, std::move(body));
    }

    // The default limit of 20 is above the eight seeded estimates, so a single page holds the
    // whole list and callers need no paging.
    QList<Json> listed(const QString &query = u"?page=1&limit=20&sort=created_at&order=desc"_s)
    {
        const DemoReply reply = root(u"GET"_s, query);
        QList<Json> rows;
        for (const Json &row : optionalList(reply.body, "data"))
            rows.append(row);
        return rows;
    }

    // The id of the first listed estimate in that status.
    qint64 firstIn(const char *status)
    {
        // Follows the list's order, newest first, so the newest match wins. A result of 0 means
        // that no estimate has the status.
        for (const Json &row : listed()) {
            if (textAt(row, "status") == QLatin1String(status))
                return asInt(member(row, "id"));
        }
        return 0;
    }

private Q_SLOTS:
    // QtTest calls this before every test function and again before every data row. The fixed
    // counts rely on a new fixture each time, since some tests delete an estimate or change its
    // status.
    void init() { demo = std::make_unique<test::DemoFixture>(); }

    void eightEstimatesInEveryStatusNewestFirst()
    {
        const DemoReply reply = root(u"GET"_s, u"?page=1&limit=20&sort=created_at&order=desc"_s);
        QCOMPARE(reply.status, 200);
        QCOMPARE(asInt(member(member(reply.body, "pagination"), "total")), 8);
        const QList<Json> rows = listed();
        QSet<QString> statuses;
        // Sorts after any timestamp that starts with an earlier year, so the first row passes. The
        // comparison is on text, and equal timestamps are allowed.
        QString previous = u"9999"_s;
        for (const Json &row : rows) {
            statuses.insert(textAt(row, "status"));
            QVERIFY(textAt(row, "created_at") <= previous);
            previous = textAt(row, "created_at");
            // A list row carries the number of lines but not the lines themselves; a test that
            // needs them fetches the estimate by its id.
            QVERIFY(!row.contains("items"));
            QVERIFY(asInt(member(row, "items_count")) > 0);
            QVERIFY(asDouble(member(row, "total_amount")) > 0);
            QVERIFY(!textAt(row, "estimate_number").isEmpty());
        }
        // Comparing whole sets fails on a missing status as well as on an unexpected one.
        QCOMPARE(statuses, (QSet<QString>{u"draft"_s, u"sent"_s, u"accepted"_s, u"rejected"_s, u"expired"_s}));
        QCOMPARE(listed(u"?status=sent"_s).size(), 2);
        QCOMPARE(listed(u"?search=lighting"_s).size(), 2);
    }

    void theStatisticsCountTheList()
    {
        const Json stats = member(root(u"GET"_s, u"/stats"_s).body, "data");
        // Both tables are built from the listed rows, giving figures independent of the statistics
        // reply. Accepted amounts are kept per currency because sums in different currencies
        // cannot be added together.
        QHash<QString, int> counted;
        QHash<QString, double> accepted;
        for (const Json &row : listed()) {
            ++counted[textAt(row, "status")];
            if (textAt(row, "status") == u"accepted")
                accepted[textAt(row, "base_currency")] += asDouble(member(row, "total_amount"));
        }
        QCOMPARE(asInt(member(stats, "total")), 8);
        for (const char *status : {"draft", "sent", "accepted"})
            QCOMPARE(asInt(member(stats, status)), counted.value(QString::fromLatin1(status)));
        const EstimateStats read = EstimateStats::fromData(stats);
        // Checked before the loop, which would pass without comparing anything if the list were
        // empty.
        QCOMPARE(read.acceptedTotals.size(), 2);
        for (const AcceptedTotal &sum : read.acceptedTotals)
            QCOMPARE(*sum.amount, cents(accepted.value(sum.currency)));
    }

    void theReferenceDataComeFromTheSeededCompany()
    {
        const Json data = member(root(u"GET"_s, u"/reference-data"_s).body, "data");
        const EstimateReference ref = EstimateReference::fromData(data);
        QVERIFY(ref.contacts.size() >= 6);
        QSet<QString> suppliers;
        for (const EstimateSupplierChoice &s : ref.suppliers)
            suppliers.insert(s.id);
        // Only active suppliers: 5 is inactive, 6 blocked.
        QVERIFY(suppliers.contains(u"1"_s));
        QVERIFY(!suppliers.contains(u"5"_s) && !suppliers.contains(u"6"_s));
        QSet<QString> items;
        for (const EstimateCatalogChoice &item : ref.catalogItems) {
            // Together with the price check below this ties the whole chain: a price belongs to a
            // listed catalog item, and that item to a listed supplier.
            QVERIFY2(suppliers.contains(item.supplierId), qPrintable(item.label));
            items.insert(item.id);
        }
        QVERIFY(!ref.priceItems.isEmpty());
        // Walks the raw reply, where the catalog item id is read as a number, hence the conversion
        // to text before looking it up among the parsed ids.
        for (const Json &price : optionalList(data, "price_items")) {
            QVERIFY(items.contains(QString::number(asInt(member(price, "catalog_item_id")))));
            QVERIFY(asDouble(member(price, "landed_cost")) >= asDouble(member(price, "unit_price")));
        }
    }

    void theLinesArePricedFromThePublishedPrices()
    {
        const Json data = member(root(u"GET"_s, u"/reference-data"_s).body, "data");
        // Landed cost by price id, the figure that each estimate line's cost snapshot must equal.
        QHash<qint64, double> landed;
        for (const Json &price : optionalList(data, "price_items"))
            landed.insert(asInt(member(price, "id")), asDouble(member(price, "landed_cost")));
        int priced = 0;
        for (const Json &row : listed()) {
            const Json estimate = member(root(u"GET"_s, u"/"_s + textAt(row, "id")).body, "data");
            const QString currency = textAt(estimate, "base_currency");
            QList<EstimateLine> lines;
            for (const Json &line : member(estimate, "items")) {
                const qint64 priceId = asInt(member(line, "supplier_price_list_item_id"));
                // Has to come before the lookup below, because QHash::value returns 0 for an
                // unknown id and would hide a line that points at no published price.
                QVERIFY2(landed.contains(priceId), qPrintable(textAt(line, "description")));
                QCOMPARE(asDouble(member(line, "cost_price_snapshot")), landed.value(priceId));
                QVERIFY(!textAt(line, "supplier_name_snapshot").isEmpty());
                const EstimateLine read = EstimateLine::fromJson(line, currency);
                // The line is computed again by the editor's model and rounded to cents, then held
                // against the stored sale total.
                QCOMPARE(asDouble(member(line, "sale_total")), cents(read.compute().total));
                lines.append(read);
                ++priced;
            }
            // The server's figures are the editor's sums.
            const EstimateTotals sums = estimate_lines::totalsOf(lines);
            QCOMPARE(asDouble(member(estimate, "total_amount")), cents(sums.total));
            QCOMPARE(asDouble(member(estimate, "tax_total")), cents(sums.tax));
            QCOMPARE(asInt(member(estimate, "items_count")), lines.size());
        }
        // Eight estimates with one line each would give only 8, so this also demands that some
        // have several, and it fails if the loops above ran over nothing.
        QVERIFY(priced >= 12);
    }

    void aStaleLockVersionIsRefused()
    {
        const qint64 id = firstIn("draft");
        const Json estimate = member(root(u"GET"_s, u"/"_s + QString::number(id)).body, "data");
        const qint64 version = asInt(member(estimate, "lock_version"));
        // The body keeps the version it was built with and is sent twice. If that is 1, the first
        // save moves the estimate to 2, and the second still claims 1 and gets 409.
        Json body = editBody(estimate, version);
        body["title"] = "Kitchen renovation, second floor";
        const DemoReply saved = root(u"PUT"_s, u"/"_s + QString::number(id), body);
        QCOMPARE(saved.status, 200);
        QCOMPARE(asInt(member(member(saved.body, "data"), "lock_version")), version + 1);
        // The same version again: someone saved meanwhile.
        const DemoReply stale = root(u"PUT"_s, u"/"_s + QString::number(id), body);
        QCOMPARE(stale.status, 409);
        QVERIFY(!textAt(stale.body, "error").isEmpty());
        // Fetched anew, so the title is checked in what the server stored and not just in the
        // reply to the save.
        QCOMPARE(textAt(member(root(u"GET"_s, u"/"_s + QString::number(id)).body, "data"), "title"),
                 u"Kitchen renovation, second floor"_s);
    }

    void onlyADraftIsSavedOrDeleted()
    {
        const qint64 sent = firstIn("sent");
        const Json estimate = member(root(u"GET"_s, u"/"_s + QString::number(sent)).body, "data");
        // Sends the current lock version, so the 409 comes from the status and not from a stale
        // version.
        QCOMPARE(root(u"PUT"_s, u"/"_s + QString::number(sent), editBody(estimate, asInt(member(estimate, "lock_version")))).status, 409);
        QCOMPARE(root(u"DELETE"_s, u"/"_s + QString::number(sent)).status, 409);
        const qint64 draft = firstIn("draft");
        QCOMPARE(root(u"DELETE"_s, u"/"_s + QString::number(draft)).status, 200);
        // Eight less the deleted draft; the sent estimate whose deletion was refused is still
        // counted.
        QCOMPARE(listed().size(), 7);
    }

    void aNewEstimateIsPricedAndNumbered()
    {
        // 10 tiles at 5 cost 50, and a 20 percent markup makes 60, the total expected below. Line
        // and estimate are both in AMD, and the exchange rate is left blank.
        EstimateLine line = EstimateLine::empty(u"AMD"_s);
        line.description = u"Tiles"_s;
        line.quantity = u"10"_s;
        line.costPrice = u"5"_s;
        line.exchangeRate = QString();
        line.markupPct = u"20"_s;
        Json body = Json::object({{"contact_id", nullptr}, {"title", "Roof"}, {"base_currency", "AMD"}});
        body["items"] = Json::array({line.toJson()});
        const DemoReply made = root(u"POST"_s, QString(), body);
        QCOMPARE(made.status, 200);
        const Json row = member(made.body, "data");
        QCOMPARE(textAt(row, "status"), u"draft"_s);
        QCOMPARE(asInt(member(row, "lock_version")), 1);
        QCOMPARE(asDouble(member(row, "total_amount")), 60.0);
        QVERIFY(textAt(row, "estimate_number").startsWith(u"EST-"));
        // The rest of the body is what the server has just accepted, so the 422 is due to the
        // decimal comma in the quantity.
        body["items"][0]["quantity"] = "1,5";
        QCOMPARE(root(u"POST"_s, QString(), body).status, 422);
    }

    // QtTest pairs this table with the test of the same name by the _data suffix. The status
    // column is the HTTP code expected, not an estimate status.
    void theStatusChangesTheViewOffers_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("status");
        QTest::newRow("a draft is sent") << u"draft"_s << u"sent"_s << 200;
        QTest::newRow("a draft expires") << u"draft"_s << u"expired"_s << 200;
        QTest::newRow("a sent one is accepted") << u"sent"_s << u"accepted"_s << 200;
        QTest::newRow("a sent one is rejected") << u"sent"_s << u"rejected"_s << 200;
        QTest::newRow("a draft is not accepted") << u"draft"_s << u"accepted"_s << 409;
        QTest::newRow("an accepted one stays") << u"accepted"_s << u"draft"_s << 409;
    }
    void theStatusChangesTheViewOffers()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, status);
        // The temporary byte array lives until the end of this full expression, so the pointer
        // stays valid during the call.
        const qint64 id = firstIn(from.toLatin1().constData());
        QVERIFY(id > 0);
        const DemoReply changed = root(u"PATCH"_s, u"/%1/status"_s.arg(id), Json::object({{"status", to}}));
        QCOMPARE(changed.status, status);
        // After a refusal the estimate must still have its old status, so a 409 that changed it
        // anyway would fail here.
        QCOMPARE(textAt(member(root(u"GET"_s, u"/"_s + QString::number(id)).body, "data"), "status"), status == 200 ? to : from);
        if (status == 200)
            QCOMPARE(textAt(member(changed.body, "data"), "status"), to);
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in a source
// file, and it must come after that class.
KELO_TEST_MAIN(TestEstimatesDemo)
#include "test_estimates_demo.moc"

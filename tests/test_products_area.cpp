// The product area objects without a window: what the catalogue asks for when
// it starts, its pages, the latest filter winning, deletes and their reload
// rules, the export's query, one product's detail, and the readers of a
// product object.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "product_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/products/product_area.h"
#include "areas/products/products_area.h"
#include "utils/json_metatype.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::products;

namespace {

// Keeps the order of the list, so a comparison of ids checks the sorting and appending of rows as
// well as which rows are there.
QList<qint64> idsOf(const QList<Product> &products)
{
    QList<qint64> ids;
    for (const Product &p : products)
        ids.append(p.id);
    return ids;
}

} // namespace

// The test fixture supplies the fake server, the record of requests and the sign-in, and this
// class adds one catalogue under test. Qt Test calls init() and cleanup() around each data row, so
// a row never sees the catalogue or the routes of the one before it.
class TestProductsArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<ProductsArea> area_;
    // The product handler reads these rows when a request arrives, not when the route is set. A
    // test that wants other rows assigns them before start(), because the first page is asked for
    // there.
    QList<Json> rows;
    bool paginated = true;

    // The catalogue paged by the request; a count asks for one row and gets its total.
    void routes()
    {
        // A page load and a count go to the same path and differ only in their limit, so the limit
        // is looked at first. For a count, is_active is tested before is_featured: a request with
        // is_active gets 40, one with only is_featured gets 7, and one with neither gets 52. Three
        // distinct totals let a test see which count landed in which place.
        server->respond(GET, kProducts, [this](const test::RecordedRequest &r) {
            if (r.queryValue(u"limit"_s) == u"1") {
                const qint64 total = r.hasQuery(u"is_active"_s) ? 40 : r.hasQuery(u"is_featured"_s) ? 7 : 52;
                return test::ScriptedReply::json(test::pageReply(Json::array(), 1, total, total));
            }
            // This reply wraps the rows alone, without the paging that pageOf() adds. The
            // catalogue then has nothing that tells it of a further page.
            if (!paginated)
                return test::ScriptedReply::json(test::envelope(test::arrayOf(rows)));
            return test::ScriptedReply::json(test::pageOf(rows, r));
        });
        server->onJson(GET, kCategories, test::j(kTwoCategories));
    }

    // A started catalogue whose page, counts and categories are in.
    [[nodiscard]] bool start()
    {
        // The order matters: sign in, then set the routes, then start, because start() sends its
        // requests at once and they need both a session and an answer. A false result goes back to
        // the caller's QVERIFY, since a QVERIFY in here would leave just this helper and let the
        // test run on.
        if (!signIn(u"manager"_s, kEveryRight))
            return false;
        routes();
        area_ = std::make_unique<ProductsArea>();
        area_->start();
        // The page, the counts and the categories come in separate replies, so the end of the page
        // load is not enough. Index 2 is the featured count, the last of the three asked for, and
        // 2 is the number of categories in the scripted reply.
        return QTest::qWaitFor([this] {
            return !area_->isLoading() && area_->counts()[2].has_value() && area_->categories().size() == 2;
        });
    }

    // Page loads are picked out of the product requests, leaving the counts aside. lastQuery()
    // takes the last of them and so needs at least one load to have been sent. countsAsked() is
    // the remainder: after a start there are 4 product requests and 1 load, which gives 3 counts.
    QList<test::RecordedRequest> loads() const { return pageLoads(requests(GET, kProducts)); }
    QStringList lastQuery() const { return test::queryItemsOf(loads().constLast()); }
    int countsAsked() const { return int(requests(GET, kProducts).size() - loads().size()); }

private Q_SLOTS:
    void init()
    {
        // The test object lives through all the cases, so values a case has changed are put back
        // here. Three rows fit in one page of 25, which keeps a plain start free of further pages.
        startClient();
        rows = productRows(3);
        paginated = true;
    }

    void cleanup()
    {
        // The catalogue goes before the client is ended, so it does not outlive the session it was
        // started in.
        area_.reset();
        endClient();
    }

    // ---- The catalogue ---------------------------------------------------------------------

    void startAsksForThePageTheCountsAndTheCategories()
    {
        QVERIFY(start());
        QCOMPARE(loads().size(), 1);
        QCOMPARE(lastQuery(), (QStringList{u"page=1"_s, u"limit=25"_s}));
        // The counts are gathered in the order they were sent, so the comparison below fixes their
        // order as well as their filters. Counts{52, 40, 7} follows that same order: the total,
        // the active products, the featured ones.
        QStringList counts;
        for (const test::RecordedRequest &r : requests(GET, kProducts)) {
            if (r.queryValue(u"limit"_s) == u"1")
                counts.append(test::queryItemsOf(r).join(u'&'));
        }
        QCOMPARE(counts, (QStringList{u"limit=1"_s, u"is_active=true&limit=1"_s, u"is_featured=true&limit=1"_s}));
        QCOMPARE(area_->counts(), (ProductsArea::Counts{52, 40, 7}));
        QCOMPARE(requests(GET, kCategories).size(), 1);
        QCOMPARE(area_->categories().first().categoryName, u"Bakery"_s);
        QCOMPARE(area_->categories().first().productsCount, 12);
        QCOMPARE(idsOf(area_->products()), (QList<qint64>{1, 2, 3}));
    }

    // A failed read of the categories keeps the ones the chips show.
    void failedCategoriesKeepWhatWasRead()
    {
        QVERIFY(start());
        // The new route replaces the good answer after the start has read it, so the reload alone
        // meets the failure.
        server->onJson(GET, kCategories, test::failure("down"), 500);
        area_->reloadAll();
        // The start made the first categories request, so the second one belongs to reloadAll().
        // Without this wait the size could be checked before the failed reply has arrived, and the
        // test would pass without having tested anything.
        QVERIFY(taken->waitFor(GET, kCategories, 2));
        QTRY_VERIFY(!area_->isLoading());
        QCOMPARE(area_->categories().size(), 2);
    }

    void pages_data()
    {
        QTest::addColumn<bool>("paginated");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("firstPage");
        QTest::addColumn<bool>("more");
        // With 30 rows and a limit of 25, the first page holds 25 and the second the remaining 5.
        // The other row has exactly 25 products and no paging in the reply: a full page by itself
        // must not be taken as a sign that more follow.
        QTest::newRow("pages appended") << true << 30 << 25 << true;
        QTest::newRow("no pagination, no more") << false << 25 << 25 << false;
    }
    void pages()
    {
        QFETCH(bool, paginated);
        QFETCH(int, count);
        QFETCH(int, firstPage);
        QFETCH(bool, more);
        // QFETCH declares a local variable that hides the member of the same name, so the member
        // needs this->. It has to be set before start(), which sends the first page request.
        this->paginated = paginated;
        rows = productRows(count);
        QVERIFY(start());
        QCOMPARE(area_->products().size(), firstPage);
        QCOMPARE(area_->hasMore(), more);
        area_->fetchMore();
        // Index 25 is the first row of the second page. Its id of 26 shows that the new rows were
        // added after the old ones and did not replace them. The second fetchMore() then runs with
        // no page left, the state the other data row is in from the beginning.
        if (more) {
            QTRY_VERIFY(loads().size() == 2 && !area_->isLoading());
            QCOMPARE(lastQuery(), (QStringList{u"page=2"_s, u"limit=25"_s}));
            QCOMPARE(area_->products().size(), count);
            QCOMPARE(area_->products().at(25).id, 26);
            QVERIFY(!area_->hasMore());
            area_->fetchMore();
        }
        // No page remains: nothing is asked for.
        QVERIFY(!area_->isLoading());
        QCOMPARE(loads().size(), more ? 2 : 1);
    }

    // A filter change during a page load supersedes it: the reply in flight
    // is dropped, never shown, and the newer query runs after it.
    void aFilterChangeDuringALoadSupersedesIt()
    {
        QVERIFY(start());
        // The routes of the start are removed, so product requests are answered by the held reply
        // below and by nothing else. The test can then decide when each load ends.
        server->clearRoutes();
        server->respond(GET, kProducts, [](const test::RecordedRequest &r) {
            // The ids tell the two queries apart: the request for category 4 gets the single
            // product 90, the one without it gets 50 and 51. Whatever the catalogue shows can be
            // traced to the query it came from.
            const bool deli = r.queryValue(u"category_id"_s) == u"4"_s;
            const QList<Json> page = deli ? productRows(1, 90) : productRows(2, 50);
            return test::ScriptedReply::json(test::pageReply(test::arrayOf(page), 1, 1, page.size())).held();
        });
        // The end state alone would not reveal a superseded page that was shown for a moment, so
        // the ids are noted at each changed signal and looked through at the end.
        QList<QList<qint64>> seen;
        connect(area_.get(), &ProductsArea::changed, this, [this, &seen] { seen.append(idsOf(area_->products())); });
        ProductFilters filters;
        filters.featured = true;
        area_->setFilters(filters);
        // The first filter's request must have reached the server before the filters change again.
        // Otherwise there would be no load in flight to supersede.
        QVERIFY(server->waitForHeld(1));
        filters.categoryId = 4;
        area_->setFilters(filters);
        // Counted before the release, so the wait below is for the superseded reply and is not met
        // by those of the start. The newer query is held in its turn, which lets its address be
        // checked before its answer is let through.
        const int takenBefore = taken->count(GET, kProducts);
        QVERIFY(server->release(GET, kProducts));
        QVERIFY(taken->waitFor(GET, kProducts, takenBefore + 1));
        QVERIFY(server->waitForHeld(1));
        QCOMPARE(lastQuery(), (QStringList{u"page=1"_s, u"limit=25"_s, u"category_id=4"_s, u"is_featured=true"_s}));
        QVERIFY(server->release(GET, kProducts));
        QTRY_VERIFY(!area_->isLoading());
        QCOMPARE(idsOf(area_->products()), (QList<qint64>{90}));
        // Three loads: the one of the start, the featured query that was superseded, and the query
        // with both filters.
        QCOMPARE(loads().size(), 3);
        QVERIFY(!seen.isEmpty());
        // std::as_const keeps the range loop from detaching the list, which Qt's containers do
        // when a shared one is iterated without const.
        for (const QList<qint64> &ids : std::as_const(seen))
            QVERIFY2(!ids.contains(50) && !ids.contains(51), "a superseded page was shown");
    }

    void deleteProduct_data()
    {
        QTest::addColumn<int>("status");
        // An invalid QVariant stands for no refusal. The test uses it to choose the reply and what
        // it expects afterwards.
        QTest::addColumn<QVariant>("refusal");
        QTest::newRow("deleted") << 200 << QVariant();
        QTest::newRow("refused") << 409 << QVariant(u"In use by an order"_s);
    }
    // A delete reloads the list only; a refusal reloads nothing.
    void deleteProduct()
    {
        QFETCH(int, status);
        QFETCH(QVariant, refusal);
        QVERIFY(start());
        server->onJson(DELETE, kProducts + u"/2"_s,
                       refusal.isValid() ? test::failure(refusal.toString().toUtf8().constData()) : test::envelope(nullptr),
                       status);
        // A refusal by the server is an answer, not a failed call: the outcome is ok in both rows,
        // and the server's message is found in its value.
        const auto outcome = test::await(area_->deleteProduct(2));
        QVERIFY(outcome.ok());
        QCOMPARE(test::orNull(*outcome.value), refusal);
        QCOMPARE(requests(DELETE, kProducts + u"/2"_s).size(), 1);
        // The reload is waited for just where one is due. waitForIdle() then gives an unwanted
        // request time to show up before the counting, since a check made at once could miss it.
        // The 3 counts and 1 categories request are those of the start.
        if (!refusal.isValid())
            QTRY_VERIFY(loads().size() == 2 && !area_->isLoading());
        QVERIFY(taken->waitForIdle());
        QCOMPARE(loads().size(), refusal.isValid() ? 1 : 2);
        QCOMPARE(countsAsked(), 3);
        QCOMPARE(requests(GET, kCategories).size(), 1);
    }

    void bulkDelete_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("deleted");
        QTest::addColumn<QVariant>("refusal");
        // Two ids are sent. When the reply has a count, that count is taken, here 1; when it has
        // none, the number of ids sent stands in, here 2. A refusal reports 0 and the server's
        // message.
        QTest::newRow("deleted") << 200 << QByteArray(R"({"success": true, "deleted": 1})") << qint64(1) << QVariant();
        QTest::newRow("no count in the reply") << 200 << QByteArray(R"({"success": true})") << qint64(2) << QVariant();
        QTest::newRow("refused") << 403 << QByteArray(R"({"success": false, "error": "Locked"})") << qint64(0)
                                 << QVariant(u"Locked"_s);
    }
    // The ids go sorted in one request; it reloads the list and the counts.
    void bulkDelete()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(qint64, deleted);
        QFETCH(QVariant, refusal);
        QVERIFY(start());
        server->onJson(POST, kBulk, test::j(reply), status);
        // The ids are passed as 5, 3 and must leave as [3,5], so the body does not depend on the
        // order they were picked in.
        const auto outcome = test::await(area_->bulkDelete({5, 3}));
        QVERIFY(outcome.ok());
        QCOMPARE(test::orNull(outcome.value->failure), refusal);
        QCOMPARE(outcome.value->value, deleted);
        QCOMPARE(test::dumped(lastBody(POST, kBulk)), u"{\"ids\":[3,5]}"_s);
        // A reload after a bulk delete asks for one page and the three counts again, which takes
        // the counts from 3 to 6. After a refusal the figures stay at those of the start.
        if (!refusal.isValid())
            QTRY_VERIFY(loads().size() == 2 && countsAsked() == 6 && !area_->isLoading());
        QVERIFY(taken->waitForIdle());
        QCOMPARE(loads().size(), refusal.isValid() ? 1 : 2);
        QCOMPARE(countsAsked(), refusal.isValid() ? 3 : 6);
    }

    void exportSendsTheFilters_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QVariant>("refusal");
        QTest::newRow("sent") << 200 << QVariant();
        QTest::newRow("refused") << 422 << QVariant(u"No rows"_s);
    }
    // The filters of the list without the assignee and the paging.
    void exportSendsTheFilters()
    {
        QFETCH(int, status);
        QFETCH(QVariant, refusal);
        QVERIFY(start());
        if (refusal.isValid())
            server->onJson(GET, kExport, test::failure("No rows"), status);
        else
            server->on(GET, kExport, test::ScriptedReply::raw("id,name\n1,Gata\n", 200, "text/csv"));
        // The search has spaces around it to show that the query is trimmed: " jam " is sent as
        // search=jam. The active filter is text, so "false" is a filter of its own and differs
        // from an unset one.
        ProductFilters filters;
        filters.search = u" jam "_s;
        filters.categoryId = 4;
        filters.active = u"false"_s;
        filters.featured = true;
        filters.assignedTo = 9;
        area_->setFilters(filters);
        QTRY_VERIFY(loads().size() == 2 && !area_->isLoading());
        // The list's query must contain the assignee first. Otherwise its absence from the export
        // would prove nothing.
        QVERIFY(lastQuery().contains(u"assigned_to=9"_s));
        const auto file = test::await(area_->exportCsv());
        QVERIFY(file.ok());
        // The download carries the session's token after the filters.
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kExport)).mid(0, 4),
                 (QStringList{u"search=jam"_s, u"category_id=4"_s, u"is_active=false"_s, u"is_featured=true"_s}));
        // The comparison above covers four items, so this loop goes through the whole query,
        // including what follows them, for the assignee and the paging.
        for (const QString &item : test::queryItemsOf(*lastRequest(GET, kExport)))
            QVERIFY2(!item.startsWith(u"assigned_to=") && !item.startsWith(u"page=") && !item.startsWith(u"limit="),
                     qPrintable(item));
        QCOMPARE(test::orNull(file.value->failure), refusal);
        QCOMPARE(file.value->value.bytes, refusal.isValid() ? QByteArray() : QByteArray("id,name\n1,Gata\n"));
    }

    // ---- One product -----------------------------------------------------------------------

    void detail_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("found");
        // "missing" and "not an object" end alike: the call itself succeeds and its value is
        // empty. A caller therefore tests the value, as a list in place of the object raises no
        // error of its own.
        QTest::newRow("stored") << 200 << QByteArray(R"({"success": true, "data": {"id": 12, "product_name": "Lavash"}})")
                                << true;
        QTest::newRow("missing") << 404 << QByteArray(R"({"success": false, "error": "Not found"})") << false;
        QTest::newRow("not an object") << 200 << QByteArray(R"({"success": true, "data": [1]})") << false;
    }
    void detail()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, found);
        QVERIFY(signIn(u"manager"_s, kEveryRight));
        server->onJson(GET, kProducts + u"/12"_s, test::j(reply), status);
        // fetchDetail() is called on the class, so no catalogue and no product object are needed,
        // just a session and the one route.
        const auto product = test::await(ProductArea::fetchDetail(12));
        QVERIFY(product.ok());
        QCOMPARE(product.value->has_value(), found);
        if (found)
            QCOMPARE((*product.value)->productName, u"Lavash"_s);
    }

    // An edit's detail replaces the catalogue row; a refused one leaves the row in its place.
    void theRowStandsInForAMissingDetail_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("name");
        QTest::newRow("stored detail") << 200 << u"Stored"_s;
        QTest::newRow("refused detail") << 500 << u"Row"_s;
    }
    void theRowStandsInForAMissingDetail()
    {
        QFETCH(int, status);
        QFETCH(QString, name);
        QVERIFY(signIn(u"manager"_s, kEveryRight));
        server->onJson(GET, kProducts + u"/12"_s,
                       status == 200 ? test::envelope(test::j(R"({"id": 12, "product_name": "Stored"})")) : test::failure("down"),
                       status);
        // Both versions have id 12 and differ in the name, so the name tells which of them the
        // object holds after the load.
        ProductArea area(Product::fromJson(test::j(R"({"id": 12, "product_name": "Row"})")));
        QVERIFY(!area.detailLoaded());
        // loadDetail() succeeds and marks the detail as loaded even when the server answers 500.
        // The form relies on this flag, so a refused detail does not leave an edit waiting for
        // good.
        QVERIFY(test::await(area.loadDetail()).ok());
        QVERIFY(area.detailLoaded());
        QCOMPARE(area.product()->productName, name);
    }

    // ---- The readers -----------------------------------------------------------------------

    void readsAProduct_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QVariant>("categoryId");
        QTest::addColumn<QByteArray>("customFields");
        QTest::addColumn<QStringList>("images");
        QTest::newRow("nothing") << QByteArray("{}") << QVariant() << QByteArray("{}") << QStringList{};
        // Five media entries give two pictures. The first has no type and counts as an image; the
        // video, the image with an empty address and the bare 7 are left out. "/a.png" and
        // "/b.png" remain in their order.
        QTest::newRow("stored as objects")
            << QByteArray(R"({"category_id": 3, "custom_fields": {"color": "Blue"},
                 "media": [{"media_url": "/a.png"}, {"media_type": "video", "media_url": "/v.mp4"},
                           {"media_type": "image", "media_url": ""}, 7, {"media_type": "image", "media_url": "/b.png"}]})")
            << QVariant(qint64(3)) << QByteArray(R"({"color":"Blue"})") << QStringList{u"/a.png"_s, u"/b.png"_s};
        // Some values arrive as text: "4" is read as category 4, and custom fields stored as a
        // JSON string are parsed into an object. Media that is plain text gives no pictures.
        QTest::newRow("values as JSON text, category as text")
            << QByteArray("{\"category_id\": \"4\", \"custom_fields\": \"{\\\"size\\\": \\\"L\\\"}\", \"media\": \"none\"}")
            << QVariant(qint64(4)) << QByteArray(R"({"size":"L"})") << QStringList{};
        // A null category means none, and text that is not JSON becomes an empty object. Media as
        // a single object gives no pictures even though it has an address, because a list is
        // expected.
        QTest::newRow("null category, unreadable values")
            << QByteArray(R"({"category_id": null, "custom_fields": "not json", "media": {"media_url": "/a.png"}})")
            << QVariant() << QByteArray("{}") << QStringList{};
    }
    void readsAProduct()
    {
        QFETCH(QByteArray, object);
        QFETCH(QVariant, categoryId);
        QFETCH(QByteArray, customFields);
        QFETCH(QStringList, images);
        const Product p = Product::fromJson(test::j(object));
        QCOMPARE(test::orNull(p.categoryId), categoryId);
        QCOMPARE(test::dumped(p.customFields), QString::fromUtf8(customFields));
        QCOMPARE(p.imagePaths(), images);
        // Media is an array after reading, whether the input had none, a text, an object or a
        // list, so code that loops over it needs no check of its own.
        QVERIFY(p.media.is_array());
    }
};

// The moc include after this line is needed because the class with Q_OBJECT is defined in a source
// file and not in a header.
KELO_TEST_MAIN(TestProductsArea)
#include "test_products_area.moc"

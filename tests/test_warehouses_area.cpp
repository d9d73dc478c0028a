// The warehouse and location area objects without a window: the lists'
// latest reply winning, a failed reload keeping what was shown, each change
// ending with the refusal or a reload, the request bodies of the forms'
// input, a location save that stops midway and sends only the rest on its
// retry, and how the stock rows read.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"
#include "warehouse_fixtures.h"

#include "areas/warehouses/locations_area.h"
#include "areas/warehouses/stock_areas.h"
#include "areas/warehouses/warehouses_area.h"
#include "models/warehouse.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::warehouses;
using test::quoted;

namespace {

// Works for any row type with an id and keeps the order of the list, so a comparison with the
// result checks the order as well.
template <typename Row>
QList<qint64> idsOf(const QList<Row> &items)
{
    QList<qint64> ids;
    for (const Row &item : items)
        ids.append(item.id);
    return ids;
}

// Uses the text a product is shown by, so the tests can name rows as "Table" or "Chair".
QStringList productsOf(const QList<StockMovement> &rows)
{
    QStringList names;
    for (const StockMovement &row : rows)
        names.append(row.product.text());
    return names;
}

// The changes of the warehouse areas that end in a refusal or a reload of their list.
enum class Change { reorder, movement, transfer, step, saveWarehouse, deleteWarehouse };

Json listOf(const QList<Json> &rows) { return test::envelope(test::arrayOf(rows)); }

} // namespace

// Makes the enum usable as a test data column for addColumn and QFETCH. The macro has to stand at
// global scope, which is why it comes after the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class TestWarehousesArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<LocationsArea> locations_;

    // A list whose first load is in, with the head office.
    void loaded()
    {
        // The stored location has id 9, which the check below and the tests that call this helper
        // rely on. It leaves one list request on record, and deleteEndsWithTheRefusalOrAReload
        // counts it.
        server->onJson(GET, kLocations, listOf({storedLocation()}));
        locations_ = std::make_unique<LocationsArea>();
        locations_->reload();
        QTRY_VERIFY(!locations_->isLoading());
        QCOMPARE(idsOf(locations_->items()), (QList<qint64>{9}));
    }

    // Gives the changing requests as "METHOD path" in the order they were sent, so a comparison
    // shows both what was sent and what was left out.
    QStringList changes() const { return changesSent(*server); }

private Q_SLOTS:
    // Sets up no routes: each test scripts the replies it needs before the first request can go
    // out.
    void init()
    {
        startClient();
        QVERIFY(signIn(u"author"_s));
    }

    // The area is a member and would outlive the test, so it is dropped here, before the client is
    // ended, and cannot carry its state or a running load into the next test.
    void cleanup()
    {
        locations_.reset();
        endClient();
    }

    void stockItemLowRule_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<bool>("low");
        // The level itself counts as low: 5 available against a level of 5 is low, 6 is not.
        QTest::newRow("available equal to the level") << quoted("{'available_quantity': 5, 'reorder_level': 5}") << true;
        // The level comes as a string here and still has to be compared as the number 5.
        QTest::newRow("above the level") << quoted("{'available_quantity': 6, 'reorder_level': '5'}") << false;
        QTest::newRow("level wins over the status")
            << quoted("{'available_quantity': 6, 'reorder_level': 5, 'stock_status': 'low_stock'}") << false;
        QTest::newRow("no level: the status") << quoted("{'available_quantity': 0, 'stock_status': 'low_stock'}") << true;
        // A null level is the same as none, and then the status alone decides. Without a status
        // even a quantity of 0 is not low.
        QTest::newRow("no level, in stock") << quoted("{'available_quantity': 0, 'reorder_level': null}") << false;
    }

    void stockItemLowRule()
    {
        QFETCH(Json, row);
        QFETCH(bool, low);
        QCOMPARE(StockItem::fromJson(row).isLow(), low);
    }

    void stockListsLoadNothingUntilStarted()
    {
        MovementsArea movements;
        StockItemsArea items;
        TransfersArea transfers;
        WarehousesArea warehouses;
        // Gives the event loop a turn, so that a load queued by a constructor would have gone out
        // before the requests are counted.
        QVERIFY(test::nextTurn());
        for (const QString &path : {kStockItems, kMovements, kTransfers, kWarehouses, kWarehouseFigures})
            QCOMPARE(asked(GET, path), 0);
    }

    // A filter changed while a page loads: the page of the old filter lands
    // after the new one was asked for and is never shown.
    void theLatestMovementsPageWins()
    {
        // The reply follows the filter in the request: type "issue" gives row 2, Chair, and
        // anything else row 1, Table. The product name therefore tells which request a shown page
        // came from.
        server->respond(GET, kMovements, [](const test::RecordedRequest &r) {
            const bool issued = r.queryValue(u"type"_s) == u"issue"_s;
            const QList<Json> rows{stockRow(issued ? 2 : 1, issued ? "Chair" : "Table")};
            return test::ScriptedReply::json(test::pageOf(rows, r)).held();
        });
        MovementsArea area;
        // Records the rows at each change signal. Looking at the final rows alone would miss an
        // old page that was shown for a moment and then replaced.
        QList<QStringList> seen;
        connect(&area, &MovementsArea::changed, this, [&area, &seen] { seen.append(productsOf(area.rows())); });
        area.start();
        // The first request has to be at the server before the filter changes, otherwise there
        // would be no old reply to arrive late.
        QVERIFY(server->waitForHeld(1));
        area.setFilters(std::nullopt, u"issue"_s, std::nullopt, std::nullopt);
        QVERIFY(server->release(GET, kMovements));
        // Waits until the client has taken the old reply. Only from then on does the absence of
        // its rows mean that they were dropped.
        QVERIFY(taken->waitFor(GET, kMovements, 1));
        QVERIFY(server->waitForHeld(1));
        // The late reply must not end the loading either, as the page for the new filter is still
        // held.
        QVERIFY(area.isLoading());
        for (const QStringList &names : std::as_const(seen))
            QVERIFY2(!names.contains(u"Table"_s), "a superseded page was shown");
        QCOMPARE(requests(GET, kMovements).last().queryValue(u"type"_s), u"issue"_s);
        QVERIFY(server->release(GET, kMovements));
        QTRY_VERIFY(!area.isLoading());
        QCOMPARE(productsOf(area.rows()), QStringList{u"Chair"_s});
    }

    // Figures asked for twice: the first reply lands after the second was
    // asked for and is never shown; a failed load keeps the figures.
    void theLatestFiguresWin()
    {
        // Starting the area also loads the list, so it needs a reply even though this test looks
        // at the figures.
        server->onJson(GET, kWarehouses, listOf({}));
        // Counts the figure requests, and its value becomes the number of warehouses in the reply:
        // 1 in the first and 2 in the second. Inside this test the name hides the helper asked().
        int asked = 0;
        int status = 200;
        server->respond(GET, kWarehouseFigures, [&asked, &status](const test::RecordedRequest &) {
            ++asked;
            // A refusal is answered at once and not held, so the last part of the test needs no
            // release.
            if (status != 200)
                return test::ScriptedReply::json(test::failure("down"), status);
            return test::ScriptedReply::json(figuresOf(asked)).held();
        });
        WarehousesArea area;
        QList<std::optional<qint64>> seen;
        // A signal without figures is recorded as an empty value. That is allowed while loading;
        // the check further down rejects the value 1 alone.
        connect(&area, &WarehousesArea::figuresChanged, this, [&area, &seen] {
            seen.append(area.figures() ? std::optional<qint64>(area.figures()->warehouses) : std::nullopt);
        });
        area.start();
        QVERIFY(server->waitForHeld(1));
        // The second request goes out while the first is held, so from here on the first reply is
        // out of date.
        area.loadFigures();
        QVERIFY(server->release(GET, kWarehouseFigures));
        QVERIFY(taken->waitFor(GET, kWarehouseFigures, 1));
        QVERIFY(server->waitForHeld(1));
        // The newer reply is held: what the area holds now is what the stale one left.
        QVERIFY2(!area.figures(), "superseded figures were applied");
        for (const std::optional<qint64> &figure : std::as_const(seen))
            QVERIFY2(figure != std::optional<qint64>(1), "superseded figures were shown");
        QVERIFY(server->release(GET, kWarehouseFigures));
        QTRY_VERIFY(area.figures().has_value());
        QCOMPARE(area.figures()->warehouses, 2);

        status = 503;
        // Remembers how many signals came so far. The failed load has to add exactly one, so that
        // listeners hear of it, and the figures must stay at 2.
        const qsizetype shown = seen.size();
        area.loadFigures();
        // The third reply is the refused one, after the two that were held.
        QVERIFY(taken->waitFor(GET, kWarehouseFigures, 3));
        QTRY_COMPARE(seen.size(), shown + 1);
        QCOMPARE(area.figures()->warehouses, 2);
    }

    void changesEndWithTheRefusalOrAReload_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("refused");
        // Each entry gives an operation, the request it must send, and the list that must load
        // again. The two paths can differ: a movement is posted to the movements but reloads the
        // stock items, since it is the stock items area that records it.
        const struct {
            const char *name;
            Change change;
            QString method;
            QString path;
            QString list;
        } changes[] = {
            {"reorder", Change::reorder, PUT, kStockItems + u"/31"_s, kStockItems},
            {"movement", Change::movement, POST, kMovements, kStockItems},
            {"new transfer", Change::transfer, POST, kTransfers, kTransfers},
            {"ship", Change::step, POST, kTransfers + u"/12/ship"_s, kTransfers},
            {"warehouse edit", Change::saveWarehouse, PUT, kWarehouses + u"/3"_s, kWarehouses},
            {"warehouse delete", Change::deleteWarehouse, DELETE, kWarehouses + u"/3"_s, kWarehouses},
        };
        // Every operation runs twice, once accepted and once refused, so a new entry in the table
        // gets both checks.
        for (const auto &c : changes) {
            QTest::addRow("%s, taken", c.name) << c.change << c.method << c.path << c.list << false;
            QTest::addRow("%s, refused", c.name) << c.change << c.method << c.path << c.list << true;
        }
    }

    void changesEndWithTheRefusalOrAReload()
    {
        QFETCH(Change, change);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, list);
        QFETCH(bool, refused);
        // Both lists are asked for page by page, so their reply is built from the request.
        for (const QString &listed : {kStockItems, kTransfers})
            server->respond(GET, listed, [](const test::RecordedRequest &r) {
                return test::ScriptedReply::json(test::pageOf({stockRow(1, "Chair")}, r));
            });
        server->onJson(GET, kWarehouses, listOf({}));
        server->onJson(GET, kWarehouseFigures, figuresOf(1));
        // One route covers whichever operation the row names. The refusal's text is what the
        // operation has to return word for word.
        server->onJson(method, path, refused ? test::failure("Not allowed") : test::envelope(Json::object()),
                       refused ? 409 : 200);
        StockItemsArea items;
        TransfersArea transfers;
        WarehousesArea warehouses;
        // All three areas are started and idle before the requests are counted. A first load still
        // under way could otherwise pass for the reload the test looks for.
        items.start();
        transfers.start();
        warehouses.start();
        QTRY_VERIFY(!items.isLoading() && !transfers.isLoading() && !warehouses.isLoading());
        // The figures are awaited on their own, so that the later count of 2 stands for one
        // request from the start and one from the reload.
        QVERIFY(taken->waitFor(GET, kWarehouseFigures, 1));
        const int before = asked(GET, list);

        // The lambda is called on the spot and is no coroutine itself: it uses return, not
        // co_return, and passes on the task of the area. Nothing of the lambda has to live on
        // while that task runs, but the areas do.
        QCoro::Task<std::optional<QString>> ending = [&]() -> QCoro::Task<std::optional<QString>> {
            switch (change) {
            case Change::reorder:
                // The ids 31, 12 and 3 in these calls have to match the paths in the data table.
                // The inputs are left empty because their contents do not matter here.
                return items.saveReorder(31, ReorderInput{});
            case Change::movement:
                return items.recordMovement(MovementInput{});
            case Change::transfer:
                return transfers.create(TransferInput{});
            case Change::step:
                return transfers.takeStep(12, u"ship"_s);
            case Change::saveWarehouse:
                return warehouses.save(WarehouseInput{}, 3);
            case Change::deleteWarehouse:
                return warehouses.remove(3);
            }
            // The switch has no default, so a compiler can warn about a new Change without a case.
            // Reaching this line would be undefined behaviour.
            Q_UNREACHABLE();
        }();
        const test::Outcome<std::optional<QString>> ended = test::await(std::move(ending));
        QVERIFY2(ended.ok(), qPrintable(ended.failure()));
        // There are two layers: the outcome says whether the task finished at all, and its value
        // is the refusal's text, or empty when the change was accepted.
        QCOMPARE(*ended.value, refused ? std::optional<QString>(u"Not allowed"_s) : std::nullopt);
        QVERIFY(lastRequest(method, path));
        if (refused) {
            // A wrong reload would start after the refusal, so the event loop gets a turn before
            // the count is compared.
            QVERIFY(test::nextTurn());
            QCOMPARE(asked(GET, list), before);
        } else {
            QTRY_COMPARE(asked(GET, list), before + 1);
            // The warehouses are the one list here whose reload brings the figures along, as a
            // saved or deleted warehouse can change them.
            if (list == kWarehouses)
                QTRY_COMPARE(asked(GET, kWarehouseFigures), 2);
        }
    }

    void aTransferReadsWithItsLines_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QString>>("failure");
        QTest::addColumn<QStringList>("lines");   // "name ×quantity"; none read: empty
        // The 5 among the items is dropped without spoiling the rest. The last line has no name,
        // for which the test puts a dash, and its quantity '3' is read as a number.
        QTest::newRow("lines, one no object")
            << test::envelope(quoted("{'id': 12, 'items': [{'product_name': 'Chair', 'quantity': 2}, 5, {'quantity': '3'}]}"))
            << 200 << std::optional<QString>() << QStringList{u"Chair ×2"_s, u"— ×3"_s};
        QTest::newRow("refused") << test::failure("No such transfer") << 404 << std::optional<QString>(u"No such transfer"_s)
                                 << QStringList();
        // Null data is no failure: the read succeeds with neither an error nor a transfer, which
        // callers have to tell apart from a refusal.
        QTest::newRow("no data: none") << test::envelope(Json()) << 200 << std::optional<QString>() << QStringList();
    }

    void aTransferReadsWithItsLines()
    {
        QFETCH(Json, reply);
        QFETCH(int, status);
        QFETCH(std::optional<QString>, failure);
        QFETCH(QStringList, lines);
        server->onJson(GET, kTransfers + u"/12"_s, reply, status);
        TransfersArea area;
        // Three layers to unpack: whether the task finished, the failure text of the request, and
        // the transfer, which may be absent even without a failure.
        const test::Outcome<Fetched<std::optional<StockTransfer>>> read = test::await(area.detail(12));
        QVERIFY2(read.ok(), qPrintable(read.failure()));
        QCOMPARE(read.value->failure, failure);
        QStringList shown;
        if (read.value->value) {
            for (const TransferLine &line : read.value->value->lines)
                shown.append(line.productName.value_or(u"—"_s) + u" ×"_s + QString::number(line.quantity));
            // The reply carries no status, so this checks the value a transfer gets when the key
            // is missing.
            QCOMPARE(read.value->value->status, u"draft"_s);
        }
        QCOMPARE(shown, lines);
        QCOMPARE(read.value->value.has_value(), !lines.isEmpty());
    }

    void constructionLoadsNothing()
    {
        server->onJson(GET, kLocations, listOf({}));
        LocationsArea area;
        QVERIFY(!area.isLoading());
        // As with the stock lists, one turn of the event loop lets a load queued by the
        // constructor show itself before the count.
        QVERIFY(test::nextTurn());
        QCOMPARE(asked(GET, kLocations), 0);
    }

    // Two reloads in a row: the first reply lands after the second was asked
    // for and is never shown.
    void theLatestReloadWins()
    {
        // Numbers the replies, so the first list holds location 1 and a later one location 2. The
        // id alone then tells which reload a shown list came from.
        int replies = 0;
        server->respond(GET, kLocations, [&replies](const test::RecordedRequest &) {
            ++replies;
            return test::ScriptedReply::json(listOf({locationRow(replies == 1 ? 1 : 2, "Depot")})).held();
        });
        locations_ = std::make_unique<LocationsArea>();
        QList<QList<qint64>> seen;
        connect(locations_.get(), &LocationsArea::changed, this, [this, &seen] { seen.append(idsOf(locations_->items())); });
        locations_->reload();
        QVERIFY(server->waitForHeld(1));
        locations_->reload();
        QVERIFY(server->release(GET, kLocations));
        QVERIFY(taken->waitFor(GET, kLocations, 1));
        QVERIFY(server->waitForHeld(1));
        // The first reply has been taken, yet the area must still count as loading, because the
        // second reload is not answered.
        QVERIFY(locations_->isLoading());
        // There was no list before these reloads, so each signal up to here has to show an empty
        // one; any id would come from the outdated reply.
        for (const QList<qint64> &ids : std::as_const(seen))
            QVERIFY2(ids.isEmpty(), "a superseded list was shown");
        QVERIFY(server->release(GET, kLocations));
        QTRY_VERIFY(!locations_->isLoading());
        QCOMPARE(idsOf(locations_->items()), (QList<qint64>{2}));
        QVERIFY(!locations_->error());
    }

    void aFailedReloadKeepsTheCards_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << test::failure("Locations are offline") << 503 << u"Locations are offline"_s;
        // This reply has status 200 but cannot be read, since a phone is the number 5 instead of
        // an object. The whole reload has to fail, not just drop the phone.
        Json badPhones = storedLocation();
        badPhones["phones"] = test::arrayOf({Json(5)});
        // The empty text means that the wording is not fixed; the test then asks only that there
        // is some error message.
        QTest::newRow("a phone that is no object") << listOf({badPhones}) << 200 << QString();
    }

    void aFailedReloadKeepsTheCards()
    {
        QFETCH(Json, reply);
        QFETCH(int, status);
        QFETCH(QString, error);
        // A first good load is needed, for without it there would be no cards to keep.
        loaded();
        // Removes the route that loaded() set, so that the reload gets the bad reply.
        server->clearRoutes();
        server->onJson(GET, kLocations, reply, status);
        locations_->reload();
        QTRY_VERIFY(!locations_->isLoading());
        QVERIFY(locations_->error().has_value());
        QVERIFY(!locations_->error()->isEmpty());
        if (!error.isEmpty())
            QCOMPARE(*locations_->error(), error);
        QCOMPARE(idsOf(locations_->items()), (QList<qint64>{9}));
    }

    void deleteEndsWithTheRefusalOrAReload_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QString>>("refusal");
        QTest::addColumn<int>("loads");
        // The loads are counted from the start of the test: the one in loaded(), plus one more
        // when the delete is accepted.
        QTest::newRow("deleted: the list again") << 200 << std::optional<QString>() << 2;
        QTest::newRow("refused: no reload") << 409 << std::optional<QString>(u"Location has stock"_s) << 1;
    }

    void deleteEndsWithTheRefusalOrAReload()
    {
        QFETCH(int, status);
        QFETCH(std::optional<QString>, refusal);
        QFETCH(int, loads);
        loaded();
        server->onJson(DELETE, kLocation, status == 200 ? test::envelope(Json::object()) : test::failure("Location has stock"), status);
        const test::Outcome<std::optional<QString>> ended = test::await(locations_->deleteLocation(9));
        QVERIFY2(ended.ok(), qPrintable(ended.failure()));
        QCOMPARE(*ended.value, refusal);
        QVERIFY(lastRequest(DELETE, kLocation));
        // After an accepted delete the reload may still be running when the task ends, so the
        // count is taken once the area is idle.
        QTRY_VERIFY(!locations_->isLoading());
        QCOMPARE(asked(GET, kLocations), loads);
    }

    // A new location leaves unknown coordinates out. A stored one has to send null, as a missing
    // key would not say that the old value is to be cleared.
    void coordinatesInTheBody_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<std::optional<double>>("latitude");
        QTest::addColumn<QString>("coordinates");
        QTest::newRow("new, none: left out") << false << std::optional<double>() << uR"({})"_s;
        QTest::newRow("new, a latitude") << false << std::optional<double>(40.18) << uR"({"latitude":40.18})"_s;
        QTest::newRow("stored, cleared: null") << true << std::optional<double>()
                                               << uR"({"latitude":null,"longitude":null})"_s;
    }

    void coordinatesInTheBody()
    {
        QFETCH(bool, stored);
        QFETCH(std::optional<double>, latitude);
        QFETCH(QString, coordinates);
        LocationInput input;
        // The spaces are there to be trimmed: the body must hold "Gyumri store".
        input.locationName = u" Gyumri store "_s;
        input.latitude = latitude;
        const Json body = LocationArea::body(input, stored);
        QCOMPARE(body["location_name"], Json("Gyumri store"));
        // Copies just the coordinate keys that are present, so the comparison keeps a missing key
        // apart from a null one and ignores the rest of the body.
        Json only = Json::object();
        for (const char *key : {"latitude", "longitude"}) {
            if (body.contains(key))
                only[key] = body[key];
        }
        QCOMPARE(test::dumped(only), coordinates);
    }

    // The PUT goes through, a phone's DELETE is refused: the retry sends the
    // DELETE and the new phone, not the PUT again.
    void aRetrySendsOnlyTheRest()
    {
        // The handler reads this by reference on each request, so setting it to 200 later lets the
        // same route accept the retry.
        int deleteStatus = 409;
        server->onJson(PUT, kLocation, test::envelope(Json::object()));
        server->respond(DELETE, kLocation + u"/phones/5"_s, [&deleteStatus](const test::RecordedRequest &) {
            return deleteStatus == 200 ? test::ScriptedReply::json(test::envelope(Json::object()))
                                       : test::ScriptedReply::json(test::failure("Phone is in use"), deleteStatus);
        });
        server->onJson(POST, kLocation + u"/phones"_s, test::envelope(test::quoted("{'id': 6}")));
        LocationArea area(LocationItem::fromJson(storedLocation()));
        // The argument is a position in the list, not an id: position 1 holds the phone with id 5,
        // as the DELETE path shows. Nothing is sent until save.
        area.removePhone(1);
        LocationPhone added;
        added.phoneNumber = u"+374 10 333333"_s;
        area.addPhone(added);
        LocationInput input;
        input.locationName = u"Head office"_s;
        test::Outcome<std::optional<QString>> ended = test::await(area.save(input));
        QVERIFY2(ended.ok(), qPrintable(ended.failure()));
        QCOMPARE(*ended.value, std::optional<QString>(u"Phone is in use"_s));
        // The save runs in a fixed order, first the location, then the removed phones, then the
        // new ones, and stops at the first refusal. No POST has gone out yet.
        QCOMPARE(changes(), (QStringList{u"PUT "_s + kLocation, u"DELETE "_s + kLocation + u"/phones/5"_s}));
        // Tells that the server already holds part of the changes although save returned a
        // refusal.
        QVERIFY(area.partlySaved());
        deleteStatus = 200;
        // Clears the record, so the next comparison covers the retry alone and a repeated PUT
        // would show up in it.
        server->clearRequests();
        ended = test::await(area.save(input));
        QVERIFY2(ended.ok(), qPrintable(ended.failure()));
        QCOMPARE(*ended.value, std::optional<QString>());
        QCOMPARE(changes(), (QStringList{u"DELETE "_s + kLocation + u"/phones/5"_s, u"POST "_s + kLocation + u"/phones"_s}));
        // The test never marks the added phone as primary, and the body has to say so with false
        // instead of leaving the key out.
        QCOMPARE(lastBody(POST, kLocation + u"/phones"_s)["is_primary"], Json(false));
    }

    // The first new phone is taken, the second refused; the user then drops
    // the first: the retry deletes it from the server before sending the second.
    void aPhoneTakenThenDroppedIsDeletedOnRetry()
    {
        // Counts the POSTs across both saves: the first is accepted and gets id 6, the second is
        // refused, and the third, sent by the retry, is accepted again.
        int posts = 0;
        server->onJson(PUT, kLocation, test::envelope(Json::object()));
        // Nothing in this test removes phone 5, so this route should stay unused. The list of
        // changes at the end would show a DELETE sent to it.
        server->onJson(DELETE, kLocation + u"/phones/5"_s, test::envelope(Json::object()));
        server->onJson(DELETE, kLocation + u"/phones/6"_s, test::envelope(Json::object()));
        server->respond(POST, kLocation + u"/phones"_s, [&posts](const test::RecordedRequest &) {
            return ++posts == 2 ? test::ScriptedReply::json(test::failure("Too many phones"), 422)
                                : test::ScriptedReply::json(test::envelope(test::quoted("{'id': 6}")));
        });
        LocationArea area(LocationItem::fromJson(storedLocation()));
        // New phones are added at the end, so the number of stored phones is also the position of
        // the first new one.
        const qsizetype storedCount = area.phones().size();
        for (const QString &number : {u"+374 10 333333"_s, u"+374 10 444444"_s}) {
            LocationPhone added;
            added.phoneNumber = number;
            area.addPhone(added);
        }
        LocationInput input;
        input.locationName = u"Head office"_s;
        test::Outcome<std::optional<QString>> ended = test::await(area.save(input));
        QVERIFY2(ended.ok(), qPrintable(ended.failure()));
        QCOMPARE(*ended.value, std::optional<QString>(u"Too many phones"_s));
        // The phone dropped here was accepted in the first save and has id 6 on the server.
        // Removing it from the list alone would leave it there, so the area has to remember that
        // id for the retry.
        area.removePhone(storedCount);
        server->clearRequests();
        ended = test::await(area.save(input));
        QVERIFY2(ended.ok(), qPrintable(ended.failure()));
        QCOMPARE(*ended.value, std::optional<QString>());
        // The DELETE goes out before the POST, and neither the PUT nor the POST of the first phone
        // is repeated.
        QCOMPARE(changes(), (QStringList{u"DELETE "_s + kLocation + u"/phones/6"_s, u"POST "_s + kLocation + u"/phones"_s}));
        // Makes sure that the POST carries the second number, the one refused before, and not the
        // dropped one.
        QCOMPARE(lastBody(POST, kLocation + u"/phones"_s)["phone_number"], Json("+374 10 444444"));
    }
};

// As the class is declared in this .cpp, its moc output is included right after this line and has
// to stay below the class definition.
KELO_TEST_MAIN(TestWarehousesArea)
#include "test_warehouses_area.moc"

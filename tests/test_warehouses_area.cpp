// The location area objects without a window: the list's latest reply
// winning, a failed reload keeping the cards, deletion with its reload, the
// request body of the form's input, and a save that stops midway and sends
// only the rest on its retry.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"
#include "warehouse_fixtures.h"

#include "areas/warehouses/locations_area.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::warehouses;

namespace {

QList<qint64> idsOf(const QList<LocationItem> &items)
{
    QList<qint64> ids;
    for (const LocationItem &item : items)
        ids.append(item.id);
    return ids;
}

Json listOf(const QList<Json> &rows) { return test::envelope(test::arrayOf(rows)); }

} // namespace

class TestWarehousesArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<LocationsArea> locations_;

    // A list whose first load is in, with the head office.
    void loaded()
    {
        server->onJson(GET, kLocations, listOf({storedLocation()}));
        locations_ = std::make_unique<LocationsArea>();
        locations_->reload();
        QTRY_VERIFY(!locations_->isLoading());
        QCOMPARE(idsOf(locations_->items()), (QList<qint64>{9}));
    }

    QStringList changes() const { return changesSent(*server); }

private Q_SLOTS:
    void init()
    {
        startClient();
        QVERIFY(signIn(u"author"_s));
    }

    void cleanup()
    {
        locations_.reset();
        endClient();
    }

    void constructionLoadsNothing()
    {
        server->onJson(GET, kLocations, listOf({}));
        LocationsArea area;
        QVERIFY(!area.isLoading());
        QVERIFY(test::nextTurn());
        QCOMPARE(asked(GET, kLocations), 0);
    }

    // Two reloads in a row: the first reply lands after the second was asked
    // for and is never shown.
    void theLatestReloadWins()
    {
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
        QVERIFY(locations_->isLoading());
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
        Json badPhones = storedLocation();
        badPhones["phones"] = test::arrayOf({Json(5)});
        QTest::newRow("a phone that is no object") << listOf({badPhones}) << 200 << QString();
    }

    void aFailedReloadKeepsTheCards()
    {
        QFETCH(Json, reply);
        QFETCH(int, status);
        QFETCH(QString, error);
        loaded();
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
        QTRY_VERIFY(!locations_->isLoading());
        QCOMPARE(asked(GET, kLocations), loads);
    }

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
        input.locationName = u" Gyumri store "_s;
        input.latitude = latitude;
        const Json body = LocationArea::body(input, stored);
        QCOMPARE(body["location_name"], Json("Gyumri store"));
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
        int deleteStatus = 409;
        server->onJson(PUT, kLocation, test::envelope(Json::object()));
        server->respond(DELETE, kLocation + u"/phones/5"_s, [&deleteStatus](const test::RecordedRequest &) {
            return deleteStatus == 200 ? test::ScriptedReply::json(test::envelope(Json::object()))
                                       : test::ScriptedReply::json(test::failure("Phone is in use"), deleteStatus);
        });
        server->onJson(POST, kLocation + u"/phones"_s, test::envelope(test::quoted("{'id': 6}")));
        LocationArea area(LocationItem::fromJson(storedLocation()));
        area.removePhone(1);
        LocationPhone added;
        added.phoneNumber = u"+374 10 333333"_s;
        area.addPhone(added);
        LocationInput input;
        input.locationName = u"Head office"_s;
        test::Outcome<std::optional<QString>> ended = test::await(area.save(input));
        QVERIFY2(ended.ok(), qPrintable(ended.failure()));
        QCOMPARE(*ended.value, std::optional<QString>(u"Phone is in use"_s));
        QCOMPARE(changes(), (QStringList{u"PUT "_s + kLocation, u"DELETE "_s + kLocation + u"/phones/5"_s}));
        QVERIFY(area.partlySaved());
        deleteStatus = 200;
        server->clearRequests();
        ended = test::await(area.save(input));
        QVERIFY2(ended.ok(), qPrintable(ended.failure()));
        QCOMPARE(*ended.value, std::optional<QString>());
        QCOMPARE(changes(), (QStringList{u"DELETE "_s + kLocation + u"/phones/5"_s, u"POST "_s + kLocation + u"/phones"_s}));
        QCOMPARE(lastBody(POST, kLocation + u"/phones"_s)["is_primary"], Json(false));
    }
};

KELO_TEST_MAIN(TestWarehousesArea)
#include "test_warehouses_area.moc"

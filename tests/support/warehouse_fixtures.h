#pragma once
// What the warehouse and location tests share: the served paths, the
// location rows the server lists, the stock rows of the warehouse lists, and
// the bench of the stock pages (items, movements, transfers).

#include "fake_server.h"
#include "json_fixtures.h"
#include "product_fixtures.h"
#include "screen_fixture.h"
#include "utils/json.h"

#include <QPointer>
#include <QPushButton>
#include <QSize>
#include <QTest>

#include <QList>
#include <QString>
#include <QStringList>

namespace test::warehouses {

inline const QString kLocations = QStringLiteral("/api/v1/locations");
inline const QString kLocation = QStringLiteral("/api/v1/locations/9");
inline const QString kWarehouses = QStringLiteral("/api/v1/warehouse/warehouses");
inline const QString kWarehouseFigures = QStringLiteral("/api/v1/warehouse/dashboard");
inline const QString kStockItems = QStringLiteral("/api/v1/warehouse/items");
inline const QString kMovements = QStringLiteral("/api/v1/warehouse/movements");
inline const QString kTransfers = QStringLiteral("/api/v1/warehouse/transfers");

// A row of any stock list: its id and the product it is about.
inline Json stockRow(int id, const char *product)
{
    Json row = Json::object();
    row["id"] = id;
    row["product_name"] = product;
    return row;
}

// The stock figures with that many warehouses.
inline Json figuresOf(int warehouses)
{
    Json data = Json::object();
    data["warehouses_count"] = warehouses;
    return envelope(data);
}

// The head office with an address, coordinates and two phones.
inline Json storedLocation()
{
    return quoted("{'id': 9, 'location_name': 'Head office', 'location_type': 'kiosk', 'address_line1': 'Abovyan 1',"
                  " 'city': 'Yerevan', 'latitude': '40.1', 'longitude': '44.5', 'is_primary': true,"
                  " 'phones': [{'id': 4, 'phone_number': '+374 10 111111', 'is_primary': true},"
                  "            {'id': 5, 'phone_number': '+374 10 222222', 'phone_type': 'fax'}]}");
}

// A bare location of that id and name.
inline Json locationRow(int id, const char *name)
{
    Json row = Json::object();
    row["id"] = id;
    row["location_name"] = name;
    return row;
}

// The requests other than GET the server has seen, as "METHOD path".
inline QStringList changesSent(const FakeServer &server)
{
    QStringList sent;
    for (const RecordedRequest &r : server.requests()) {
        if (r.method != QLatin1String("GET"))
            sent.append(r.method + u' ' + r.path);
    }
    return sent;
}

// What a step or a save of the stock pages answers: `data` when `status` is
// 200, else `message` as a failure of that status.
inline ScriptedReply replyOr(int status, const Json &data, const char *message)
{
    return status == 200 ? ScriptedReply::json(envelope(data)) : ScriptedReply::json(failure(message), status);
}

// The query of a stock list's first load, with no filter set.
inline const QStringList kFirstPage = {QStringLiteral("page=1"), QStringLiteral("limit=25")};

// The two products the stock forms offer.
inline Json stockProducts()
{
    return quoted("[{'id': 101, 'product_name': 'Lavash'}, {'id': 102, 'product_name': 'Gata'}]");
}

// A stock page's case: the warehouses and products its pickers read, served
// as they are when asked, an author signed in and a window wide enough for
// the tables.
class StockPageBench : protected ScreenFixture
{
protected:
    Json warehouses = Json::array();
    Json products = Json::array();

    void serveWarehousesAndProducts()
    {
        using namespace verbs;
        server->respond(GET, kWarehouses,
                        [this](const RecordedRequest &) { return ScriptedReply::json(envelope(warehouses)); });
        server->respond(GET, products::kProducts,
                        [this](const RecordedRequest &) { return ScriptedReply::json(envelope(products)); });
    }

    [[nodiscard]] bool signInAuthorWide() { return signIn(QStringLiteral("author")) && showWindow(QSize(1300, 900)); }

    // Before each case: a fresh client, the replies `script` sets up, then
    // signInAuthorWide.
    template <typename Script>
    [[nodiscard]] bool startStockCase(Script script)
    {
        startClient();
        script();
        return signInAuthorWide();
    }

    // Places a new page of that type and waits until its first `list` has
    // come and its warehouses have been asked for.
    template <typename Page>
    void openStockPage(QPointer<Page> &page, const QString &list)
    {
        using namespace verbs;
        page = place(new Page(window.get()));
        QTRY_VERIFY(!requests(GET, list).isEmpty() && !page->area()->isLoading());
        QTRY_VERIFY(!requests(GET, kWarehouses).isEmpty());
    }

    // Saves the form of the open route.
    void save() { QTest::mouseClick(inRoute<QPushButton>(QStringLiteral("formSave")), Qt::LeftButton); }
};

} // namespace test::warehouses

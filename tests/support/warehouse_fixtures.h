#pragma once
// What the warehouse and location tests share: the served paths, the
// location rows the server lists and the stock rows of the warehouse lists.

#include "fake_server.h"
#include "json_fixtures.h"
#include "utils/json.h"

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

} // namespace test::warehouses

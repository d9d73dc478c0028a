#pragma once
// What the warehouse and location tests share: the served paths and the
// location rows the server lists.

#include "fake_server.h"
#include "json_fixtures.h"
#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace test::warehouses {

inline const QString kLocations = QStringLiteral("/api/v1/locations");
inline const QString kLocation = QStringLiteral("/api/v1/locations/9");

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

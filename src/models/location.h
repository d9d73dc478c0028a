#pragma once
// Company locations (branches) and their phones.

#include "utils/json.h"

#include <QList>
#include <QString>
#include <optional>

// A phone number of a location; the location form also builds one from its inputs.
struct LocationPhone {
    std::optional<qint64> id;
    QString phoneNumber;
    QString phoneType = QStringLiteral("main");
    std::optional<QString> extension;
    bool isPrimary = false;

    static LocationPhone fromJson(const Json &object);
    // The phone as the server takes it; the id is never written.
    Json toJson() const;
};

// A company location (a branch) with its phones.
struct LocationItem {
    qint64 id = 0;
    QString locationName;
    QString locationType;
    std::optional<QString> addressLine1;
    std::optional<QString> addressLine2;
    std::optional<QString> city;
    std::optional<QString> stateProvince;
    std::optional<QString> postalCode;
    std::optional<QString> country;
    std::optional<QString> latitude;    // kept as the server's text
    std::optional<QString> longitude;
    std::optional<QString> description;
    bool isPrimary = false;
    bool isActive = true;
    QList<LocationPhone> phones;

    static LocationItem fromJson(const Json &object);
    // Address lines, city and country, joined with ", ".
    QString address() const;
    bool hasCoords() const;
};

// What the location form sends: its fields as typed, the coordinates as parsed.
struct LocationInput {
    QString locationName;
    QString locationType;
    QString addressLine1;
    QString addressLine2;
    QString city;
    QString stateProvince;
    QString postalCode;
    QString country;
    std::optional<double> latitude;
    std::optional<double> longitude;
    QString description;
    bool isPrimary = false;
    bool isActive = true;
};

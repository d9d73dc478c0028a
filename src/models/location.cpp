/*
 * Reads a location with its phones from JSON, writes a phone back and answers two questions for
 * display: the address as one line and whether there are coordinates. Optional texts are tested
 * with isSet before use, in writing as in display.
 */
#include "models/location.h"

#include "models/readers.h"

using namespace models;

LocationPhone LocationPhone::fromJson(const Json &o)
{
    return LocationPhone{
        .id = asIntOrNull(member(o, "id")),
        .phoneNumber = asString(member(o, "phone_number")),
        .phoneType = asString(member(o, "phone_type"), QStringLiteral("main")),
        .extension = asStringOrNull(member(o, "extension")),
        .isPrimary = asBool(member(o, "is_primary")),
    };
}

Json LocationPhone::toJson() const
{
    Json o = Json::object();
    o["phone_number"] = phoneNumber;
    o["phone_type"] = phoneType;
    // The key is left out when there is no extension. The phone's id is not written at all, so it
    // does not survive a round trip through toJson and fromJson.
    if (isSet(extension))
        o["extension"] = *extension;
    o["is_primary"] = isPrimary;
    return o;
}

LocationItem LocationItem::fromJson(const Json &o)
{
    // A missing "is_active" reads as active. NonObjects::Fail makes a phone that is no object fail
    // the read instead of being dropped.
    return LocationItem{
        .id = asInt(member(o, "id")),
        .locationName = asString(member(o, "location_name")),
        .locationType = asString(member(o, "location_type"), QStringLiteral("branch")),
        .addressLine1 = asStringOrNull(member(o, "address_line1")),
        .addressLine2 = asStringOrNull(member(o, "address_line2")),
        .city = asStringOrNull(member(o, "city")),
        .stateProvince = asStringOrNull(member(o, "state_province")),
        .postalCode = asStringOrNull(member(o, "postal_code")),
        .country = asStringOrNull(member(o, "country")),
        .latitude = asStringOrNull(member(o, "latitude")),
        .longitude = asStringOrNull(member(o, "longitude")),
        .description = asStringOrNull(member(o, "description")),
        .isPrimary = asBool(member(o, "is_primary")),
        .isActive = asBoolOrTrue(member(o, "is_active")),
        .phones = parseObjects(optionalList(o, "phones"), &LocationPhone::fromJson, NonObjects::Fail),
    };
}

QString LocationItem::address() const
{
    QStringList parts;
    for (const auto *part : {&addressLine1, &addressLine2, &city, &country}) {
        if (isSet(*part))
            parts.append(**part);
    }
    return parts.join(QStringLiteral(", "));
}

bool LocationItem::hasCoords() const
{
    // Half a pair is no position, so both are required. They are texts, and their content is not
    // checked as numbers.
    return isSet(latitude) && isSet(longitude);
}

/*
 * Reads contact statuses and lead sources from JSON into the entries their reference lists edit;
 * the colour is the one field that can be absent.
 */
#include "models/contact_lists.h"

#include "models/readers.h"

using namespace models;

ContactStatusEntry ContactStatusEntry::fromJson(const Json &o)
{
    // A null colour becomes nullopt, which keeps "no colour" distinct from an empty text.
    const Json &color = member(o, "color");
    return ContactStatusEntry{
        .id = asInt(member(o, "id")),
        .statusName = textAt(o, "status_name"),
        .statusType = asString(member(o, "status_type"), QStringLiteral("both")),
        .color = color.is_null() ? std::nullopt : std::optional<QString>(asString(color)),
        .sortOrder = asInt(member(o, "sort_order")),
        .isDefault = asBool(member(o, "is_default")),
    };
}

LeadSourceEntry LeadSourceEntry::fromJson(const Json &o)
{
    return LeadSourceEntry{
        .id = asInt(member(o, "id")),
        .sourceName = textAt(o, "source_name"),
        .description = textAt(o, "description"),
    };
}

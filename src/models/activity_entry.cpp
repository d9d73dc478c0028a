/*
 * Turns one journal object from the server into an ActivityEntry in a single pass, one field at a
 * time.
 */
#include "models/activity_entry.h"

#include "models/readers.h"

using namespace models;

ActivityEntry ActivityEntry::fromJson(const Json &o)
{
    const Json &text = memberElse(o, "activity_description", "description");
    // Designated initializers have to follow the struct's declaration order, so a new field goes
    // at the same place in both.
    return {
        .activityType = textAt(o, "activity_type"),
        .category = textAt(o, "category"),
        .description = text.is_null() ? std::nullopt : std::optional<QString>(asString(text)),
        .userName = personName(o, "user_first_name", "user_last_name"),
        .customerName = personName(o, "customer_first_name", "customer_last_name"),
        .createdAt = asDate(member(o, "created_at")),
        .entityId = asIntOrNull(member(o, "entity_id")),
        .entityType = textAt(o, "entity_type"),
        .entityNumber = textAt(o, "entity_number"),
    };
}

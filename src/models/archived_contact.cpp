#include "models/archived_contact.h"

#include "models/readers.h"

using namespace models;

ArchivedContact ArchivedContact::fromJson(const Json &o)
{
    return {
        .id = asInt(member(o, "id")),
        .customer = textAt(o, "contact_type") == u"customer",
        .name = personName(o, "first_name", "last_name"),
        .email = textAt(o, "email"),
        .mobile = textAt(o, "mobile"),
        .phone = textAt(o, "phone"),
        .creator = personName(o, "creator_first_name", "creator_last_name"),
        .updater = personName(o, "updater_first_name", "updater_last_name"),
        .deleter = personName(o, "deleter_first_name", "deleter_last_name"),
        .deletedAt = asDate(member(o, "deleted_at")),
    };
}

#include "models/notification.h"

#include "models/readers.h"

using namespace models;

AppNotification AppNotification::fromJson(const Json &o)
{
    return AppNotification{
        .id = asInt(member(o, "id")),
        .title = asString(member(o, "title")),
        .message = asStringOrNull(member(o, "message")),
        .isRead = asBool(member(o, "is_read")),
    };
}

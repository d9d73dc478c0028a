/*
 * Reads server objects into the bell's notifications and into the one row type of the
 * notifications page, with a builder for each of the two sources; the kind set there, together
 * with the id, identifies a row later.
 */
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

NotificationRow NotificationRow::fromNotification(const Json &o)
{
    NotificationRow row;
    row.kind = Kind::system;
    row.id = asInt(member(o, "id"));
    row.title = asString(member(o, "title"));
    row.message = asString(member(o, "message"));
    row.channel = QStringLiteral("system");
    row.time = asDate(member(o, "created_at"));
    row.isRead = asBool(member(o, "is_read"));
    row.actionUrl = asString(member(o, "action_url"));
    return row;
}

NotificationRow NotificationRow::fromScheduledAction(const Json &o)
{
    NotificationRow row;
    row.kind = Kind::scheduled;
    row.id = asInt(member(o, "id"));
    row.title = asString(member(o, "message_title"));
    row.message = asString(memberElse(o, "message_body", "message_content"));
    row.channel = asString(member(o, "channel"), QStringLiteral("other"));
    row.time = asDate(member(o, "scheduled_at"));
    row.isRead = asBool(member(o, "is_read"));
    const QString status = asString(member(o, "status"));
    // An empty status stays unset, so isDone() answers false for it, as it does for a system row.
    if (!status.isEmpty())
        row.status = status;
    row.contactName = personName(o, "contact_first_name", "contact_last_name").trimmed();
    return row;
}

bool NotificationRow::isDone() const
{
    // The match is exact, so a missing or unknown status counts as still open.
    return status && (*status == u"completed" || *status == u"cancelled" || *status == u"rejected");
}

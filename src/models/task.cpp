#include "models/task.h"

#include "models/readers.h"

using namespace models;

TaskItem TaskItem::fromJson(const Json &o)
{
    return TaskItem{
        .id = asInt(member(o, "id")),
        .title = asString(member(o, "title")),
        .description = asStringOrNull(member(o, "description")),
        .priority = asString(member(o, "priority"), QStringLiteral("medium")),
        .status = asString(member(o, "status"), QStringLiteral("pending")),
        .dueDate = asDate(member(o, "due_date")),
        .assignedTo = asIntOrNull(member(o, "assigned_to")),
        .assignedName = personName(o, "assigned_first_name", "assigned_last_name"),
        .creatorName = personName(o, "created_first_name", "created_last_name"),
        .relatedEntityType = asStringOrNull(member(o, "related_entity_type")),
        .reminderAt = asDate(member(o, "reminder_at")),
        .notifyBell = asIntOrNull(member(o, "notify_bell")),
        .notifySms = asIntOrNull(member(o, "notify_sms")),
        .notifyEmail = asIntOrNull(member(o, "notify_email")),
        .createdAt = asDate(member(o, "created_at")),
    };
}

bool TaskItem::isOpen() const
{
    return status == u"pending" || status == u"in_progress";
}

bool TaskItem::isOverdue(const QDateTime &now) const
{
    // A bare due date reads as local midnight, so the whole due day counts.
    return isOpen() && dueDate && *dueDate < now;
}

ScheduledAction ScheduledAction::fromJson(const Json &o)
{
    return ScheduledAction{
        .id = asInt(member(o, "id")),
        .channel = asString(member(o, "channel"), QStringLiteral("other")),
        .messageTitle = asString(member(o, "message_title")),
        .body = asString(memberElse(o, "message_body", "message_content")),
        .status = asString(member(o, "status"), QStringLiteral("pending")),
        .scheduledAt = asDate(member(o, "scheduled_at")),
        .isRead = asBool(member(o, "is_read")),
        .notifyAllWorkers = asBool(member(o, "notify_all_workers")),
        .notifyWorkerIds = parseIds(member(o, "notify_worker_ids")),
        .contactName = personName(o, "contact_first_name", "contact_last_name"),
        .userName = personName(o, "user_first_name", "user_last_name"),
        .createdAt = asDate(member(o, "created_at")),
    };
}

QList<qint64> ScheduledAction::parseIds(const Json &value)
{
    Json decoded = value;
    if (value.is_string()) {
        const QString text = textForm(value);
        if (text.trimmed().isEmpty())
            return {};
        decoded = json::parse(text.toUtf8());
    }
    QList<qint64> ids;
    if (decoded.is_array()) {
        for (const Json &element : decoded)
            ids.append(asInt(element, 0));
    }
    return ids;
}

bool ScheduledAction::isDone() const
{
    return status == u"completed" || status == u"cancelled" || status == u"rejected";
}

bool ScheduledAction::isOverdue(const QDateTime &now) const
{
    return scheduledAt && !isDone() && *scheduledAt < now.toLocalTime().date().startOfDay();
}

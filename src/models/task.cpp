/*
 * Reads internal tasks and scheduled contact actions from JSON, answers questions about their
 * state, and writes an edited task back as a request body. A TaskItem is the starting point for
 * two paths. For editing, TaskDraft::from copies it into a draft with plain defaults, and toJson
 * turns that draft into the body to send. For viewing, TaskDetail::of lays the server's copy over
 * the list row. Times pass through models::localTime in fromServer and again in the draft, so the
 * form works on wall-clock time.
 */
#include "models/task.h"

#include "models/readers.h"

using namespace models;

// Times stay as asDate reads them; fromServer is the variant that makes them local. The three
// notify flags stay optional so that an absent flag can be told from a stored 0, which flagOn
// relies on.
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

TaskItem TaskItem::fromServer(const Json &object)
{
    TaskItem task = fromJson(object);
    // Times with a zone are shown and edited as the models::localTime wall-clock time.
    task.dueDate = localTime(task.dueDate);
    task.reminderAt = localTime(task.reminderAt);
    task.createdAt = localTime(task.createdAt);
    return task;
}

// Together with isOpen this does not cover every possible text: a task with some other status is
// neither open nor read-only, so it can be edited but does not become overdue.
bool TaskItem::isReadOnly() const
{
    return status == u"completed" || status == u"cancelled" || status == u"rejected";
}

namespace {

// The fallback serves only a missing or null value. One that is present is used as asDate reads
// it, even if that yields no date.
std::optional<QDateTime> dateOr(const Json &copy, const char *key, const std::optional<QDateTime> &fallback)
{
    const Json &value = member(copy, key);
    return value.is_null() ? fallback : asDate(value);
}

// Missing or null means on, and the fallback of 1 given to asInt leans the same way, so it takes a
// readable 0 to turn a channel off.
bool channelOn(const Json &copy, const char *key)
{
    const Json &value = member(copy, key);
    return value.is_null() || asInt(value, 1) != 0;
}

} // namespace

namespace {

// A stored flag is off only when it is 0.
bool flagOn(const std::optional<qint64> &flag) { return !flag || *flag != 0; }

// The text carries no zone, so the value is converted to local time first: 08:00 UTC on a machine
// at UTC+4 is written as 12:00:00.
QString timeText(const QDateTime &value) { return value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

} // namespace

// Without a task the draft keeps its member defaults and has no id, which marks it as new.
TaskDraft TaskDraft::from(const std::optional<TaskItem> &task)
{
    TaskDraft draft;
    if (!task)
        return draft;
    draft.id = task->id;
    draft.title = task->title;
    draft.description = task->description.value_or(QString());
    draft.priority = task->priority;
    draft.status = task->status;
    draft.assignedTo = task->assignedTo;
    // Times sent with a zone are edited, and sent back, as the models::localTime wall-clock time.
    draft.dueDate = localTime(task->dueDate);
    // Remembers whether there was a date before the user edits it. toJson needs this to tell a
    // cleared date, sent as null, from one that never existed, whose key is left out.
    draft.hadDueDate = draft.dueDate.has_value();
    draft.reminderAt = localTime(task->reminderAt);
    // "none" stands for null while the form is open; toJson turns it back into null.
    draft.relatedType = task->relatedEntityType.value_or(QStringLiteral("none"));
    // The draft knows only on and off, so a flag that was null in the task is sent back as 1 on
    // the next save.
    draft.notifyBell = flagOn(task->notifyBell);
    draft.notifySms = flagOn(task->notifySms);
    draft.notifyEmail = flagOn(task->notifyEmail);
    return draft;
}

// The id is not part of the body, so the caller has to take it from the draft. Title and
// description are trimmed, and a description of blanks only is sent as null.
Json TaskDraft::toJson() const
{
    const QString trimmedDescription = description.trimmed();
    Json body = Json::object();
    body["title"] = title.trimmed();
    body["description"] = trimmedDescription.isEmpty() ? Json() : Json(trimmedDescription);
    body["priority"] = priority;
    body["status"] = status;
    body["related_entity_type"] = relatedType == u"none" ? Json() : Json(relatedType);
    body["assigned_to"] = orNull(assignedTo);
    // Left out, the server keeps the old date: a cleared one goes as null.
    if (dueDate)
        body["due_date"] = timeText(*dueDate);
    else if (hadDueDate)
        body["due_date"] = nullptr;
    // Unlike the due date, the reminder is in every body, as null when unset, so clearing it needs
    // no extra flag.
    body["reminder_at"] = reminderAt ? Json(timeText(*reminderAt)) : Json();
    body["notify_bell"] = notifyBell ? 1 : 0;
    body["notify_sms"] = notifySms ? 1 : 0;
    body["notify_email"] = notifyEmail ? 1 : 0;
    return body;
}

// Merges value by value: a text or date the copy lacks comes from the row. The channel flags and
// the completion time are taken from the copy alone.
TaskDetail TaskDetail::of(const TaskItem &row, const Json &copy)
{
    // Tells a copy that was read from the empty object that stands for a failed read. Once it was
    // read, an empty assignee name means nobody is assigned and must not be replaced by the row's
    // older name.
    const bool read = copy.is_object() && !copy.empty();
    // The creator's name can come under either of two key pairs; the row's name is used only when
    // both give nothing.
    QString creator = personName(copy, "creator_first_name", "creator_last_name");
    if (creator.isEmpty())
        creator = personName(copy, "created_first_name", "created_last_name");
    return TaskDetail{
        .title = asString(member(copy, "title"), row.title),
        .description = asString(member(copy, "description"), row.description.value_or(QString())),
        .priority = asString(member(copy, "priority"), row.priority),
        .status = asString(member(copy, "status"), row.status),
        .dueDate = dateOr(copy, "due_date", row.dueDate),
        .assignedName = read ? personName(copy, "assigned_first_name", "assigned_last_name") : row.assignedName,
        .creatorName = creator.isEmpty() ? row.creatorName : creator,
        .createdAt = dateOr(copy, "created_at", row.createdAt),
        .reminderAt = dateOr(copy, "reminder_at", row.reminderAt),
        .notifyBell = channelOn(copy, "notify_bell"),
        .notifySms = channelOn(copy, "notify_sms"),
        .notifyEmail = channelOn(copy, "notify_email"),
        .completedAt = asDate(member(copy, "completed_at")),
    };
}

bool TaskItem::isOpen() const
{
    return status == u"pending" || status == u"in_progress";
}

// The comparison is strict, so a task due exactly at `now` is not yet overdue.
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

// The ids may be stored as a list or as a text holding one: both [3, 5] and "[3, 5]" give 3 and 5.
// Null, an object or a blank text gives an empty list.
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
        // An element that is no number becomes 0 and keeps its place, so the result is as long as
        // the stored list.
        for (const Json &element : decoded)
            ids.append(asInt(element, 0));
    }
    return ids;
}

bool ScheduledAction::isDone() const
{
    return status == u"completed" || status == u"cancelled" || status == u"rejected";
}

// Compares with the start of today, not with the current moment: an action set for Monday 09:00 is
// not overdue during Monday and becomes so at the start of Tuesday. TaskItem::isOverdue would
// already report it on Monday after 09:00.
bool ScheduledAction::isOverdue(const QDateTime &now) const
{
    return scheduledAt && !isDone() && *scheduledAt < now.toLocalTime().date().startOfDay();
}

#include "models/automation.h"

#include "i18n/dash.h"
#include "models/readers.h"

AutomationItem AutomationItem::fromJson(const Json &object)
{
    AutomationItem item;
    if (!object.is_object())
        return item;
    item.id = models::asInt(models::member(object, "id"));
    item.name = models::textAt(object, "name");
    item.description = models::textAt(object, "description");
    item.status = models::textAt(object, "status");
    item.triggerType = models::textAt(object, "trigger_type");
    item.triggerEvent = models::textAt(object, "trigger_event");
    item.conditionSql = models::textAt(object, "condition_sql");
    item.nextRunAt = models::asDate(models::member(object, "next_run_at"));
    item.runCount = models::asInt(models::member(object, "run_count"));
    item.scheduleFrequency = models::textAt(object, "schedule_frequency");
    item.scheduleHour = models::asInt(models::member(object, "schedule_hour"), 8);
    item.scheduleMinute = models::asInt(models::member(object, "schedule_minute"), 0);
    item.scheduleDayOfWeek = models::asInt(models::member(object, "schedule_day_of_week"), 1);
    item.scheduleDayOfMonth = models::asInt(models::member(object, "schedule_day_of_month"), 1);
    const Json &actions = models::member(object, "actions");
    if (actions.is_array())
        item.actionCount = qsizetype(actions.size());
    item.actions = models::objectRows(actions, [](const Json &action) {
        return AutomationItem::Action{models::textAt(action, "type"), models::textAt(action, "subject"),
                                      models::textAt(action, "message")};
    });
    item.raw = object;
    return item;
}

AutomationRunResult AutomationRunResult::fromJson(const Json &object)
{
    AutomationRunResult result;
    result.contactsMatched = models::asInt(models::member(object, "contacts_matched"));
    result.actionsExecuted = models::asInt(models::member(object, "actions_executed"));
    result.actionsFailed = models::asInt(models::member(object, "actions_failed"));
    return result;
}

AutomationActionOutcome AutomationActionOutcome::fromJson(const Json &object)
{
    AutomationActionOutcome outcome;
    outcome.type = models::textAt(object, "type");
    const Json &result = models::member(object, "result");
    if (result.is_string() && models::asString(result) == u"skipped_dedup") {
        outcome.kind = Kind::skippedDedup;
    } else if (result.is_object() && !models::asBool(models::member(result, "ok"))) {
        const QString why = models::textAt(result, "reason");
        if (why == u"skipped_duplicate_recipient") {
            outcome.kind = Kind::duplicateRecipient;
        } else {
            outcome.kind = Kind::failed;
            outcome.reason = why;
        }
    }
    return outcome;
}

AutomationRunEntry AutomationRunEntry::fromJson(const Json &object)
{
    AutomationRunEntry entry;
    entry.contactId = models::asInt(models::member(object, "contact_id"));
    const Json &actions = models::member(object, "actions");
    entry.noActions = !actions.is_array() || actions.empty();
    entry.actions = models::objectRows(actions, &AutomationActionOutcome::fromJson);
    return entry;
}

AutomationRun AutomationRun::fromJson(const Json &object)
{
    AutomationRun run;
    run.id = models::asInt(models::member(object, "id"));
    run.automationName = models::textAt(object, "automation_name");
    run.triggeredBy = models::textAt(object, "triggered_by");
    run.runAt = models::asDate(models::member(object, "run_at"));
    run.counts = AutomationRunResult::fromJson(object);
    run.log = models::objectRows(models::member(object, "run_log"), &AutomationRunEntry::fromJson);
    return run;
}

AutomationRuns AutomationRuns::fromReply(const Json &reply)
{
    AutomationRuns out;
    out.runs = models::dataRows(reply, &AutomationRun::fromJson);
    const Json &contacts = models::member(reply, "contacts");
    if (contacts.is_object()) {
        for (auto it = contacts.begin(); it != contacts.end(); ++it) {
            const std::optional<qint64> id = models::parseIntLiteral(QString::fromStdString(it.key()));
            if (!id || !it.value().is_object())
                continue;
            const Json &email = models::member(it.value(), "email");
            out.contacts.insert(*id, {models::textAt(it.value(), "name"),
                                      !email.is_null() ? models::asString(email) : models::textAt(it.value(), "phone")});
        }
    }
    return out;
}

AutomationRunStats AutomationRunStats::fromJson(const Json &object)
{
    AutomationRunStats stats;
    stats.totalRuns = models::asInt(models::member(object, "total_runs"));
    stats.counts = AutomationRunResult::fromJson(object);
    return stats;
}

std::optional<QList<AutomationChoice>> automationChoices(const Json &rows)
{
    if (!rows.is_array())
        return std::nullopt;
    QList<AutomationChoice> out;
    for (const Json &row : rows) {
        if (!row.is_object())
            return std::nullopt;
        out.append({models::asString(models::member(row, "name"), i18n::kDash), models::textAt(row, "id")});
    }
    return out;
}

AutomationField AutomationField::fromJson(const Json &object)
{
    AutomationField field;
    field.key = models::textAt(object, "key");
    field.label = models::textAt(object, "label");
    field.sql = models::textAt(object, "sql");
    field.kind = models::textOrNone(models::member(object, "kind"));
    const Json &populated = models::member(object, "populated");
    field.unpopulated = populated.is_boolean() && !populated.get<bool>();
    return field;
}

AutomationFields AutomationFields::fromJson(const Json &object)
{
    const auto group = [&object](const char *key) {
        const Json &list = models::member(object, key);
        return models::objectRows(list, &AutomationField::fromJson);
    };
    return {group("columns"), group("custom")};
}

const AutomationField *AutomationFields::find(const QString &group, const QString &key) const
{
    for (const AutomationField &field : group == u"custom" ? custom : columns) {
        if (field.key == key)
            return &field;
    }
    return nullptr;
}

#include "models/automation.h"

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
    item.conditionSql = models::textAt(object, "condition_sql");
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

AutomationRuns AutomationRuns::fromReply(const Json &reply)
{
    AutomationRuns out;
    const Json &data = models::member(reply, "data");
    if (data.is_array()) {
        for (const Json &run : data) {
            if (run.is_object())
                out.runs.append(run);
        }
    }
    const Json &contacts = models::member(reply, "contacts");
    if (contacts.is_object())
        out.contacts = contacts;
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
        out.append({models::asString(models::member(row, "name"), QStringLiteral("—")), models::textAt(row, "id")});
    }
    return out;
}

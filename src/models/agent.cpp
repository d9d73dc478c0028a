/*
 * Turns the server's JSON for agents, their catalogue, users and runs into plain value structs.
 * Each fromJson fills one struct from one object, and the larger ones hand nested lists and
 * objects to the smaller ones. Agent and AgentTemplate share the schedule reader, and Agent and
 * AgentRun share the recipient reader. For a run, the send results are also put into words here,
 * through i18n::tr, so the lines and the note stay in the language that was current when the run
 * was read.
 */
#include "models/agent.h"

#include "i18n/i18n.h"
#include "models/readers.h"

namespace {

using models::member;
using models::textAt;

// Keeps the first occurrence of each text in the order sent: "a", "b", "a" gives "a", "b".
// Anything but an array gives an empty list. Each item is searched for in the whole result so far,
// which suits short lists.
QStringList uniqueTexts(const Json &list)
{
    QStringList out;
    if (!list.is_array())
        return out;
    for (const Json &item : list)
        if (const QString text = models::textForm(item); !out.contains(text))
            out << text;
    return out;
}

QList<AgentRecipient> recipientsOf(const Json &list)
{
    return models::objectRows(list, &AgentRecipient::fromJson);
}

// T is deduced from the parser passed in, so a call names just the fromJson it wants.
template <typename T>
QList<T> objectsOf(const Json &list, T (*parse)(const Json &))
{
    return models::objectRows(list, parse);
}

// A code without a translation is returned as it came, so a reason added on the server still
// shows, untranslated.
QString skipReason(const QString &reason)
{
    if (reason == u"no_activity")
        return i18n::tr("ag.skipNoActivity");
    if (reason == u"condition_not_met")
        return i18n::tr("ag.skipCondition");
    return reason;
}

// Words a channel's result that is an object without an error. The queued count is given even when
// it is 0, the job number only when present, and the failed and rejected counts only above 0. With
// queued 3, job_id 12, failed 1 and rejected 0 there are three parts: the queued label with 3,
// "job #12", and the failed label with 1.
QString deliveryText(const Json &result)
{
    static const QString dot = QStringLiteral(" · ");
    QStringList parts{i18n::tr("ag.queued") + QStringLiteral(": ") + QString::number(models::asInt(member(result, "queued")))};
    if (const Json &job = member(result, "job_id"); !job.is_null())
        parts << QStringLiteral("job #") + QString::number(models::asInt(job));
    if (const qint64 failed = models::asInt(member(result, "failed")); failed > 0)
        parts << i18n::tr("ag.failedN") + QStringLiteral(": ") + QString::number(failed);
    if (const qint64 rejected = models::asInt(member(result, "rejected")); rejected > 0)
        parts << i18n::tr("ag.rejectedN") + QStringLiteral(": ") + QString::number(rejected);
    return parts.join(dot);
}

// A value of the collected data in words: an object as "key: value" pairs.
QString summaryValue(const Json &value)
{
    // Just one level is opened: an object inside this one goes through textForm like any other
    // value.
    if (!value.is_object())
        return models::textForm(value);
    QStringList parts;
    // An iterator loop, because a range-for over a JSON object gives the values without their
    // keys.
    for (auto it = value.begin(); it != value.end(); ++it)
        parts << QString::fromStdString(it.key()) + QStringLiteral(": ") + models::textForm(it.value());
    return parts.join(QStringLiteral(", "));
}

} // namespace

AgentRecipient AgentRecipient::fromJson(const Json &object)
{
    AgentRecipient recipient;
    recipient.type = models::asString(member(object, "type"), QStringLiteral("email"));
    recipient.value = textAt(object, "value");
    recipient.name = textAt(object, "name");
    return recipient;
}

// Works on any object that holds these keys at its top level, an agent itself or a template's
// defaults. Absent numbers stay none instead of 0, since 0 is a real hour and minute.
AgentSchedule AgentSchedule::fromJson(const Json &object)
{
    AgentSchedule schedule;
    schedule.periodHours = models::asIntOrNull(member(object, "period_hours"));
    schedule.channel = models::textOrNone(member(object, "channel"));
    schedule.tone = models::textOrNone(member(object, "tone"));
    schedule.frequency = models::textOrNone(member(object, "schedule_frequency"));
    schedule.intervalHours = models::asIntOrNull(member(object, "schedule_interval_hours"));
    schedule.intervalMinutes = models::asIntOrNull(member(object, "schedule_interval_minutes"));
    schedule.sendMode = models::textOrNone(member(object, "send_mode"));
    schedule.hour = models::asIntOrNull(member(object, "schedule_hour"));
    schedule.minute = models::asIntOrNull(member(object, "schedule_minute"));
    schedule.daysOfWeek = models::textOrNone(member(object, "schedule_days_of_week"));
    schedule.dayOfMonth = models::asIntOrNull(member(object, "schedule_day_of_month"));
    return schedule;
}

Agent Agent::fromJson(const Json &object)
{
    Agent agent;
    agent.id = models::asInt(member(object, "id"));
    agent.name = textAt(object, "name");
    agent.roleTitle = models::textOrNone(member(object, "role_title"));
    agent.description = textAt(object, "description");
    agent.status = textAt(object, "status");
    // Here an empty text also counts as none, while roleTitle is none only for null, so the two
    // readers are not interchangeable.
    agent.avatarColor = models::asStringOrNull(member(object, "avatar_color"));
    agent.templateKey = models::asString(member(object, "template_key"), QStringLiteral("custom"));
    agent.instructions = textAt(object, "instructions");
    agent.explanation = textAt(object, "explanation");
    agent.reportLanguage = models::textOrNone(member(object, "report_language"));
    agent.dataSources = uniqueTexts(member(object, "data_sources"));
    agent.recipients = recipientsOf(member(object, "recipients"));
    // The schedule keys lie beside the agent's other keys, not in an object of their own, so the
    // whole object is passed on.
    agent.schedule = AgentSchedule::fromJson(object);
    agent.runsCount = models::asInt(member(object, "runs_count"));
    agent.lastRunAt = models::asDate(member(object, "last_run_at"));
    agent.lastRunStatus = textAt(object, "last_run_status");
    agent.nextRunAt = models::asDate(member(object, "next_run_at"));
    return agent;
}

AgentTemplate AgentTemplate::fromJson(const Json &object)
{
    AgentTemplate tmpl;
    tmpl.key = textAt(object, "key");
    tmpl.icon = textAt(object, "icon");
    tmpl.category = models::asString(member(object, "category"), QStringLiteral("other"));
    // Each name is a stem for two keys: "desc" reads "desc_hy" and "desc_en" and is stored under
    // "desc". A further two-language field needs only its stem added here.
    for (const char *field : {"name", "desc", "instructions", "explanation"}) {
        const QByteArray name(field);
        // Both keys are kept as locals because constData() points into them and must stay valid
        // while textAt reads.
        const QByteArray hy = name + "_hy";
        const QByteArray en = name + "_en";
        tmpl.texts.insert(QString::fromLatin1(name), TwoLanguageText{textAt(object, hy.constData()), textAt(object, en.constData())});
    }
    // The role title, data sources and schedule all come from this nested object, not from the
    // template's top level.
    const Json &defaults = member(object, "defaults");
    tmpl.roleTitle = textAt(defaults, "role_title");
    tmpl.dataSources = uniqueTexts(member(defaults, "data_sources"));
    tmpl.defaults = AgentSchedule::fromJson(defaults);
    return tmpl;
}

AgentLabelled AgentLabelled::fromJson(const Json &object)
{
    AgentLabelled item;
    item.key = textAt(object, "key");
    item.icon = textAt(object, "icon");
    item.labelHy = models::textOrNone(member(object, "label_hy"));
    item.labelEn = models::textOrNone(member(object, "label_en"));
    return item;
}

AgentCatalog AgentCatalog::fromJson(const Json &object)
{
    AgentCatalog catalog;
    catalog.templates = objectsOf(member(object, "templates"), &AgentTemplate::fromJson);
    catalog.sources = objectsOf(member(object, "data_sources"), &AgentLabelled::fromJson);
    catalog.categories = objectsOf(member(object, "template_categories"), &AgentLabelled::fromJson);
    // Done here and not in AgentLabelled::fromJson, which also reads the data sources, whose empty
    // keys stay empty. A template sent without a category gets "other" too, so the two still
    // match.
    for (AgentLabelled &category : catalog.categories)
        if (category.key.isEmpty())
            category.key = QStringLiteral("other");
    // Colours keep their order and any duplicates, unlike the data sources read through
    // uniqueTexts.
    if (const Json &colors = member(object, "colors"); colors.is_array())
        for (const Json &color : colors)
            catalog.colors << models::textForm(color);
    return catalog;
}

AgentUser AgentUser::fromJson(const Json &object)
{
    AgentUser user;
    user.id = models::asInt(member(object, "id"));
    user.firstName = textAt(object, "first_name");
    user.lastName = textAt(object, "last_name");
    user.email = textAt(object, "email");
    user.phone = textAt(object, "phone");
    user.isActive = models::asBool(member(object, "is_active"));
    return user;
}

AgentRun AgentRun::fromJson(const Json &object)
{
    AgentRun run;
    run.id = models::asInt(member(object, "id"));
    run.agentName = models::textOrNone(member(object, "agent_name"));
    run.status = textAt(object, "status");
    run.triggeredBy = textAt(object, "triggered_by");
    run.channel = textAt(object, "channel");
    run.creditsUsed = models::asInt(member(object, "ai_credits_used"));
    run.durationMs = models::asInt(member(object, "duration_ms"));
    run.aiProvider = textAt(object, "ai_provider");
    run.runAt = models::asDate(member(object, "run_at"));
    run.errorMessage = textAt(object, "error_message");
    run.emailSubject = textAt(object, "email_subject");
    run.emailHtml = textAt(object, "email_html");
    run.smsText = textAt(object, "sms_text");
    // The pairs go into a list in the order the object is walked; a summary that is not an object
    // leaves it empty.
    if (const Json &summary = member(object, "data_summary"); summary.is_object())
        for (auto it = summary.begin(); it != summary.end(); ++it)
            run.summary.append({QString::fromStdString(it.key()), summaryValue(it.value())});
    // One object feeds both readers: the channel entries become lines, while "skipped", "reason"
    // and "condition" are passed over there and read for the note.
    const Json &sendResults = member(object, "send_results");
    run.deliveries = models::agentDeliveryLines(sendResults);
    run.conditionNote = models::agentConditionNote(sendResults);
    run.recipients = recipientsOf(member(object, "recipients"));
    return run;
}

namespace models {

// Gives one line for each channel that has a result. An "sms" entry whose error is "no credit"
// becomes "SMS: no credit", marked as failed.
QList<DeliveryLine> agentDeliveryLines(const Json &sendResults)
{
    QList<DeliveryLine> lines;
    if (!sendResults.is_object())
        return lines;
    for (auto it = sendResults.begin(); it != sendResults.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if ((key != u"email" && key != u"sms") || it.value().is_null())
            continue;
        const Json &result = it.value();
        const QString head = key.toUpper() + QStringLiteral(": ");
        if (!result.is_object())
            lines.append({head + textForm(result), false});
        else if (const Json &error = member(result, "error"); !error.is_null())
            lines.append({head + textForm(error), true});
        else
            lines.append({head + deliveryText(result), false});
    }
    return lines;
}

QString agentConditionNote(const Json &sendResults)
{
    // A skipped run is settled first, so its condition is not looked at even when one was sent.
    if (asBool(member(sendResults, "skipped")))
        return i18n::tr("ag.skippedNote") + QLatin1Char(' ') + skipReason(textAt(sendResults, "reason"));
    const Json &condition = member(sendResults, "condition");
    const Json &met = member(condition, "met");
    // Only an explicit false counts: a missing or null "met" gives no note. The type test has to
    // come before get<bool>(), which throws on a value that is not a boolean.
    if (condition.is_object() && met.is_boolean() && !met.get<bool>())
        return i18n::tr("ag.conditionNotMetNote") + QLatin1Char(' ') + textAt(condition, "reason");
    return QString();
}

} // namespace models

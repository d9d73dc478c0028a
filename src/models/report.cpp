/*
 * Turns JSON objects about reports and AI conversations into plain structs. The readers pull
 * fields out by key through the helpers of models/readers.h and share no state, so they can be
 * called in any order. They nest in one place: a run hands its "blocks" elements to the block
 * reader, which collects its own rows without interpreting their columns. The recipients of a
 * schedule are the one field decoded by hand here.
 */
#include "models/report.h"

#include "models/readers.h"

ReportRow ReportRow::fromJson(const Json &object)
{
    ReportRow row;
    row.id = models::asInt(models::member(object, "id"));
    row.name = models::textAt(object, "name");
    row.description = models::textAt(object, "description");
    row.status = models::asString(models::member(object, "status"), QStringLiteral("draft"));
    row.creator = models::personName(object, "first_name", "last_name");
    row.accessHash = models::textAt(object, "access_hash");
    row.blockCount = models::asInt(models::member(object, "block_count"));
    row.scheduleCount = models::asInt(models::member(object, "schedule_count"));
    return row;
}

ReportBlock ReportBlock::fromJson(const Json &object)
{
    ReportBlock block;
    block.label = models::textAt(object, "label");
    block.error = models::textAt(object, "error");
    block.objectType = models::asString(models::member(object, "object_type"), QStringLiteral("list"));
    block.rows = models::dataRows(object);
    return block;
}

ReportRun ReportRun::fromJson(const Json &data)
{
    ReportRun run;
    const Json &blocks = models::member(data, "blocks");
    // Anything but an array leaves the run without blocks, while its duration is still read.
    if (blocks.is_array())
        run.blocks = models::parseObjects(blocks, &ReportBlock::fromJson, models::NonObjects::Skip);
    run.durationMs = models::asInt(models::member(data, "duration_ms"));
    return run;
}

ReportSchedule ReportSchedule::fromJson(const Json &object)
{
    ReportSchedule schedule;
    schedule.id = models::asInt(models::member(object, "id"));
    schedule.frequency = models::asString(models::member(object, "frequency"), QStringLiteral("daily"));
    schedule.hourOfDay = models::asInt(models::member(object, "hour_of_day"));
    schedule.dayOfWeek = models::asInt(models::member(object, "day_of_week"));
    // Days of the month start at 1, so the fallback is 1 and not 0 as for the hour and the
    // weekday.
    schedule.dayOfMonth = models::asInt(models::member(object, "day_of_month"), 1);
    schedule.active = models::asBool(models::member(object, "is_active"));
    schedule.nextRunAt = models::asDate(models::member(object, "next_run_at"));
    // A copy, because a text value is replaced below by the list decoded from it: "[3, 5]" ends as
    // recipients 3 and 5. Blank text becomes null, which fails the array test and leaves the
    // recipients empty.
    Json ids = models::member(object, "recipient_user_ids");
    if (ids.is_string()) {
        const QString text = QString::fromStdString(ids.get<std::string>()).trimmed();
        ids = text.isEmpty() ? Json() : json::parse(text.toUtf8());
    }
    if (ids.is_array()) {
        for (const Json &element : ids)
            schedule.recipients.append(models::asInt(element, 0));
    }
    return schedule;
}

ReportUser ReportUser::fromJson(const Json &object)
{
    ReportUser user;
    user.id = models::asInt(models::member(object, "id"));
    user.firstName = models::textAt(object, "first_name");
    user.lastName = models::textAt(object, "last_name");
    user.email = models::textAt(object, "email");
    return user;
}

AiTurn AiTurn::fromJson(const Json &object)
{
    // Filled by position: both members are texts, so swapping them in the struct would still
    // compile and mix up role and content.
    return {models::asString(models::member(object, "role"), QStringLiteral("user")), models::textAt(object, "content")};
}

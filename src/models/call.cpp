#include "models/call.h"

#include "models/readers.h"

using namespace models;

CallItem CallItem::fromJson(const Json &o)
{
    return CallItem{
        .id = asInt(member(o, "id")),
        .direction = asString(member(o, "direction"), QStringLiteral("inbound")),
        .phoneFrom = asStringOrNull(member(o, "phone_from")),
        .phoneTo = asStringOrNull(member(o, "phone_to")),
        .callDurationSeconds = asInt(member(o, "call_duration_seconds")),
        .waitSeconds = asInt(member(o, "wait_seconds")),
        .callStatus = asString(member(o, "call_status")),
        .summary = asStringOrNull(member(o, "summary")),
        .aiAnalysisStatus = asStringOrNull(member(o, "ai_analysis_status")),
        .transcriptStatus = asStringOrNull(member(o, "transcript_status")),
        .pbxLabel = asStringOrNull(member(o, "pbx_label")),
        .hasRecording = !asString(member(o, "recording_local_path")).isEmpty()
                        || !asString(member(o, "call_recording_url")).isEmpty(),
        .contactName = personName(o, "first_name", "last_name"),
        .userName = personName(o, "user_first_name", "user_last_name"),
        .createdAt = asDate(member(o, "created_at")),
    };
}

QString CallItem::durationLabel() const
{
    // A negative duration is bad data; it shows as no time rather than "0:-5".
    const qint64 seconds = std::max<qint64>(callDurationSeconds, 0);
    return QString::number(seconds / 60) + QLatin1Char(':')
           + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString CallItem::otherParty() const
{
    return (direction == u"inbound" ? phoneFrom : phoneTo).value_or(QStringLiteral("?"));
}

bool CallItem::isMissed() const
{
    return callStatus == u"missed" || callStatus == u"no_answer";
}

CallStats CallStats::fromJson(const Json &o)
{
    return CallStats{
        .total = asInt(member(o, "total")),
        .missed = asInt(member(o, "missed")),
        .completed = asInt(member(o, "completed")),
        .avgSeconds = asInt(member(o, "avg_seconds")),
    };
}

Json models::callAnalysis(const Json &detail)
{
    const Json &ai = member(detail, "ai_analysis");
    if (ai.is_object())
        return ai;
    if (!ai.is_string())
        return Json::object();
    const QString raw = asString(ai).trimmed();
    if (raw.isEmpty())
        return Json::object();
    const Json decoded = json::parse(raw.toUtf8());
    return decoded.is_object() ? decoded : Json::object();
}

/*
 * Reads calls from three sources: rows and totals of the call log, the detail of one call, and the
 * events of live calls. The AI analysis takes two steps: callAnalysis reduces its possible forms
 * to one object, and CallAnalysis::fromDetail picks the fields from it. For live calls the status
 * decides through isFinal whether a call has ended, and that in turn decides how its elapsed time
 * is found.
 */
#include "models/call.h"

#include "i18n/dash.h"
#include "models/readers.h"

using namespace models;

CallItem CallItem::fromJson(const Json &o)
{
    // A call without a direction is given "inbound" as its default, which makes otherParty() show
    // the caller's number. Either of the two recording fields is enough to count as recorded.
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
    // Only the seconds are padded, and hours are not split off: 125 seconds give "2:05" and 3725
    // give "62:05".
    return QString::number(seconds / 60) + QLatin1Char(':')
           + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString CallItem::otherParty() const
{
    // Any direction other than "inbound" shows the called number. The "?" stands in only for an
    // unset number; an empty text is returned as it is.
    return (direction == u"inbound" ? phoneFrom : phoneTo).value_or(QStringLiteral("?"));
}

bool CallItem::isMissed() const
{
    return callStatus == u"missed" || callStatus == u"no_answer";
}

CallStats CallStats::fromJson(const Json &o)
{
    // `empty` looks at the reply itself, because totals that are all zero and totals that were
    // never sent give the same numbers.
    return CallStats{
        .total = asInt(member(o, "total")),
        .missed = asInt(member(o, "missed")),
        .completed = asInt(member(o, "completed")),
        .avgSeconds = asInt(member(o, "avg_seconds")),
        .inbound = asInt(member(o, "inbound")),
        .outbound = asInt(member(o, "outbound")),
        .empty = !o.is_object() || o.empty(),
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
    // The text comes from the server and may hold something other than an object, such as a list,
    // so the decoded form is checked again before use.
    const Json decoded = json::parse(raw.toUtf8());
    return decoded.is_object() ? decoded : Json::object();
}

std::optional<CallAnalysis> CallAnalysis::fromDetail(const Json &detail)
{
    const Json ai = models::callAnalysis(detail);
    // An empty object counts as no analysis, so a CallDetail then has `analysis` unset and still
    // carries the raw `analysisText`.
    if (ai.empty())
        return std::nullopt;
    CallAnalysis analysis{
        .sentiment = textAt(ai, "sentiment"),
        .sentimentScore = textOrNone(member(ai, "sentiment_score")),
        .intent = textAt(ai, "intent"),
        .urgency = textAt(ai, "urgency"),
        .satisfaction = textOrNone(member(ai, "customer_satisfaction")),
        .summary = textAt(ai, "summary"),
        .topics = {},
        .actionItems = {},
    };
    if (const Json &topics = member(ai, "topics"); topics.is_array())
        analysis.topics = textForms(topics);
    // A list of another kind proposes nothing rather than failing the whole analysis.
    if (const Json &items = member(ai, "action_items"); items.is_array()) {
        // Items that are no objects are left out one by one, so the good ones around them still
        // show.
        analysis.actionItems = parseObjects(
            items,
            [](const Json &item) {
                return CallActionItem{textOrNone(member(item, "title")), textAt(item, "priority"), textAt(item, "description")};
            },
            NonObjects::Skip);
    }
    return analysis;
}

CallDetail CallDetail::fromJson(const Json &o)
{
    return CallDetail{
        .transcriptText = textAt(o, "transcript_text"),
        .summary = textAt(o, "summary"),
        .hasRecording = !textAt(o, "recording_local_path").isEmpty() || !textAt(o, "call_recording_url").isEmpty(),
        .analysis = CallAnalysis::fromDetail(o),
        .analysisText = textAt(o, "ai_analysis"),
    };
}

namespace live_calls {

bool isFinal(const QString &s)
{
    static const QStringList final{QStringLiteral("completed"), QStringLiteral("missed"), QStringLiteral("failed"), QStringLiteral("busy"),
                                   QStringLiteral("no_answer"), QStringLiteral("cancelled"), QStringLiteral("ended")};
    // The match is exact and case-sensitive. A status outside the list, an empty one included,
    // counts as still running.
    return final.contains(s);
}

bool looksLikeRealCallEvent(const Json &data)
{
    // One filled field is enough. An event with only an id has none of them and is turned down.
    for (const char *key : {"direction", "phone_from", "phone_to", "started_at", "event_type", "call_status"}) {
        if (!textAt(data, key).isEmpty())
            return true;
    }
    return false;
}

} // namespace live_calls

LiveCall LiveCall::fromJson(const Json &o)
{
    // The number and the contact name start empty because they depend on the direction and contact
    // id read here, and are filled in below.
    LiveCall call{
        .id = asInt(member(o, "id")),
        .direction = textAt(o, "direction"),
        .callStatus = textAt(o, "call_status"),
        .number = QString(),
        .startedAt = asDate(member(o, "started_at")),
        .callDurationSeconds = asInt(member(o, "call_duration_seconds")),
        .contactId = asInt(member(o, "contact_id")),
        .contactName = QString(),
        .contactIsNew = asBool(member(o, "contact_is_new")),
    };
    const Json &to = member(o, "phone_to");
    // An outgoing call without "phone_to" falls back to "phone_from", as every other direction
    // does. An empty "phone_to" is not null, so it does not fall back and ends as the dash.
    call.number = call.outgoing() && !to.is_null() ? asString(to) : textAt(o, "phone_from");
    if (call.number.isEmpty())
        call.number = i18n::kDash;
    // Id 0 means that no contact is linked, so a name sent without an id is ignored.
    if (call.contactId != 0)
        call.contactName = textAt(o, "contact_name").trimmed();
    return call;
}

bool LiveCall::ended() const { return live_calls::isFinal(callStatus); }

QString LiveCall::elapsed(const QDateTime &now) const
{
    if (!startedAt)
        return {};
    qint64 secs = callDurationSeconds;
    // The server's duration is used only for an ended call with at least one second. Otherwise the
    // time runs from the start to `now`, also for an ended call whose duration is 0.
    if (!ended() || secs < 1)
        secs = startedAt->toLocalTime().secsTo(now);
    // A start later than `now`, as when the clocks of server and computer differ, gives a negative
    // span, which shows as "00:00".
    secs = std::max<qint64>(secs, 0);
    // Two digits are the least, not the most: 65 seconds give "01:05" and 6000 give "100:00".
    return QStringLiteral("%1:%2").arg(secs / 60, 2, 10, QLatin1Char('0')).arg(secs % 60, 2, 10, QLatin1Char('0'));
}

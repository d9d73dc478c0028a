/*
 * Reads logged entries and social messages into one common struct and merges them into a single
 * history. merge drives the work: it reads both lists, puts only the messages through
 * socialPasses, and sorts what remains by time. The social reader fills the shared fields and also
 * keeps values as sent, and the difference matters later: the channel filter compares the mapped
 * channel, while the type filter and sender() look at the raw direction.
 */
#include "models/communication.h"

#include "models/readers.h"

#include <QHash>
#include <algorithm>
#include <utility>
#include <vector>

using namespace models;

namespace {

// The MIME type a social message's media is saved with.
QString mediaType(const QString &messageType)
{
    // Decided by the message type alone, not by the address's extension. The image/ prefix is what
    // makes isImage() true for the attachment.
    if (messageType == u"image")
        return QStringLiteral("image/jpeg");
    if (messageType == u"video")
        return QStringLiteral("video/mp4");
    if (messageType == u"audio")
        return QStringLiteral("audio/mpeg");
    return QStringLiteral("application/octet-stream");
}


} // namespace

namespace communications {

QString platformChannel(const QString &platform)
{
    // Built once, on the first call. Keys match exactly, so "Facebook" with a capital gives
    // "other".
    static const QHash<QString, QString> byPlatform{
        {QStringLiteral("facebook"), QStringLiteral("messenger")},
        {QStringLiteral("messenger"), QStringLiteral("messenger")},
        {QStringLiteral("instagram"), QStringLiteral("instagram")},
        {QStringLiteral("telegram"), QStringLiteral("telegram")},
        {QStringLiteral("whatsapp"), QStringLiteral("whatsapp")},
        {QStringLiteral("twitter"), QStringLiteral("twitter")},
        {QStringLiteral("linkedin"), QStringLiteral("linkedin")},
    };
    return byPlatform.value(platform, QStringLiteral("other"));
}

QList<qint64> notifiedIds(const Json &value)
{
    Json list = value;
    if (value.is_string()) {
        const QString raw = asString(value);
        // Empty text becomes null without being parsed. Null, or text that holds no list, fails
        // the array test below and gives no ids; the text [3,8] gives 3 and 8.
        list = raw.isEmpty() ? Json() : json::parse(raw.toUtf8());
    }
    QList<qint64> ids;
    if (list.is_array())
        for (const Json &item : list)
            ids.append(asInt(item));
    return ids;
}

} // namespace communications

CommunicationAttachment CommunicationAttachment::fromJson(const Json &o)
{
    return CommunicationAttachment{
        .name = asString(member(o, "file_name"), QStringLiteral("file")),
        .path = textAt(o, "file_path"),
        .type = textAt(o, "file_type"),
    };
}

CommunicationEntry CommunicationEntry::fromJson(const Json &o)
{
    // Designated initialisers must keep the order in which the struct declares its fields. Those
    // not named here keep their defaults, so social stays false and marks the entry as logged.
    return CommunicationEntry{
        .id = asInt(member(o, "id")),
        .actionType = asString(member(o, "action_type"), QStringLiteral("outbound")),
        .channel = asString(member(o, "channel"), QStringLiteral("other")),
        .title = textOrNone(member(o, "message_title")),
        .content = textAt(o, "message_content"),
        .createdAt = asDate(member(o, "created_at")),
        .userName = personName(o, "user_first_name", "user_last_name"),
        .scheduledAt = asDate(member(o, "scheduled_at")),
        .notifyAllWorkers = asBool(member(o, "notify_all_workers")),
        .notifiedIds = communications::notifiedIds(member(o, "notify_worker_ids")),
        .hasRecording = asBool(member(o, "has_recording")),
        .recordingUrl = textAt(o, "recording_url"),
        .recordingPending = asBool(member(o, "recording_pending")),
        .attachments = objectRows(member(o, "attachments"), &CommunicationAttachment::fromJson),
    };
}

CommunicationEntry CommunicationEntry::fromSocialMessage(const Json &message)
{
    const QString direction = textAt(message, "direction");
    const QString platform = textAt(message, "platform");
    QList<CommunicationAttachment> attachments;
    // The name is what follows the last slash: media/2/pic.jpg gives pic.jpg, and an address
    // without a slash is its own name.
    if (const QString media = textAt(message, "media_url"); !media.isEmpty())
        attachments.append({.name = media.section(QLatin1Char('/'), -1),
                            .path = media,
                            .type = mediaType(textAt(message, "message_type"))});
    return CommunicationEntry{
        .social = true,
        .id = asInt(member(message, "id")),
        .actionType = direction.isEmpty() ? QStringLiteral("inbound") : direction,
        .channel = communications::platformChannel(platform),
        .content = textAt(message, "content"),
        .createdAt = asDate(member(message, "created_at")),
        .attachments = attachments,
        .direction = direction,
        .senderName = textAt(message, "sender_name"),
        .platform = platform,
        .accountName = textAt(message, "account_name"),
    };
}

QString CommunicationEntry::key() const
{
    // A logged entry and a message may carry the same number; 7 and sm_7 stay distinct.
    return social ? QStringLiteral("sm_") + QString::number(id) : QString::number(id);
}

std::optional<QString> CommunicationEntry::sender() const
{
    // An inbound message without a name yields an empty string, which is not the same as none.
    return social && direction == u"inbound" ? std::optional<QString>(senderName) : std::nullopt;
}

namespace communications {

bool socialPasses(const CommunicationEntry &message, const Filters &filters)
{
    if (filters.channel && message.channel != *filters.channel)
        return false;
    if (filters.type && message.direction != *filters.type)
        return false;
    if (const QString search = filters.search.trimmed().toLower(); !search.isEmpty()) {
        // The space keeps the end of the content and the start of the name from running together
        // into a false match.
        const QString haystack = (message.content + u' ' + message.senderName).toLower();
        if (!haystack.contains(search))
            return false;
    }
    if (filters.day) {
        // The day is judged in local time: at UTC+2 a message of 23:30 UTC on 2024-05-01 belongs
        // to 2024-05-02. An undated message fails any day filter.
        if (!message.createdAt || message.createdAt->toLocalTime().date().toString(kDayFormat) != *filters.day)
            return false;
    }
    return true;
}

QList<CommunicationEntry> merge(const Json &loggedData, const Json &socialData, const Filters &filters)
{
    QList<CommunicationEntry> rows = objectRows(loggedData, &CommunicationEntry::fromJson);
    for (const CommunicationEntry &message : objectRows(socialData, &CommunicationEntry::fromSocialMessage))
        if (socialPasses(message, filters))
            rows.append(message);
    // Each time is read once: comparing dates of two zones converts them each time.
    // Undated entries count as the first moment of 1970, local time.
    const qint64 undated = QDateTime(QDate(1970, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    // Pairs of time and row index are sorted in place of the entries, which are far larger to
    // move.
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(std::size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        order.emplace_back(rows[i].createdAt ? rows[i].createdAt->toMSecsSinceEpoch() : undated, i);
    // Stable, so entries of equal time, undated ones included, keep the order they were appended
    // in: logged ones before messages.
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<CommunicationEntry> sorted;
    sorted.reserve(rows.size());
    // Each index occurs once in order, so no row is moved from twice; rows must not be read after
    // this loop.
    for (const auto &[time, index] : order)
        sorted.append(std::move(rows[index]));
    return sorted;
}

} // namespace communications

// Communications logged for a contact from the communication log sheet: the
// POST that records one, checked as the service checks it.
#include "demo_server.h"
#include "demo_seed.h"

#include "models/models.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>

using namespace models;

namespace {

// The comparison is exact and case-sensitive, after trimming. The value "scheduled_action" is also
// tested by name in refusal and record, so renaming it here alone would break both.
const QStringList kActionTypes{QStringLiteral("inbound"), QStringLiteral("outbound"),
                               QStringLiteral("internal_comments"), QStringLiteral("scheduled_action")};
const QStringList kChannels{QStringLiteral("email"),     QStringLiteral("sms"),      QStringLiteral("phone"),
                            QStringLiteral("whatsapp"),  QStringLiteral("telegram"), QStringLiteral("messenger"),
                            QStringLiteral("instagram"), QStringLiteral("twitter"),  QStringLiteral("linkedin"),
                            QStringLiteral("website_chat"), QStringLiteral("other")};

// Used by the checks and by record alike, so the text that is stored is the same trimmed text that
// was checked.
QString trimmedText(const Json &body, const char *key) { return asString(member(body, key)).trimmed(); }

// The log sheet sends "yyyy-MM-dd HH:mm", the scheduled action form "yyyy-MM-dd HH:mm:00";
// invalid when it is neither.
QDateTime scheduledAt(const Json &body)
{
    const QString at = trimmedText(body, "scheduled_at");
    // The longer form is tried first. A time such as "09:30" fails it for want of seconds and is
    // read by the second format as 09:30:00.
    const QDateTime withSeconds = QDateTime::fromString(at, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return withSeconds.isValid() ? withSeconds : QDateTime::fromString(at, QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The error of a body the service would refuse, or empty.
QString refusal(const Json &body)
{
    // The checks run in this order and the first that fails gives the message, so a body with
    // several errors reports one at a time.
    if (asInt(member(body, "contact_id")) <= 0)
        return QStringLiteral("contact_id is required");
    if (!kActionTypes.contains(trimmedText(body, "action_type")))
        return QStringLiteral("Invalid action type");
    if (!kChannels.contains(trimmedText(body, "channel")))
        return QStringLiteral("Invalid channel");
    if (trimmedText(body, "message_title").isEmpty() || trimmedText(body, "message_content").isEmpty())
        return QStringLiteral("Title and content are required");
    // The time is checked for scheduled actions alone. For the other types a malformed
    // scheduled_at is no error, because record stores null for them whatever was sent.
    if (trimmedText(body, "action_type") == u"scheduled_action" && !scheduledAt(body).isValid())
        return QStringLiteral("A scheduled action needs scheduled_at as yyyy-MM-dd HH:mm or yyyy-MM-dd HH:mm:ss");
    return QString();
}

// Expects a body that refusal has accepted: it checks nothing again, and an invalid time would be
// stored as an empty text.
Json record(const Json &body, qint64 id, const DemoUser &user)
{
    Json row = Json::object();
    row["id"] = id;
    row["contact_id"] = asInt(member(body, "contact_id"));
    for (const char *key : {"action_type", "channel", "message_title", "message_content"})
        row[key] = trimmedText(body, key);
    // The lists read the type and the text under these names too.
    row["type"] = row["action_type"];
    row["message_body"] = row["message_content"];
    row["is_read"] = 0;
    // The type test comes first because reading an absent key with [] from a constant JSON object
    // is undefined; anything but an array becomes an empty list.
    row["attachments"] = member(body, "attachments").is_array() ? body["attachments"] : Json::array();
    const bool scheduled = trimmedText(body, "action_type") == u"scheduled_action";
    // Kept in one form, whichever of the two was sent.
    row["scheduled_at"] = scheduled ? Json(scheduledAt(body).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : Json();
    // For a scheduled action any text other than "0" turns this on, an empty one included; for
    // other types it stays 0.
    row["notify_all_workers"] = scheduled && trimmedText(body, "notify_all_workers") != u"0" ? 1 : 0;
    // The worker ids arrive as a text holding a JSON list, such as "[2,3]", and are stored as a
    // real array. A parsed value of another kind becomes an empty list.
    const Json ids = json::parse(trimmedText(body, "notify_worker_ids").toUtf8());
    row["notify_worker_ids"] = ids.is_array() ? ids : Json::array();
    row["status"] = "pending";
    row["user_id"] = user.id;
    row["user_first_name"] = user.firstName;
    row["user_last_name"] = user.lastName;
    row["created_at"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    return row;
}

} // namespace

void registerCommLogRoutes(DemoServer &server)
{
    // The handler keeps this pointer, so the server's data must outlive the route and stay at the
    // same address.
    Json *communications = &server.data().communications;

    server.route(QStringLiteral("POST"), QStringLiteral("/customer-interactions/communications"),
                 [communications](const DemoRequest &r) {
                     // Runs before anything is written, so a refused body leaves the list as it
                     // was.
                     const QString error = refusal(r.body);
                     if (!error.isEmpty())
                         return DemoReply::fail(422, error);
                     // The new id is one above the highest in the list, which needn't be sorted:
                     // ids 7 and 3 give 8, an empty list gives 1.
                     qint64 last = 0;
                     for (const Json &row : *communications)
                         last = std::max<qint64>(last, asInt(member(row, "id")));
                     // The user is dereferenced here, so the request must belong to a signed-in
                     // user.
                     Json row = record(r.body, last + 1, *r.user);
                     communications->push_back(row);
                     return DemoReply::ok(row);
                 });
}

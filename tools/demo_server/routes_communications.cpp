// The company's communications with its contacts: what the communication log
// records and the scheduled actions (customer tasks) seeded from a few days ago
// to two weeks ahead, with their list, logging, edits, read marks, status
// changes and deletes, checked as the service checks them.
#include "demo_collection.h"
#include "demo_seed.h"

#include "models/readers.h"

#include <QDateTime>
#include <QStringList>

using namespace models;

namespace {

// One scheduled action as seedActions stores it. Times are offsets from the current day, so the
// list keeps its spread from past to future whenever the server starts.
struct ActionSeed {
    // Includes values such as "meeting" and "viber" that kChannels doesn't list; logRefusal would
    // turn them down in a logged body.
    const char *channel;
    const char *title;
    // May be null; seedActions then stores JSON null under both names of the text.
    const char *body;
    const char *status;
    // Days from today: negative for actions already due, 0 for today.
    int days;
    int hour;
    int minute;
    bool read;
    const char *first;
    const char *last;
    qint64 contactId;
};
// Unread only from today to tomorrow, the two days the notifications badge counts,
// so that the badge and the unread banner agree.
const ActionSeed kActions[] = {
    {"phone", "Follow up on the kitchen quote", "She asked for a discount on the worktop.", "pending", -4, 11, 0,
     true, "Mariam", "Harutyunyan", 101},
    {"whatsapp", "Send delivery photos", "Photos of the assembled bed, as promised.", "completed", -3, 16, 30, true,
     "Tigran", "Mkrtchyan", 102},
    {"email", "Invoice reminder", "Invoice #1043, 385,000 AMD, due last week.", "pending", -2, 10, 0, true, "Gayane",
     "Sahakyan", 103},
    {"meeting", "Measure the living room", "Address: Komitas 12, apartment 34.", "in_progress", -1, 13, 0, true,
     "Armen", "Vardanyan", 104},
    {"phone", "Confirm the delivery window", "Delivery of the corner sofa, 3rd floor.", "pending", 0, 10, 30, false,
     "Narek", "Avagyan", 105},
    {"telegram", "Share the fabric catalogue", nullptr, "pending", 0, 15, 0, false, "Lusine", "Grigoryan", 106},
    {"sms", "Birthday discount code", "Send the 10% code valid until the end of the month.", "pending", 1, 9, 0,
     false, "Hasmik", "Petrosyan", 107},
    {"instagram", "Reply about the armchair colours", "She liked the green velvet armchair post.", "pending", 2,
     12, 0, true, "Anna", "Smith", 108},
    {"email", "Send the contract for signing", "Hotel Ani, 40 lobby chairs.", "pending", 3, 11, 0, true, "Davit",
     "Karapetyan", 109},
    {"phone", "Ask for a review", nullptr, "cancelled", 5, 17, 0, true, "Sona", "Hovhannisyan", 110},
    {"viber", "Remind about the balance payment", "120,000 AMD left to pay before delivery.", "pending", 6, 10, 0,
     true, "Karen", "Manukyan", 111},
    {"meeting", "Showroom visit with the designer", "Bring the oak and walnut samples.", "pending", 9, 15, 0, true,
     "John", "Miller", 112},
    {"whatsapp", "Check how the wardrobe fits", nullptr, "pending", 13, 12, 0, true, "Mariam", "Harutyunyan", 101},
};

// Turns each row of kActions into a stored action. The rows get the fixed ids 501 to 513 in table
// order, so reordering the table changes which action an id means.
void seedActions(DemoCollection &communications, const DemoData &data)
{
    qint64 id = 501;
    for (const ActionSeed &s : kActions) {
        Json a = Json::object();
        a["id"] = id++;
        // Set under both names because the list filter compares "type", while the logging code
        // starts from "action_type".
        a["type"] = "scheduled_action";
        a["action_type"] = "scheduled_action";
        a["channel"] = s.channel;
        a["direction"] = "outbound";
        a["message_title"] = s.title;
        // A null char pointer can't be made into a JSON string, so the null case is chosen before
        // the conversion.
        a["message_body"] = s.body ? Json(s.body) : Json();
        a["message_content"] = a["message_body"];
        a["status"] = s.status;
        a["scheduled_at"] = daysFromNow(s.days, s.hour, s.minute);
        a["is_read"] = s.read ? 1 : 0;
        a["notify_all_workers"] = 0;
        // A text holding a list, the form that editRefusal also expects. Rows written by
        // fillLogged hold a real array here, so code that reads the field meets both.
        a["notify_worker_ids"] = "[2,3]";
        a["contact_id"] = s.contactId;
        a["contact_first_name"] = s.first;
        a["contact_last_name"] = s.last;
        // The id and the person looked up on the next line must name the same user.
        a["user_id"] = 2;
        setPerson(a, "user", userById(data, 2));
        a["created_at"] = daysFromNow(s.days - 3, 10);
        communications.add(a);
    }
}

// A template for a log entry without contact or time; seedLogged reuses each one for many
// contacts.
struct LoggedSeed {
    const char *actionType;
    const char *channel;
    const char *title;
    const char *content;
};
const LoggedSeed kLogged[] = {
    {"inbound", "phone", "Price of the oak table", "Asked for delivery to Gyumri; sent the price list."},
    {"outbound", "whatsapp", "Order confirmation", "Confirmed the order and the delivery window."},
    {"inbound", "email", "Question about the fabric", "Wants to know whether the sofa cover can be washed."},
    {"internal_comments", "other", "Showroom visit", "Looked at sofas; will decide after the weekend."},
    {"outbound", "email", "Invoice", "Sent the invoice for the last order."},
};

// What the communication log holds for the seeded contacts (ids 101 to 136; the
// customer of today, 137, has none yet):
// up to five logged entries each, the newest a day ago, each older than the one before.
void seedLogged(DemoCollection &communications, const DemoData &data)
{
    for (qint64 contactId = 101; contactId <= 136; ++contactId) {
        // Varies the amount from 0 to 5: contact 101 gets 5 entries, contact 102 none, contact 103
        // one.
        const int count = int(contactId % 6);
        // The second condition guards the case where the table is shortened; with five templates
        // and a count of at most 5 it doesn't cut anything off.
        for (int i = 0; i < count && i < int(std::size(kLogged)); ++i) {
            // Each contact starts at a different template and walks on from there, wrapping at the
            // end: contact 101 starts at index 1, contact 103 at index 3. As the count doesn't
            // exceed the table, no contact gets the same entry twice.
            const LoggedSeed &s = kLogged[(contactId + i) % std::size(kLogged)];
            Json a = Json::object();
            a["type"] = s.actionType;
            a["action_type"] = s.actionType;
            a["channel"] = s.channel;
            // Wrapped in QLatin1String so that the text is compared and not the pointer. Internal
            // comments fall on the outbound side.
            a["direction"] = QLatin1String(s.actionType) == u"inbound" ? "inbound" : "outbound";
            a["message_title"] = s.title;
            a["message_content"] = s.content;
            a["message_body"] = s.content;
            a["status"] = "completed";
            a["is_read"] = 1;
            a["contact_id"] = contactId;
            a["user_id"] = 2;
            setPerson(a, "user", userById(data, 2));
            a["attachments"] = Json::array();
            // Entries lie three days apart and the contact shifts them by 0 to 2 days. Contact 105
            // has them 1, 4 and 7 days ago, contact 101 starts at 3 days and ends at 15.
            a["created_at"] = daysAgo(1 + i * 3 + int(contactId % 3), 10 + i);
            communications.add(a);
        }
    }
}

// Shared by editRefusal and the status route, so both accept the same values. The match is exact:
// neither of them trims the status first.
const QStringList kActionStatuses{QStringLiteral("pending"), QStringLiteral("in_progress"), QStringLiteral("completed"),
                                  QStringLiteral("cancelled"), QStringLiteral("rejected")};
// Checked when a communication is logged. "scheduled_action" is also compared by name in
// logRefusal and fillLogged, which must change together with it.
const QStringList kActionTypes{QStringLiteral("inbound"), QStringLiteral("outbound"),
                               QStringLiteral("internal_comments"), QStringLiteral("scheduled_action")};
const QStringList kChannels{QStringLiteral("email"),     QStringLiteral("sms"),      QStringLiteral("phone"),
                            QStringLiteral("whatsapp"),  QStringLiteral("telegram"), QStringLiteral("messenger"),
                            QStringLiteral("instagram"), QStringLiteral("twitter"),  QStringLiteral("linkedin"),
                            QStringLiteral("website_chat"), QStringLiteral("other")};

// logRefusal and fillLogged both read through this, so a value is stored in the trimmed form in
// which it was checked.
QString trimmedText(const Json &body, const char *key) { return asString(member(body, key)).trimmed(); }

// The log sheet sends "yyyy-MM-dd HH:mm", the scheduled action form "yyyy-MM-dd HH:mm:00";
// invalid when it is neither.
QDateTime scheduledAt(const Json &body)
{
    const QString at = trimmedText(body, "scheduled_at");
    // Seconds are tried first; "09:30" doesn't fit that format and falls through to the shorter
    // one, which reads it as 09:30:00.
    const QDateTime withSeconds = QDateTime::fromString(at, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return withSeconds.isValid() ? withSeconds : QDateTime::fromString(at, QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Why the service would refuse to log the body, or empty.
QString logRefusal(const Json &body)
{
    // The first failing check decides the message, so a body with several errors reports them one
    // by one.
    if (asInt(member(body, "contact_id")) <= 0)
        return QStringLiteral("contact_id is required");
    if (!kActionTypes.contains(trimmedText(body, "action_type")))
        return QStringLiteral("Invalid action type");
    if (!kChannels.contains(trimmedText(body, "channel")))
        return QStringLiteral("Invalid channel");
    // Both texts are trimmed before the test, so a title or content of spaces alone is refused
    // too.
    if (trimmedText(body, "message_title").isEmpty() || trimmedText(body, "message_content").isEmpty())
        return QStringLiteral("Title and content are required");
    // Other types pass with any scheduled_at, since fillLogged stores null for them.
    if (trimmedText(body, "action_type") == u"scheduled_action" && !scheduledAt(body).isValid())
        return QStringLiteral("A scheduled action needs scheduled_at as yyyy-MM-dd HH:mm or yyyy-MM-dd HH:mm:ss");
    return QString();
}

// Why the service would refuse an edit of a scheduled action, or empty.
QString editRefusal(const Json &body)
{
    // An edit has to carry the title, status and time together; a body with just the changed field
    // is refused. The type, channel and contact are not checked here.
    if (asString(member(body, "message_title")).trimmed().isEmpty())
        return QStringLiteral("message_title is required");
    if (!kActionStatuses.contains(asString(member(body, "status"))))
        return QStringLiteral("Invalid status");
    // Stricter than logging, which also takes a time without seconds: fillEdited stores the value
    // as sent, so it must already be in the form that the stored rows use.
    const QString at = asString(member(body, "scheduled_at"));
    if (!QDateTime::fromString(at, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
        return QStringLiteral("scheduled_at must be yyyy-MM-dd HH:mm:ss");
    // Null passes. Any other value must read as a text holding a JSON list, such as "[2,3]"; "2,3"
    // without brackets isn't one.
    const Json &ids = member(body, "notify_worker_ids");
    if (!ids.is_null() && !json::parse(asString(ids).toUtf8()).is_array())
        return QStringLiteral("notify_worker_ids must be a list");
    return QString();
}

// Fills a new row from a body that logRefusal has accepted. It doesn't check again, and an invalid
// time would end up as an empty text. It sets no id.
void fillLogged(Json &row, const Json &body, const DemoUser &user)
{
    row["contact_id"] = asInt(member(body, "contact_id"));
    for (const char *key : {"action_type", "channel", "message_title", "message_content"})
        row[key] = trimmedText(body, key);
    // The lists read the type and the text under these names too.
    row["type"] = row["action_type"];
    row["message_body"] = row["message_content"];
    row["is_read"] = 0;
    // The test protects the read after it: [] on a constant JSON object is undefined for an absent
    // key.
    row["attachments"] = member(body, "attachments").is_array() ? body["attachments"] : Json::array();
    const bool scheduled = trimmedText(body, "action_type") == u"scheduled_action";
    // Kept in one form, whichever of the two was sent.
    row["scheduled_at"] = scheduled ? Json(scheduledAt(body).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : Json();
    // On for a scheduled action unless the text is "0", so an empty text counts as on; other types
    // get 0.
    row["notify_all_workers"] = scheduled && trimmedText(body, "notify_all_workers") != u"0" ? 1 : 0;
    // The ids come as a text holding JSON and are stored as an array; a parsed value that is not
    // an array gives an empty list.
    const Json ids = json::parse(trimmedText(body, "notify_worker_ids").toUtf8());
    row["notify_worker_ids"] = ids.is_array() ? ids : Json::array();
    row["status"] = "pending";
    row["user_id"] = user.id;
    row["user_first_name"] = user.firstName;
    row["user_last_name"] = user.lastName;
    row["created_at"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Lays the body over the stored row: keys that the body lacks keep their values, and the ones it
// has are copied as sent, without trimming or conversion.
void fillEdited(Json &row, const Json &body)
{
    for (const auto &[key, value] : body.items()) {
        // The row keeps its own id, whatever the body says; otherwise an edit could renumber it
        // and later lookups by id would miss it.
        if (key != "id")
            row[key] = value;
    }
    // Keeps the two names of the text equal. It runs after the loop, so message_body wins when the
    // body carries both.
    if (body.contains("message_body"))
        row["message_content"] = body["message_body"];
    row["updated_at"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

// Sets the rules of the collection, seeds it, then adds two routes that change a single field
// outside the general edit.
void registerCommunicationsRoutes(DemoServer &server)
{
    // The handlers below capture this reference, so the collection must stay at the same address
    // for as long as the server answers requests.
    DemoCollection &communications = server.collection(QStringLiteral("/customer-interactions/communications"),
                                                       QStringLiteral("customer_tasks"), QStringLiteral("Communication"));
    communications.label = QStringLiteral("customer tasks");
    // Logging from a contact's sheet is open to every signed-in user.
    communications.rights[DemoVerb::Create] = QString();
    communications.defaultLimit = 50;
    communications.maxLimit = 500;
    // Decides whether a row belongs in a list; the four query filters are joined by "and", so one
    // mismatch leaves the row out.
    communications.keep = [](const Json &a, const DemoRequest &r) {
        return matches(a, "type", r.queryText("type")) && matches(a, "status", r.queryText("status"))
               && matches(a, "channel", r.queryText("channel")) && matches(a, "contact_id", r.queryText("contact_id"));
    };
    // Picks the check by verb; verbs other than create and update pass with no error. The return
    // type is spelled out because the two returns, nullopt and a reply, have different types.
    communications.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        const QString error = verb == DemoVerb::Create ? logRefusal(r.body)
                              : verb == DemoVerb::Update ? editRefusal(r.body)
                                                         : QString();
        if (error.isEmpty())
            return std::nullopt;
        return DemoReply::fail(422, error);
    };
    // The counterpart of the checks above: a new row goes through fillLogged and an existing one
    // through fillEdited, each relying on the check for its verb.
    communications.write = [](Json &row, const DemoRequest &r, bool creating) {
        if (creating)
            fillLogged(row, r.body, *r.user);
        else
            fillEdited(row, r.body);
    };
    seedActions(communications, server.data());
    seedLogged(communications, server.data());

    // The captured digits are the id that both routes below look up.
    const QString one = communications.path() + QStringLiteral("/(\\d+)");
    server.route(QStringLiteral("PUT"), one + QStringLiteral("/read"), [&communications](const DemoRequest &r) {
        // Points at the stored row, so setting the mark changes the list itself; null means that
        // no row has the id. Marking a row twice gives the same result.
        Json *action = communications.find(r.capturedId());
        if (!action)
            return DemoReply::fail(404, QStringLiteral("Communication not found"));
        (*action)["is_read"] = 1;
        return DemoReply::ok(*action);
    });
    server.route(QStringLiteral("PUT"), one + QStringLiteral("/status"), [&communications](const DemoRequest &r) {
        // Tested before the lookup, so a user without the right gets 403 whether or not the id
        // exists.
        if (!r.allows(QStringLiteral("customer_tasks.view")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to change customer tasks"));
        Json *action = communications.find(r.capturedId());
        if (!action)
            return DemoReply::fail(404, QStringLiteral("Communication not found"));
        const QString status = textOf(r.body, "status");
        // The row is looked up first, so an unknown id gives 404 even with a bad status. A listed
        // status may follow any other; no order between them is enforced.
        if (!kActionStatuses.contains(status))
            return DemoReply::fail(400, QStringLiteral("Invalid status"));
        (*action)["status"] = status;
        (*action)["updated_at"] = nowText();
        return DemoReply::ok(*action);
    });
}

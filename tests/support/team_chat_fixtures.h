/*
 * Plays the server side of the team chat from memory: a request goes in, a scripted reply comes
 * out, and the data in between is plain public fields a test can change first. The constructor
 * fills those fields with a small company, and answer() reads them afresh on each call, trying
 * refusals first, then one route after another, then a catch-all success. Uploads and newly
 * created conversations change the store, so later replies depend on the calls before them.
 */
#pragma once
// What the team chat's tests share: the served paths, and the company's chat
// as the fake server holds it (conversations, users, messages, contacts),
// answering every call of the chat's REST family.

#include "areas/team_chat/team_chat_area.h"
#include "fake_server.h"
#include "screen_fixture.h"
#include "json_fixtures.h"
#include "models/readers.h"
#include "utils/json.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace test::team_chat {

using test::j;
using namespace test::verbs;

// The paths below are built from this one during static initialisation, so it has to stay defined
// above them.
inline const QString kRoot = QStringLiteral("/api/company/team-chat");
inline const QString kConversations = kRoot + QStringLiteral("/conversations");
inline const QString kMessages3 = kConversations + QStringLiteral("/3/messages");
inline const QString kUpload = kRoot + QStringLiteral("/upload");
// The same text that test::signIn() in session_fixtures.h stores as the session's token.
inline const QString kToken = QStringLiteral("tok-123456");

// The company's chat as the fake server holds it. User 7 (Ann Bee) is signed in.
struct ChatStore {
    QList<Json> conversations;
    QList<Json> users;
    QHash<qint64, QList<Json>> messages;
    QList<Json> contacts;
    // Matched exactly, with one space and no query, as in "POST /api/company/team-chat/upload".
    QStringList refused;          // "METHOD path" answered with an error
    // With 2, the first upload succeeds, the second gets a 413 and the third succeeds; 0 fails
    // none, as counting starts at 1.
    int failUpload = 0;           // the upload (from 1) that fails
    // Counts the failed upload too, but not one turned away by `refused`.
    int uploads = 0;
    bool contactsHeld = false;    // a contact search without a search text waits for its release

    ChatStore()
    {
        conversations = {
            j(R"({"id": 3, "type": "dm", "display_name": "Bob Cho", "peer_presence": "online", "unread_count": 2,
                  "last_message_preview": "See yoQStringLiteral(", "my_role": "member"})"),
            j(R"({"id": 4, "type": "group", "name": "Sales", "unread_count": 0, "my_role": "member",
                  "last_message_preview": "Price list", "members": [
                    {"user_id": 7, "first_name": "Ann", "last_name": "Bee", "role": "member"},
                    {"user_id": 8, "first_name": "Bob", "last_name": "Cho", "role": "admin"}]})"),
            j(R"({"id": 5, "type": "group", "name": "Ops", "unread_count": 0, "my_role": "admin", "members": [
                    {"user_id": 7, "first_name": "Ann", "last_name": "Bee", "role": "admin"},
                    {"user_id": 9, "first_name": "Cid", "last_name": "Dao"}]})")};
        users = {j(R"({"id": 7, "first_name": "Ann", "last_name": "Bee", "presence_status": "online"})"),
                 j(R"({"id": 8, "first_name": "Bob", "last_name": "Cho", "email": "bob@shop.am",
                       "presence_status": "online", "user_role": "Sales"})"),
                 j(R"({"id": 9, "first_name": "Cid", "last_name": "Dao", "presence_status": "offline"})")};
        // Conversation 3 holds 120 messages, one a minute, Bob and Ann in turn.
        for (int id = 1; id <= 120; ++id)
            messages[3].append(message(id, id % 2 ? 8 : 7, QStringLiteral("Message %1").arg(id)));
        // Conversation 5 gets no entry here, so its history is answered as an empty list.
        messages[4] = {message(1001, 8, QStringLiteral("Price list"))};
        contacts = {j(R"({"id": 31, "first_name": "Lia", "last_name": "Ohan", "contact_type": "customer"})"),
                    j(R"({"id": 32, "first_name": "Mher", "contact_type": "lead", "phone": "+374 55"})")};
    }

    // Any sender but 7 is named Bob Cho. The id also sets the time, in minutes after 09:00 UTC on
    // 5 March 2025: message 120 is from 11:00, message 1001 from 01:41 the next day.
    static Json message(qint64 id, qint64 sender, const QString &body)
    {
        Json m = Json::object();
        m["id"] = id;
        m["sender_id"] = sender;
        m["first_name"] = sender == 7 ? "Ann" : "Bob";
        m["last_name"] = sender == 7 ? "Bee" : "Cho";
        m["body"] = body;
        m["created_at"] = QDateTime(QDate(2025, 3, 5), QTime(9, 0), Qt::UTC).addSecs(60 * id).toString(Qt::ISODate);
        return m;
    }

    test::ScriptedReply answer(const test::RecordedRequest &r)
    {
        // Repeats the text of kRoot, so the two must change together. The anchors keep longer
        // paths, such as one below a single message, out of this route.
        static const QRegularExpression messagesPath(QStringLiteral("^/api/company/team-chat/conversations/(\\d+)/messages$"));
        const auto ok = [](Json data = nullptr) { return test::ScriptedReply::json(test::envelope(std::move(data))); };
        // Comes before every route, so a refused call leaves the store unchanged.
        if (refused.contains(r.method + u' ' + r.path))
            return test::ScriptedReply::json(test::failure("Refused"), 422);
        if (r.path == kConversations && r.method == GET)
            return ok(test::arrayOf(conversations));
        if (r.path == kRoot + QStringLiteral("/users"))
            return ok(test::arrayOf(users));
        if (r.path == kUpload) {
            ++uploads;
            if (uploads == failUpload)
                return test::ScriptedReply::json(test::failure("Too big"), 413);
            const auto part = r.part(QStringLiteral("files"));
            Json file = Json::object();
            file["name"] = part && part->fileName ? *part->fileName : QString();
            file["kind"] = "file";
            return ok(test::arrayOf({file}));
        }
        if (r.path == kRoot + QStringLiteral("/contacts")) {
            // The search text itself is not compared: any search finds all contacts but the first,
            // here only Mher.
            const auto reply = ok(test::arrayOf(r.hasQuery(QStringLiteral("search")) ? contacts.mid(1) : contacts));
            // Only the unsearched list can be held, which lets a search's reply overtake it.
            return r.hasQuery(QStringLiteral("search")) || !contactsHeld ? reply : reply.held();
        }
        if (r.path == kConversations && r.method == POST) {
            // The id is fixed, so a second creation appends another conversation 12.
            Json created = j(R"({"id": 12, "type": "dm", "display_name": "New"})");
            conversations.append(created);
            return ok(created);
        }
        const QRegularExpressionMatch match = messagesPath.match(r.path);
        if (match.hasMatch() && r.method == GET) {
            const QList<Json> &all = messages.value(match.captured(1).toLongLong());
            // Without a `before_id` the bound is 1073741824, above the ids used here, so the
            // newest page is served.
            const qint64 before = r.hasQuery(QStringLiteral("before_id")) ? r.queryValue(QStringLiteral("before_id")).toLongLong() : 1 << 30;
            QList<Json> older;
            for (const Json &m : all) {
                if (models::asInt(models::member(m, "id")) < before)
                    older.append(m);
            }
            // Takes the end of the list, oldest first, so `messages` must be kept in ascending
            // order. Were the page size 50, `before_id` 101 would leave 1 to 100 and serve 51 to
            // 100; a shorter list starts at 0 and is served whole.
            return ok(test::arrayOf(older.mid(std::max<qsizetype>(0, older.size() - TeamChatArea::kPageSize))));
        }
        // Whatever matched no route succeeds with null data; a posted message ends here and is not
        // added to `messages`.
        return ok();
    }
};

} // namespace test::team_chat

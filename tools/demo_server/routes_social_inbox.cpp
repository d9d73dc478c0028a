// The social inbox: conversations from several platforms (one linked to a
// contact) with messages, pictures and every delivery mark, comments under the
// Facebook page's posts in every status, their counters, a search over the
// demo contacts, and a live stream. An answer sent from the inbox is followed
// a few seconds later by the customer's reply, announced as "new_message".
#include "demo_collection.h"
#include "demo_seed.h"
#include "demo_server.h"

#include "models/readers.h"

#include <QTimer>
#include <QUrl>
#include <memory>

using namespace models;

namespace {

// The stream is registered and published to under this same name; the two uses have to match for
// events to reach the listeners.
const QString kInboxStream = QStringLiteral("social-inbox");
constexpr int kCustomerAnswersAfterMs = 5000;

// The row is what the conversation list sends, while the messages go out only through the
// conversation's own route. The unread count and the last-message members of the row are copies
// that must be updated whenever the messages change.
struct InboxConversation {
    Json row;
    QList<Json> messages;
};

// The id counter starts well above the seeded message ids, which end at 30. It is incremented
// before use, so the first message sent gets 1001.
struct InboxState {
    QList<InboxConversation> conversations;
    QList<Json> comments;
    qint64 nextMessageId = 1000;
};

// An empty media address is stored as null, so a client can tell a plain text message by a null
// media_url.
Json inboxMessage(qint64 id, const char *direction, const QString &text, const char *status, const QString &at,
                  const char *type = "text", const QString &media = QString())
{
    Json m = Json::object();
    m["id"] = id;
    m["direction"] = direction;
    m["content"] = text;
    m["status"] = status;
    m["created_at"] = at;
    m["message_type"] = type;
    m["media_url"] = media.isEmpty() ? Json(nullptr) : Json(media);
    return m;
}

// A new row starts unlinked with contact_id 0, whereas unlinking it later stores null, so a reader
// has to take both as "no contact".
Json inboxConversation(const char *id, const char *platform, qint64 accountId, const char *accountName,
                       const char *sender, const char *senderId)
{
    Json c = Json::object();
    c["conversation_id"] = id;
    c["platform"] = platform;
    c["social_account_id"] = accountId;
    c["account_name"] = accountName;
    c["sender_name"] = sender;
    c["sender_id"] = senderId;
    c["sender_avatar_url"] = nullptr;
    c["contact_id"] = 0;
    c["contact_first_name"] = nullptr;
    c["contact_last_name"] = nullptr;
    c["unread_count"] = 0;
    return c;
}

// Fills in the conversations and comments but not the last-message members; the caller must run
// refreshSummary on each conversation afterwards.
void seedInbox(InboxState &state)
{
    // The unread count is given by hand, not worked out from the messages, whose inbound entries
    // are all marked read. The arguments are taken by value so that they can be moved into the
    // list.
    auto add = [&state](Json row, QList<Json> messages, int unread) {
        row["unread_count"] = unread;
        state.conversations.append({std::move(row), std::move(messages)});
    };
    Json ani = inboxConversation("fb_t_104882216650117_5521", "facebook", 1, "Ararat Home Goods", "Ani Petrosyan",
                                 "6604120087");
    // Messages are listed from oldest to newest. refreshSummary takes the last one as the latest,
    // so the order must be kept.
    add(ani,
        {inboxMessage(1, "inbound", QStringLiteral("Hello! Is the oak dining table still available?"), "read",
                      daysAgo(1, 9)),
         inboxMessage(2, "outbound", QStringLiteral("Good morning Ani, yes — we have two in the Yerevan showroom."),
                      "read", daysAgo(1, 10)),
         inboxMessage(3, "inbound", QString(), "read", daysAgo(0, 8), "image", QStringLiteral("/demo-files/sofa.png")),
         inboxMessage(4, "inbound", QStringLiteral("Something like this, but in walnut. What would it cost?"), "read",
                      daysAgo(0, 9))},
        2);
    Json gor = inboxConversation("ig_17841405822304914_88", "instagram", 2, "ararat.home", "gor.sargsyan", "178800221");
    // The contact's details are written out here rather than looked up, so they should agree with
    // contact 2 of the contacts collection.
    gor["contact_id"] = 2;
    gor["contact_first_name"] = "Gor";
    gor["contact_last_name"] = "Sargsyan";
    gor["contact_email"] = "gor.sargsyan@mail.am";
    gor["contact_mobile"] = "+374 91 224466";
    add(gor,
        {inboxMessage(10, "inbound", QStringLiteral("Did my order ship?"), "read", daysAgo(2, 12)),
         inboxMessage(11, "outbound", QStringLiteral("It left the warehouse this morning."), "delivered",
                      daysAgo(2, 13)),
         inboxMessage(12, "outbound", QStringLiteral("Tracking: AM-55120"), "sent", daysAgo(2, 13)),
         inboxMessage(13, "outbound", QStringLiteral("Could you confirm the address?"), "failed", daysAgo(1, 9))},
        0);
    Json lilit = inboxConversation("wa_37493112233", "whatsapp", 3, "Ararat Home Goods — sales", "Lilit Hakobyan",
                                   "37493112233");
    // The last message has a video and no text, which exercises the paperclip preview in
    // refreshSummary.
    add(lilit,
        {inboxMessage(20, "inbound", QStringLiteral("Do you deliver to Gyumri?"), "read", daysAgo(0, 10)),
         inboxMessage(21, "outbound", QStringLiteral("Yes, every Thursday."), "pending", daysAgo(0, 10)),
         inboxMessage(22, "inbound", QString(), "read", daysAgo(0, 11), "video", QStringLiteral("/demo-files/room.mp4"))},
        1);
    Json bot = inboxConversation("tg_6120458871_3301", "telegram", 4, "@ararat_home_bot", "Armen", "3301");
    add(bot, {inboxMessage(30, "inbound", QStringLiteral("/start"), "read", daysAgo(4, 15))}, 0);

    struct CommentSeed {
        qint64 id;
        const char *status;   // null: never set
        const char *author;
        const char *text;
        const char *post;
        const char *ourReply;
        int daysBack;
    };
    const CommentSeed seeds[] = {
        {501, "new", "Narine Avetisyan", "How much is the grey corner sofa?", "104882216650117_88", nullptr, 0},
        {502, nullptr, "Davit Grigoryan", "Do you have it in blue?", "104882216650117_88", nullptr, 0},
        {503, "replied", "Mariam Karapetyan", "Beautiful kitchen!", "104882216650117_91",
         "Thank you Mariam! It is our new Sevan collection.", 1},
        {504, "read", "Aram Hovhannisyan", "Visited the showroom, great service.", "104882216650117_91", nullptr, 2},
        {505, "hidden", "promo_bot", "Cheap followers here", "104882216650117_91", nullptr, 3},
    };
    for (const CommentSeed &s : seeds) {
        Json c = Json::object();
        c["id"] = s.id;
        c["social_account_id"] = 1;
        // With a null status the member is left out altogether, and commentStatusOf later reads
        // such a comment as "new".
        if (s.status)
            c["status"] = s.status;
        c["author_name"] = s.author;
        c["author_avatar_url"] = nullptr;
        c["content"] = s.text;
        c["post_id"] = s.post;
        c["our_reply"] = s.ourReply ? Json(s.ourReply) : Json(nullptr);
        c["created_at"] = daysAgo(s.daysBack, 14);
        c["platform_timestamp"] = daysAgo(s.daysBack, 13);
        state.comments.append(c);
    }
}

// Brings the list preview in line with the newest message and has to be called after each append.
// A message without text, such as a picture, is shown as a paperclip. A conversation with no
// messages keeps its row as it is.
void refreshSummary(InboxConversation &conversation)
{
    if (conversation.messages.isEmpty())
        return;
    const Json &last = conversation.messages.last();
    const QString text = textAt(last, "content");
    conversation.row["last_message"] = text.isEmpty() ? QStringLiteral("📎") : text;
    conversation.row["last_message_at"] = member(last, "created_at");
}

// Returns a pointer into the list, or null for an unknown id. It may become invalid when the list
// changes, so it is meant for use within one request and not for keeping.
InboxConversation *findConversation(InboxState &state, const QString &id)
{
    for (InboxConversation &c : state.conversations) {
        if (textAt(c.row, "conversation_id") == id)
            return &c;
    }
    return nullptr;
}

Json *findComment(InboxState &state, qint64 id)
{
    for (Json &c : state.comments) {
        if (asInt(member(c, "id")) == id)
            return &c;
    }
    return nullptr;
}

// An absent status and an explicit null both count as "new". The list filter and the counters both
// go through here, so they agree on which comments are new.
QString commentStatusOf(const Json &c)
{
    return member(c, "status").is_null() ? QStringLiteral("new") : textAt(c, "status");
}

// Unread comes from the rows' counters, not from message statuses, and any direction other than
// "outbound" counts as inbound. The seeds give 12 messages: 7 inbound, 5 outbound, 3 unread.
Json messageStats(const InboxState &state)
{
    qint64 total = 0, unread = 0, inbound = 0, outbound = 0;
    for (const InboxConversation &c : state.conversations) {
        unread += asInt(member(c.row, "unread_count"));
        for (const Json &m : c.messages) {
            ++total;
            (textAt(m, "direction") == u"outbound" ? outbound : inbound) += 1;
        }
    }
    Json s = Json::object();
    s["total_messages"] = total;
    s["unread"] = unread;
    s["inbound"] = inbound;
    s["outbound"] = outbound;
    return s;
}

// The set counts each post once: the five seeded comments lie under two posts, two of them are new
// (one having no status) and one is replied. Read and hidden comments appear only in the total.
Json commentStats(const InboxState &state)
{
    qint64 fresh = 0, replied = 0;
    QSet<QString> posts;
    for (const Json &c : state.comments) {
        const QString status = commentStatusOf(c);
        fresh += status == u"new" ? 1 : 0;
        replied += status == u"replied" ? 1 : 0;
        posts.insert(textAt(c, "post_id"));
    }
    Json s = Json::object();
    s["total_comments"] = qint64(state.comments.size());
    s["new_comments"] = fresh;
    s["replied_comments"] = replied;
    s["posts_with_comments"] = qint64(posts.size());
    return s;
}

// The linked contact's id and name on a conversation or comment; none unlinks.
void linkRow(Json &row, const Json *contact)
{
    row["contact_id"] = contact ? member(*contact, "id") : Json(nullptr);
    row["contact_first_name"] = contact ? member(*contact, "first_name") : Json(nullptr);
    row["contact_last_name"] = contact ? member(*contact, "last_name") : Json(nullptr);
}

} // namespace

// Seeds the state, completes the previews, then registers the routes. The handlers share the state
// through a shared pointer, which also keeps it alive for a customer's answer that is still
// waiting on its timer.
void registerSocialInboxRoutes(DemoServer &server)
{
    auto state = std::make_shared<InboxState>();
    seedInbox(*state);
    for (InboxConversation &c : state->conversations)
        refreshSummary(c);
    // Contacts are looked up through this pointer on each request, so their collection may be
    // registered after these routes. The server must outlive the handlers and the pending timers.
    DemoServer *live = &server;

    server.route(QStringLiteral("GET"), QStringLiteral("/social-accounts/messages/conversations"), [state](const DemoRequest &r) {
        const QString account = r.queryText("account_id");
        Json rows = Json::array();
        for (const InboxConversation &c : state->conversations) {
            // The ids are compared as text, and an empty account_id lists all conversations.
            if (account.isEmpty() || QString::number(asInt(member(c.row, "social_account_id"))) == account)
                rows.push_back(c.row);
        }
        return DemoReply::ok(rows);
    });
    server.route(QStringLiteral("GET"), QStringLiteral("/social-accounts/messages/stats"),
                 [state](const DemoRequest &) { return DemoReply::ok(messageStats(*state)); });
    server.route(QStringLiteral("GET"), QStringLiteral("/social-accounts/messages/conversation/([^/]+)"), [state](const DemoRequest &r) {
        // The id sits in the address percent-encoded, so it is decoded before the comparison. An
        // encoded slash survives this way too, as the pattern stops only at a literal one.
        InboxConversation *c = findConversation(*state, QUrl::fromPercentEncoding(r.match.captured(1).toUtf8()));
        if (!c)
            return DemoReply::fail(404, QStringLiteral("Conversation not found"));
        // Reading a conversation also marks it read, so this GET changes the unread figure that
        // the list and the stats report next.
        c->row["unread_count"] = 0;
        Json rows = Json::array();
        for (const Json &m : c->messages)
            rows.push_back(m);
        return DemoReply::ok(rows);
    });
    server.route(QStringLiteral("POST"), QStringLiteral("/social-accounts/messages/send"), [state, live](const DemoRequest &r) {
        const QString id = textAt(r.body, "conversation_id");
        InboxConversation *c = findConversation(*state, id);
        const QString text = textAt(r.body, "content").trimmed();
        if (!c)
            return DemoReply::fail(404, QStringLiteral("Conversation not found"));
        if (text.isEmpty())
            return DemoReply::fail(422, QStringLiteral("content is required"));
        c->messages.append(inboxMessage(++state->nextMessageId, "outbound", text, "sent", nowText()));
        // Moves the list preview to the answer just sent, without waiting for the customer's
        // reply.
        refreshSummary(*c);
        // The timer fires once, after this request has been answered. It captures the id instead
        // of the conversation pointer, which might no longer be valid by then, and searches again.
        QTimer::singleShot(kCustomerAnswersAfterMs, [state, live, id] {
            InboxConversation *again = findConversation(*state, id);
            if (!again)
                return;
            // Must come before the append: afterwards last() would be the customer's reply and not
            // the message it answers.
            again->messages.last()["status"] = "read";
            again->messages.append(inboxMessage(++state->nextMessageId, "inbound",
                                                QStringLiteral("Thank you, that helps! 🙏"), "read", nowText()));
            // The counter and the preview are updated before the event is published, so a client
            // that reloads on the event already gets the new state.
            again->row["unread_count"] = asInt(member(again->row, "unread_count")) + 1;
            refreshSummary(*again);
            Json data = Json::object();
            // The event carries only the conversation id; the text of the reply has to be fetched
            // through the conversation route.
            data["conversation_id"] = id;
            live->publish(kInboxStream, {QStringLiteral("new_message"), data});
        });
        Json sent = Json::object();
        // The counter still holds the id of the message appended above, because the timer cannot
        // run before control returns to the event loop.
        sent["message_id"] = state->nextMessageId;
        return DemoReply::ok(sent);
    });
    server.route(QStringLiteral("GET"), QStringLiteral("/social-accounts/messages/contacts-search"), [live](const DemoRequest &r) {
        const QString q = r.queryText("q").toLower();
        Json rows = Json::array();
        if (DemoCollection *contacts = live->findCollection(QStringLiteral("/contacts"))) {
            for (const Json &c : contacts->rows()) {
                const QString name = personName(c, "first_name", "last_name").toLower();
                // Contacts with a deletion time are left out before any matching.
                if (!member(c, "deleted_at").is_null())
                    continue;
                // An empty query matches each remaining contact. Name and e-mail are compared in
                // lower case, while the mobile number is compared as it is stored, spaces
                // included.
                if (q.isEmpty() || name.contains(q) || textAt(c, "email").toLower().contains(q)
                    || textAt(c, "mobile").contains(q)) {
                    Json hit = Json::object();
                    // Copies just the members a search result needs, not the whole contact.
                    for (const char *key : {"id", "first_name", "last_name", "contact_type", "email", "mobile"})
                        hit[key] = member(c, key);
                    rows.push_back(hit);
                }
                // Stops at 20 hits, so an empty query returns the first 20 contacts that are not
                // deleted.
                if (rows.size() >= 20)
                    break;
            }
        }
        return DemoReply::ok(rows);
    });
    server.route(QStringLiteral("POST"), QStringLiteral("/social-accounts/messages/(link|unlink)-contact"), [state, live](const DemoRequest &r) {
        InboxConversation *c = findConversation(*state, textAt(r.body, "conversation_id"));
        if (!c)
            return DemoReply::fail(404, QStringLiteral("Conversation not found"));
        // The captured word tells the two actions apart. Unlinking returns here because it needs
        // no contact_id in the body.
        if (r.match.captured(1) == u"unlink") {
            linkRow(c->row, nullptr);
            return DemoReply::ok();
        }
        DemoCollection *contacts = live->findCollection(QStringLiteral("/contacts"));
        // A server without a contacts collection and an unknown contact id end in the same 404,
        // and the conversation keeps its previous link.
        const Json *contact = contacts ? contacts->find(asInt(member(r.body, "contact_id"))) : nullptr;
        if (!contact)
            return DemoReply::fail(404, QStringLiteral("Contact not found"));
        linkRow(c->row, contact);
        // These are copies taken at the moment of linking; a later edit of the contact does not
        // reach the conversation.
        c->row["contact_email"] = member(*contact, "email");
        c->row["contact_mobile"] = member(*contact, "mobile");
        return DemoReply::ok();
    });

    server.route(QStringLiteral("GET"), QStringLiteral("/social-accounts/comments"), [state](const DemoRequest &r) {
        const QString account = r.queryText("account_id");
        const QString status = r.queryText("status");
        const QString search = r.queryText("search").toLower();
        Json rows = Json::array();
        // The filters add up: a comment must pass each one that is given, and an empty parameter
        // filters nothing.
        for (const Json &c : state->comments) {
            if (!account.isEmpty() && QString::number(asInt(member(c, "social_account_id"))) != account)
                continue;
            // Compares the effective status, so status=new also finds the seeded comment 502,
            // which has no status member.
            if (!status.isEmpty() && commentStatusOf(c) != status)
                continue;
            if (!search.isEmpty() && !textAt(c, "content").toLower().contains(search)
                && !textAt(c, "author_name").toLower().contains(search))
                continue;
            rows.push_back(c);
        }
        return DemoReply::ok(rows);
    });
    server.route(QStringLiteral("GET"), QStringLiteral("/social-accounts/comments/stats"),
                 [state](const DemoRequest &) { return DemoReply::ok(commentStats(*state)); });
    server.route(QStringLiteral("POST"), QStringLiteral("/social-accounts/comments/(\\d+)/reply"), [state](const DemoRequest &r) {
        Json *c = findComment(*state, r.capturedId());
        const QString text = textAt(r.body, "message").trimmed();
        if (!c)
            return DemoReply::fail(404, QStringLiteral("Comment not found"));
        // Both checks come before the writes, so the reply text and the "replied" status change
        // together or not at all. A later reply replaces the earlier one.
        if (text.isEmpty())
            return DemoReply::fail(422, QStringLiteral("message is required"));
        (*c)["our_reply"] = text;
        (*c)["status"] = "replied";
        return DemoReply::ok();
    });
    server.route(QStringLiteral("POST"), QStringLiteral("/social-accounts/comments/(\\d+)/status"), [state](const DemoRequest &r) {
        // The status is stored as sent, without comparing it with a list of known ones. A body
        // without it stores null, which commentStatusOf reads as "new" again.
        Json *c = findComment(*state, r.capturedId());
        if (!c)
            return DemoReply::fail(404, QStringLiteral("Comment not found"));
        (*c)["status"] = member(r.body, "status");
        return DemoReply::ok();
    });
    server.route(QStringLiteral("POST"), QStringLiteral("/social-accounts/comments/(\\d+)/link-contact"), [state, live](const DemoRequest &r) {
        Json *c = findComment(*state, r.capturedId());
        DemoCollection *contacts = live->findCollection(QStringLiteral("/contacts"));
        const Json *contact = contacts ? contacts->find(asInt(member(r.body, "contact_id"))) : nullptr;
        // Both the comment and the contact must exist before anything is written, and one shared
        // 404 covers either being absent.
        if (!c || !contact)
            return DemoReply::fail(404, QStringLiteral("Comment or contact not found"));
        linkRow(*c, contact);
        return DemoReply::ok();
    });

    // The callback returns no events, so a listener gets its first one when the timer in the send
    // route publishes a customer's answer.
    server.eventStream(kInboxStream, QStringLiteral("/social-accounts/messages/stream"),
                       [](const DemoRequest &) { return QList<DemoEvent>(); });
}

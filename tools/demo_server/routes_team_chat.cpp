// The company's team chat: direct conversations and groups with their members,
// messages with replies, reactions, files and shared contacts, read marks, the
// unread count of the title bar, and live events over the demo's socket.io
// endpoint. A colleague answers a message a few seconds after it was written,
// typing first, so the page can be watched live.
#include "demo_collection.h"
#include "demo_seed.h"
#include "demo_server.h"
#include "demo_socket_io.h"

#include "models/readers.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QTimer>

using namespace models;

namespace {

// The route helper in serve() puts this in front of each pattern it registers; the download route
// is the exception and uses kFiles instead.
const QString kRoot = QStringLiteral("/company/team-chat");
// attachment() builds its URLs from this prefix and serve() registers the download route under it,
// so the two stay in step.
const QString kFiles = QStringLiteral("/demo-files/");
constexpr int kPageSize = 50;
// Both delays count from the moment the user's message is handled, so the colleague is seen typing
// for 4500 - 1500 = 3000 ms. This one must stay the smaller, or the "typing" event would come
// after the one that ends it and the mark would stay on.
constexpr int kTypingAfterMs = 1500;
constexpr int kAnswerAfterMs = 4500;

// Taken in turn by answers_, which all conversations share, so a conversation may skip some of
// them. The text is read as UTF-8.
const char *const kAnswers[] = {
    "Sure, I'll take care of it today.",
    "Got it, thanks! I'll check with the warehouse and get back to you.",
    "Sounds good 👍",
    "Can we talk about it after lunch?",
    "Done — the client has the new price list.",
};

// One conversation with the state of each of its members. Read marks, muting and pinning are kept
// by user id, since two members can see the same conversation differently; rowFor() picks out the
// viewer's part.
struct Conversation {
    qint64 id;
    QString type;                         // "dm" or "group"
    QString name;                         // groups only
    // The order matters: answerLater() lets the first member who is not the writer answer.
    QList<std::pair<qint64, QString>> members;   // user id and role
    // A user without an entry counts as having read up to 0, that is nothing, because message ids
    // start at 1.
    QHash<qint64, qint64> lastRead;       // user id to the last message id read
    QList<qint64> muted, pinned;
};

// Kept alive by the routes it serves, so it lasts as long as its server.
class TeamChat : public std::enable_shared_from_this<TeamChat>
{
public:
    explicit TeamChat(DemoServer &server);
    void serve(DemoServer &server);

private:
    void seed();

    const DemoUser *user(qint64 id) const;
    // Gives null both for an unknown id and for a user who is not a member, so the routes answer
    // 404 in either case. The pointer leads into conversations_ and must not be kept across an
    // append to that list.
    Conversation *conversation(qint64 id, qint64 member);
    QList<qint64> memberIds(const Conversation &c) const;
    Json rowFor(const Conversation &c, qint64 viewer) const;
    Json userRow(const DemoUser &u) const;
    qint64 unread(const Conversation &c, qint64 viewer) const;
    // The pointers lead into messages_ and hold only until the next post().
    QList<Json *> messagesOf(qint64 conversationId);
    // Adds a message and returns its id (a reference would not outlive the next one).
    qint64 post(Conversation &c, qint64 sender, const QString &body, int minutesAgo = 0);
    // The id must be one that post() returned or that is known to be stored, since the row is used
    // without a check for null.
    Json &message(qint64 id) { return *rowById(messages_, id); }
    void publishMessage(const QString &event, const Conversation &c, const Json &message);
    void answerLater(qint64 conversationId, qint64 writer);
    void onClientEvent(qint64 userId, const QString &name, const Json &data);
    Json contactShare(qint64 contactId) const;

    DemoServer &server_;
    DemoData &data_;
    // Sends the live events and is also the context object of the timers in answerLater().
    DemoSocketIo socket_;
    QList<Conversation> conversations_;
    // The messages of all conversations in one array. post() only appends and deleted messages
    // keep their row, so the array stays in rising id order; the preview in rowFor() and the
    // paging of the messages route rely on that.
    Json messages_ = Json::array();
    QHash<qint64, QString> presence_;
    qint64 nextConversation_ = 1;
    qint64 nextMessage_ = 1;
    int answers_ = 0;
};

// A picture for a file name: bands in colours taken from the name (the demo
// keeps no uploaded bytes, and a console server draws no text).
QByteArray pictureBytes(const QString &name)
{
    QImage image(440, 320, QImage::Format_RGB32);
    // The hash depends on the name alone, so a file shows the same picture each time it is asked
    // for.
    const size_t seed = qHash(name);
    QPainter p(&image);
    // Four bands of 80 pixels fill the height of 320. Each takes its hue from the hash shifted by
    // another 4 bits, and the brightness falls from 200 to 125 in steps of 25.
    for (int band = 0; band < 4; ++band)
        p.fillRect(0, band * 80, 440, 80, QColor::fromHsv(int((seed >> (band * 4)) % 360), 120, 200 - band * 25));
    p.setBrush(QColor(255, 255, 255, 90));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(300, 120), 70, 70);
    // The painter has to let go of the image before it is encoded.
    p.end();
    return pngBytes(image);
}

// Goes by the ending alone, in any case: "Photo.JPG" is a picture, "scan.webp" is not.
// attachment() and the download route both ask here, so a row of kind "image" is also served as
// one.
bool isPicture(const QString &name)
{
    const QString lower = name.toLower();
    return lower.endsWith(u".png") || lower.endsWith(u".jpg") || lower.endsWith(u".jpeg") || lower.endsWith(u".gif");
}

// Describes a file without storing anything. The URL carries the name, and the download route
// makes up the content from it.
Json attachment(const QString &name, qint64 size)
{
    Json a = Json::object();
    a["name"] = name;
    a["original_name"] = name;
    a["kind"] = isPicture(name) ? "image" : "file";
    a["url"] = QString(kFiles + name);
    a["size"] = size;
    return a;
}

// The socket's callback captures this object while it is still being built; it is meant for client
// events, which come later. seed() looks up the contacts collection, so the contacts have to be
// registered before the chat, or the seeded share stays without customers.
TeamChat::TeamChat(DemoServer &server)
    : server_(server), data_(server.data()),
      socket_(server, [this](qint64 userId, const QString &name, const Json &data) { onClientEvent(userId, name, data); })
{
    // Users who are not listed here count as offline wherever the presence is read.
    presence_ = {{1, QStringLiteral("online")}, {2, QStringLiteral("online")}, {3, QStringLiteral("away")},
                 {4, QStringLiteral("offline")}};
    seed();
}

const DemoUser *TeamChat::user(qint64 id) const
{
    for (const DemoUser &u : data_.users) {
        if (u.id == id)
            return &u;
    }
    return nullptr;
}

QList<qint64> TeamChat::memberIds(const Conversation &c) const
{
    QList<qint64> ids;
    for (const auto &m : c.members)
        ids.append(m.first);
    return ids;
}

// Membership is part of the lookup, so a route that goes through here needs no further check that
// the user belongs to the conversation.
Conversation *TeamChat::conversation(qint64 id, qint64 member)
{
    for (Conversation &c : conversations_) {
        if (c.id == id && memberIds(c).contains(member))
            return &c;
    }
    return nullptr;
}

QList<Json *> TeamChat::messagesOf(qint64 conversationId)
{
    QList<Json *> out;
    for (Json &m : messages_) {
        if (asInt(member(m, "conversation_id")) == conversationId)
            out.append(&m);
    }
    return out;
}

// Ids follow the order of the calls, while minutesAgo only sets the time shown. Within a
// conversation the older messages must therefore be posted first, or ids and times would disagree.
qint64 TeamChat::post(Conversation &c, qint64 sender, const QString &body, int minutesAgo)
{
    const DemoUser *from = user(sender);
    Json m = Json::object();
    m["id"] = nextMessage_++;
    m["conversation_id"] = c.id;
    m["sender_id"] = sender;
    m["first_name"] = from ? from->firstName : QString();
    m["last_name"] = from ? from->lastName : QString();
    m["body"] = body;
    // UTC in ISO form has a fixed width, so comparing two of these texts also compares the times.
    // The sorting of the conversation list depends on it.
    m["created_at"] = QDateTime::currentDateTimeUtc().addSecs(-60 * qint64(minutesAgo)).toString(Qt::ISODate);
    m["is_deleted"] = false;
    m["is_edited"] = false;
    m["reply_to_id"] = nullptr;
    m["attachments"] = Json::array();
    m["shares"] = Json::array();
    m["reactions"] = Json::array();
    // Read back from the row, because nextMessage_ has already moved on to the next id.
    const qint64 id = asInt(m["id"]);
    // Writing counts as reading: the sender's mark jumps to the new message, and whatever came
    // before it is no longer unread for them.
    c.lastRead[sender] = id;
    messages_.push_back(m);
    return id;
}

// Counts the messages after the viewer's read mark, leaving out their own and the deleted ones.
// With the mark at 3 and messages 4 and 5 from a colleague the result is 2; once 5 is deleted it
// is 1.
qint64 TeamChat::unread(const Conversation &c, qint64 viewer) const
{
    const qint64 read = c.lastRead.value(viewer, 0);
    qint64 count = 0;
    for (const Json &m : messages_) {
        if (asInt(member(m, "conversation_id")) == c.id && asInt(member(m, "id")) > read
            && asInt(member(m, "sender_id")) != viewer && !asBool(member(m, "is_deleted")))
            ++count;
    }
    return count;
}

Json TeamChat::userRow(const DemoUser &u) const
{
    Json row = Json::object();
    row["id"] = u.id;
    row["first_name"] = u.firstName;
    row["last_name"] = u.lastName;
    row["email"] = u.email;
    row["user_role"] = u.roleName;
    row["presence_status"] = presence_.value(u.id, QStringLiteral("offline"));
    return row;
}

// Builds the row as one viewer sees it: role, muting, pinning, unread count and, in a direct
// conversation, the name of the other person all depend on who asks. The same row must not be sent
// to another member.
Json TeamChat::rowFor(const Conversation &c, qint64 viewer) const
{
    Json row = Json::object();
    row["id"] = c.id;
    row["type"] = c.type;
    // A direct conversation has a null name; the loop below gives it the other person's name as
    // display_name instead.
    row["name"] = c.type == u"dm" ? Json() : Json(c.name);
    Json members = Json::array();
    for (const auto &[id, role] : c.members) {
        const DemoUser *u = user(id);
        Json m = Json::object();
        m["user_id"] = id;
        m["first_name"] = u ? u->firstName : QString();
        m["last_name"] = u ? u->lastName : QString();
        m["role"] = role;
        members.push_back(m);
        if (id == viewer)
            row["my_role"] = role;
        // If the other person has left the conversation or is not a known user, display_name and
        // peer_presence are missing from the row.
        if (c.type == u"dm" && id != viewer && u) {
            row["display_name"] = QString(u->firstName + u' ' + u->lastName);
            row["peer_presence"] = presence_.value(id, QStringLiteral("offline"));
        }
    }
    row["members"] = members;
    row["is_muted"] = c.muted.contains(viewer);
    row["is_pinned"] = c.pinned.contains(viewer);
    const Json *last = nullptr;
    // Runs to the end without a break, since the last match in id order is the newest message.
    for (const Json &m : messages_) {
        if (asInt(member(m, "conversation_id")) == c.id)
            last = &m;
    }
    // Three cases: a deleted message shows "…", a normal one its text, and a conversation without
    // messages an empty text with a null time.
    row["last_message_preview"] = last ? (asBool(member(*last, "is_deleted")) ? Json("…") : member(*last, "body")) : Json("");
    row["last_message_at"] = last ? member(*last, "created_at") : Json();
    row["unread_count"] = unread(c, viewer);
    return row;
}

// Copies the contact's values into the share, so a message keeps showing them as they were when it
// was sent, even if the contact changes later. An unknown contact gives a JSON null, which the
// sending route tests for.
Json TeamChat::contactShare(qint64 contactId) const
{
    const DemoCollection *contacts = server_.findCollection(QStringLiteral("/contacts"));
    const Json *c = contacts ? rowById(contacts->rows(), contactId) : nullptr;
    if (!c)
        return nullptr;
    Json share = Json::object();
    share["contact_id"] = contactId;
    share["first_name"] = member(*c, "first_name");
    share["last_name"] = member(*c, "last_name");
    share["snapshot_name"] = personName(*c, "first_name", "last_name");
    share["snapshot_contact_type"] = member(*c, "contact_type");
    share["snapshot_company"] = member(*c, "contact_company_name");
    // The mobile number steps in only when the phone is null; a phone stored as an empty text
    // stays as it is.
    share["snapshot_phone"] = member(*c, "phone").is_null() ? member(*c, "mobile") : member(*c, "phone");
    share["snapshot_email"] = member(*c, "email");
    return share;
}

void TeamChat::seed()
{
    // The last three lists are read marks, muted and pinned, so user 1 has this conversation
    // pinned and it leads their list whatever the times.
    Conversation aram{nextConversation_++, QStringLiteral("dm"), QString(), {{1, QStringLiteral("member")}, {2, QStringLiteral("member")}}, {}, {}, {1}};
    Conversation store{nextConversation_++, QStringLiteral("group"), QStringLiteral("Warehouse & delivery"),
                       {{1, QStringLiteral("owner")}, {3, QStringLiteral("member")}, {4, QStringLiteral("admin")}}, {}, {}, {}};
    Conversation lilit{nextConversation_++, QStringLiteral("dm"), QString(), {{1, QStringLiteral("member")}, {3, QStringLiteral("member")}}, {}, {}, {}};
    // The list holds copies, so from here on the changes must go through references into the list
    // and not through the three locals. The references stay good because seed() appends no further
    // conversation.
    conversations_ = {aram, store, lilit};
    Conversation &a = conversations_[0];
    Conversation &g = conversations_[1];
    Conversation &l = conversations_[2];

    // Finds the message by its id on each call, because a post() in between may have moved the
    // rows.
    const auto react = [this](qint64 id, const char *emoji, qint64 userId) {
        Json reaction = Json::object();
        reaction["emoji"] = emoji;
        reaction["user_id"] = userId;
        message(id)["reactions"].push_back(reaction);
    };
    post(a, 2, QStringLiteral("Good morning! The Hakobyan order is ready for pick-up."), 60 * 26);
    const qint64 thanks = post(a, 1, QStringLiteral("Great, thank you! Did they pay the rest?"), 60 * 26 - 5);
    // post() has finished before message() looks up the row, so the reference is taken after the
    // array has grown and is used at once.
    message(post(a, 2, QStringLiteral("Yes, by card this morning."), 60 * 25))["reply_to_id"] = thanks;
    react(thanks, "👍", 2);
    const qint64 photo = post(a, 2, QStringLiteral("Here is the showroom after the new display went up."), 90);
    message(photo)["attachments"].push_back(attachment(QStringLiteral("showroom.png"), 48211));
    react(photo, "🔥", 1);
    react(photo, "🔥", 2);
    react(photo, "❤️", 1);
    const qint64 file = post(a, 2, QStringLiteral("And the price list we agreed on."), 42);
    message(file)["attachments"].push_back(attachment(QStringLiteral("price-list-2025.pdf"), 183004));
    // The ids of this conversation run from 1 to 5 and file is 5, so the mark is 3 and leaves the
    // photo and the price list unread. It must come after the posts, since the post by user 1 sets
    // the same mark.
    a.lastRead[1] = file - 2;   // two unread

    post(g, 4, QStringLiteral("The truck to Gyumri leaves at 15:00 tomorrow."), 60 * 5);
    post(g, 3, QStringLiteral("I'll let the customers know."), 60 * 4);
    const qint64 shared = post(g, 4, QStringLiteral("This customer asked for a delivery on Saturday:"), 20);
    // A customer and a lead of the seeded contacts.
    const DemoCollection *contacts = server_.findCollection(QStringLiteral("/contacts"));
    // Shares the first contact of each type; the break leaves only the inner loop. A type without
    // a contact adds nothing.
    for (const char *type : {"customer", "lead"}) {
        for (const Json &c : contacts ? contacts->rows() : Json::array()) {
            if (textAt(c, "contact_type") == QLatin1String(type)) {
                message(shared)["shares"].push_back(contactShare(asInt(member(c, "id"))));
                break;
            }
        }
    }
    g.lastRead[1] = shared - 1;   // one unread

    post(l, 3, QStringLiteral("Can you send me the new return policy?"), 60 * 50);
    message(post(l, 1, QStringLiteral("Sent it to your e-mail."), 60 * 49))["is_edited"] = true;
    const qint64 gone = post(l, 3, QString(), 60 * 48);
    message(gone)["is_deleted"] = true;
    // Nothing is unread here: the mark stands on the newest message.
    l.lastRead[1] = gone;
}

// Members get two events: the first carries the whole message, the second only the conversation
// id. The sender is among them, so their other open sessions follow as well.
void TeamChat::publishMessage(const QString &event, const Conversation &c, const Json &message)
{
    Json data = Json::object();
    data["conversation_id"] = c.id;
    data["message"] = message;
    socket_.emitTo(memberIds(c), event, data);
    Json bump = Json::object();
    bump["conversation_id"] = c.id;
    socket_.emitTo(memberIds(c), QStringLiteral("conversation:bump"), bump);
}

// Picks a colleague and starts two timers, one for the typing and one for the answer. The answer
// itself is stored with post() and does not come back here, so two colleagues never keep answering
// each other.
void TeamChat::answerLater(qint64 conversationId, qint64 writer)
{
    const Conversation *c = conversation(conversationId, writer);
    if (!c)
        return;
    // 0 stands for nobody, which happens when the writer is the only member left. In the seeded
    // group user 3 answers user 1, and user 1 answers anyone else.
    qint64 colleague = 0;
    for (const qint64 id : memberIds(*c)) {
        if (id != writer) {
            colleague = id;
            break;
        }
    }
    if (!colleague)
        return;
    // Both timers keep this pointer, so the user list has to stay in place while they wait.
    const DemoUser *who = user(colleague);
    // A copy from the moment of writing: the presence and typing events go to these members even
    // if some leave meanwhile. The answer goes to whoever is a member when it is sent.
    const QList<qint64> members = memberIds(*c);
    // The socket is the context: a server that goes first takes its pending answers along.
    QTimer::singleShot(kTypingAfterMs, &socket_, [this, conversationId, colleague, who, members] {
        // The colleague stays online afterwards, so a user who was seeded as away or offline
        // changes for good with the first answer.
        presence_[colleague] = QStringLiteral("online");
        Json presence = Json::object();
        presence["user_id"] = colleague;
        presence["status"] = "online";
        socket_.emitTo(members, QStringLiteral("presence"), presence);
        Json typing = Json::object();
        typing["conversation_id"] = conversationId;
        typing["user_id"] = colleague;
        typing["first_name"] = who ? who->firstName : QString();
        typing["is_typing"] = true;
        socket_.emitTo(members, QStringLiteral("typing"), typing);
    });
    QTimer::singleShot(kAnswerAfterMs, &socket_, [this, conversationId, colleague, who, members] {
        Json typing = Json::object();
        typing["conversation_id"] = conversationId;
        typing["user_id"] = colleague;
        typing["first_name"] = who ? who->firstName : QString();
        // Sent before the conversation is looked up again, so the typing mark goes away even when
        // no answer follows.
        typing["is_typing"] = false;
        socket_.emitTo(members, QStringLiteral("typing"), typing);
        // Looked up afresh, because in the meantime the list may have grown and moved, or the
        // colleague may have left; then there is no answer.
        Conversation *c = conversation(conversationId, colleague);
        if (!c)
            return;
        // The counter wraps over the five texts: counts 0 to 4 take them in order and count 5
        // starts over with the first.
        const qint64 answer = post(*c, colleague, QString::fromUtf8(kAnswers[answers_++ % std::size(kAnswers)]));
        publishMessage(QStringLiteral("message:new"), *c, message(answer));
    });
}

void TeamChat::onClientEvent(qint64 userId, const QString &name, const Json &data)
{
    if (name != u"typing")
        return;   // "subscribe": every session already hears its conversations
    // A user can only announce typing in a conversation they belong to; for others the event is
    // dropped without a word.
    const Conversation *c = conversation(asInt(member(data, "conversation_id")), userId);
    const DemoUser *who = user(userId);
    if (!c || !who)
        return;
    Json typing = Json::object();
    typing["conversation_id"] = c->id;
    typing["user_id"] = userId;
    typing["first_name"] = who->firstName;
    typing["is_typing"] = asBool(member(data, "is_typing"));
    QList<qint64> others = memberIds(*c);
    // The typist is left out, so nobody sees their own typing mark.
    others.removeAll(userId);
    socket_.emitTo(others, QStringLiteral("typing"), typing);
}

void TeamChat::serve(DemoServer &server)
{
    // Each wrapped handler holds a shared pointer to the chat, because the handlers themselves
    // capture only the bare this. shared_from_this() works only on an object already owned by a
    // shared pointer, so serve() must not be called from the constructor or on a plain local.
    const auto route = [&server, keep = shared_from_this()](const char *method, const QString &pattern,
                                                           DemoServer::Handler handler) {
        server.route(QString::fromLatin1(method), kRoot + pattern,
                     [keep, handler](const DemoRequest &r) { return handler(r); }, false, true);
    };
    const auto notFound = [] { return DemoReply::fail(404, QStringLiteral("Conversation not found")); };

    route("GET", QStringLiteral("/unread-count"), [this](const DemoRequest &r) {
        qint64 total = 0;
        // Muted conversations are left out of the total, though their own rows still carry their
        // unread count.
        for (const Conversation &c : std::as_const(conversations_)) {
            if (memberIds(c).contains(r.user->id) && !c.muted.contains(r.user->id))
                total += unread(c, r.user->id);
        }
        Json envelope = Json::object();
        envelope["total"] = total;
        return DemoReply::okWith(envelope);
    });
    route("GET", QStringLiteral("/users"), [this](const DemoRequest &) {
        Json rows = Json::array();
        for (const DemoUser &u : data_.users)
            rows.push_back(userRow(u));
        return DemoReply::ok(rows);
    });
    route("GET", QStringLiteral("/conversations"), [this](const DemoRequest &r) {
        QList<Json> rows;
        for (const Conversation &c : std::as_const(conversations_)) {
            if (memberIds(c).contains(r.user->id))
                rows.append(rowFor(c, r.user->id));
        }
        // Pinned first, then the latest activity first.
        std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
            // Only when both are pinned or both are not does the time decide. The times are
            // compared as text, which works because post() writes them all in one format.
            if (asBool(member(a, "is_pinned")) != asBool(member(b, "is_pinned")))
                return asBool(member(a, "is_pinned"));
            return asString(member(a, "last_message_at")) > asString(member(b, "last_message_at"));
        });
        Json data = Json::array();
        for (const Json &row : rows)
            data.push_back(row);
        return DemoReply::ok(data);
    });
    route("POST", QStringLiteral("/conversations"), [this](const DemoRequest &r) {
        const QString type = textAt(r.body, "type");
        QList<qint64> ids;
        // Drops unknown users, the caller and repeats: from user 1, [2, 2, 1] leaves [2]. The
        // order is kept, and the first one counts for a direct conversation.
        for (const Json &id : member(r.body, "user_ids")) {
            if (user(asInt(id)) && asInt(id) != r.user->id && !ids.contains(asInt(id)))
                ids.append(asInt(id));
        }
        if (ids.isEmpty())
            return DemoReply::fail(422, QStringLiteral("Choose at least one colleague"));
        if (type == u"dm") {
            // Two people share one direct conversation: asking again returns the existing one and
            // sends no event. If one of them has left it, it no longer matches and a new one is
            // made.
            for (const Conversation &c : std::as_const(conversations_)) {
                const QList<qint64> members = memberIds(c);
                if (c.type == u"dm" && members.contains(r.user->id) && members.contains(ids.first()))
                    return DemoReply::ok(rowFor(c, r.user->id));
            }
            ids = {ids.first()};
        }
        // Every type other than "dm" becomes a group. The creator is the first member, and owner
        // of it if it is a group.
        Conversation c{nextConversation_++, type == u"dm" ? QStringLiteral("dm") : QStringLiteral("group"),
                       textAt(r.body, "name").trimmed(), {{r.user->id, type == u"dm" ? QStringLiteral("member") : QStringLiteral("owner")}},
                       {}, {}, {}};
        if (c.type == u"group" && c.name.isEmpty())
            c.name = QStringLiteral("New group");
        for (const qint64 id : ids)
            c.members.append({id, QStringLiteral("member")});
        // The append may move the stored conversations, so pointers from conversation() end here.
        // The local c is a separate copy and can still be used for the event and the reply.
        conversations_.append(c);
        Json created = Json::object();
        created["conversation_id"] = c.id;
        socket_.emitTo(memberIds(c), QStringLiteral("conversation:created"), created);
        return DemoReply::ok(rowFor(c, r.user->id));
    });
    route("PUT", QStringLiteral("/conversations/(\\d+)"), [this, notFound](const DemoRequest &r) {
        Conversation *c = conversation(r.capturedId(), r.user->id);
        if (!c)
            return notFound();
        // Handles both flags the same way; one that is missing or not a boolean keeps its state.
        // Removing the user first means that setting a flag twice does not list them twice.
        for (const auto &[key, list] : {std::pair{"is_muted", &c->muted}, std::pair{"is_pinned", &c->pinned}}) {
            if (!member(r.body, key).is_boolean())
                continue;
            list->removeAll(r.user->id);
            if (asBool(member(r.body, key)))
                list->append(r.user->id);
        }
        return DemoReply::ok(rowFor(*c, r.user->id));
    });
    const auto removeMember = [this](Conversation &c, qint64 userId) {
        // Taken before the removal, so the one who leaves hears of it too. Only the membership
        // goes: messages, read marks, muting and pinning stay and apply again if the user is added
        // back.
        const QList<qint64> before = memberIds(c);
        c.members.removeIf([userId](const auto &m) { return m.first == userId; });
        Json left = Json::object();
        left["conversation_id"] = c.id;
        left["user_id"] = userId;
        socket_.emitTo(before, QStringLiteral("member:left"), left);
    };
    route("DELETE", QStringLiteral("/conversations/(\\d+)"), [this, notFound, removeMember](const DemoRequest &r) {
        Conversation *c = conversation(r.capturedId(), r.user->id);
        if (!c)
            return notFound();
        removeMember(*c, r.user->id);
        return DemoReply::ok();
    });
    route("POST", QStringLiteral("/conversations/(\\d+)/members"), [this, notFound](const DemoRequest &r) {
        Conversation *c = conversation(r.capturedId(), r.user->id);
        if (!c)
            return notFound();
        for (const Json &id : member(r.body, "user_ids")) {
            // Checked against the growing member list, so an id given twice is added once. A new
            // member has no read mark unless they were here before, and so finds the whole history
            // unread.
            if (user(asInt(id)) && !memberIds(*c).contains(asInt(id)))
                c->members.append({asInt(id), QStringLiteral("member")});
        }
        Json updated = Json::object();
        updated["conversation_id"] = c->id;
        socket_.emitTo(memberIds(*c), QStringLiteral("conversation:updated"), updated);
        return DemoReply::ok();
    });
    route("DELETE", QStringLiteral("/conversations/(\\d+)/members/(\\d+)"),
          [this, notFound, removeMember](const DemoRequest &r) {
              Conversation *c = conversation(r.capturedId(), r.user->id);
              if (!c)
                  return notFound();
              removeMember(*c, r.capturedId(2));
              return DemoReply::ok();
          });
    route("GET", QStringLiteral("/conversations/(\\d+)/messages"), [this, notFound](const DemoRequest &r) {
        if (!conversation(r.capturedId(), r.user->id))
            return notFound();
        // A missing or unreadable value turns into 0, which means no limit and gives the newest
        // page.
        const qint64 before = r.queryText("before_id").toLongLong();
        QList<Json *> all = messagesOf(r.capturedId());
        all.removeIf([before](const Json *m) { return before > 0 && asInt(member(*m, "id")) >= before; });
        Json data = Json::array();
        // Takes the end of the list, oldest first within the page. Of 120 messages it skips 70 and
        // returns the last 50; passing the first id of that page as before_id then returns the 50
        // before it. With fewer than 50 the start is held at 0.
        for (const Json *m : all.mid(std::max<qsizetype>(0, all.size() - kPageSize)))
            data.push_back(*m);
        return DemoReply::ok(data);
    });
    route("POST", QStringLiteral("/conversations/(\\d+)/messages"), [this, notFound](const DemoRequest &r) {
        Conversation *c = conversation(r.capturedId(), r.user->id);
        if (!c)
            return notFound();
        // This reference into messages_ holds through the steps below because none of them posts
        // another message.
        Json &m = message(post(*c, r.user->id, textAt(r.body, "body")));
        if (asInt(member(r.body, "reply_to_id")) > 0)
            m["reply_to_id"] = asInt(member(r.body, "reply_to_id"));
        for (const Json &a : member(r.body, "attachments")) {
            if (a.is_object())
                m["attachments"].push_back(a);
        }
        for (const Json &id : member(r.body, "contact_ids")) {
            const Json share = contactShare(asInt(id));
            if (!share.is_null())
                m["shares"].push_back(share);
        }
        // The event and the reply carry this one copy, taken only after reply, attachments and
        // shares are filled in.
        const Json sent = m;
        publishMessage(QStringLiteral("message:new"), *c, sent);
        answerLater(c->id, r.user->id);
        return DemoReply::ok(sent);
    });
    route("POST", QStringLiteral("/conversations/(\\d+)/read"), [this, notFound](const DemoRequest &r) {
        Conversation *c = conversation(r.capturedId(), r.user->id);
        if (!c)
            return notFound();
        // The mark never moves back: with 8 stored, a late request for 5 leaves it at 8.
        c->lastRead[r.user->id] = std::max(c->lastRead.value(r.user->id), asInt(member(r.body, "up_to_message_id")));
        Json read = Json::object();
        read["conversation_id"] = c->id;
        read["user_id"] = r.user->id;
        // Only the reader's own sessions are told; the other members do not learn what was read.
        socket_.emitTo({r.user->id}, QStringLiteral("message:read"), read);
        return DemoReply::ok();
    });
    // A message the user may change: their own, in one of their conversations.
    const auto ownMessage = [this](const DemoRequest &r) -> std::pair<Json *, Conversation *> {
        // The conversation in the pair is null when the writer has since left it, so callers must
        // test both parts before using either.
        Json *m = rowById(messages_, r.capturedId());
        if (!m || asInt(member(*m, "sender_id")) != r.user->id)
            return {nullptr, nullptr};
        return {m, conversation(asInt(member(*m, "conversation_id")), r.user->id)};
    };
    route("PUT", QStringLiteral("/messages/(\\d+)"), [this, ownMessage](const DemoRequest &r) {
        auto [m, c] = ownMessage(r);
        if (!m || !c)
            return DemoReply::fail(404, QStringLiteral("Message not found"));
        (*m)["body"] = textAt(r.body, "body");
        (*m)["is_edited"] = true;
        publishMessage(QStringLiteral("message:edited"), *c, *m);
        return DemoReply::ok(*m);
    });
    // Empties the message but keeps its row, so ids, paging and replies that point to it still
    // work, and the conversation list can show "…" for it.
    route("DELETE", QStringLiteral("/messages/(\\d+)"), [this, ownMessage](const DemoRequest &r) {
        auto [m, c] = ownMessage(r);
        if (!m || !c)
            return DemoReply::fail(404, QStringLiteral("Message not found"));
        (*m)["is_deleted"] = true;
        (*m)["body"] = "";
        (*m)["attachments"] = Json::array();
        (*m)["shares"] = Json::array();
        (*m)["reactions"] = Json::array();
        publishMessage(QStringLiteral("message:deleted"), *c, *m);
        return DemoReply::ok();
    });
    route("POST", QStringLiteral("/messages/(\\d+)/react"), [this](const DemoRequest &r) {
        Json *m = rowById(messages_, r.capturedId());
        // Any member of the conversation may react, not just the writer, which is why ownMessage()
        // is not used here.
        Conversation *c = m ? conversation(asInt(member(*m, "conversation_id")), r.user->id) : nullptr;
        const QString emoji = textAt(r.body, "emoji");
        if (!m || !c || emoji.isEmpty())
            return DemoReply::fail(404, QStringLiteral("Message not found"));
        // The same emoji again takes it away.
        Json kept = Json::array();
        bool removed = false;
        // Rebuilds the list without the user's own reaction of this emoji. If user 1 sends 🔥 for
        // the seeded photo, theirs goes while the 🔥 of user 2 and their own ❤️ stay; sent once
        // more, it is added at the end.
        for (const Json &reaction : (*m)["reactions"]) {
            if (textAt(reaction, "emoji") == emoji && asInt(member(reaction, "user_id")) == r.user->id)
                removed = true;
            else
                kept.push_back(reaction);
        }
        if (!removed)
        {
            Json reaction = Json::object();
            reaction["emoji"] = emoji;
            reaction["user_id"] = r.user->id;
            kept.push_back(reaction);
        }
        (*m)["reactions"] = kept;
        publishMessage(QStringLiteral("message:reaction"), *c, *m);
        return DemoReply::ok();
    });
    // Takes only names and sizes and answers with finished attachment rows. The page can pass
    // these on in "attachments" when it sends the message; nothing is remembered in between.
    route("POST", QStringLiteral("/upload"), [](const DemoRequest &r) {
        Json data = Json::array();
        for (const Json &file : member(r.body, "attachments"))
            data.push_back(attachment(textAt(file, "file_name"), asInt(member(file, "file_size"))));
        return DemoReply::ok(data);
    });
    route("GET", QStringLiteral("/contacts"), [this](const DemoRequest &r) {
        const DemoCollection *contacts = server_.findCollection(QStringLiteral("/contacts"));
        const QString type = r.queryText("contact_type");
        const QString search = r.queryText("search");
        // A missing or unreadable limit reads as 0 and is raised to 1; more than 200 is cut to
        // 200.
        const int limit = std::clamp(r.queryText("limit").toInt(), 1, 200);
        Json data = Json::array();
        for (const Json &c : contacts ? contacts->rows() : Json::array()) {
            // Joined into one text, so a single search word can hit the name, phone, e-mail or
            // company.
            const QString haystack = personName(c, "first_name", "last_name") + u' ' + textAt(c, "phone") + u' '
                                     + textAt(c, "email") + u' ' + textAt(c, "contact_company_name");
            if ((!type.isEmpty() && textAt(c, "contact_type") != type)
                || (!search.isEmpty() && !haystack.contains(search, Qt::CaseInsensitive)))
                continue;
            if (int(data.size()) < limit)
                data.push_back(c);
        }
        return DemoReply::ok(data);
    });
    // Registered under the full kFiles path and without the chat object, since the content follows
    // from the name alone. A name ending in .jpg or .gif gets PNG bytes too, and the content type
    // says so.
    server.file(kFiles + QStringLiteral("(.+)"), [](const DemoRequest &r) {
        const QString name = r.match.captured(1);
        if (isPicture(name))
            return DemoReply::raw(pictureBytes(name), "image/png");
        return DemoReply::raw("A file of the demo team chat: " + name.toUtf8() + '\n', "application/octet-stream",
                              name);
    });
}

} // namespace

void registerTeamChatRoutes(DemoServer &server)
{
    // The pointer made here is gone after this statement; the copies inside the routes keep the
    // chat alive.
    std::make_shared<TeamChat>(server)->serve(server);
}

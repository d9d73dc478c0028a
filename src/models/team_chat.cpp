/*
 * Turns the JSON of the team chat into plain value structs and settles which text stands for a
 * person, a conversation or a file. A message or conversation row is read top down: its scalar
 * fields first, then its nested lists, whose rows go through the fromJson of their own type.
 * Fields read as optional keep "not sent" apart from "sent empty", and the name methods rely on
 * that when they choose a fallback. Socket events take a separate path, where the event name picks
 * the kind and the kind decides which extra fields are read.
 */
#include "i18n/dash.h"
#include "models/team_chat.h"

using namespace models;

namespace {

// Shared by the fullName methods and senderName, so that a nameless person looks the same in all
// of them. ChatContact::shownName calls personName directly instead, because a dash here would end
// its chain of fallbacks too early.
QString nameOrDash(const QString &first, const QString &last)
{
    const QString name = personName(first, last);
    return name.isEmpty() ? i18n::kDash : name;
}

} // namespace

ChatMember ChatMember::fromJson(const Json &object)
{
    ChatMember m;
    m.userId = asInt(member(object, "user_id"));
    m.firstName = textAt(object, "first_name");
    m.lastName = textAt(object, "last_name");
    m.role = textAt(object, "role");
    return m;
}

QString ChatMember::fullName() const { return nameOrDash(firstName, lastName); }

ChatConversation ChatConversation::fromJson(const Json &object)
{
    ChatConversation c;
    c.id = asInt(member(object, "id"));
    c.type = textAt(object, "type");
    c.displayName = textOrNone(member(object, "display_name"));
    c.name = textOrNone(member(object, "name"));
    c.lastMessagePreview = textAt(object, "last_message_preview");
    c.lastMessageAt = asDate(member(object, "last_message_at"));
    c.unreadCount = asInt(member(object, "unread_count"));
    c.myRole = textAt(object, "my_role");
    c.peerPresence = asString(member(object, "peer_presence"), QStringLiteral("offline"));
    c.isPinned = asBool(member(object, "is_pinned"));
    c.isMuted = asBool(member(object, "is_muted"));
    // An absent list and an empty one both leave members empty; hasMembers tells them apart. A row
    // with "members": [] gives true and no members, a row without the key gives false.
    const Json &members = member(object, "members");
    c.hasMembers = members.is_array();
    c.members = team_chat::rowsOf<ChatMember>(members);
    return c;
}

// Only a missing display name gives way to the name. One that is present but empty is returned as
// it is.
QString ChatConversation::shownName() const { return displayName ? *displayName : name.value_or(i18n::kDash); }

// Leaves the dash out so that a search for "—" does not find every unnamed conversation.
QString ChatConversation::searchName() const { return displayName ? *displayName : name.value_or(QString()); }

ChatUser ChatUser::fromJson(const Json &object)
{
    ChatUser u;
    u.id = asInt(member(object, "id"));
    u.firstName = textAt(object, "first_name");
    u.lastName = textAt(object, "last_name");
    u.email = textAt(object, "email");
    u.userRole = textAt(object, "user_role");
    u.presence = asString(member(object, "presence_status"), QStringLiteral("offline"));
    return u;
}

QString ChatUser::fullName() const { return nameOrDash(firstName, lastName); }

ChatContact ChatContact::fromJson(const Json &object)
{
    ChatContact c;
    c.id = asInt(member(object, "id"));
    c.firstName = textAt(object, "first_name");
    c.lastName = textAt(object, "last_name");
    c.snapshotName = textAt(object, "snapshot_name");
    c.phone = textOrNone(member(object, "phone"));
    c.mobile = textAt(object, "mobile");
    c.name = textOrNone(member(object, "name"));
    c.email = textAt(object, "email");
    c.contactType = textAt(object, "contact_type");
    c.companyName = textAt(object, "contact_company_name");
    c.snapshotType = textAt(object, "snapshot_contact_type");
    c.snapshotCompany = textAt(object, "snapshot_company");
    c.snapshotPhone = textAt(object, "snapshot_phone");
    c.snapshotEmail = textAt(object, "snapshot_email");
    return c;
}

// The choice rests on the phone being present, not on its having text, so an empty phone that was
// sent still hides the mobile.
QString ChatContact::reach() const { return phone ? *phone : mobile; }

// Takes the first source that has text. With no names, a snapshot name of "  " and only the mobile
// "555" set, the first two steps trim to nothing and the result is "555".
QString ChatContact::shownName() const
{
    // Trimmed before the test, so that names made of blanks fall through to the snapshot.
    const QString person = personName(firstName, lastName).trimmed();
    if (!person.isEmpty())
        return person;
    const QString snapshot = snapshotName.trimmed();
    if (!snapshot.isEmpty())
        return snapshot;
    const QString phoneOrMobile = reach();
    if (!phoneOrMobile.isEmpty())
        return phoneOrMobile;
    return name.value_or(i18n::kDash);
}

QString ChatContact::fullName() const { return nameOrDash(firstName, lastName); }

ChatAttachment ChatAttachment::fromJson(const Json &object)
{
    ChatAttachment a;
    a.name = textOrNone(member(object, "name"));
    a.originalName = textOrNone(member(object, "original_name"));
    a.kind = textAt(object, "kind");
    a.url = textAt(object, "url");
    return a;
}

// Keeps the whole object beside the parsed file, so that keys ChatAttachment does not read are
// still there when the upload is sent back.
UploadedFile UploadedFile::fromJson(const Json &object) { return UploadedFile{object, ChatAttachment::fromJson(object)}; }

// Unlike ChatAttachment::shownName, an empty name counts as missing here: "" with the original
// name "a.pdf" shows "a.pdf".
QString UploadedFile::shownName() const
{
    const QString given = file.name.value_or(QString());
    return given.isEmpty() ? file.originalName.value_or(QStringLiteral("file")) : given;
}

ChatReaction ChatReaction::fromJson(const Json &object)
{
    return ChatReaction{textAt(object, "emoji"), asInt(member(object, "user_id"))};
}

ChatMessage ChatMessage::fromJson(const Json &object)
{
    ChatMessage m;
    m.id = asInt(member(object, "id"));
    m.senderId = asInt(member(object, "sender_id"));
    m.firstName = textAt(object, "first_name");
    m.lastName = textAt(object, "last_name");
    m.body = textOrNone(member(object, "body"));
    m.createdAt = asDate(member(object, "created_at"));
    m.isDeleted = asBool(member(object, "is_deleted"));
    m.isEdited = asBool(member(object, "is_edited"));
    m.replyToId = asInt(member(object, "reply_to_id"));
    m.attachments = team_chat::rowsOf<ChatAttachment>(member(object, "attachments"));
    // Shared contacts use the same reader as picker rows, which is why ChatContact has both live
    // and snapshot fields.
    m.shares = team_chat::rowsOf<ChatContact>(member(object, "shares"));
    m.reactions = team_chat::rowsOf<ChatReaction>(member(object, "reactions"));
    return m;
}

QString ChatMessage::senderName() const { return nameOrDash(firstName, lastName); }

// Names are matched exactly, and one that matches nothing keeps Kind::other. The two ids are read
// before the kind is chosen, so an event of any kind carries them.
ChatEvent ChatEvent::fromSocket(const QString &name, const Json &payload)
{
    static const QStringList messageEvents = {QStringLiteral("message:new"), QStringLiteral("message:edited"),
                                              QStringLiteral("message:deleted"), QStringLiteral("message:reaction"),
                                              QStringLiteral("message:read")};
    // "conversation:created" is not in this list because it has a kind of its own.
    static const QStringList listEvents = {QStringLiteral("conversation:updated"), QStringLiteral("conversation:bump"),
                                           QStringLiteral("conversation:left"), QStringLiteral("member:left")};
    ChatEvent e;
    e.conversationId = asInt(member(payload, "conversation_id"));
    e.userId = asInt(member(payload, "user_id"));
    if (messageEvents.contains(name)) {
        e.kind = Kind::message;
    } else if (name == u"conversation:created") {
        e.kind = Kind::created;
    } else if (listEvents.contains(name)) {
        e.kind = Kind::listChanged;
    } else if (name == u"presence") {
        e.kind = Kind::presence;
        e.status = textAt(payload, "status");
    } else if (name == u"typing") {
        e.kind = Kind::typing;
        e.firstName = textAt(payload, "first_name");
        const Json &flag = member(payload, "is_typing");
        // The type is tested first because get<bool>() throws on a value that is not a boolean. A
        // 1 or "true" therefore reads as not typing.
        e.isTyping = flag.is_boolean() && flag.get<bool>();
    }
    return e;
}

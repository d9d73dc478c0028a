#pragma once
// The rows of the team chat: conversations with their members, the company's
// users with their presence, messages with their files, shared contacts and
// reactions, the files an upload returns, the contacts the pickers find, and
// the events of the chat's socket.

#include "models/readers.h"
#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A member of a conversation.
struct ChatMember {
    qint64 userId = 0;
    QString firstName;
    QString lastName;
    QString role;

    static ChatMember fromJson(const Json &object);
    // The first and last name, or "—".
    QString fullName() const;
    bool operator==(const ChatMember &) const = default;
};

struct ChatConversation {
    qint64 id = 0;
    QString type;                         // "dm" or "group"
    std::optional<QString> displayName;   // none when the server sent none
    std::optional<QString> name;
    QString lastMessagePreview;
    std::optional<QDateTime> lastMessageAt;
    qint64 unreadCount = 0;
    QString myRole;
    QString peerPresence;                 // "offline" when none was sent
    bool isPinned = false;
    bool isMuted = false;
    bool hasMembers = false;              // the row carried a member list
    QList<ChatMember> members;

    static ChatConversation fromJson(const Json &object);
    bool isDirect() const { return type == u"dm"; }
    // An admin or the owner may add and remove members.
    bool isManaged() const { return myRole == u"admin" || myRole == u"owner"; }
    // "display_name", else "name", else "—".
    QString shownName() const;
    // The same, empty in place of the dash: what the search looks through.
    QString searchName() const;
    bool operator==(const ChatConversation &) const = default;
};

// A user of the company.
struct ChatUser {
    qint64 id = 0;
    QString firstName;
    QString lastName;
    QString email;
    QString userRole;
    QString presence;   // "presence_status", "offline" when none was sent

    static ChatUser fromJson(const Json &object);
    // The first and last name, or "—".
    QString fullName() const;
    bool operator==(const ChatUser &) const = default;
};

// A contact as the team chat shows it: one a message shares, one the share
// picker or the contact search finds, one waiting to be shared.
struct ChatContact {
    qint64 id = 0;
    QString firstName;
    QString lastName;
    QString snapshotName;
    std::optional<QString> phone;   // none when the server sent none
    QString mobile;
    std::optional<QString> name;
    QString email;
    QString contactType;
    QString companyName;
    // What a shared message keeps of the contact as it was.
    QString snapshotType;
    QString snapshotCompany;
    QString snapshotPhone;
    QString snapshotEmail;

    static ChatContact fromJson(const Json &object);
    // The first and last name, else the snapshot name, else the phone (or the
    // mobile when there is no phone), else "name", else "—".
    QString shownName() const;
    // The first and last name, or "—".
    QString fullName() const;
    // The phone, or the mobile when there is no phone.
    QString reach() const;
    bool operator==(const ChatContact &) const = default;
};

// A file of a message.
struct ChatAttachment {
    std::optional<QString> name;
    std::optional<QString> originalName;
    QString kind;   // "image", "video", "audio", else a plain file
    QString url;

    static ChatAttachment fromJson(const Json &object);
    // "name", else "file".
    QString shownName() const { return name.value_or(QStringLiteral("file")); }
    bool isPicture() const { return kind == u"image" && !url.isEmpty(); }
    bool operator==(const ChatAttachment &) const = default;
};

// A file uploaded for the next message: sent back with it as the upload gave it.
struct UploadedFile {
    Json raw;
    ChatAttachment file;

    static UploadedFile fromJson(const Json &object);
    // "name" when not empty, else "original_name", else "file".
    QString shownName() const;
};

struct ChatReaction {
    QString emoji;
    qint64 userId = 0;

    static ChatReaction fromJson(const Json &object);
    bool operator==(const ChatReaction &) const = default;
};

struct ChatMessage {
    qint64 id = 0;
    qint64 senderId = 0;
    QString firstName;
    QString lastName;
    std::optional<QString> body;   // none when the server sent none
    std::optional<QDateTime> createdAt;
    bool isDeleted = false;
    bool isEdited = false;
    qint64 replyToId = 0;
    QList<ChatAttachment> attachments;
    QList<ChatContact> shares;
    QList<ChatReaction> reactions;

    static ChatMessage fromJson(const Json &object);
    // The sender's first and last name, or "—".
    QString senderName() const;
    QString text() const { return body.value_or(QString()); }
    bool operator==(const ChatMessage &) const = default;
};

// One event of the chat's socket, as the screens react to it.
struct ChatEvent {
    enum class Kind {
        message,        // a message of a conversation came, changed, went or was read
        created,        // a conversation was made with the user in it
        listChanged,    // a conversation changed, moved up, or lost the user or a member
        presence,
        typing,
        other,
    };
    Kind kind = Kind::other;
    qint64 conversationId = 0;
    qint64 userId = 0;
    QString status;      // presence: the user's new status
    QString firstName;   // typing: who types
    bool isTyping = false;   // typing: only a JSON true counts

    static ChatEvent fromSocket(const QString &name, const Json &payload);
};

namespace team_chat {

// The object rows of a list read with Row::fromJson; none when it is no list.
template <typename Row>
QList<Row> rowsOf(const Json &list)
{
    return models::objectRows(list, &Row::fromJson);
}

} // namespace team_chat

#pragma once
// The social inbox: the company's social-network accounts, the conversations
// of their messages, the messages of one conversation, the comments under the
// company's posts, and the counters of both sides.

#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A social-network account of the company, as the inbox's choices offer it.
struct SocialAccount {
    qint64 id = 0;
    QString name;   // "account_name", else "name", else "—"
    QString platform;

    static SocialAccount fromJson(const Json &object);
    bool operator==(const SocialAccount &) const = default;
};

// The Facebook account the comments are fetched from: with no account chosen
// the only Facebook one, else the chosen one (by its id as text) when it is a
// Facebook account.
std::optional<SocialAccount> socialSyncTarget(const QList<SocialAccount> &accounts,
                                              const std::optional<QString> &accountId);

// A contact of the company as the contact search finds it, to link a
// conversation or a comment to.
struct SocialContact {
    qint64 id = 0;
    QString firstName;
    QString lastName;
    QString email;
    QString mobile;
    QString contactType;

    QString name() const;
    static SocialContact fromJson(const Json &object);
};

// A conversation of one sender with one of the accounts.
struct SocialConversation {
    QString conversationId;
    QString platform;
    std::optional<QString> senderName;   // none when the server sent none (null or missing)
    QString senderId;
    qint64 socialAccountId = 0;
    QString accountName;
    QString lastMessage;
    std::optional<QDateTime> lastMessageAt;
    qint64 unreadCount = 0;
    qint64 contactId = 0;                // 0: linked to no contact
    QString contactFirstName;
    QString contactLastName;
    QString contactEmail;
    QString contactMobile;
    // "sender_avatar_url" when present (even empty), else "contact_avatar_url".
    QString avatarAddress;

    static SocialConversation fromJson(const Json &object);

    bool isLinked() const { return contactId > 0; }
    // The contact's first and last name, the non-empty ones joined.
    QString contactName() const;
    // The contact's name while linked and not blank, else the sender's name,
    // else (no sender name at all) the contact's name, else "—".
    QString displayName() const;
    // Whether it passes the platform and the (trimmed, lower-cased) search text.
    bool passes(const std::optional<QString> &platform, const QString &search) const;
    // What linking it to the contact, or unlinking it, changes of it.
    void link(const SocialContact &contact);
    void unlink();

    bool operator==(const SocialConversation &) const = default;
};

// A message of a conversation.
struct SocialMessage {
    QString id;                // its text form; empty when the server sent none
    QString direction;
    QString text;              // "content", else "message_text"
    QString kind;              // "message_type", else "media_type"
    QString mediaUrl;
    QString status;
    std::optional<QDateTime> createdAt;
    bool local = false;        // shown by the client while its send runs, or after it failed

    static SocialMessage fromJson(const Json &object);
    // The message a send shows at once: outbound, "pending", of this moment.
    static SocialMessage pending(const QString &text);

    bool isOutbound() const { return direction == u"outbound"; }
    bool operator==(const SocialMessage &) const = default;
};

// A comment under one of the company's posts.
struct SocialComment {
    qint64 id = 0;
    QString status;            // "new" when the server sent none
    std::optional<QString> authorName;   // none when the server sent none
    QString authorAvatarUrl;
    QString content;
    QString postId;            // "—" when the server sent none
    std::optional<QDateTime> at;   // "platform_timestamp", else "created_at"
    QString contactName;       // of the contact it is linked to, trimmed
    QString ourReply;

    static SocialComment fromJson(const Json &object);

    // The author's name, "—" when the server sent none.
    QString shownAuthor() const;
    // Its first letter in capitals (one whole character), "?" for an empty name.
    QString authorInitial() const;
    bool offersMarkRead() const { return status != u"read"; }
    bool operator==(const SocialComment &) const = default;
};

// The counters of the messages side.
struct SocialMessageStats {
    qint64 totalMessages = 0;
    qint64 unread = 0;
    qint64 inbound = 0;
    qint64 outbound = 0;
    bool empty = true;         // the server sent no counters at all

    static SocialMessageStats fromJson(const Json &object);
};

// The counters of the comments side.
struct SocialCommentStats {
    qint64 totalComments = 0;
    qint64 newComments = 0;
    qint64 repliedComments = 0;
    qint64 postsWithComments = 0;
    bool empty = true;         // the server sent no counters at all

    static SocialCommentStats fromJson(const Json &object);
};

// What a sync of the Facebook comments did.
struct SocialSyncResult {
    qint64 postsScanned = 0;
    qint64 commentsCreated = 0;
    qint64 commentsUpdated = 0;
    qint64 repliesMatched = 0;

    static SocialSyncResult fromJson(const Json &object);
};

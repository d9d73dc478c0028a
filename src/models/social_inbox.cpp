/*
 * Reads the social inbox's accounts, contacts, conversations, messages, comments and counters from
 * JSON and holds the rules for showing them. A conversation's shown name depends on its contact
 * link, so link() and unlink() change what displayName() returns and what the search in passes()
 * finds. Messages come either from the server or from pending(), which makes a local one to show
 * while a send runs. Missing names are kept apart from empty ones where the display treats them
 * differently.
 */
#include "models/social_inbox.h"

#include "i18n/dash.h"
#include "models/readers.h"

using namespace models;

namespace {

} // namespace

SocialAccount SocialAccount::fromJson(const Json &o)
{
    return SocialAccount{
        .id = asInt(member(o, "id")),
        .name = asString(memberElse(o, "account_name", "name"), i18n::kDash),
        .platform = asString(member(o, "platform")),
    };
}

// Filters to the Facebook accounts first, so choosing an account of another platform finds nothing
// rather than falling back to a Facebook one.
std::optional<SocialAccount> socialSyncTarget(const QList<SocialAccount> &accounts,
                                              const std::optional<QString> &accountId)
{
    QList<SocialAccount> facebook;
    for (const SocialAccount &account : accounts) {
        if (account.platform == u"facebook")
            facebook.append(account);
    }
    // Without a choice, a single Facebook account is taken; with none or with two or more the
    // answer is none, as there is no telling which is meant.
    if (!accountId)
        return facebook.size() == 1 ? std::optional<SocialAccount>(facebook.first()) : std::nullopt;
    std::optional<SocialAccount> target;
    for (const SocialAccount &account : std::as_const(facebook)) {
        // The ids are compared as text, so "12" matches the id 12 but "012" does not. The loop
        // runs on after a match, so the last of several equal ids would win.
        if (QString::number(account.id) == *accountId)
            target = account;
    }
    return target;
}

SocialContact SocialContact::fromJson(const Json &o)
{
    return SocialContact{
        .id = asInt(member(o, "id")),
        .firstName = asString(member(o, "first_name")),
        .lastName = asString(member(o, "last_name")),
        .email = asString(member(o, "email")),
        .mobile = asString(member(o, "mobile")),
        .contactType = asString(member(o, "contact_type")),
    };
}

QString SocialContact::name() const { return personName(firstName, lastName); }

SocialConversation SocialConversation::fromJson(const Json &o)
{
    // The sender's name is read as an optional because displayName() falls back to the contact's
    // name when it is missing, but not when it is empty.
    return SocialConversation{
        .conversationId = asString(member(o, "conversation_id")),
        .platform = asString(member(o, "platform")),
        .senderName = textOrNone(member(o, "sender_name")),
        .senderId = asString(member(o, "sender_id")),
        .socialAccountId = asInt(member(o, "social_account_id")),
        .accountName = asString(member(o, "account_name")),
        .lastMessage = asString(member(o, "last_message")),
        .lastMessageAt = asDate(member(o, "last_message_at")),
        .unreadCount = asInt(member(o, "unread_count")),
        .contactId = asInt(member(o, "contact_id")),
        .contactFirstName = asString(member(o, "contact_first_name")),
        .contactLastName = asString(member(o, "contact_last_name")),
        .contactEmail = asString(member(o, "contact_email")),
        .contactMobile = asString(member(o, "contact_mobile")),
        .avatarAddress = asString(memberElse(o, "sender_avatar_url", "contact_avatar_url")),
    };
}

QString SocialConversation::contactName() const { return personName(contactFirstName, contactLastName); }

QString SocialConversation::displayName() const
{
    const QString contact = contactName();
    // A linked contact with a blank name is passed over, so the sender's name can still be shown.
    if (isLinked() && !contact.trimmed().isEmpty())
        return contact;
    // A sender name that was sent is returned as it is, even when empty; the contact's name and
    // the dash below serve a missing one.
    if (senderName)
        return *senderName;
    return contact.isEmpty() ? i18n::kDash : contact;
}

bool SocialConversation::passes(const std::optional<QString> &platformShown, const QString &search) const
{
    if (platformShown && *platformShown != platform)
        return false;
    // The search text must already be lower-cased, since just the texts searched are lowered here:
    // "Anna" would find nothing, "anna" does. The name searched is the one shown, so a linked
    // conversation is found by its contact's name, not by a differing sender name.
    return search.isEmpty() || displayName().toLower().contains(search) || lastMessage.toLower().contains(search);
}

// Copies the contact's fields, so later changes to the contact do not reach the conversation.
// isLinked() needs an id above 0.
void SocialConversation::link(const SocialContact &contact)
{
    contactId = contact.id;
    contactFirstName = contact.firstName;
    contactLastName = contact.lastName;
    contactEmail = contact.email;
    contactMobile = contact.mobile;
}

void SocialConversation::unlink()
{
    contactId = 0;
    // The names have to go along with the id: displayName() falls back to the contact's name even
    // when unlinked, and would go on showing the old contact if no sender name was sent.
    contactFirstName.clear();
    contactLastName.clear();
}

SocialMessage SocialMessage::fromJson(const Json &o)
{
    return SocialMessage{
        .id = asString(member(o, "id")),
        .direction = asString(member(o, "direction")),
        .text = asString(memberElse(o, "content", "message_text")),
        .kind = asString(memberElse(o, "message_type", "media_type")),
        .mediaUrl = asString(member(o, "media_url")),
        .status = asString(member(o, "status")),
        .createdAt = asDate(member(o, "created_at")),
    };
}

SocialMessage SocialMessage::pending(const QString &text)
{
    QDateTime now = QDateTime::currentDateTime();
    // Cuts the time to whole seconds: 10:15:42.730 becomes 10:15:42.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    // The id is left empty, as the server has not given one yet, and the local flag sets this
    // message apart from those fromJson() reads.
    return SocialMessage{
        .direction = QStringLiteral("outbound"),
        .text = text,
        .status = QStringLiteral("pending"),
        .createdAt = now,
        .local = true,
    };
}

SocialComment SocialComment::fromJson(const Json &o)
{
    std::optional<QDateTime> at = asDate(member(o, "platform_timestamp"));
    // The fallback goes by the date read, not by the key's presence, so a "platform_timestamp"
    // that yields no date leads to "created_at" too.
    if (!at)
        at = asDate(member(o, "created_at"));
    return SocialComment{
        .id = asInt(member(o, "id")),
        .status = asString(member(o, "status"), QStringLiteral("new")),
        .authorName = textOrNone(member(o, "author_name")),
        .authorAvatarUrl = asString(member(o, "author_avatar_url")),
        .content = asString(member(o, "content")),
        .postId = asString(member(o, "post_id"), i18n::kDash),
        .at = at,
        .contactName = personName(o, "contact_first_name", "contact_last_name").trimmed(),
        .ourReply = asString(member(o, "our_reply")),
    };
}

QString SocialComment::shownAuthor() const { return authorName.value_or(i18n::kDash); }

QString SocialComment::authorInitial() const
{
    const QString name = shownAuthor();
    // Must come before at(0), which needs a non-empty string. A missing author does not end up
    // here: shownAuthor() makes it "—", which is then the initial.
    if (name.isEmpty())
        return QStringLiteral("?");
    // A character outside the basic plane, such as an emoji, takes two UTF-16 units; taking one
    // would cut it in half.
    return name.left(name.at(0).isHighSurrogate() ? 2 : 1).toUpper();
}

SocialMessageStats SocialMessageStats::fromJson(const Json &o)
{
    // The empty flag tells "no counters" from "all zero": {} or a non-object sets it, while
    // {"unread": 0} does not.
    return SocialMessageStats{
        .totalMessages = asInt(member(o, "total_messages")),
        .unread = asInt(member(o, "unread")),
        .inbound = asInt(member(o, "inbound")),
        .outbound = asInt(member(o, "outbound")),
        .empty = !o.is_object() || o.empty(),
    };
}

SocialCommentStats SocialCommentStats::fromJson(const Json &o)
{
    // The empty flag follows the same rule as the message counters: it looks at the object, not at
    // the numbers.
    return SocialCommentStats{
        .totalComments = asInt(member(o, "total_comments")),
        .newComments = asInt(member(o, "new_comments")),
        .repliedComments = asInt(member(o, "replied_comments")),
        .postsWithComments = asInt(member(o, "posts_with_comments")),
        .empty = !o.is_object() || o.empty(),
    };
}

SocialSyncResult SocialSyncResult::fromJson(const Json &o)
{
    return SocialSyncResult{
        .postsScanned = asInt(member(o, "posts_scanned")),
        .commentsCreated = asInt(member(o, "comments_created")),
        .commentsUpdated = asInt(member(o, "comments_updated")),
        .repliesMatched = asInt(member(o, "replies_matched")),
    };
}

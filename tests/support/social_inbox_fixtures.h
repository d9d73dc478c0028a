#pragma once
// What the social inbox tests share: the served paths, the conversations,
// accounts and comments the server lists, and the routes of a started inbox.

#include "fake_server.h"
#include "json_fixtures.h"
#include "session_fixtures.h"
#include "utils/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace test::social {

inline const QString kConversations = QStringLiteral("/api/v1/social-accounts/messages/conversations");
inline const QString kStats = QStringLiteral("/api/v1/social-accounts/messages/stats");
inline const QString kAccounts = QStringLiteral("/api/v1/social-accounts");
inline const QString kStream = QStringLiteral("/api/v1/social-accounts/messages/stream");
inline const QString kSend = QStringLiteral("/api/v1/social-accounts/messages/send");
// The messages of a conversation: this and its id.
inline const QString kOpen = QStringLiteral("/api/v1/social-accounts/messages/conversation/");
inline const QString kSearch = QStringLiteral("/api/v1/social-accounts/messages/contacts-search");
inline const QString kLink = QStringLiteral("/api/v1/social-accounts/messages/link-contact");
inline const QString kUnlink = QStringLiteral("/api/v1/social-accounts/messages/unlink-contact");
inline const QString kComments = QStringLiteral("/api/v1/social-accounts/comments");
inline const QString kCommentStats = QStringLiteral("/api/v1/social-accounts/comments/stats");
inline const QStringList kViewer{QStringLiteral("social_messages.view")};

// Ani's conversation on Facebook (two unread, no contact), and one on
// Telegram linked to Gor Sargsyan whose id needs encoding in a path.
inline const QByteArray kConversationRows = R"([
    {"conversation_id": "fb-1", "platform": "facebook", "sender_name": "Ani Petrosyan", "sender_id": "9001",
     "social_account_id": 1, "account_name": "Ararat Home", "last_message": "Is the oak table in stock?",
     "last_message_at": "2026-12-15T09:00:00Z", "unread_count": 2, "contact_id": 0},
    {"conversation_id": "a/b c", "platform": "telegram", "sender_name": "tg_user", "sender_id": "77",
     "social_account_id": "3", "account_name": "Bot", "contact_id": 12, "contact_first_name": "Gor",
     "contact_last_name": "Sargsyan", "contact_email": "gor@mail.am", "last_message": "Thanks!", "unread_count": 0}])";

// A Facebook account named by "account_name", and a Telegram one by "name" with its id as text.
inline const QByteArray kAccountRows = R"([{"id": 1, "account_name": "Ararat Home", "platform": "facebook"},
                                           {"id": "3", "name": "Bot", "platform": "telegram"}])";

// A comment in every status (the first with none, a new one).
inline const QByteArray kCommentRows = R"([
    {"id": 1, "author_name": "Ani", "content": "Price?", "post_id": "p1", "created_at": "2026-12-15T09:00:00Z"},
    {"id": 2, "status": "replied", "author_name": "", "content": "Thanks", "our_reply": "You are welcome"},
    {"id": 3, "status": "read", "content": "Nice", "platform_timestamp": "2026-12-14T08:00:00Z",
     "contact_first_name": "Gor", "contact_last_name": ""},
    {"id": 4, "status": "hidden", "author_name": "spam", "content": "Buy"}])";

// Two contacts the search finds: Gor Sargsyan in full, and one with only an e-mail.
inline const QByteArray kContactRows = R"([
    {"id": 55, "first_name": "Gor", "last_name": "Sargsyan", "email": "gor@mail.am", "mobile": "+37491000000"},
    {"id": 56, "email": "only@mail.am"}])";

// The routes of an inbox: both lists, both counters, the accounts, the contact search and the stream.
inline void inboxRoutes(FakeServer &server, const Json &conversations = j(kConversationRows),
                        const QByteArray &accounts = kAccountRows)
{
    const QString get = QStringLiteral("GET");
    server.onJson(get, kConversations, envelope(conversations));
    server.onJson(get, kStats, envelope(j(R"({"total_messages": 9, "unread": 2, "inbound": 6, "outbound": 3})")));
    server.onJson(get, kAccounts, envelope(j(accounts)));
    server.onJson(get, kCommentStats, envelope(j(R"({"total_comments": 4, "new_comments": 1})")));
    server.onJson(get, kComments, envelope(j(kCommentRows)));
    server.onJson(get, kSearch, envelope(j(kContactRows)));
    server.onStream(get, kStream);
}

// `count` conversations "c1", "c2", ... of one sender each, the one of `changed` told apart by its last message.
inline Json conversationRows(int count, int changed = 0)
{
    Json rows = Json::array();
    for (int i = 1; i <= count; ++i) {
        Json row = Json::object();
        row["conversation_id"] = QStringLiteral("c%1").arg(i);
        row["platform"] = "facebook";
        row["sender_name"] = QStringLiteral("Sender %1").arg(i);
        row["last_message"] = i == changed ? "A new message" : "Hello";
        row["unread_count"] = 0;
        rows.push_back(row);
    }
    return rows;
}

// `count` comments 1, 2, ... under one post, the one of `changed` told apart by its text.
inline Json commentRows(int count, int changed = 0)
{
    Json rows = Json::array();
    for (int i = 1; i <= count; ++i) {
        Json row = Json::object();
        row["id"] = i;
        row["author_name"] = QStringLiteral("Author %1").arg(i);
        row["content"] = i == changed ? "Edited" : "Nice";
        row["post_id"] = "p1";
        rows.push_back(row);
    }
    return rows;
}

// `count` inbound messages 1, 2, ... of one day, the one of `changed` told apart by its text.
inline Json messageRows(int count, int changed = 0)
{
    Json rows = Json::array();
    for (int i = 1; i <= count; ++i) {
        Json row = Json::object();
        row["id"] = i;
        row["direction"] = "inbound";
        row["content"] = i == changed ? "Edited" : "Hello";
        row["created_at"] = "2026-12-15T09:00:00";
        rows.push_back(row);
    }
    return rows;
}

} // namespace test::social

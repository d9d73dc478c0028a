#pragma once
// What the e-mail tests share: the served paths, the inbox's threads and
// mailboxes, one thread with its messages, and the mailboxes page's rows.

#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "utils/json.h"

#include "models/email.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace test::email {

inline const QString kThreads = QStringLiteral("/api/v1/email/threads");
inline const QString kStats = QStringLiteral("/api/v1/email/stats");
inline const QString kAccounts = QStringLiteral("/api/v1/email-accounts");
inline const QString kStream = QStringLiteral("/api/v1/email/stream");
inline const QString kSend = QStringLiteral("/api/v1/email/send");
inline const QString kRules = QStringLiteral("/api/v1/email/rules");

// A mailbox that sends and one that is off without an outgoing server.
inline const QByteArray kAccountRows = R"([
    {"id": 1, "account_label": "Sales", "email_address": "sales@sevan.am", "smtp_host": "smtp.sevan.am", "is_active": true},
    {"id": 2, "account_label": "", "email_address": "info@sevan.am", "smtp_host": null, "is_active": false}])";

// A thread of each mailbox, the first with two unread e-mails.
inline const QByteArray kThreadRows = R"([
    {"thread_id": "<t1@hotel.am>", "email_account_id": 1, "account_label": "Sales", "account_email": "sales@sevan.am",
     "subject": "Quote for oak tables", "last_from_name": "Narine Avetisyan", "last_from_address": "n@hotel.am",
     "last_message_at": "2026-12-15T09:00:00Z", "unread_count": 2, "preview": "Could you lower the price?"},
    {"thread_id": "<t2@shop.am>", "email_account_id": 2, "account_label": null, "account_email": "info@sevan.am",
     "subject": "Fabric catalogue", "last_from_address": "news@shop.am", "unread_count": 0, "preview": "See it"}])";
inline const QString kThreadOne = QStringLiteral("/api/v1/email/thread/<t1@hotel.am>");

inline const QByteArray kStatsData = R"({"total": 12, "unread": 3, "inbound": 8, "outbound": 4})";

// A thread whose id needs encoding as a path segment.
inline const QString kThreadPath = QStringLiteral("/api/v1/email/thread/<a/b@x.am>");
inline const QByteArray kThread = R"({"thread_id": "<a/b@x.am>", "email_account_id": 3, "account_label": "Sales",
    "account_email": "sales@sevan.am", "subject": "Offer", "last_from_address": "ann@x.am"})";
// An inbound question with a summary and two attachments, then our HTML-only answer.
inline const QByteArray kMessages = R"([
    {"id": 11, "message_id": "<m1@x.am>", "direction": "inbound", "from_address": "ann@x.am", "from_name": "Ann",
     "to_addresses": ["sales@sevan.am"], "subject": "Offer", "body_text": "Hello <b>team</b>",
     "ai_summary": "Wants an offer", "attachments": [{"filename": "../docs/offer.pdf"}, {"size": 3}],
     "sent_at": "2026-12-14T09:00:00Z"},
    {"id": 12, "message_id": "<m2@sevan.am>", "direction": "outbound", "from_address": "sales@sevan.am",
     "to_addresses": [], "subject": "Re: Offer", "body_html": "<p>Here it is</p>", "sent_at": "2026-12-14T10:00:00Z"}])";

inline EmailThread threadOf(const QByteArray &object = kThread) { return EmailThread::fromJson(j(object)); }

inline QList<EmailMessage> messagesOf(const QByteArray &list)
{
    QList<EmailMessage> out;
    for (const Json &m : j(list))
        out << EmailMessage::fromJson(m);
    return out;
}

// Answers the requests to a route, counted from 1, with the `data` of each
// number; the reply to request `heldAt` waits for the test's release.
inline Responder numberedReplies(int heldAt, std::function<Json(int number)> data)
{
    auto asked = std::make_shared<int>(0);
    return [asked, heldAt, data](const RecordedRequest &) {
        const int number = ++*asked;
        const ScriptedReply reply = ScriptedReply::json(envelope(data(number)));
        return number == heldAt ? reply.held() : reply;
    };
}

// A list of one row whose id is the number.
inline Json rowNumbered(int number) { return arrayOf({Json{{"id", number}}}); }

// The three loads of the inbox and its stream; no threads when the test scripts its own.
inline void inboxRoutes(FakeServer &server, const std::optional<Json> &threads = j(kThreadRows),
                        const Json &accounts = j(kAccountRows))
{
    const QString get = QStringLiteral("GET");
    if (threads)
        server.onJson(get, kThreads, envelope(*threads));
    server.onJson(get, kAccounts, envelope(accounts));
    server.onJson(get, kStats, envelope(j(kStatsData)));
    server.onStream(get, kStream);
}

} // namespace test::email

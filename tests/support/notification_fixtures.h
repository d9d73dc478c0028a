#pragma once
// What the notifications tests share: the served paths, the days rows fall
// on, and the two kinds of row the server lists.

#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "utils/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTest>
#include <optional>

namespace test::notifications {

inline const QString kActions = QStringLiteral("/api/v1/customer-interactions/communications");
inline const QString kNotifications = QStringLiteral("/api/v1/notifications");

inline QDateTime today(int hour, int minute = 0) { return QDate::currentDate().startOfDay().addSecs(hour * 3600 + minute * 60); }
inline QDateTime daysFromToday(int days, int hour = 10) { return today(hour).addDays(days); }
inline QString iso(const QDateTime &time) { return time.toUTC().toString(Qt::ISODate); }

inline Json systemRow(qint64 id, const char *title, std::optional<QDateTime> createdAt, bool read,
                      const QString &actionUrl = QString())
{
    Json o = Json::object();
    o["id"] = id;
    o["title"] = title;
    o["message"] = "Order #1042 was paid: 45,000 AMD";
    if (createdAt)
        o["created_at"] = iso(*createdAt);
    o["is_read"] = read;
    if (!actionUrl.isEmpty())
        o["action_url"] = actionUrl;
    return o;
}

inline Json scheduledRow(qint64 id, const char *title, const QDateTime &at, bool read, const char *status = "pending",
                         const char *channel = "phone")
{
    Json o = Json::object();
    o["id"] = id;
    o["message_title"] = title;
    o["message_body"] = nullptr;
    o["message_content"] = "Call about the delivery";
    o["channel"] = channel;
    o["scheduled_at"] = iso(at);
    o["is_read"] = read ? 1 : 0;
    o["status"] = status;
    o["contact_first_name"] = "Anna";
    o["contact_last_name"] = "  ";
    return o;
}

inline ScriptedReply failed(const char *error = "Server down") { return ScriptedReply::json(failure(error), 500); }
inline ScriptedReply ok() { return ScriptedReply::json(envelope(nullptr)); }

// Both lists, answered with these rows every time.
inline void script(FakeServer &server, const Json &actions, const Json &notifications)
{
    server.onJson(verbs::GET, kActions, envelope(actions));
    server.onJson(verbs::GET, kNotifications, envelope(notifications));
}

// The follow-up sched-9 and the notification system-5, each list failing on
// its first load when not ok (a failure envelope for the follow-ups, a reply
// that is not JSON at all for the notifications), then answering.
inline void scriptFirstLoadFailing(FakeServer &server, bool actionsOk, bool notificationsOk)
{
    using namespace test::verbs;
    const Json actions = envelope(arrayOf({scheduledRow(9, "Call Anna", today(12), false)}));
    const Json notifications = envelope(arrayOf({systemRow(5, "New order", today(11), false)}));
    server.on(GET, kActions, actionsOk ? ScriptedReply::json(actions) : failed());
    server.on(GET, kNotifications, notificationsOk ? ScriptedReply::json(notifications) : ScriptedReply::raw("<html>", 502));
    server.onJson(GET, kActions, actions);
    server.onJson(GET, kNotifications, notifications);
}

// The two ends of a change: taken by the server (a case named `taken`) or refused.
inline void addChangeOutcomes(const char *taken)
{
    QTest::addColumn<bool>("succeeds");
    QTest::newRow(taken) << true;
    QTest::newRow("refused") << false;
}

// The cases of scriptFirstLoadFailing: one list failing or both, and the
// rows then shown ("sched-9", "system-5"), each with `unread` after it.
inline void addFirstLoadFailures(const QString &unread = QString())
{
    QTest::addColumn<bool>("actionsOk");
    QTest::addColumn<bool>("notificationsOk");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("notifications fail") << true << false << QStringList{QStringLiteral("sched-9") + unread};
    QTest::newRow("actions fail") << false << true << QStringList{QStringLiteral("system-5") + unread};
    QTest::newRow("both fail") << false << false << QStringList{};
}

// The current case of addFirstLoadFailures, scripted on `server`.
struct FirstLoadFailure {
    bool bothFail = false;
    QStringList rows;   // shown after the first load
};
inline FirstLoadFailure scriptFirstLoadCase(FakeServer &server)
{
    QFETCH(bool, actionsOk);
    QFETCH(bool, notificationsOk);
    QFETCH(QStringList, rows);
    scriptFirstLoadFailing(server, actionsOk, notificationsOk);
    return {!actionsOk && !notificationsOk, rows};
}

} // namespace test::notifications

// The service's notifications for the signed-in user: listing (newest first,
// with the unread count), marking one or all read, deleting, and a live stream
// of the unread count.
#include "demo_collection.h"

#include <QDateTime>
#include <algorithm>

namespace {

// One notification of the start data, given as an age instead of a date, so the list looks equally
// recent whenever the server starts. seedNotifications turns minutesAgo into created_at and an
// empty actionUrl into a JSON null.
struct Seed {
    const char *type;
    const char *title;
    const char *message;
    const char *actionUrl;   // empty: none
    int minutesAgo;
    bool read;
};

// From today back a few days; a few unread, of the kinds the service sends.
const Seed kSeeds[] = {
    {"order", "New order ORD-2026-0101", "Armen Vardanyan ordered 2 items for 530,000 AMD.", "/#customer-orders?id=101", 12, false},
    {"payment", "Payment received", "Order ORD-2026-0107 was paid by Idram: 45,000 AMD.", "/#finance-transactions", 55, false},
    {"lead", "New lead", "Emma Wilson of Northwind Imports asked for a price list of kitchenware.", "/#contacts-leads", 140, false},
    {"task", "Task assigned to you", "Prepare the delivery schedule for Gyumri, due tomorrow.", "/tasks?id=311", 260, true},
    {"system", "Scheduled maintenance", "The service will be updated tonight from 02:00 to 02:30.", "", 60 * 20, false},
    {"delivery", "Delivery completed", "Order ORD-2026-0103 was delivered to Abovyan, Hanrapetutyan St 7.", "customer-deliveries", 60 * 26, true},
    {"chat", "Message from Narek", "Can you check the stock of the oak tables before the meeting?", "/#team-chat", 60 * 30, true},
    {"billing", "Invoice issued", "The first invoice of your Business plan, INV-2026-114 for 9,900 AMD, is charged when the trial ends.", "/#billing-invoices", 60 * 50, false},
    {"order", "Order cancelled", "Order ORD-2026-0108 was cancelled by the customer: delivery date did not suit.", "/#customer-orders?id=108", 60 * 75, true},
    {"system", "Welcome to KELO", "Your company workspace is ready. Invite your team from the users page.", "/users", 60 * 24 * 4, true},
};

void seedNotifications(DemoCollection &notifications)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Ids count down while the ages in kSeeds go up: with ten seeds the newest gets 250 and the
    // oldest 241, so a higher id means a later notification. Keep kSeeds ordered from newest to
    // oldest, since nothing here sorts by created_at.
    qint64 id = 240 + qint64(std::size(kSeeds));
    for (const Seed &seed : kSeeds) {
        Json n = Json::object();
        n["id"] = id--;
        n["type"] = seed.type;
        n["title"] = seed.title;
        n["message"] = seed.message;
        if (*seed.actionUrl)
            n["action_url"] = seed.actionUrl;
        else
            n["action_url"] = nullptr;
        n["is_read"] = seed.read;
        n["created_at"] = now.addSecs(-60 * qint64(seed.minutesAgo)).toString(Qt::ISODate);
        notifications.add(n);
    }
}

qint64 unreadCount(const Json &list)
{
    // A row without is_read counts as unread. The start data gives 5.
    return qint64(std::count_if(list.begin(), list.end(), [](const Json &n) { return !n.value("is_read", false); }));
}

// Carries the whole count, not a difference, so a client that missed an event is right again after
// the next one.
DemoEvent unreadEvent(const Json &list)
{
    Json data = Json::object();
    data["unread_count"] = unreadCount(list);
    return {QStringLiteral("unread"), data};
}

} // namespace

void registerNotificationsRoutes(DemoServer &server)
{
    // Only deletion is left to the collection itself; listing has its own route below because it
    // adds a limit and the unread count. The handlers keep this reference, so the collection must
    // outlive them.
    DemoCollection &notifications = server.collection(QStringLiteral("/notifications"), QString(),
                                                      QStringLiteral("Notification"), {DemoVerb::Delete});
    seedNotifications(notifications);
    // The same name is used to publish and to open the stream; if the two differed, changes would
    // not reach the listeners.
    const QString stream = QStringLiteral("notifications");
    // Every change of the read marks reaches the open streams as the new unread count.
    const auto changed = [&server, &notifications, stream] { server.publish(stream, unreadEvent(notifications.rows())); };
    // Counted as read before it goes, so the stream's count leaves it out.
    notifications.onDelete = [changed](Json &n, const DemoRequest &) {
        // With 5 unread, deleting one of them publishes 4; deleting one already read publishes the
        // same count again.
        n["is_read"] = true;
        changed();
    };

    server.route(QStringLiteral("GET"), QStringLiteral("/notifications"), [&notifications](const DemoRequest &r) {
        const Json &all = notifications.rows();
        bool ok = false;
        const int limit = r.query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
        // A limit that is absent, not a number, zero or negative shows the whole list. With 10
        // rows, limit=3 gives 3 and limit=50 gives 10.
        const size_t shown = ok && limit > 0 ? std::min(size_t(limit), all.size()) : all.size();
        Json data = Json::array();
        for (size_t i = 0; i < shown; ++i)
            data.push_back(all[i]);
        Json envelope = Json::object();
        envelope["data"] = data;
        // Counted over all rows, not just those shown, so a short list still comes with the full
        // unread count.
        envelope["unread_count"] = unreadCount(all);
        return DemoReply::okWith(envelope);
    });

    server.route(QStringLiteral("POST"), QStringLiteral("/notifications/read-all"),
                 [&notifications, changed](const DemoRequest &) {
                     // All rows are marked first and the count is published once afterwards, so
                     // listeners get a single event with 0.
                     notifications.changeEach([](Json &n) { n["is_read"] = true; });
                     changed();
                     return DemoReply::ok();
                 });

    server.route(QStringLiteral("POST"), QStringLiteral("/notifications/(\\d+)/read"),
                 [&notifications, changed](const DemoRequest &r) {
                     // The pointer leads to the stored row, so the mark set through it is what the
                     // published count then sees.
                     Json *n = notifications.find(r.capturedId());
                     if (!n)
                         return DemoReply::fail(404, QStringLiteral("Notification not found"));
                     (*n)["is_read"] = true;
                     changed();
                     return DemoReply::ok();
                 });

    // The callback builds its event with the same function as later changes, so a client reads one
    // format for both.
    server.eventStream(stream, QStringLiteral("/notifications/stream"), [&notifications](const DemoRequest &) {
        return QList<DemoEvent>{unreadEvent(notifications.rows())};
    });
}

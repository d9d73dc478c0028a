// The service's notifications for the signed-in user: listing (newest first,
// with the unread count), marking one or all read, and deleting.
#include "demo_server.h"

#include <QDateTime>
#include <algorithm>
#include <memory>

namespace {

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
    {"order", "New order #1048", "Lilit Hakobyan ordered 3 items for 86,500 AMD.", "/#customer-orders?id=1048", 12, false},
    {"payment", "Payment received", "Order #1045 was paid by card: 42,000 AMD.", "/#finance-transactions", 55, false},
    {"lead", "New lead from the website", "Armen Sargsyan asked for a price list of kitchen sets.", "/#contacts-leads", 140, false},
    {"task", "Task assigned to you", "Prepare the delivery schedule for Gyumri, due tomorrow.", "/tasks?id=311", 260, true},
    {"system", "Scheduled maintenance", "The service will be updated tonight from 02:00 to 02:30.", "", 60 * 20, false},
    {"delivery", "Delivery completed", "Order #1039 was delivered to Vanadzor, Tigran Mets St 12.", "customer-deliveries", 60 * 26, true},
    {"chat", "Message from Narek", "Can you check the stock of the oak tables before the meeting?", "/#team-chat", 60 * 30, true},
    {"billing", "Invoice issued", "Invoice INV-2024-118 for your subscription: 29,000 AMD.", "/#billing-invoices", 60 * 50, false},
    {"order", "Order cancelled", "Order #1031 was cancelled by the customer: delivery date did not suit.", "/#customer-orders?id=1031", 60 * 75, true},
    {"system", "Welcome to KELO", "Your company workspace is ready. Invite your team from the users page.", "/users", 60 * 24 * 4, true},
};

Json seedNotifications()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Json list = Json::array();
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
        list.push_back(n);
    }
    return list;
}

// The index of the notification with the route's captured id, or -1.
int indexOf(const Json &list, const DemoRequest &r)
{
    const qint64 id = r.match.captured(1).toLongLong();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].value("id", qint64(0)) == id)
            return int(i);
    }
    return -1;
}

DemoReply notFound() { return DemoReply::fail(404, QStringLiteral("Notification not found")); }

} // namespace

void registerNotificationsRoutes(DemoServer &server)
{
    auto notifications = std::make_shared<Json>(seedNotifications());

    server.route(QStringLiteral("GET"), QStringLiteral("/notifications"), [notifications](const DemoRequest &r) {
        bool ok = false;
        const int limit = r.query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
        const size_t shown = ok && limit > 0 ? std::min(size_t(limit), notifications->size()) : notifications->size();
        Json data = Json::array();
        for (size_t i = 0; i < shown; ++i)
            data.push_back((*notifications)[i]);
        const auto unread = std::count_if(notifications->begin(), notifications->end(),
                                          [](const Json &n) { return !n.value("is_read", false); });
        Json envelope = Json::object();
        envelope["data"] = data;
        envelope["unread_count"] = unread;
        return DemoReply::okWith(envelope);
    });

    server.route(QStringLiteral("POST"), QStringLiteral("/notifications/read-all"), [notifications](const DemoRequest &) {
        for (Json &n : *notifications)
            n["is_read"] = true;
        return DemoReply::ok();
    });

    server.route(QStringLiteral("POST"), QStringLiteral("/notifications/(\\d+)/read"), [notifications](const DemoRequest &r) {
        const int index = indexOf(*notifications, r);
        if (index < 0)
            return notFound();
        (*notifications)[size_t(index)]["is_read"] = true;
        return DemoReply::ok();
    });

    server.route(QStringLiteral("DELETE"), QStringLiteral("/notifications/(\\d+)"), [notifications](const DemoRequest &r) {
        const int index = indexOf(*notifications, r);
        if (index < 0)
            return notFound();
        notifications->erase(notifications->begin() + index);
        return DemoReply::ok();
    });
}

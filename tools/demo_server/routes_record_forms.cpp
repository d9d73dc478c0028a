// The company's own statuses of orders and deliveries, which the record forms
// offer instead of the built-in words. Requests have none, so their forms show
// the built-in words.
#include "demo_server.h"

#include <cstddef>

namespace {

// The company names its statuses in Armenian and English.
struct Status {
    int id;
    const char *armenian;
    const char *english;
    const char *color;
};

const Status kOrderStatuses[] = {{1, "Նոր", "New", "#3B82F6"},
                                 {2, "Հավաքվում է", "Packing", "#F59E0B"},
                                 {3, "Ավարտված", "Completed", "#22C55E"},
                                 {4, "Չեղարկված", "Cancelled", "#EF4444"}};
const Status kDeliveryStatuses[] = {{11, "Պատրաստ", "Ready", "#3B82F6"},
                                    {12, "Ճանապարհին", "On the way", "#F59E0B"},
                                    {13, "Առաքված", "Delivered", "#22C55E"}};

template <std::size_t N>
Json statusesOf(const Status (&statuses)[N], const DemoRequest &r)
{
    Json list = Json::array();
    for (const Status &status : statuses) {
        Json s = Json::object();
        s["id"] = status.id;
        s["status_name"] = r.worded(QString::fromUtf8(status.armenian), QString::fromUtf8(status.english));
        s["status_color"] = status.color;
        list.push_back(s);
    }
    return list;
}

} // namespace

void registerRecordFormsRoutes(DemoServer &server)
{
    server.route(QStringLiteral("GET"), QStringLiteral("/customer-interactions/statuses"), [](const DemoRequest &r) {
        const QString type = r.query.queryItemValue(QStringLiteral("entity_type"));
        if (type == QStringLiteral("order"))
            return DemoReply::ok(statusesOf(kOrderStatuses, r));
        if (type == QStringLiteral("delivery"))
            return DemoReply::ok(statusesOf(kDeliveryStatuses, r));
        return DemoReply::ok(Json::array());
    });
}

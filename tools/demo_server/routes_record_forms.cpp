// The company's own statuses of orders and deliveries, which the record forms
// offer instead of the built-in words. Requests have none, so their forms show
// the built-in words.
#include "demo_server.h"

#include <memory>

namespace {

Json status(int id, const char *name, const char *color)
{
    Json s = Json::object();
    s["id"] = id;
    s["status_name"] = name;
    s["status_color"] = color;
    return s;
}

Json seedStatuses()
{
    Json byType = Json::object();
    byType["order"] = Json::array();
    byType["order"].push_back(status(1, "Նոր / New", "#3B82F6"));
    byType["order"].push_back(status(2, "Հավաքվում է / Packing", "#F59E0B"));
    byType["order"].push_back(status(3, "Completed", "#22C55E"));
    byType["order"].push_back(status(4, "Չեղարկված / Cancelled", "#EF4444"));
    byType["delivery"] = Json::array();
    byType["delivery"].push_back(status(11, "Պատրաստ / Ready", "#3B82F6"));
    byType["delivery"].push_back(status(12, "Ճանապարհին / On the way", "#F59E0B"));
    byType["delivery"].push_back(status(13, "Առաքված / Delivered", "#22C55E"));
    return byType;
}

} // namespace

void registerRecordFormsRoutes(DemoServer &server)
{
    auto statuses = std::make_shared<Json>(seedStatuses());
    server.route(QStringLiteral("GET"), QStringLiteral("/customer-interactions/statuses"),
                 [statuses](const DemoRequest &r) {
                     const std::string type = r.query.queryItemValue(QStringLiteral("entity_type")).toStdString();
                     return DemoReply::ok(statuses->contains(type) ? statuses->at(type) : Json::array());
                 });
}

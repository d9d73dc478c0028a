// Edits and deletes of customer tasks (scheduled actions) in the company's
// communications, checked as the service checks them.
#include "demo_server.h"
#include "demo_seed.h"

#include "models/models.h"

#include <QDateTime>
#include <QStringList>

using namespace models;

namespace {

// Registers a PUT and a DELETE handler on one path, both working directly on the communications
// array in the server's data. Each checks the permission first and answers 404 when no row has the
// id. PUT also puts the whole body through refusal() before it touches the row, so a refused
// update leaves the row as it was.
const QStringList kActionStatuses{QStringLiteral("pending"), QStringLiteral("in_progress"), QStringLiteral("completed"),
                            QStringLiteral("cancelled"), QStringLiteral("rejected")};

// The error of an update the service would refuse, or empty.
QString refusal(const Json &body)
{
    if (asString(member(body, "message_title")).trimmed().isEmpty())
        return QStringLiteral("message_title is required");
    // The match is exact and case-sensitive: "completed" passes, "Completed" is answered with 422.
    if (!kActionStatuses.contains(asString(member(body, "status"))))
        return QStringLiteral("Invalid status");
    const QString at = asString(member(body, "scheduled_at"));
    // Both the form and the date must be right: "2026-03-05 09:30:00" passes, while a T between
    // date and time, or 30 February, gives an invalid QDateTime.
    if (!QDateTime::fromString(at, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
        return QStringLiteral("scheduled_at must be yyyy-MM-dd HH:mm:ss");
    const Json &ids = member(body, "notify_worker_ids");
    // The ids travel as a string that holds JSON, such as "[3,7]". It is parsed here only for the
    // check; the row later stores the string itself. Null skips the check.
    if (!ids.is_null() && !json::parse(asString(ids).toUtf8()).is_array())
        return QStringLiteral("notify_worker_ids must be a list");
    return QString();
}

} // namespace

void registerCustomerTasksRoutes(DemoServer &server)
{
    // The handlers copy this pointer, so the array must stay at the same address for as long as
    // the routes can be called.
    Json *communications = &server.data().communications;
    const QString one = QStringLiteral("/customer-interactions/communications/(\\d+)");

    server.route(QStringLiteral("PUT"), one, [communications](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("customer_tasks.edit")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to edit customer tasks"));
        Json *row = rowById(*communications, r.match.captured(1).toLongLong());
        if (!row)
            return DemoReply::fail(404, QStringLiteral("Communication not found"));
        const QString error = refusal(r.body);
        if (!error.isEmpty())
            return DemoReply::fail(422, error);
        for (const auto &[key, value] : r.body.items()) {
            // The id in the path decides which row is edited, so an id in the body must not
            // renumber it. Keys that the body leaves out keep their stored values.
            if (key != "id")
                (*row)[key] = value;
        }
        // The text lives under two names. The loop has stored message_body; without this copy,
        // readers of message_content would still get the old text.
        if (r.body.contains("message_body"))
            (*row)["message_content"] = r.body["message_body"];
        (*row)["updated_at"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        return DemoReply::ok(*row);
    });

    server.route(QStringLiteral("DELETE"), one, [communications](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("customer_tasks.delete")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to delete customer tasks"));
        const qint64 id = r.match.captured(1).toLongLong();
        for (auto it = communications->begin(); it != communications->end(); ++it) {
            if (asInt(member(*it, "id")) == id) {
                // Erasing invalidates the iterator, so the handler has to return here instead of
                // going on with the loop.
                communications->erase(it);
                return DemoReply::ok();
            }
        }
        return DemoReply::fail(404, QStringLiteral("Communication not found"));
    });
}

// Internal tasks and customer tasks (scheduled actions), seeded from a week ago
// to two weeks ahead of the day the server starts.
#include "demo_server.h"

#include "models/models.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <memory>

namespace {

const QSet<QString> kStatuses = {QStringLiteral("pending"), QStringLiteral("in_progress"), QStringLiteral("completed"),
                                 QStringLiteral("cancelled"), QStringLiteral("rejected")};

// A local time `days` from today, as the service writes it (UTC, milliseconds).
QString when(int days, int hour, int minute = 0)
{
    const QDateTime local(QDate::currentDate().addDays(days), QTime(hour, minute));
    return local.toUTC().toString(Qt::ISODateWithMs);
}

QString nowText() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

bool allowed(const DemoRequest &r, const char *permission)
{
    return r.user->role == u"author" || r.user->permissions.contains(QLatin1String(permission));
}

const DemoUser *userById(const DemoData &data, qint64 id)
{
    for (const auto &u : data.users)
        if (u.id == id)
            return &u;
    return nullptr;
}

void setPerson(Json &object, const char *prefix, const DemoUser *user)
{
    const std::string p(prefix);
    object[p + "_first_name"] = user ? Json(user->firstName) : Json();
    object[p + "_last_name"] = user ? Json(user->lastName) : Json();
}

struct TaskSeed {
    const char *title;
    const char *description;
    const char *priority;
    const char *status;
    int days;   // from today
    int hour;
    qint64 assignee;
};

const TaskSeed kTasks[] = {
    {"Order walnut veneer for the Sevan wardrobe", "Supplier: Lori Wood, 14 sheets.", "high", "pending", -6, 11, 4},
    {"Reconcile last month's cash register", nullptr, "medium", "completed", -5, 17, 1},
    {"Fix the showroom price tags", "New prices from 1st of the month.", "low", "pending", -3, 10, 3},
    {"Prepare the quote for Hotel Ani lobby chairs", "40 chairs, fabric samples attached.", "urgent", "in_progress",
     -1, 15, 2},
    {"Call the courier about the damaged sofa", nullptr, "high", "pending", 0, 9, 3},
    {"Check stock of oak dining tables", "Count the warehouse in Masis too.", "medium", "in_progress", 0, 16, 4},
    {"Send the monthly report to the owner", nullptr, "medium", "pending", 1, 12, 2},
    {"Photograph the new armchair collection", "For the website and Instagram.", "low", "pending", 2, 14, 3},
    {"Renew the showroom lease", "Contract ends next month.", "high", "pending", 4, 11, 1},
    {"Train Lilit on the returns procedure", nullptr, "medium", "cancelled", 5, 10, 1},
    {"Inventory count before the spring sale", "Both warehouses, after closing time.", "urgent", "pending", 8, 18, 4},
    {"Plan the stand for the Yerevan Expo", nullptr, "medium", "pending", 12, 10, 2},
    {"Update the supplier price lists", nullptr, "low", "pending", -1, 0, 2},
};

struct ActionSeed {
    const char *channel;
    const char *title;
    const char *body;
    const char *status;
    int days;
    int hour;
    int minute;
    bool read;
    const char *first;
    const char *last;
    qint64 contactId;
};

const ActionSeed kActions[] = {
    {"phone", "Follow up on the kitchen quote", "She asked for a discount on the worktop.", "pending", -4, 11, 0,
     false, "Mariam", "Harutyunyan", 101},
    {"whatsapp", "Send delivery photos", "Photos of the assembled bed, as promised.", "completed", -3, 16, 30, true,
     "Tigran", "Mkrtchyan", 102},
    {"email", "Invoice reminder", "Invoice #1043, 385,000 AMD, due last week.", "pending", -2, 10, 0, true, "Gayane",
     "Sahakyan", 103},
    {"meeting", "Measure the living room", "Address: Komitas 12, apartment 34.", "in_progress", -1, 13, 0, false,
     "Armen", "Vardanyan", 104},
    {"phone", "Confirm the delivery window", "Delivery of the corner sofa, 3rd floor.", "pending", 0, 10, 30, false,
     "Narek", "Avagyan", 105},
    {"telegram", "Share the fabric catalogue", nullptr, "pending", 0, 15, 0, false, "Lusine", "Grigoryan", 106},
    {"sms", "Birthday discount code", "Send the 10% code valid until the end of the month.", "pending", 1, 9, 0,
     true, "Hasmik", "Petrosyan", 107},
    {"instagram", "Reply about the armchair colours", "She liked the green velvet armchair post.", "pending", 2,
     12, 0, false, "Anna", "Smith", 108},
    {"email", "Send the contract for signing", "Hotel Ani, 40 lobby chairs.", "pending", 3, 11, 0, false, "Davit",
     "Karapetyan", 109},
    {"phone", "Ask for a review", nullptr, "cancelled", 5, 17, 0, true, "Sona", "Hovhannisyan", 110},
    {"viber", "Remind about the balance payment", "120,000 AMD left to pay before delivery.", "pending", 6, 10, 0,
     false, "Karen", "Manukyan", 111},
    {"meeting", "Showroom visit with the designer", "Bring the oak and walnut samples.", "pending", 9, 15, 0, false,
     "John", "Miller", 112},
    {"whatsapp", "Check how the wardrobe fits", nullptr, "pending", 13, 12, 0, false, "Mariam", "Harutyunyan", 101},
};

Json seedTasks(const DemoData &data)
{
    Json tasks = Json::array();
    qint64 id = 1;
    for (const TaskSeed &s : kTasks) {
        Json t = Json::object();
        t["id"] = id++;
        t["title"] = s.title;
        t["description"] = s.description ? Json(s.description) : Json();
        t["priority"] = s.priority;
        t["status"] = s.status;
        t["due_date"] = when(s.days, s.hour);
        t["assigned_to"] = s.assignee;
        setPerson(t, "assigned", userById(data, s.assignee));
        t["created_by"] = 1;
        setPerson(t, "created", userById(data, 1));
        t["related_entity_type"] = nullptr;
        t["reminder_at"] = nullptr;
        t["notify_bell"] = 1;
        t["notify_sms"] = 0;
        t["notify_email"] = 0;
        t["created_at"] = when(s.days - 5, 9);
        tasks.push_back(t);
    }
    return tasks;
}

Json seedActions(const DemoData &data)
{
    Json actions = Json::array();
    qint64 id = 501;
    for (const ActionSeed &s : kActions) {
        Json a = Json::object();
        a["id"] = id++;
        a["type"] = "scheduled_action";
        a["channel"] = s.channel;
        a["direction"] = "outbound";
        a["message_title"] = s.title;
        a["message_body"] = s.body ? Json(s.body) : Json();
        a["status"] = s.status;
        a["scheduled_at"] = when(s.days, s.hour, s.minute);
        a["is_read"] = s.read ? 1 : 0;
        a["notify_all_workers"] = 0;
        a["notify_worker_ids"] = "[2,3]";
        a["contact_id"] = s.contactId;
        a["contact_first_name"] = s.first;
        a["contact_last_name"] = s.last;
        a["user_id"] = 2;
        setPerson(a, "user", userById(data, 2));
        a["created_at"] = when(s.days - 3, 10);
        actions.push_back(a);
    }
    return actions;
}

QString queryText(const DemoRequest &r, const char *key) { return r.query.queryItemValue(QLatin1String(key)); }

// One page of a list: "page" from 1, "limit" rows (default 50, at most 500).
DemoReply page(const DemoRequest &r, const QList<Json> &rows)
{
    const int limit = std::clamp(queryText(r, "limit").toInt() > 0 ? queryText(r, "limit").toInt() : 50, 1, 500);
    const qsizetype total = rows.size();
    const int pages = int(std::max<qsizetype>(1, (total + limit - 1) / limit));
    const int current = std::clamp(queryText(r, "page").toInt() > 0 ? queryText(r, "page").toInt() : 1, 1, pages);
    Json data = Json::array();
    for (const Json &row : rows.mid(qsizetype(current - 1) * limit, limit))
        data.push_back(row);
    Json pagination = Json::object();
    pagination["page"] = current;
    pagination["limit"] = limit;
    pagination["total"] = total;
    pagination["pages"] = pages;
    Json envelope = Json::object();
    envelope["data"] = data;
    envelope["pagination"] = pagination;
    return DemoReply::okWith(envelope);
}

// A row passes a filter that is not given, or whose value is the text form of its member.
bool matches(const Json &row, const char *key, const QString &wanted)
{
    const Json &value = models::member(row, key);
    return wanted.isEmpty() || (!value.is_null() && models::textForm(value) == wanted);
}

// The element of `list` with that id, or null.
Json *byId(Json &list, qint64 id)
{
    for (Json &row : list)
        if (row["id"].get<qint64>() == id)
            return &row;
    return nullptr;
}

QString statusOf(const Json &body)
{
    const auto it = body.is_object() ? body.find("status") : body.end();
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

void registerTasksRoutes(DemoServer &server)
{
    DemoData &data = server.data();
    auto tasks = std::make_shared<Json>(seedTasks(data));
    auto actions = std::make_shared<Json>(seedActions(data));
    const QString GET = QStringLiteral("GET");
    const QString PUT = QStringLiteral("PUT");

    server.route(GET, QStringLiteral("/tasks"), [tasks](const DemoRequest &r) {
        if (!allowed(r, "tasks.view"))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to view tasks"));
        const QString search = queryText(r, "search").toLower();
        QList<Json> rows;
        for (const Json &t : *tasks) {
            if (!matches(t, "status", queryText(r, "status")) || !matches(t, "priority", queryText(r, "priority"))
                || !matches(t, "assigned_to", queryText(r, "assigned_to")))
                continue;
            if (!search.isEmpty() && !QString::fromStdString(t["title"].get<std::string>()).toLower().contains(search))
                continue;
            rows.append(t);
        }
        return page(r, rows);
    });

    server.route(PUT, QStringLiteral("/tasks/(\\d+)"), [tasks, &data](const DemoRequest &r) {
        if (!allowed(r, "tasks.view"))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to change tasks"));
        Json *task = byId(*tasks, r.match.captured(1).toLongLong());
        if (!task)
            return DemoReply::fail(404, QStringLiteral("Task not found"));
        if (!r.body.is_object())
            return DemoReply::fail(400, QStringLiteral("Nothing to update"));
        if (r.body.contains("status") && !kStatuses.contains(statusOf(r.body)))
            return DemoReply::fail(400, QStringLiteral("Invalid status"));
        for (const char *key : {"title", "description", "priority", "status", "due_date", "reminder_at",
                                "notify_bell", "notify_sms", "notify_email"}) {
            if (r.body.contains(key))
                (*task)[key] = r.body[key];
        }
        if (r.body.contains("assigned_to")) {
            (*task)["assigned_to"] = r.body["assigned_to"];
            const DemoUser *user = r.body["assigned_to"].is_number_integer()
                                       ? userById(data, r.body["assigned_to"].get<qint64>())
                                       : nullptr;
            setPerson(*task, "assigned", user);
        }
        (*task)["updated_at"] = nowText();
        return DemoReply::ok(*task);
    });

    server.route(GET, QStringLiteral("/customer-interactions/communications"), [actions](const DemoRequest &r) {
        if (!allowed(r, "customer_tasks.view"))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to view customer tasks"));
        QList<Json> rows;
        for (const Json &a : *actions) {
            if (matches(a, "type", queryText(r, "type")) && matches(a, "status", queryText(r, "status"))
                && matches(a, "channel", queryText(r, "channel")) && matches(a, "contact_id", queryText(r, "contact_id")))
                rows.append(a);
        }
        return page(r, rows);
    });

    server.route(PUT, QStringLiteral("/customer-interactions/communications/(\\d+)/read"), [actions](const DemoRequest &r) {
        Json *action = byId(*actions, r.match.captured(1).toLongLong());
        if (!action)
            return DemoReply::fail(404, QStringLiteral("Communication not found"));
        (*action)["is_read"] = 1;
        return DemoReply::ok(*action);
    });

    server.route(PUT, QStringLiteral("/customer-interactions/communications/(\\d+)/status"), [actions](const DemoRequest &r) {
        if (!allowed(r, "customer_tasks.view"))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to change customer tasks"));
        Json *action = byId(*actions, r.match.captured(1).toLongLong());
        if (!action)
            return DemoReply::fail(404, QStringLiteral("Communication not found"));
        const QString status = statusOf(r.body);
        if (!kStatuses.contains(status))
            return DemoReply::fail(400, QStringLiteral("Invalid status"));
        (*action)["status"] = status;
        (*action)["updated_at"] = nowText();
        return DemoReply::ok(*action);
    });
}

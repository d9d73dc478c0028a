// Internal tasks and customer tasks (scheduled actions), seeded from a week ago
// to two weeks ahead of the day the server starts.
#include "demo_server.h"
#include "demo_seed.h"

#include "models/models.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <memory>
#include <optional>

namespace {

const QSet<QString> kTaskStatuses = {QStringLiteral("pending"), QStringLiteral("in_progress"), QStringLiteral("completed"),
                                 QStringLiteral("cancelled"), QStringLiteral("rejected")};

// A local time `days` from today, as the service writes it (UTC, milliseconds).
QString when(int days, int hour, int minute = 0)
{
    // Hours beyond the day (a reminder a day before) carry into the next or previous day.
    const QDateTime local = QDateTime(QDate::currentDate().addDays(days), QTime(0, 0)).addSecs(hour * 3600 + minute * 60);
    return local.toUTC().toString(Qt::ISODateWithMs);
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
    int reminderHours = 0;          // the reminder this many hours before the due time; 0: none
    const char *related = nullptr;  // the kind of related record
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
    {"Call Mariam Harutyunyan about the kitchen worktop", "She wants a discount of 5%.", "high", "pending", -2, 12, 2,
     2, "lead"},
    {"Pay the electricity bill of the warehouse", "48,600 AMD, Electric Networks of Armenia.", "urgent", "pending", -4,
     10, 1, 24},
    {"Return the damaged chairs to Lori Wood", nullptr, "medium", "in_progress", -2, 15, 4},
    {"Collect the balance from Hotel Ani", "1,250,000 AMD left after delivery.", "high", "in_progress", -7, 11, 2,
     0, "deal"},
    {"Write the Instagram post about the spring sale", nullptr, "low", "completed", -6, 13, 3, 0, "marketing_post"},
    {"Deliver the corner sofa to Narek Avagyan", "3rd floor, no elevator: two movers.", "high", "completed", -3, 10, 4,
     0, "contact"},
    {"Order new business cards for the showroom team", nullptr, "low", "rejected", -9, 12, 1},
    {"Answer the Viber questions about delivery prices", nullptr, "medium", "completed", -1, 17, 3},
    {"Repair the showroom air conditioner", "Call Arsen the technician: +374 91 22 33 44.", "medium", "pending", -8,
     9, 1},
    {"Prepare the VAT report for the quarter", "Send it to the accountant, Gohar.", "urgent", "in_progress", 3, 12, 1,
     48},
    {"Meet the designer from Gyumri Interiors", nullptr, "medium", "pending", 1, 15, 2, 1, "contact"},
    {"Send samples of green velvet to Anna Smith", nullptr, "low", "pending", 2, 11, 3, 2, "lead"},
    {"Check the warehouse alarm system", nullptr, "high", "pending", 3, 19, 4},
    {"Count the mattresses in the Masis warehouse", "Sizes 160 and 180 only.", "medium", "pending", 5, 10, 4},
    {"Print the new price list for the showroom", nullptr, "low", "completed", -2, 9, 3},
    {"Negotiate the delivery contract with Yerevan Cargo", "Offer: 15,000 AMD per city delivery.", "high",
     "in_progress", 6, 14, 1, 24, "deal"},
    {"Upload the photos of the new beds to the website", nullptr, "medium", "pending", 7, 12, 3},
    {"Renew the Facebook ads for the dining tables", "Budget 60,000 AMD for two weeks.", "medium", "pending", 9, 10, 2,
     0, "marketing_post"},
    {"Call the bank about the card terminal", nullptr, "urgent", "pending", 0, 11, 1, 1},
    {"Plan the summer holidays of the team", nullptr, "low", "pending", 14, 10, 1},
    {"Check the reviews on the Google business page", nullptr, "low", "cancelled", -4, 16, 3},
    {"Follow up with Tigran Mkrtchyan on the wardrobe", "He asked for a mirror door.", "medium", "pending", 4, 16, 2,
     3, "contact"},
    {"Measure the office of Karapetyan Law for desks", "Komitas 45, 2nd floor.", "high", "pending", 2, 10, 4, 0,
     "lead"},
    {"Order packaging foam and stretch film", nullptr, "medium", "completed", -5, 11, 4},
    {"Send the thank-you messages after the exhibition", nullptr, "low", "pending", -3, 18, 3},
    {"Sign the new lease with the landlord", "Rent 850,000 AMD per month.", "urgent", "pending", 10, 12, 1, 24},
    {"Update the staff schedule for the next week", nullptr, "medium", "pending", 1, 9, 1},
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
        t["related_entity_type"] = s.related ? Json(s.related) : Json();
        t["reminder_at"] = s.reminderHours > 0 ? Json(when(s.days, s.hour - s.reminderHours)) : Json();
        t["notify_bell"] = 1;
        t["notify_sms"] = s.reminderHours >= 24 ? 1 : 0;
        t["notify_email"] = s.reminderHours > 1 ? 1 : 0;
        t["created_at"] = when(s.days - 5, 9);
        t["completed_at"] = QString::fromLatin1(s.status) == u"completed" ? Json(when(s.days, s.hour + 1)) : Json();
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
        a["action_type"] = "scheduled_action";
        a["channel"] = s.channel;
        a["direction"] = "outbound";
        a["message_title"] = s.title;
        a["message_body"] = s.body ? Json(s.body) : Json();
        a["message_content"] = a["message_body"];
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

// The element of `list` with that id, or null.
QString statusOf(const Json &body)
{
    const auto it = body.is_object() ? body.find("status") : body.end();
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Why a create or update body is refused, or none.
std::optional<QString> checkTask(const Json &body, bool creating)
{
    if (!body.is_object())
        return QStringLiteral("Nothing to update");
    if ((creating || body.contains("title")) && models::asString(models::member(body, "title")).trimmed().isEmpty())
        return QStringLiteral("Title is required");
    if (body.contains("status") && !kTaskStatuses.contains(statusOf(body)))
        return QStringLiteral("Invalid status");
    return std::nullopt;
}

// Copies the fields a body carries into a task, with the assignee's name and
// the completion time.
void applyTask(Json &task, const Json &body, const DemoData &data)
{
    for (const char *key : {"title", "description", "priority", "status", "due_date", "reminder_at",
                            "related_entity_type", "notify_bell", "notify_sms", "notify_email"}) {
        if (body.contains(key))
            task[key] = body[key];
    }
    if (body.contains("assigned_to")) {
        task["assigned_to"] = body["assigned_to"];
        const DemoUser *user =
            body["assigned_to"].is_number_integer() ? userById(data, body["assigned_to"].get<qint64>()) : nullptr;
        setPerson(task, "assigned", user);
    }
    if (body.contains("status"))
        task["completed_at"] = statusOf(body) == u"completed" ? Json(nowText()) : Json();
}

} // namespace

void registerTasksRoutes(DemoServer &server)
{
    DemoData &data = server.data();
    auto tasks = std::make_shared<Json>(seedTasks(data));
    data.communications = seedActions(data);
    Json *actions = &data.communications;
    const QString GET = QStringLiteral("GET");
    const QString PUT = QStringLiteral("PUT");

    server.route(GET, QStringLiteral("/tasks"), [tasks](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("tasks.view")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to view tasks"));
        const QString search = r.queryText("search").toLower();
        QList<Json> rows;
        // The newest first, as the service lists them.
        for (auto it = tasks->rbegin(); it != tasks->rend(); ++it) {
            const Json &t = *it;
            if (!matches(t, "status", r.queryText("status")) || !matches(t, "priority", r.queryText("priority"))
                || !matches(t, "assigned_to", r.queryText("assigned_to")))
                continue;
            if (!search.isEmpty() && !QString::fromStdString(t["title"].get<std::string>()).toLower().contains(search))
                continue;
            rows.append(t);
        }
        return DemoReply::page(r, rows, 50, 500);
    });

    server.route(GET, QStringLiteral("/tasks/(\\d+)"), [tasks](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("tasks.view")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to view tasks"));
        const Json *task = rowById(*tasks, r.match.captured(1).toLongLong());
        return task ? DemoReply::ok(*task) : DemoReply::fail(404, QStringLiteral("Task not found"));
    });

    server.route(QStringLiteral("POST"), QStringLiteral("/tasks"), [tasks, &data](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("tasks.create")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to create tasks"));
        if (const std::optional<QString> problem = checkTask(r.body, true))
            return DemoReply::fail(400, *problem);
        qint64 id = 1;
        for (const Json &t : *tasks)
            id = std::max(id, t["id"].get<qint64>() + 1);
        Json task = Json::object();
        task["id"] = id;
        task["priority"] = "medium";
        task["status"] = "pending";
        task["notify_bell"] = 1;
        task["notify_sms"] = 1;
        task["notify_email"] = 1;
        applyTask(task, r.body, data);
        task["created_by"] = r.user->id;
        setPerson(task, "created", r.user);
        task["created_at"] = nowText();
        tasks->push_back(task);
        return DemoReply::ok(task);
    });

    server.route(PUT, QStringLiteral("/tasks/(\\d+)"), [tasks, &data](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("tasks.view")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to change tasks"));
        Json *task = rowById(*tasks, r.match.captured(1).toLongLong());
        if (!task)
            return DemoReply::fail(404, QStringLiteral("Task not found"));
        if (const std::optional<QString> problem = checkTask(r.body, false))
            return DemoReply::fail(400, *problem);
        applyTask(*task, r.body, data);
        (*task)["updated_at"] = nowText();
        return DemoReply::ok(*task);
    });

    server.route(QStringLiteral("DELETE"), QStringLiteral("/tasks/(\\d+)"), [tasks](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("tasks.delete")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to delete tasks"));
        const qint64 id = r.match.captured(1).toLongLong();
        for (auto it = tasks->begin(); it != tasks->end(); ++it) {
            if ((*it)["id"].get<qint64>() == id) {
                tasks->erase(it);
                return DemoReply::ok();
            }
        }
        return DemoReply::fail(404, QStringLiteral("Task not found"));
    });

    server.route(GET, QStringLiteral("/customer-interactions/communications"), [actions](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("customer_tasks.view")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to view customer tasks"));
        QList<Json> rows;
        for (const Json &a : *actions) {
            if (matches(a, "type", r.queryText("type")) && matches(a, "status", r.queryText("status"))
                && matches(a, "channel", r.queryText("channel")) && matches(a, "contact_id", r.queryText("contact_id")))
                rows.append(a);
        }
        return DemoReply::page(r, rows, 50, 500);
    });

    server.route(PUT, QStringLiteral("/customer-interactions/communications/(\\d+)/read"), [actions](const DemoRequest &r) {
        Json *action = rowById(*actions, r.match.captured(1).toLongLong());
        if (!action)
            return DemoReply::fail(404, QStringLiteral("Communication not found"));
        (*action)["is_read"] = 1;
        return DemoReply::ok(*action);
    });

    server.route(PUT, QStringLiteral("/customer-interactions/communications/(\\d+)/status"), [actions](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("customer_tasks.view")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to change customer tasks"));
        Json *action = rowById(*actions, r.match.captured(1).toLongLong());
        if (!action)
            return DemoReply::fail(404, QStringLiteral("Communication not found"));
        const QString status = statusOf(r.body);
        if (!kTaskStatuses.contains(status))
            return DemoReply::fail(400, QStringLiteral("Invalid status"));
        (*action)["status"] = status;
        (*action)["updated_at"] = nowText();
        return DemoReply::ok(*action);
    });
}

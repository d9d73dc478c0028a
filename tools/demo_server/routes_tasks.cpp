// Internal tasks, seeded from a week ago to two weeks ahead of the day the
// server starts.
#include "demo_collection.h"
#include "demo_seed.h"

#include "models/readers.h"

#include <QSet>
#include <algorithm>
#include <optional>

namespace {

// The only statuses checkTask lets through. The /tasks/meta reply spells out the same five by
// hand, because a QSet has no fixed order, so a new status has to be added in both places.
const QSet<QString> kTaskStatuses = {QStringLiteral("pending"), QStringLiteral("in_progress"), QStringLiteral("completed"),
                                 QStringLiteral("cancelled"), QStringLiteral("rejected")};

// One row of the seed table. The last two members have defaults, so a row may stop after the
// assignee; a row that needs a related kind but no reminder has to write the 0 first, as in "2, 0,
// "deal"". The description may be nullptr, the title may not.
struct TaskSeed {
    const char *title;
    const char *description;
    const char *priority;
    const char *status;
    int days;   // from today
    int hour;
    // A user id, resolved through userById while seeding.
    qint64 assignee;
    int reminderHours = 0;          // the reminder this many hours before the due time; 0: none
    const char *related = nullptr;  // the kind of related record
};

// Due times are relative to the current day, so the demo has overdue, current and future tasks
// whenever it starts. The row ending "-4, 10, 1, 24" is due four days ago at hour 10, belongs to
// user 1 and has its reminder 24 hours earlier. Rows are added from top to bottom and the list
// order set below reverses them, so position in this table matters.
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

// Turns each seed into the same JSON shape that applyTask and the write hook build for requests.
// The users must already be in data, since the assignee and creator are looked up here.
void seedTasks(DemoCollection &tasks, const DemoData &data)
{
    for (const TaskSeed &s : kTasks) {
        Json t = Json::object();
        t["title"] = s.title;
        // A missing description becomes JSON null; building a JSON string straight from a null
        // pointer would be undefined behaviour.
        t["description"] = s.description ? Json(s.description) : Json();
        t["priority"] = s.priority;
        t["status"] = s.status;
        t["due_date"] = daysFromNow(s.days, s.hour);
        t["assigned_to"] = s.assignee;
        setPerson(t, "assigned", userById(data, s.assignee));
        t["created_by"] = 1;
        setPerson(t, "created", userById(data, 1));
        t["related_entity_type"] = s.related ? Json(s.related) : Json();
        // The subtraction can go below zero: hour 10 with a 24 hour reminder passes -14, so
        // daysFromNow has to carry hours into earlier days.
        t["reminder_at"] = s.reminderHours > 0 ? Json(daysFromNow(s.days, s.hour - s.reminderHours)) : Json();
        t["notify_bell"] = 1;
        // The channels grow with the lead time: 1 hour or no reminder gives the bell alone, 2 or 3
        // hours add email, and 24 or more add SMS as well.
        t["notify_sms"] = s.reminderHours >= 24 ? 1 : 0;
        t["notify_email"] = s.reminderHours > 1 ? 1 : 0;
        t["created_at"] = daysFromNow(s.days - 5, 9);
        // Completed seeds are finished one hour after they were due, for example due at 17 and
        // completed at 18. Others carry null, the same value applyTask writes for a status that is
        // not completed.
        t["completed_at"] = QString::fromLatin1(s.status) == u"completed" ? Json(daysFromNow(s.days, s.hour + 1)) : Json();
        tasks.add(t);
    }
}

// Returns an empty string when the body is not an object, has no status or holds a non-string one.
// Callers test for the key first, so for them empty means a value of the wrong type.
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
    // A create must bring a title, while an update may leave it out but may not blank it:
    // {"title": "  "} is refused in both cases, since spaces are trimmed first.
    if ((creating || body.contains("title")) && models::asString(models::member(body, "title")).trimmed().isEmpty())
        return QStringLiteral("Title is required");
    // A status such as 5 or null reads as an empty string, which is not in the set, so it is
    // refused like an unknown word.
    if (body.contains("status") && !kTaskStatuses.contains(statusOf(body)))
        return QStringLiteral("Invalid status");
    return std::nullopt;
}

// Copies the fields a body carries into a task, with the assignee's name and
// the completion time.
void applyTask(Json &task, const Json &body, const DemoData &data)
{
    // This list decides what a client can write directly. Keys outside it, such as created_by or
    // completed_at, are ignored even when sent.
    for (const char *key : {"title", "description", "priority", "status", "due_date", "reminder_at",
                            "related_entity_type", "notify_bell", "notify_sms", "notify_email"}) {
        // An absent key keeps the task's old value, while an explicit null is copied and clears
        // it. The test is also needed because reading a missing key from a const JSON object is
        // not allowed.
        if (body.contains(key))
            task[key] = body[key];
    }
    if (body.contains("assigned_to")) {
        task["assigned_to"] = body["assigned_to"];
        // The type check comes before get, which would throw on a null or a string. Such values,
        // like an id that finds no user, leave no person to pass to setPerson.
        const DemoUser *user =
            body["assigned_to"].is_number_integer() ? userById(data, body["assigned_to"].get<qint64>()) : nullptr;
        setPerson(task, "assigned", user);
    }
    // The completion time follows the status whenever one is sent: completed stamps the current
    // time, even if the task was completed before, and any other status resets it to null. A body
    // without a status leaves it alone.
    if (body.contains("status"))
        task["completed_at"] = statusOf(body) == u"completed" ? Json(nowText()) : Json();
}

} // namespace

// Configures the /tasks collection through its hooks, then seeds it and adds the meta route. The
// lambdas keep a reference to the server's data after this function returns, so that data must
// outlive them.
void registerTasksRoutes(DemoServer &server)
{
    DemoData &data = server.data();
    DemoCollection &tasks = server.collection(QStringLiteral("/tasks"), QStringLiteral("tasks"), QStringLiteral("Task"));
    // Whoever may see tasks may move them along; only deleting needs its own right.
    tasks.rights[DemoVerb::Update] = QStringLiteral("tasks.view");
    tasks.defaultLimit = 50;
    tasks.maxLimit = 500;
    // A row stays only if it passes all four tests. The search text is looked for in the title
    // alone, not in the description.
    tasks.keep = [](const Json &t, const DemoRequest &r) {
        return matches(t, "status", r.queryText("status")) && matches(t, "priority", r.queryText("priority"))
               && matches(t, "assigned_to", r.queryText("assigned_to"))
               && containsSearch(t, r.queryText("search"), {"title"});
    };
    // The newest first, as the service lists them.
    tasks.order = [](DemoCollection::Rows &rows, const DemoRequest &) { std::reverse(rows.begin(), rows.end()); };
    // Only creates and updates carry a body to check; other verbs pass straight through. The verb
    // also tells checkTask whether the title is compulsory.
    tasks.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        if (verb != DemoVerb::Create && verb != DemoVerb::Update)
            return std::nullopt;
        if (const std::optional<QString> problem = checkTask(r.body, verb == DemoVerb::Create))
            return DemoReply::fail(400, *problem);
        return std::nullopt;
    };
    tasks.write = [&data](Json &task, const DemoRequest &r, bool creating) {
        // Defaults go in before applyTask so that the body can override them. A body of {"title":
        // "Call", "priority": "high"} gives priority high, status pending and all three
        // notifications on; setting them afterwards would undo the client's choices.
        if (creating) {
            task["priority"] = "medium";
            task["status"] = "pending";
            task["notify_bell"] = 1;
            task["notify_sms"] = 1;
            task["notify_email"] = 1;
        }
        applyTask(task, r.body, data);
        if (creating) {
            // The creator comes from the request's user, not from the body. The pointer is
            // dereferenced here, so a create needs a signed-in user.
            task["created_by"] = r.user->id;
            setPerson(task, "created", r.user);
            task["created_at"] = nowText();
        } else {
            task["updated_at"] = nowText();
        }
    };
    seedTasks(tasks, data);

    // What a task can be given: its statuses, priorities and the users who can take or approve one.
    server.route(QStringLiteral("GET"), QStringLiteral("/tasks/meta"), [&data](const DemoRequest &) {
        Json users = Json::array();
        // Users are read from data on every request, so the reply reflects the list as it stands
        // at that moment.
        for (const DemoUser &user : data.users) {
            Json person = Json::object();
            person["id"] = user.id;
            // Trimming drops the joining space when either the first or the last name is empty.
            person["name"] = QString(user.firstName + u' ' + user.lastName).trimmed();
            users.push_back(person);
        }
        Json meta = Json::object();
        meta["users"] = users;
        // Keep these in step with kTaskStatuses, or clients will be offered a status that
        // checkTask refuses.
        meta["statuses"] = Json::array({"pending", "in_progress", "completed", "cancelled", "rejected"});
        meta["priorities"] = Json::array({"low", "medium", "high", "urgent"});
        return DemoReply::ok(meta);
    });
}

// Automations: six seeded rules (draft, active and paused; event and schedule
// triggers; e-mail, SMS and field-update actions), their runs with per-contact
// logs, the fields a condition may point to, the direct edits (stored as
// given, the condition as text, never evaluated), AI creation and editing,
// and sixty runs for the log of all runs with statistics that follow its filters.
#include "demo_collection.h"
#include "demo_seed.h"

#include "models/readers.h"

#include <QHash>
#include <functional>
#include <variant>
#include <memory>

namespace {

struct AutContact {
    qint64 id;
    const char *name;
    const char *email;
    const char *phone;
};

// makeAutRun wraps around this table with a literal 6, so a row added or removed here needs the
// same change there.
const AutContact kAutContacts[] = {
    {101, "Anahit Sargsyan", "anahit.s@example.am", "+37491123456"}, {102, "Aram Petrosyan", "aram.p@example.am", "+37493555120"},
    {103, "Lilit Hakobyan", "", "+37477889900"},                      {104, "Davit Grigoryan", "davit.g@example.am", ""},
    {105, "Mariam Avetisyan", "mariam.a@example.am", "+37494112233"}, {106, "Tigran Hovhannisyan", "tigran.h@example.am", "+37455667788"},
};

// Puts the members beside type on one level, so a key named type would overwrite it. An empty list
// leaves just the type, as for notify_manager.
Json autAction(const char *type, std::initializer_list<std::pair<const char *, const char *>> members)
{
    Json a = Json::object();
    a["type"] = type;
    for (const auto &[key, value] : members)
        a[key] = value;
    return a;
}

// One row of the seed table, filled by position, so the order of the fields matters. An event rule
// leaves frequency empty and a schedule rule leaves triggerEvent empty.
struct AutSeed {
    const char *name;
    const char *description;
    const char *status;
    const char *triggerType;
    const char *triggerEvent;
    const char *frequency;
    int hour;
    int minute;
    int dayOfWeek;
    int dayOfMonth;
    const char *condition;
    // A function instead of a value: the table holds only plain constants, and each call builds a
    // fresh list that its caller may change.
    Json (*actions)();
};

Json welcomeActions()
{
    return Json::array({autAction("send_email", {{"subject", "Welcome to Kelo Furniture, {{first_name}}!"},
                                              {"body", "Hello {{ first_name }},\nthank you for choosing us. Your manager will call you soon."}}),
                        autAction("update_field", {{"field", "status"}, {"value", "contacted"}})});
}

Json reminderActions()
{
    return Json::array({autAction("send_sms", {{"message", "Dear {{first_name}}, we remind you of your visit on "
                                                        "{{custom_fields.appointment_date}} at {{custom_fields.appointment_time}}."}})});
}

Json reengageActions()
{
    return Json::array({autAction("send_email", {{"subject", "We miss you, {{first_name}}"},
                                              {"body", "It has been a while. Here is 10% off your next order."}}),
                        autAction("send_sms", {{"message", "{{first_name}}, 10% off this week only. Reply STOP to opt out."}})});
}

Json vipActions()
{
    return Json::array({autAction("update_field", {{"field", "custom_fields.tier"}, {"value", "VIP"}}),
                        autAction("notify_manager", {})});
}

Json leadActions()
{
    return Json::array({autAction("send_sms", {{"message", "Hi {{first_name}}! Thanks for your interest. Call us: 010 555 555"}})});
}

Json birthdayActions()
{
    return Json::array({autAction("send_email", {{"subject", "Happy birthday, {{first_name}}!"}, {"body", "A gift is waiting for you."}})});
}

// Positions matter here. Create copies entry 4, the sample runs are spread over entries 0 to 4 as
// ids 1 to 5, and the seeded AI turns belong to id 2, so a row inserted at the front shifts all of
// that.
const AutSeed kAutomations[] = {
    {"Welcome new customers", "A welcome letter the moment a customer is added", "active", "event", "contact.created", "", 8, 0, 1, 1,
     "c.is_active = 1 AND c.contact_type = 'customer' AND c.created_at >= DATE_SUB(NOW(), INTERVAL 15 MINUTE)", welcomeActions},
    {"Appointment reminder", "SMS the day before a visit", "active", "schedule", "", "daily", 9, 30, 1, 1,
     "c.is_active = 1 AND JSON_EXTRACT(c.custom_fields, '$.appointment_date') = DATE(DATE_ADD(NOW(), INTERVAL 1 DAY))",
     reminderActions},
    {"Win back inactive customers", "", "paused", "schedule", "", "weekly", 10, 0, 1, 1,
     "c.contact_type = 'customer' AND (c.last_contacted_at IS NULL OR c.last_contacted_at < DATE_SUB(NOW(), INTERVAL 60 DAY))",
     reengageActions},
    {"Tag big spenders as VIP", "Customers whose orders passed 1,000,000 AMD", "active", "schedule", "", "monthly", 7, 15, 1, 1,
     "c.id IN (SELECT customer_id FROM customers_interactions_orders o WHERE o.status = 'completed' GROUP BY customer_id "
     "HAVING SUM(o.amount) >= 1000000) AND CAST(c.custom_fields->>'$.budget' AS DECIMAL) >= 500000",
     vipActions},
    {"Greet new leads", "Draft made from the AI's proposal", "draft", "event", "lead.created", "", 8, 0, 1, 1,
     "c.contact_type = 'lead' AND c.source = 'instagram' AND c.city = 'Yerevan'", leadActions},
    {"Birthday wishes", "", "active", "schedule", "", "hourly", 8, 0, 1, 1, "", birthdayActions},
};

Json automationRow(const AutSeed &seed)
{
    Json row = Json::object();
    row["name"] = seed.name;
    row["description"] = seed.description;
    row["status"] = seed.status;
    row["trigger_type"] = seed.triggerType;
    row["trigger_event"] = textOrNull(seed.triggerEvent);
    row["schedule_frequency"] = textOrNull(seed.frequency);
    row["schedule_hour"] = seed.hour;
    row["schedule_minute"] = seed.minute;
    row["schedule_day_of_week"] = seed.dayOfWeek;
    row["schedule_day_of_month"] = seed.dayOfMonth;
    row["condition_sql"] = seed.condition;
    row["actions"] = seed.actions();
    // Only a rule that is both scheduled and active has a next run, set one day ahead at its hour
    // and minute: the appointment reminder gets 9:30, while the paused win-back rule and the event
    // rules get none. The status route repeats this test and must agree with it.
    row["next_run_at"] = QString::fromLatin1(seed.triggerType) == u"schedule" && QString::fromLatin1(seed.status) == u"active"
                             ? Json(daysFromNow(1, seed.hour, seed.minute))
                             : Json();
    row["run_count"] = 0;
    return row;
}

Json autField(const char *key, const char *label, bool populated, const char *sql)
{
    Json f = Json::object();
    f["key"] = key;
    f["label"] = label;
    f["populated"] = populated;
    f["sql"] = sql;
    return f;
}

Json availableFields()
{
    Json data = Json::object();
    data["columns"] = Json::array({autField("status", "Status", true, "c.status"), autField("source", "Source", true, "c.source"),
                                   autField("city", "City", true, "c.city"), autField("region", "Region", false, "c.region"),
                                   autField("created_at", "Created", true, "c.created_at"),
                                   autField("last_contacted_at", "Last contacted", true, "c.last_contacted_at")});
    data["custom"] = Json::array({autField("budget", "Budget", true, "c.custom_fields->>'$.budget'"),
                                  autField("appointment_date", "Appointment date", true, "c.custom_fields->>'$.appointment_date'"),
                                  autField("visit_date", "Visit date", true, "c.custom_fields->>'$.visit_date'"),
                                  autField("tier", "Tier", false, "c.custom_fields->>'$.tier'")});
    return data;
}

// Decides by arithmetic, not chance, so the logs come out the same at each start. contact is the
// place in the run, not an id. Failure is tested first: a sum of 35 fails even for an SMS, while 5
// gives dedup for an SMS and ok for an e-mail. As the type plays no part in failing, a contact's
// actions fail together.
QString actionResultOf(int run, int contact, const QString &type)
{
    if ((run + contact) % 7 == 0)
        return QStringLiteral("fail");
    if ((run + contact) % 5 == 0 && type == u"send_sms")
        return QStringLiteral("dedup");
    return QStringLiteral("ok");
}

// One run of an automation: its log over a few contacts, counted as the server would.
Json makeAutRun(qint64 automationId, const QString &name, const Json &actions, int index, const char *triggeredBy)
{
    Json log = Json::array();
    int executed = 0;
    int failed = 0;
    // Gives 1 to 4 people. Run 0 of automation 1 has 1 + 1 % 4 = 2, contacts 102 and 103. The
    // first has the sum 0, so both welcome actions fail; the second has 1 and succeeds twice,
    // which makes 2 executed and 2 failed.
    const int people = 1 + (index * 3 + int(automationId)) % 4;
    for (int p = 0; p < people; ++p) {
        // Takes neighbours in the table and wraps at its end; with at most four people out of six,
        // no contact comes up twice in a run.
        const AutContact &c = kAutContacts[(index + p + int(automationId)) % 6];
        Json outcomes = Json::array();
        for (const Json &a : actions) {
            const QString type = textOf(a, "type");
            Json outcome = Json::object();
            outcome["type"] = type;
            const QString result = actionResultOf(index, p, type);
            if (result == u"fail") {
                outcome["result"] = Json::object({{"ok", false}, {"reason", type == u"send_sms" ? "Invalid phone number" : "Mailbox unavailable"}});
                ++failed;
            } else if (result == u"dedup") {
                // A skipped message is a plain string where the other outcomes are objects with
                // ok, and it enters neither counter, so executed and failed may add up to less
                // than the outcomes in the log.
                outcome["result"] = "skipped_dedup";
            } else {
                outcome["result"] = Json::object({{"ok", true}});
                ++executed;
            }
            outcomes.push_back(outcome);
        }
        Json entry = Json::object();
        entry["contact_id"] = c.id;
        entry["actions"] = outcomes;
        log.push_back(entry);
    }
    Json run = Json::object();
    run["automation_id"] = automationId;
    run["automation_name"] = name;
    run["triggered_by"] = triggeredBy;
    run["contacts_matched"] = people;
    run["actions_executed"] = executed;
    run["actions_failed"] = failed;
    // Three runs to a day: the 60 seeded ones reach from 0 to 19 days back, at hours from 8 to 17.
    // The run route replaces this value with the current time.
    run["run_at"] = daysAgo(index / 3, 8 + index % 10);
    run["run_log"] = log;
    return run;
}

Json autContactsMap()
{
    Json map = Json::object();
    for (const AutContact &c : kAutContacts) {
        Json contact = Json::object();
        contact["name"] = c.name;
        contact["email"] = c.email;
        contact["phone"] = c.phone;
        map[QString::number(c.id).toStdString()] = contact;
    }
    return map;
}

// What the collection does not hold, tied to its rows by automation id. A run has its own copy of
// the name, so the log can still be read once the automation is deleted.
struct AutomationsState {
    QList<Json> runs;                 // newest first
    QHash<qint64, Json> history;      // automation id -> AI turns
};

Json autTurn(const char *role, const QString &content)
{
    Json t = Json::object();
    t["role"] = role;
    t["content"] = content;
    return t;
}

// Shared by the log and its statistics, so both cover the same runs. All the filters must hold.
// The date is compared as a local calendar day in ISO form; an empty one sets no limit, and a
// run_at that can't be read gives an empty text, which matches no given date.
bool runMatches(const Json &run, const DemoRequest &r)
{
    const QString date = r.queryText("date");
    return matches(run, "automation_id", r.queryText("automation_id")) && matches(run, "triggered_by", r.queryText("triggered_by"))
           && (date.isEmpty() || models::asDate(models::member(run, "run_at")).value_or(QDateTime()).toLocalTime().date().toString(Qt::ISODate) == date);
}

// Counts afresh from the stored runs instead of adding one, so it may be repeated freely, but it
// has to follow each change to the list. After seeding, ids 1 to 5 have 12 runs each and id 6
// none.
void countRuns(DemoCollection &automations, const AutomationsState &state)
{
    automations.changeEach([&state](Json &row) {
        const qint64 id = models::asInt(row["id"]);
        int count = 0;
        for (const Json &run : state.runs)
            count += models::asInt(models::member(run, "automation_id")) == id ? 1 : 0;
        row["run_count"] = count;
    });
}

} // namespace

// Some handlers keep a reference to the collection inside the server, so it has to stay in place
// as long as they can be called; the runs and AI turns are held by shared pointer.
void registerAutomationsRoutes(DemoServer &server)
{
    const auto state = std::make_shared<AutomationsState>();
    DemoCollection &automations = server.collection(QStringLiteral("/automations"), QStringLiteral("automations"),
                                                    QStringLiteral("Automation"),
                                                    {DemoVerb::List, DemoVerb::Get, DemoVerb::Create, DemoVerb::Delete});
    automations.paged = false;
    automations.addsToFront = true;
    for (const AutSeed &seed : kAutomations)
        automations.add(automationRow(seed));
    const char *sources[] = {"scheduler", "event", "manual"};
    for (int i = 0; i < 60; ++i) {
        const AutSeed &seed = kAutomations[i % 5];
        // Relies on the collection numbering the seeds from 1 in the order they were added.
        const qint64 id = i % 5 + 1;
        // Mostly what the trigger starts, now and then a run by hand.
        const bool byHand = i % 4 == 0;
        const char *by = byHand ? sources[2] : QString::fromLatin1(seed.triggerType) == u"event" ? sources[1] : sources[0];
        state->runs.append(makeAutRun(id, QString::fromLatin1(seed.name), seed.actions(), i, by));
    }
    countRuns(automations, *state);
    state->history.insert(2, Json::array({autTurn("user", QStringLiteral("Send the reminder at 9:30 instead of 9:00")),
                                          autTurn("assistant", QStringLiteral("Done."))}));

    automations.write = [state](Json &row, const DemoRequest &r, bool creating) {
        if (!creating)
            return;
        const QString message = textOf(r.body, "message").trimmed();
        // The row is replaced as a whole in the next line, so its id has to be saved first and put
        // back, or the history below would lose its automation.
        const Json id = row["id"];
        // The trigger, condition and actions come from the sample draft whatever the message says.
        // The status is therefore draft, and the rule can't run until the status route makes it
        // active.
        row = automationRow(kAutomations[4]);
        row["id"] = id;
        row["name"] = message.left(48);
        row["description"] = message;
        state->history.insert(models::asInt(row["id"]), Json::array({autTurn("user", message), autTurn("assistant", QStringLiteral("Created."))}));
    };
    automations.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        if (verb == DemoVerb::Create && textOf(r.body, "message").trimmed().isEmpty())
            return DemoReply::fail(422, QStringLiteral("Describe the automation first"));
        return std::nullopt;
    };

    // Gives either the row or a ready refusal, so the callers share one order of checks: an
    // unknown id is a 404 even for a user without the edit right.
    const auto editable = [&automations](const DemoRequest &r) -> std::variant<Json *, DemoReply> {
        Json *row = automations.find(r.capturedId());
        if (!row)
            return DemoReply::fail(404, QStringLiteral("Automation not found"));
        if (!r.allows(QStringLiteral("automations.edit")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to edit automations"));
        return row;
    };
    // Registers a PATCH route around change, which is therefore called only with an existing row
    // and an allowed user and has just its own input to check. Both functions are captured by
    // copy, since the locals are gone when a request comes.
    const auto patch = [&server, editable](const char *suffix, std::function<DemoReply(Json &, const DemoRequest &)> change) {
        server.route(QStringLiteral("PATCH"), QStringLiteral("/automations/(\\d+)/") + QString::fromLatin1(suffix),
                     [editable, change](const DemoRequest &r) {
                         auto found = editable(r);
                         if (auto *refusal = std::get_if<DemoReply>(&found))
                             return *refusal;
                         return change(*std::get<Json *>(found), r);
                     });
    };
    // Leads out of draft but not back to it. Pausing clears the next run, and activating a
    // schedule sets it anew.
    patch("status", [](Json &row, const DemoRequest &r) {
        const QString status = textOf(r.body, "status");
        if (status != u"active" && status != u"paused")
            return DemoReply::fail(422, QStringLiteral("Unknown status"));
        row["status"] = status;
        row["next_run_at"] = status == u"active" && textOf(row, "trigger_type") == u"schedule"
                                 ? Json(daysFromNow(1, int(models::asInt(row["schedule_hour"])), int(models::asInt(row["schedule_minute"]))))
                                 : Json();
        return DemoReply::ok(row);
    });
    patch("condition", [](Json &row, const DemoRequest &r) {
        row["condition_sql"] = textOf(r.body, "condition_sql");
        return DemoReply::ok(row);
    });
    patch("schedule", [](Json &row, const DemoRequest &r) {
        for (const char *key : {"schedule_frequency", "schedule_hour", "schedule_minute", "schedule_day_of_week", "schedule_day_of_month"}) {
            const Json &value = models::member(r.body, key);
            if (!value.is_null())
                row[key] = value;
        }
        // Has to follow the loop to see the merged values: sending only the minute 45 to the 9:30
        // rule moves it to 9:45. A paused schedule stays without a next run until the status route
        // activates it.
        if (textOf(row, "status") == u"active")
            row["next_run_at"] = daysFromNow(1, int(models::asInt(row["schedule_hour"])), int(models::asInt(row["schedule_minute"])));
        return DemoReply::ok(row);
    });
    patch("action-message", [](Json &row, const DemoRequest &r) {
        // The default of -1 makes a missing index an error instead of an edit of action 0.
        const qint64 index = models::asInt(models::member(r.body, "index"), -1);
        // A reference into the row, so the edits below land in the stored automation. The checks
        // run from left to right: the array type and the range must be settled before the element
        // is touched.
        Json &actions = row["actions"];
        if (!actions.is_array() || index < 0 || index >= qint64(actions.size()) || !actions[size_t(index)].is_object())
            return DemoReply::fail(422, QStringLiteral("No such action"));
        for (const char *key : {"subject", "body", "message"}) {
            const Json &value = models::member(r.body, key);
            if (!value.is_null())
                actions[size_t(index)][key] = value;
        }
        Json data = Json::object();
        data["actions"] = actions;
        return DemoReply::ok(data);
    });

    server.route(QStringLiteral("POST"), QStringLiteral("/automations/(\\d+)/run"), [&automations, state](const DemoRequest &r) {
        Json *row = automations.find(r.capturedId());
        if (!row)
            return DemoReply::fail(404, QStringLiteral("Automation not found"));
        if (textOf(*row, "status") != u"active")
            return DemoReply::fail(409, QStringLiteral("Only an active automation can run"));
        // The number of stored runs serves as the index, so results vary from run to run but can
        // be foretold. If the first run started by hand is of automation 1, its index is 60: two
        // contacts, four actions done, none failed.
        Json run = makeAutRun(r.capturedId(), textOf(*row, "name"), (*row)["actions"], int(state->runs.size()), "manual");
        run["run_at"] = nowText();
        // The log of one automation takes the first ten matches, so a run added at the end could
        // miss it. The recount must come after this.
        state->runs.prepend(run);
        countRuns(automations, *state);
        Json result = Json::object();
        for (const char *key : {"contacts_matched", "actions_executed", "actions_failed"})
            result[key] = run[key];
        return DemoReply::ok(result);
    });
    server.route(QStringLiteral("GET"), QStringLiteral("/automations/(\\d+)/runs"), [state](const DemoRequest &r) {
        Json rows = Json::array();
        for (const Json &run : state->runs) {
            if (models::asInt(models::member(run, "automation_id")) == r.capturedId() && rows.size() < 10)
                rows.push_back(run);
        }
        Json envelope = Json::object();
        envelope["data"] = rows;
        envelope["contacts"] = autContactsMap();
        return DemoReply::okWith(envelope);
    });
    server.route(QStringLiteral("GET"), QStringLiteral("/automations/fields/available"),
                 [](const DemoRequest &) { return DemoReply::ok(availableFields()); });
    server.route(QStringLiteral("GET"), QStringLiteral("/automations/runs"), [state](const DemoRequest &r) {
        QList<Json> rows;
        for (const Json &run : state->runs) {
            if (runMatches(run, r))
                rows.append(run);
        }
        return DemoReply::page(r, rows, 25, 100);
    });
    server.route(QStringLiteral("GET"), QStringLiteral("/automations/runs/stats"), [state](const DemoRequest &r) {
        // Starts from zeros so that a filter with no hits still returns all four numbers. The sums
        // cover every matching run, not one page of them.
        Json stats = Json::object({{"total_runs", 0}, {"contacts_matched", 0}, {"actions_executed", 0}, {"actions_failed", 0}});
        for (const Json &run : state->runs) {
            if (!runMatches(run, r))
                continue;
            stats["total_runs"] = models::asInt(stats["total_runs"]) + 1;
            for (const char *key : {"contacts_matched", "actions_executed", "actions_failed"})
                stats[key] = models::asInt(stats[key]) + models::asInt(models::member(run, key));
        }
        return DemoReply::ok(stats);
    });
    server.route(QStringLiteral("GET"), QStringLiteral("/automations/(\\d+)/ai-history"), [state](const DemoRequest &r) {
        // An id without turns, even an unknown one, gets an empty list and not a 404.
        return DemoReply::ok(state->history.value(r.capturedId(), Json::array()));
    });
    server.route(QStringLiteral("POST"), QStringLiteral("/automations/(\\d+)/ai-update"), [editable, state](const DemoRequest &r) {
        auto found = editable(r);
        if (auto *refusal = std::get_if<DemoReply>(&found))
            return *refusal;
        Json &row = *std::get<Json *>(found);
        const QString message = textOf(r.body, "message").trimmed();
        if (message.isEmpty())
            return DemoReply::fail(422, QStringLiteral("Say what to change"));
        // Only the description takes up the request; trigger, condition and actions are left
        // alone.
        row["description"] = message;
        state->history[r.capturedId()].push_back(autTurn("user", message));
        state->history[r.capturedId()].push_back(autTurn("assistant", QString(QStringLiteral("Done: ") + message)));
        return DemoReply::ok();
    });
}

// AI agents: five agents of every kind, the catalogue the agent form reads,
// 45 past runs, and test and real runs that "write" an e-mail and an SMS.
#include "demo_seed.h"
#include "demo_server.h"

#include "models/readers.h"

#include <QDateTime>
#include <memory>

namespace {

// Parses a literal written in this file. QByteArray reads up to the terminating zero, so the
// Armenian labels reach the parser as UTF-8 bytes.
Json j(const char *text) { return json::parse(QByteArray(text)); }

// Builds what the agent form offers to choose from. The lists refer to each other by key: a
// template's "category" is a key of "template_categories", and the "data_sources" in its defaults
// are keys of the "data_sources" list. Renaming a key here means renaming it in the templates and
// in seedAgents() as well.
Json catalogue()
{
    Json c = Json::object();
    c["template_categories"] = j(R"([
      {"key": "customers", "icon": "fa-users", "label_hy": "Հաճախորդներ", "label_en": "Customers"},
      {"key": "finance", "icon": "fa-money-bill-wave", "label_hy": "Ֆինանսներ", "label_en": "Finance"},
      {"key": "digests", "icon": "fa-newspaper", "label_hy": "Ամփոփումներ", "label_en": "Digests"}])");
    c["data_sources"] = j(R"([
      {"key": "contacts_overview", "icon": "fa-address-book", "label_hy": "Կոնտակտներ", "label_en": "Contacts"},
      {"key": "new_contacts", "icon": "fa-user-plus", "label_hy": "Նոր կոնտակտներ", "label_en": "New contacts"},
      {"key": "orders_summary", "icon": "fa-cart-shopping", "label_hy": "Պատվերներ", "label_en": "Orders"},
      {"key": "transactions_summary", "icon": "fa-money-bill-wave", "label_hy": "Գործարքներ", "label_en": "Transactions"},
      {"key": "debts_overview", "icon": "fa-scale-balanced", "label_hy": "Պարտքեր", "label_en": "Debts"},
      {"key": "tasks_summary", "icon": "fa-list-check", "label_hy": "Առաջադրանքներ", "label_en": "Tasks"},
      {"key": "calls_recent", "icon": "fa-phone", "label_hy": "Զանգեր", "label_en": "Calls"},
      {"key": "showroom_visits", "icon": "fa-people-group", "label_hy": "Ցուցասրահի այցեր", "label_en": "Showroom visits"}])");
    c["colors"] = j(R"(["#6D5DF6", "#0EA5E9", "#22C55E", "#F59E0B", "#EF4444", "#475569"])");
    // The schedule fields in "defaults" depend on "schedule_frequency": daily has an hour and
    // minute, weekly adds the days as text ("1"), monthly adds a day number, while hourly and
    // minutes carry only their interval. "period_hours" is how far back the data goes, so 168 is a
    // week and 720 is thirty days. Keys can be absent: task_followup has no "period_hours", and
    // three templates have no "send_mode".
    c["templates"] = j(R"([
      {"key": "daily_digest", "category": "digests", "icon": "fa-newspaper",
       "name_hy": "Օրվա ամփոփում", "name_en": "Daily digest",
       "desc_hy": "Երեկվա պատվերները, զանգերը և նոր հաճախորդները մեկ նամակում։",
       "desc_en": "Yesterday's orders, calls and new customers in one e-mail.",
       "instructions_hy": "Գրիր կարճ ամփոփում սեփականատիրոջ համար։",
       "instructions_en": "Write a short summary for the owner: numbers first, then what needs attention.",
       "explanation_hy": "Ամեն առավոտ ժամը 9-ին գործակալը կարդում է երեկվա տվյալները և ուղարկում ամփոփում։",
       "explanation_en": "Every morning at 9 the agent reads yesterday's data and sends a summary to the owner.",
       "defaults": {"role_title": "Morning analyst", "data_sources": ["orders_summary", "calls_recent", "new_contacts"],
                    "period_hours": 24, "channel": "email", "tone": "professional", "schedule_frequency": "daily",
                    "schedule_hour": 9, "schedule_minute": 0, "send_mode": "always"}},
      {"key": "weekly_sales", "category": "digests", "icon": "fa-chart-line",
       "name_hy": "Շաբաթական վաճառք", "name_en": "Weekly sales review",
       "desc_hy": "Շաբաթվա վաճառքը՝ համեմատած նախորդի հետ։",
       "desc_en": "The week's sales compared with the week before, with the best sellers.",
       "instructions_hy": "Համեմատիր շաբաթները։", "instructions_en": "Compare the two weeks and name the top five products.",
       "explanation_hy": "Երկուշաբթի առավոտյան՝ շաբաթվա վաճառքի վերլուծություն։",
       "explanation_en": "On Monday mornings: an analysis of last week's sales.",
       "defaults": {"role_title": "Sales analyst", "data_sources": ["orders_summary", "transactions_summary"],
                    "period_hours": 168, "channel": "email", "tone": "professional", "schedule_frequency": "weekly",
                    "schedule_days_of_week": "1", "schedule_hour": 8, "schedule_minute": 30}},
      {"key": "debt_reminder", "category": "finance", "icon": "fa-hand-holding-dollar",
       "name_hy": "Պարտքերի հիշեցում", "name_en": "Debt watcher",
       "desc_hy": "Ժամկետանց պարտքերը և ում զանգել։", "desc_en": "Overdue debts and whom to call today.",
       "instructions_hy": "Թվարկիր պարտապաններին։", "instructions_en": "List the debtors by amount, largest first.",
       "explanation_hy": "Ուղարկում է միայն երբ կան ժամկետանց պարտքեր։",
       "explanation_en": "Sends only when there are overdue debts, so no empty reports arrive.",
       "defaults": {"role_title": "Collections assistant", "data_sources": ["debts_overview"], "period_hours": 24,
                    "channel": "sms", "tone": "brief", "schedule_frequency": "daily", "schedule_hour": 10,
                    "schedule_minute": 0, "send_mode": "on_condition"}},
      {"key": "cash_flow", "category": "finance", "icon": "fa-money-bill-trend-up",
       "name_hy": "Դրամական հոսքեր", "name_en": "Cash flow",
       "desc_hy": "Մուտքեր և ելքեր ամսվա կտրվածքով։", "desc_en": "Money in and out for the month, by account.",
       "instructions_hy": "Ամփոփիր հոսքերը։", "instructions_en": "Summarise the cash flow and warn about large payments.",
       "explanation_hy": "Ամսի 1-ին՝ նախորդ ամսվա հոսքերը։", "explanation_en": "On the 1st of each month: last month's cash flow.",
       "defaults": {"role_title": "Finance assistant", "data_sources": ["transactions_summary", "debts_overview"],
                    "period_hours": 720, "channel": "email", "tone": "professional", "schedule_frequency": "monthly",
                    "schedule_day_of_month": 1, "schedule_hour": 9, "schedule_minute": 0}},
      {"key": "new_leads", "category": "customers", "icon": "fa-user-plus",
       "name_hy": "Նոր հաճախորդներ", "name_en": "New leads alert",
       "desc_hy": "Նոր հայտերը ամեն ժամ։", "desc_en": "New leads every hour, so nobody waits for a call back.",
       "instructions_hy": "Թվարկիր նոր հայտերը։", "instructions_en": "List the new leads with their phone numbers.",
       "explanation_hy": "Ամեն ժամ ստուգում է նոր հայտերը։", "explanation_en": "Checks for new leads every hour during the day.",
       "defaults": {"role_title": "Lead scout", "data_sources": ["new_contacts"], "period_hours": 1, "channel": "sms",
                    "tone": "brief", "schedule_frequency": "hourly", "schedule_interval_hours": 1, "send_mode": "on_condition"}},
      {"key": "task_followup", "category": "customers", "icon": "fa-list-check",
       "name_hy": "Առաջադրանքների հսկում", "name_en": "Task follow-up",
       "desc_hy": "Ժամկետանց առաջադրանքները։", "desc_en": "Overdue tasks of the team, twice an hour.",
       "instructions_hy": "Նշիր ժամկետանցները։", "instructions_en": "Name the overdue tasks and who owns them.",
       "explanation_hy": "Կես ժամը մեկ։", "explanation_en": "Every 30 minutes the agent looks at overdue tasks.",
       "defaults": {"role_title": "Team coordinator", "data_sources": ["tasks_summary"], "channel": "email",
                    "tone": "friendly", "schedule_frequency": "minutes", "schedule_interval_minutes": 30}}])");
    return c;
}

// The five agents are chosen to differ: between them they show the statuses active, paused and
// draft, the channels email, sms and both, and all five schedule frequencies used by the
// templates. Their ids run from 1 to 5, which is why AgentStore hands out new ones from 6. Each
// "template_key" and "avatar_color" also appears in catalogue().
Json seedAgents()
{
    Json agents = j(R"([
      {"id": 1, "name": "Morning digest", "role_title": "Morning analyst", "status": "active", "avatar_color": "#6D5DF6",
       "channel": "email", "template_key": "daily_digest", "description": "Yesterday in one e-mail",
       "instructions": "Numbers first, then what needs attention.", "explanation": "",
       "data_sources": ["orders_summary", "calls_recent", "new_contacts"], "period_hours": 24, "report_language": "en",
       "tone": "professional", "send_mode": "always", "schedule_frequency": "daily", "schedule_hour": 9,
       "schedule_minute": 0, "runs_count": 28, "last_run_status": "success",
       "recipients": [{"type": "email", "value": "demo@kelo.am", "name": "Anahit Sargsyan"},
                      {"type": "email", "value": "aram@kelo.am", "name": "Aram Petrosyan"}]},
      {"id": 2, "name": "Sales week", "role_title": "Sales analyst", "status": "active", "avatar_color": "#0EA5E9",
       "channel": "both", "template_key": "weekly_sales", "data_sources": ["orders_summary", "transactions_summary"],
       "period_hours": 168, "report_language": "hy", "tone": "professional", "send_mode": "always",
       "schedule_frequency": "weekly", "schedule_days_of_week": "1,4", "schedule_hour": 8, "schedule_minute": 30,
       "runs_count": 9, "last_run_status": "partial",
       "recipients": [{"type": "email", "value": "demo@kelo.am", "name": "Anahit Sargsyan"},
                      {"type": "sms", "value": "+37491234567", "name": "Anahit Sargsyan"}]},
      {"id": 3, "name": "Debt watcher", "role_title": "Collections assistant", "status": "paused", "avatar_color": "#EF4444",
       "channel": "sms", "template_key": "debt_reminder", "data_sources": ["debts_overview"], "period_hours": 24,
       "report_language": "hy", "tone": "brief", "send_mode": "on_condition", "schedule_frequency": "minutes",
       "schedule_interval_minutes": 15, "runs_count": 6, "last_run_status": "failed",
       "recipients": [{"type": "sms", "value": "+37477112233", "name": "Aram Petrosyan"}]},
      {"id": 4, "name": "Lead scout", "role_title": null, "status": "active", "avatar_color": "#22C55E",
       "channel": "sms", "template_key": "new_leads", "data_sources": ["new_contacts"], "period_hours": 1,
       "report_language": "ru", "tone": "brief", "send_mode": "on_condition", "schedule_frequency": "hourly",
       "schedule_interval_hours": 2, "runs_count": 2, "last_run_status": "skipped",
       "recipients": [{"type": "sms", "value": "+37455998877", "name": ""}]},
      {"id": 5, "name": "Month-end cash", "role_title": "Finance assistant", "status": "draft", "avatar_color": "#F59E0B",
       "channel": "email", "template_key": "cash_flow", "data_sources": ["transactions_summary"], "period_hours": 720,
       "report_language": "en", "tone": "professional", "send_mode": "always", "schedule_frequency": "monthly",
       "schedule_day_of_month": 1, "schedule_hour": 9, "schedule_minute": 0, "runs_count": 0, "recipients": []}])");
    for (Json &agent : agents) {
        const qint64 id = models::asInt(agent["id"]);
        // An agent that never ran gets no "last_run_at" key at all, as with agent 5. For the
        // others the day comes from the id: agent 2 ran two days ago, agent 3 today (3 % 3 is 0).
        if (models::asInt(agent["runs_count"]) > 0)
            agent["last_run_at"] = daysAgo(int(id % 3), 9);
        // A fixed time for every agent, not one worked out from its schedule.
        agent["next_run_at"] = daysFromNow(1, 9);
    }
    return agents;
}

// The e-mail body shared by every run that was not skipped. Its figures repeat those in runOf():
// 14 orders for 1,860,000 AMD, 37 calls and 5 new customers, and the 1,250,000 AMD owed that the
// SMS shortens to 1.25M. Change them together, or a run will contradict itself on screen.
const char *kEmailHtml =
    "<html><head><style>body{font-family:sans-serif;color:#1e293b} td{padding:4px 10px}</style></head><body>"
    "<h2>Yesterday at the showroom</h2><p>Orders: <b>14</b> (1,860,000 AMD), calls: <b>37</b>, new customers: "
    "<b>5</b>.</p><table><tr><td>Best seller</td><td>Oak dining table Sevan</td></tr><tr><td>Needs attention</td>"
    "<td>Hotel Ani balance of 1,250,000 AMD is 7 days overdue</td></tr></table></body></html>";

// Builds one run record, both for the seeded history and for the test and run routes. The agent's
// name, channel and recipients are copied in, so a run still shows what it was made with after the
// agent is edited or deleted. The status decides which texts and send results the record carries.
Json runOf(qint64 id, const Json &agent, const QString &status, const QString &trigger, int daysBack, int hour)
{
    Json run = Json::object();
    run["id"] = id;
    run["agent_id"] = agent["id"];
    run["agent_name"] = agent["name"];
    run["status"] = status;
    run["triggered_by"] = trigger;
    run["run_at"] = daysAgo(daysBack, hour);
    run["channel"] = agent["channel"];
    // Credits and duration come from the id, so they vary between runs but are the same at every
    // start. Credits stay within 3 to 7 and the duration within 1200 to 5199 ms: run 11 gets 3 + 1
    // = 4 credits and 1200 + 4147 % 4000 = 1347 ms.
    run["ai_credits_used"] = 3 + id % 5;
    run["duration_ms"] = 1200 + (id * 377) % 4000;
    run["ai_provider"] = "KELO AI";
    run["recipients"] = agent["recipients"];
    Json summary = j(R"({"orders_summary": {"count": 14, "total": "1860000 AMD"}, "calls_recent": 37, "new_contacts": 5})");
    run["data_summary"] = summary;
    Json send = Json::object();
    // A skipped run sent nothing, so it has no subject, e-mail or SMS text, only a reason. Odd ids
    // get one reason and even ids the other, so the history shows both: run 5 has "no_activity"
    // and run 10 "condition_not_met".
    if (status == QLatin1String("skipped")) {
        send["skipped"] = true;
        send["reason"] = id % 2 ? "no_activity" : "condition_not_met";
    } else {
        run["email_subject"] = QStringLiteral("%1: the day in numbers").arg(models::asString(agent["name"]));
        run["email_html"] = kEmailHtml;
        run["sms_text"] = "Orders 14 (1.86M AMD), calls 37, new customers 5. Hotel Ani owes 1.25M AMD.";
        send["email"] = j(R"({"queued": 2, "job_id": 0, "failed": 0, "rejected": 0})");
        // Replaces the 0 in the literal, so that run 12 reports job 4012.
        send["email"]["job_id"] = 4000 + id;
        // A partial run keeps the queued e-mail and adds a failed SMS. A failed run overwrites the
        // e-mail result set just above, so its "job_id" is gone and there is no "sms" entry. Any
        // other status reports both as queued.
        if (status == QLatin1String("partial"))
            send["sms"] = j(R"({"queued": 0, "failed": 1, "error": "SMS balance is too low"})");
        else if (status == QLatin1String("failed")) {
            run["error_message"] = "The mail service refused the sender address";
            send["email"] = j(R"({"queued": 0, "failed": 2, "error": "Sender address refused"})");
        } else
            send["sms"] = j(R"({"queued": 1, "failed": 0, "rejected": 0})");
    }
    run["send_results"] = send;
    return run;
}

// The state behind all the agent routes, held in memory only, so every start begins again from the
// seed. The member initialisers run before the constructor body, which relies on that: it reads
// the agents and counts up nextRunId.
struct AgentStore {
    Json agents = seedAgents();
    QList<Json> runs;   // newest first
    qint64 nextAgentId = 6;
    qint64 nextRunId = 1;

    AgentStore()
    {
        const char *const statuses[] = {"success", "success", "partial", "failed", "skipped"};
        const char *const triggers[] = {"scheduler", "scheduler", "manual", "test"};
        QList<Json> seeded;
        // The agent repeats every 4 runs and the status every 5, so within 20 runs each of the
        // first four agents has had each listed status; agent 5 is a draft and gets none. Three
        // runs fall on each day, from today to 14 days back, at hours 8 to 17. For i = 7 that
        // gives run 8: agent 4, "partial", started by "scheduler", two days ago at 15.
        for (int i = 0; i < 45; ++i) {
            const Json &agent = agents[size_t(i % 4)];
            seeded.append(runOf(nextRunId++, agent, QString::fromLatin1(statuses[i % 5]),
                                QString::fromLatin1(triggers[(i / 4) % 4]), i / 3, 8 + i % 10));
        }
        runs = seeded;
    }
};

// Keeps the fields the form sends; the server's own fields stay.
void takeBody(Json &agent, const Json &body)
{
    // A request without a JSON object, such as one with no body, leaves the agent as it was.
    if (!body.is_object())
        return;
    // Only top-level keys are merged and each value is replaced whole: sending "recipients" with
    // one entry drops the earlier entries, while a key that is not sent keeps its value.
    for (auto it = body.begin(); it != body.end(); ++it)
        agent[it.key()] = it.value();
}

} // namespace

// The handlers that need state each hold a shared pointer to one store, so it lives as long as the
// routes do and a change made by one is seen by the next. Patterns are matched against the whole
// path, so "/agents" does not catch "/agents/catalog", and "/agents/(\d+)" does not catch
// "/agents/runs".
void registerAgentsRoutes(DemoServer &server)
{
    auto store = std::make_shared<AgentStore>();

    server.route(QStringLiteral("GET"), QStringLiteral("/agents"),
                 [store](const DemoRequest &) { return DemoReply::ok(store->agents); });
    server.route(QStringLiteral("GET"), QStringLiteral("/agents/catalog"),
                 [](const DemoRequest &) { return DemoReply::ok(catalogue()); });
    server.route(QStringLiteral("POST"), QStringLiteral("/agents"), [store](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("agents.create")))
            return DemoReply::fail(403, QStringLiteral("You may not create agents"));
        // Both checks come before the id is taken, so a refused request uses up no id and stores
        // nothing. A name of spaces alone counts as missing.
        if (textOf(r.body, "name").trimmed().isEmpty())
            return DemoReply::fail(422, QStringLiteral("The agent needs a name"));
        Json agent = Json::object();
        agent["id"] = store->nextAgentId++;
        takeBody(agent, r.body);
        // Set after takeBody() so that these values win over any the form sent; a new agent starts
        // with no runs.
        agent["runs_count"] = 0;
        agent["next_run_at"] = daysFromNow(1, 9);
        store->agents.push_back(agent);
        return DemoReply::ok(agent);
    });
    server.route(QStringLiteral("PUT"), QStringLiteral("/agents/(\\d+)"), [store](const DemoRequest &r) {
        // The pointer leads into the stored array, so edits through it are kept. Adding or
        // deleting an agent can move the rows, so it must not be held beyond this request.
        Json *agent = rowById(store->agents, r.capturedId());
        if (!agent)
            return DemoReply::fail(404, QStringLiteral("Agent not found"));
        takeBody(*agent, r.body);
        return DemoReply::ok(*agent);
    });
    // Reads only "status" from the body; other fields sent along are ignored.
    server.route(QStringLiteral("PATCH"), QStringLiteral("/agents/(\\d+)/status"), [store](const DemoRequest &r) {
        Json *agent = rowById(store->agents, r.capturedId());
        if (!agent)
            return DemoReply::fail(404, QStringLiteral("Agent not found"));
        (*agent)["status"] = textOf(r.body, "status");
        return DemoReply::ok(*agent);
    });
    server.route(QStringLiteral("DELETE"), QStringLiteral("/agents/(\\d+)"), [store](const DemoRequest &r) {
        // Copies every agent but the one named into a new array. An id that is not there leaves
        // the list unchanged and still answers with success, so repeating a delete does no harm.
        // The agent's past runs stay in the history.
        Json kept = Json::array();
        for (const Json &agent : store->agents)
            if (models::asInt(models::member(agent, "id")) != r.capturedId())
                kept.push_back(agent);
        store->agents = kept;
        return DemoReply::ok();
    });
    // Test and real runs share one handler and differ only in the "triggered_by" they record:
    // "run" is stored as "manual", "test" as "test". The trigger is captured by value because it
    // is gone once the loop moves on.
    for (const char *kind : {"test", "run"}) {
        const QString trigger = QString::fromLatin1(kind) == QLatin1String("run") ? QStringLiteral("manual")
                                                                                  : QStringLiteral("test");
        server.route(QStringLiteral("POST"), QStringLiteral("/agents/(\\d+)/") + QString::fromLatin1(kind),
                     [store, trigger](const DemoRequest &r) {
                         Json *agent = rowById(store->agents, r.capturedId());
                         if (!agent)
                             return DemoReply::fail(404, QStringLiteral("Agent not found"));
                         // Checked before a run is made, so no run id is spent and no counter
                         // changes. The seeded agent 5 has an empty list and is answered with 422
                         // until it is given a recipient.
                         if (models::member(*agent, "recipients").empty())
                             return DemoReply::fail(422, QStringLiteral("The agent has no recipients"));
                         // The two zeros only fill the day and hour, since the next line puts in
                         // the current time. The first run after the seed gets id 46, and with it
                         // 4 credits, 2542 ms and job 4046.
                         Json run = runOf(store->nextRunId++, *agent, QStringLiteral("success"), trigger, 0, 0);
                         run["run_at"] = nowText();
                         // Added at the front because the list route pages through the runs in
                         // stored order, so a fresh run appears at the top of the first page. The
                         // agent's own counters are then updated to match, for a test as well as
                         // for a real run.
                         store->runs.prepend(run);
                         (*agent)["runs_count"] = models::asInt((*agent)["runs_count"]) + 1;
                         (*agent)["last_run_at"] = nowText();
                         (*agent)["last_run_status"] = "success";
                         return DemoReply::ok(run);
                     });
    }
    // A run must pass both filters, and filtering comes before paging, so the pages are cut from
    // the matching runs alone: 20 to a page unless the query asks for another size, with 100 as
    // the limit.
    server.route(QStringLiteral("GET"), QStringLiteral("/agents/runs"), [store](const DemoRequest &r) {
        QList<Json> kept;
        for (const Json &run : store->runs)
            if (matches(run, "agent_id", r.queryText("agent_id")) && matches(run, "status", r.queryText("status")))
                kept.append(run);
        return DemoReply::page(r, kept, 20, 100);
    });
    server.route(QStringLiteral("GET"), QStringLiteral("/agents/runs/(\\d+)"), [store](const DemoRequest &r) {
        // The runs are a QList rather than a JSON array, so rowById() does not fit and the list is
        // searched here.
        for (const Json &run : store->runs)
            if (models::asInt(models::member(run, "id")) == r.capturedId())
                return DemoReply::ok(run);
        return DemoReply::fail(404, QStringLiteral("Run not found"));
    });
}

// AI-built reports: five seeded reports whose runs return blocks of every kind,
// an AI conversation per report that renames it, delivery schedules, and the
// company's users offered as recipients.
#include "demo_collection.h"
#include "demo_seed.h"

#include "models/readers.h"

#include <QHash>
#include <QRandomGenerator>
#include <memory>

namespace {

// The row starts with both counts at zero. registerReportsRoutes fills in block_count once the
// blocks are built, and countSchedules sets schedule_count from the stored schedules. The hash
// goes through textOrNull because a seed may have none, as the draft one does.
Json reportRow(const char *name, const char *description, const char *status, const char *hash, qint64 creator)
{
    Json row = Json::object();
    row["name"] = name;
    row["description"] = description;
    row["status"] = status;
    row["access_hash"] = textOrNull(hash);
    row["block_count"] = 0;
    row["schedule_count"] = 0;
    row["created_by"] = creator;
    return row;
}

// One block of a run: the kind tells which display the data is meant for, and the data is an array
// of row objects. Even a metric card wraps its single object in an array.
Json block(const char *label, const char *kind, Json data)
{
    Json b = Json::object();
    b["label"] = label;
    b["object_type"] = kind;
    b["data"] = std::move(data);
    return b;
}

Json rowsOf(std::initializer_list<Json> rows)
{
    Json list = Json::array();
    for (const Json &row : rows)
        list.push_back(row);
    return list;
}

// Builds a two-column row whose column names vary by chart, so pair("stage", "New", "leads", 42)
// gives {"stage": "New", "leads": 42}.
Json pair(const char *labelKey, const Json &label, const char *valueKey, const Json &value)
{
    Json row = Json::object();
    row[labelKey] = label;
    row[valueKey] = value;
    return row;
}

Json monthRow(const char *month, qint64 revenue, qint64 cost)
{
    Json row = Json::object();
    row["month"] = month;
    row["revenue"] = revenue;
    row["cost"] = cost;
    return row;
}

// The figures are tied together by hand: the twelve revenue values add up to total_revenue,
// 48250000, and dividing that by 312 orders gives the average of 154647.44. Change one and the
// others must follow. The server argument is unused, but the signature has to match the blocks
// pointer in ReportSeed.
Json salesBlocks(const DemoServer &)
{
    Json metric = Json::object();
    metric["total_revenue"] = 48250000;
    metric["orders"] = 312;
    metric["average_order"] = 154647.44;
    Json months = Json::array();
    const char *names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const qint64 revenue[] = {3100000, 2850000, 3900000, 4100000, 4420000, 3980000,
                              3600000, 3750000, 4380000, 4700000, 5020000, 4450000};
    // Cost is 62 percent of revenue in whole numbers. Multiplying before dividing keeps the
    // integer division from losing the fraction: 3100000 * 62 / 100 gives 1922000, whereas 62 /
    // 100 first would give 0.
    for (int i = 0; i < 12; ++i)
        months.push_back(monthRow(names[i], revenue[i], revenue[i] * 62 / 100));
    Json trend = Json::array();
    for (int i = 0; i < 12; ++i) {
        Json row = Json::object();
        // The month is packed as a number, year times 100 plus month, so i = 0 gives 202601 and i
        // = 11 gives 202612. Plain addition works only because the loop stays within one year.
        row["year_month"] = 202601 + i;
        row["amount"] = revenue[i];
        trend.push_back(row);
    }
    Json top = rowsOf({});
    const char *products[] = {"Corner sofa Sevan", "Oak dining table", "Walnut wardrobe", "Velvet armchair",
                              "Kitchen worktop (granite)", "Mattress 160x200"};
    const qint64 sold[] = {48, 36, 21, 64, 17, 90};
    const qint64 amount[] = {19200000, 9720000, 8190000, 6400000, 5950000, 8100000};
    for (int i = 0; i < 6; ++i) {
        Json row = Json::object();
        row["product_name"] = products[i];
        row["units_sold"] = sold[i];
        row["revenue_amd"] = amount[i];
        // The divisor 57560000 is the sum of the six amounts above, so the shares add up to about
        // 100; it must change with them. The share is stored as text with one decimal: 19200000
        // becomes "33.4".
        row["share_pct"] = QString::number(amount[i] * 100.0 / 57560000, 'f', 1).toStdString();
        top.push_back(row);
    }
    return rowsOf({block("Totals of the year", "metric_card", rowsOf({metric})),
                   block("Revenue and cost by month", "bar_chart", months),
                   block("Revenue trend", "line_chart", trend), block("Top products", "list", top)});
}

Json customerBlocks(const DemoServer &)
{
    Json statuses = Json::array();
    const char *names[] = {"New", "Contacted", "Qualified", "Proposal sent", "Negotiation", "Won", "Lost", "On hold"};
    const int counts[] = {42, 35, 28, 19, 12, 57, 23, 8};
    for (int i = 0; i < 8; ++i)
        statuses.push_back(pair("status", names[i], "customers", counts[i]));
    Json sources = rowsOf({pair("source", "Instagram", "leads", 64), pair("source", "Facebook", "leads", 41),
                           pair("source", "Website form", "leads", 37), pair("source", "Referral", "leads", 22),
                           pair("source", "Walk-in", "leads", 15)});
    Json cities = rowsOf({});
    const char *city[] = {"Yerevan", "Gyumri", "Vanadzor", "Abovyan", "Ejmiatsin"};
    const int customers[] = {168, 31, 19, 12, 9};
    for (int i = 0; i < 5; ++i) {
        Json row = Json::object();
        row["city"] = city[i];
        row["customers"] = customers[i];
        // Dates step back three days per city, giving 1, 4, 7, 10 and 13 days ago, so they stay
        // recent whenever the server starts.
        row["last_order"] = daysAgo(i * 3 + 1).toStdString();
        // The note is null in every row, so the list has a column with no value at all.
        row["note"] = nullptr;
        cities.push_back(row);
    }
    return rowsOf({block("Customers by status", "pie_chart", statuses), block("Leads by source", "donut_chart", sources),
                   block("Customers by city", "list", cities)});
}

Json leadBlocks(const DemoServer &)
{
    Json stages = rowsOf({pair("stage", "New", "leads", 42), pair("stage", "Contacted", "leads", 35),
                          pair("stage", "Qualified", "leads", 28), pair("stage", "Proposal", "leads", 19),
                          pair("stage", "Won", "leads", 11)});
    Json daily = Json::array();
    // Counts down so that rows run from the oldest day to today, 30 in all. The remainders vary
    // the numbers without randomness: d = 29 gives 3 + 203 % 9 = 8 new leads and 145 % 4 = 1
    // converted. New leads stay within 3 to 11 and converted within 0 to 3, so conversions never
    // exceed new leads.
    for (int d = 29; d >= 0; --d) {
        Json row = Json::object();
        row["day"] = QDate::currentDate().addDays(-d).toString(QStringLiteral("MMM d")).toStdString();
        row["new_leads"] = 3 + (d * 7) % 9;
        row["converted"] = (d * 5) % 4;
        daily.push_back(row);
    }
    // A block whose query failed: its data is an empty array and it carries an extra error key,
    // which the other blocks lack. The rest of the report still comes back as usual.
    Json failed = block("Conversion by owner", "bar_chart", Json::array());
    failed["error"] = "The query took too long. Try a shorter period.";
    return rowsOf({block("Pipeline stages", "bar_chart", stages), block("New and converted leads per day", "area_chart", daily),
                   failed});
}

Json teamBlocks(const DemoServer &)
{
    Json people = Json::array();
    const char *names[] = {"Anahit Sargsyan", "Aram Petrosyan", "Lilit Hakobyan", "Davit Grigoryan"};
    const qint64 deals[] = {14, 22, 9, 17};
    const qint64 calls[] = {61, 88, 45, 70};
    const qint64 tasks[] = {33, 41, 28, 36};
    for (int i = 0; i < 4; ++i) {
        Json row = Json::object();
        row["employee"] = names[i];
        row["deals_won"] = deals[i];
        row["calls_made"] = calls[i];
        row["tasks_done"] = tasks[i];
        people.push_back(row);
    }
    // The same rows feed both blocks, so the chart and the table cannot disagree.
    return rowsOf({block("Activity by employee", "bar_chart", people), block("Team table", "list", people)});
}

// The payments report as of the seeded records: what the transactions and
// orders lists show, in drams.
Json financeBlocks(const DemoServer &server)
{
    // Keeps only the rows in AMD, since the sums below add amounts without converting them. A
    // collection that is not found yields no rows, which leaves its totals at zero, so the
    // transactions and orders must be in place before this runs.
    const auto recordsOf = [&server](const char *kind) {
        const DemoCollection *records = server.findCollection(QStringLiteral("/customer-interactions/") + QLatin1String(kind));
        return records ? records->where([](const Json &row) { return models::asString(row["currency"]) == u"AMD"; })
                       : DemoCollection::Rows();
    };
    double paid = 0;
    double pending = 0;
    double refunded = 0;
    // Only three combinations count: completed payments, pending payments and completed refunds. A
    // failed payment or a pending refund, for instance, is left out of every sum. Refunds are kept
    // as their own figure and are not subtracted from paid.
    for (const Json &t : recordsOf("transactions")) {
        const QString type = models::asString(t["transaction_type"]);
        const QString status = models::asString(t["status"]);
        const double amount = models::asDouble(t["amount"]);
        if (type == u"payment" && status == u"completed")
            paid += amount;
        else if (type == u"payment" && status == u"pending")
            pending += amount;
        else if (type == u"refund" && status == u"completed")
            refunded += amount;
    }
    double outstanding = 0;
    qint64 invoices = 0;
    // Canceled orders are skipped entirely. A refunded order still counts as an invoice, but its
    // amount due does not add to what is outstanding.
    for (const Json &order : recordsOf("orders")) {
        if (models::asString(order["status"]) == u"canceled")
            continue;
        ++invoices;
        if (models::asString(order["payment_status"]) != u"refunded")
            outstanding += models::asDouble(order["amount_due"]);
    }
    Json payments = rowsOf({pair("state", "Paid", "amount", paid), pair("state", "Pending", "amount", pending),
                            pair("state", "Outstanding", "amount", outstanding),
                            pair("state", "Refunded", "amount", refunded)});
    Json totals = Json::object();
    totals["received_amd"] = paid;
    totals["outstanding_amd"] = outstanding;
    totals["invoices"] = invoices;
    Json weeks = Json::array();
    for (int w = 1; w <= 10; ++w) {
        Json row = Json::object();
        row["week"] = QString(QStringLiteral("W") + QString::number(w));
        row["target"] = 3000000;
        // The remainder keeps the actual value from 2400000 up to just under 3700000, so the line
        // crosses the target of 3000000 both ways: week 3 gives 3510000 and week 4 wraps round to
        // 2580000.
        row["actual"] = 2400000 + (w * 370000) % 1300000;
        weeks.push_back(row);
    }
    return rowsOf({block("Payments by state", "donut_chart", payments), block("Money in", "metric_card", rowsOf({totals})),
                   block("Revenue against target", "line_chart", weeks)});
}

struct ReportSeed {
    const char *name;
    const char *description;
    const char *status;
    const char *hash;
    qint64 creator;
    // Builds the report's blocks. It is called once per seed at registration, with the server
    // passed in for builders that read other collections, as financeBlocks does.
    Json (*blocks)(const DemoServer &);
};

// The order matters: registration attaches schedules and AI turns to ids 1 and 2, expecting them
// to be the first two entries here. Moving an entry would hand them to another report.
const ReportSeed kReports[] = {
    {"Sales 2026", "Revenue, cost and the best-selling products of the year", "active", "sales2026x7", 1, salesBlocks},
    {"Customer base", "Statuses, lead sources and cities", "active", "cust-base-41", 2, customerBlocks},
    {"Lead pipeline", "Stages and daily flow of the last 30 days", "draft", nullptr, 3, leadBlocks},
    {"Team performance", "", "active", "team-77q", 1, teamBlocks},
    {"Payments overview", "Paid, pending and overdue money", "paused", "pay-ov-2", 4, financeBlocks},
};

Json turn(const char *role, const QString &content)
{
    Json t = Json::object();
    t["role"] = role;
    t["content"] = content;
    return t;
}

// A random 64-bit number written in base 36, so at most 13 digits and lowercase letters.
// Uniqueness is not checked against existing reports.
QString newHash()
{
    return QString::number(QRandomGenerator::global()->generate64(), 36);
}

// What the shared state of the area holds between requests.
struct ReportsState {
    QHash<qint64, Json> blocks;       // report id -> its run's blocks
    QHash<qint64, Json> history;      // report id -> AI turns
    QHash<qint64, Json> schedules;    // report id -> schedules
    qint64 nextScheduleId = 1;
};

// Takes the next id from the shared state, so ids are unique across all reports and are not reused
// after a deletion. The next run is set from one day ahead and the given hour, whatever the
// frequency.
Json schedule(ReportsState &state, const QString &frequency, int hour, Json dayOfWeek, Json dayOfMonth, Json recipients,
              bool active)
{
    Json s = Json::object();
    s["id"] = state.nextScheduleId++;
    s["frequency"] = frequency;
    s["hour_of_day"] = hour;
    s["day_of_week"] = std::move(dayOfWeek);
    s["day_of_month"] = std::move(dayOfMonth);
    s["recipient_user_ids"] = std::move(recipients);
    s["is_active"] = active;
    s["next_run_at"] = daysFromNow(1, hour);
    return s;
}

// Call it after every change to a report's schedules. A report without an entry counts as zero,
// and an id with no row is ignored.
void countSchedules(DemoCollection &reports, const ReportsState &state, qint64 id)
{
    if (Json *row = reports.find(id))
        (*row)["schedule_count"] = state.schedules.value(id, Json::array()).size();
}

} // namespace

void registerReportsRoutes(DemoServer &server)
{
    // The handlers below outlive this function, so each one that needs the state holds a shared
    // pointer to it. The collection and the server are captured by reference and must therefore
    // live as long as the routes.
    const auto state = std::make_shared<ReportsState>();
    DemoCollection &reports = server.collection(QStringLiteral("/reports"), QStringLiteral("reports"),
                                                QStringLiteral("Report"));
    reports.paged = false;
    reports.addsToFront = true;
    DemoData &data = server.data();
    for (const ReportSeed &seed : kReports) {
        Json &row = reports.add(reportRow(seed.name, seed.description, seed.status, seed.hash, seed.creator));
        const qint64 id = models::asInt(row["id"]);
        // Blocks are built here and only stored afterwards, so the payments report is a snapshot
        // of the records at registration; later changes to transactions or orders do not reach it.
        state->blocks.insert(id, seed.blocks(server));
        row["block_count"] = state->blocks.value(id).size();
        state->history.insert(id, Json::array());
    }
    // Each frequency fills only the day field it uses: weekly sets day_of_week, monthly sets
    // day_of_month, and daily leaves both null. The monthly one holds its recipients as a string
    // of JSON text, while the others hold arrays.
    state->schedules.insert(1, rowsOf({schedule(*state, QStringLiteral("weekly"), 9, 1, nullptr, rowsOf({1, 2}), true),
                                       schedule(*state, QStringLiteral("monthly"), 8, nullptr, 1, "[1, 4]", true)}));
    state->schedules.insert(2, rowsOf({schedule(*state, QStringLiteral("daily"), 18, nullptr, nullptr, rowsOf({3}), false)}));
    for (qint64 id = 1; id <= 5; ++id)
        countSchedules(reports, *state, id);
    state->history[1].push_back(turn("user", QStringLiteral("Add a table of the top products")));
    state->history[1].push_back(turn("assistant", QStringLiteral("Added the table.")));

    // Searches the users at the time of each call, so a changed name shows up in the next listing.
    // An unknown id gives two empty strings.
    const auto creatorOf = [&data](qint64 userId) {
        for (const DemoUser &u : data.users) {
            if (u.id == userId)
                return std::make_pair(u.firstName, u.lastName);
        }
        return std::make_pair(QString(), QString());
    };
    // Adds the creator's names to a copy, so the stored row keeps only created_by and the names
    // cannot go stale there.
    reports.presentListed = [creatorOf](const Json &row, const DemoRequest &) {
        Json shown = row;
        const auto [first, last] = creatorOf(models::asInt(models::member(row, "created_by")));
        shown["first_name"] = first;
        shown["last_name"] = last;
        return shown;
    };
    // Acts only on creation and leaves edits alone. The message becomes the description in full
    // and the name cut to 48 characters. The row must already have its id, since the blocks and
    // history are stored under it. Whatever was asked for, the new report gets the sales blocks.
    // Without a signed-in user the creator falls back to id 1.
    reports.write = [state, &server](Json &row, const DemoRequest &r, bool creating) {
        if (!creating)
            return;
        const QString message = textOf(r.body, "message").trimmed();
        const qint64 id = models::asInt(row["id"]);
        row["name"] = message.left(48);
        row["description"] = message;
        row["status"] = "draft";
        row["access_hash"] = newHash();
        row["created_by"] = r.user ? r.user->id : 1;
        row["schedule_count"] = 0;
        Json made = salesBlocks(server);
        state->blocks.insert(id, made);
        row["block_count"] = made.size();
        state->history.insert(id, rowsOf({turn("user", message), turn("assistant", QStringLiteral("Report created."))}));
    };
    // Trims the message just as the write handler does, so text made only of spaces is turned down
    // instead of producing a report with an empty name. Other verbs pass.
    reports.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        if (verb == DemoVerb::Create && textOf(r.body, "message").trimmed().isEmpty())
            return DemoReply::fail(422, QStringLiteral("Describe the report first"));
        return std::nullopt;
    };

    server.route(QStringLiteral("POST"), QStringLiteral("/reports/(\\d+)/run"), [&reports, state](const DemoRequest &r) {
        const qint64 id = r.capturedId();
        if (!reports.find(id))
            return DemoReply::fail(404, QStringLiteral("Report not found"));
        Json result = Json::object();
        // A run returns the stored blocks unchanged, so repeated runs differ only in the duration,
        // a made-up value from 180 to 1079.
        result["blocks"] = state->blocks.value(id, Json::array());
        result["duration_ms"] = 180 + QRandomGenerator::global()->bounded(900);
        return DemoReply::ok(result);
    });
    // An unknown report gets an empty array here, not a 404.
    server.route(QStringLiteral("GET"), QStringLiteral("/reports/(\\d+)/ai-history"), [state](const DemoRequest &r) {
        return DemoReply::ok(state->history.value(r.capturedId(), Json::array()));
    });
    // Checks go in order: the report exists, the user may edit it, the message is not blank.
    // Nothing is changed until all three pass. The update alters the name and the history but
    // leaves the blocks as they were.
    server.route(QStringLiteral("POST"), QStringLiteral("/reports/(\\d+)/ai-update"), [&reports, state](const DemoRequest &r) {
        const qint64 id = r.capturedId();
        Json *row = reports.find(id);
        if (!row)
            return DemoReply::fail(404, QStringLiteral("Report not found"));
        if (!r.allows(QStringLiteral("reports.edit")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to edit reports"));
        const QString message = textOf(r.body, "message").trimmed();
        if (message.isEmpty())
            return DemoReply::fail(422, QStringLiteral("Say what to change"));
        // The AI names the report after the last change asked for.
        const QString base = textOf(*row, "name").section(QStringLiteral(" — "), 0, 0);
        (*row)["name"] = QString(base + QStringLiteral(" — ") + message.left(32));
        state->history[id].push_back(turn("user", message));
        state->history[id].push_back(turn("assistant", QString(QStringLiteral("Done: ") + message)));
        return DemoReply::ok();
    });

    const QString schedulesPath = QStringLiteral("/reports/(\\d+)/schedules");
    server.route(QStringLiteral("GET"), schedulesPath, [state](const DemoRequest &r) {
        return DemoReply::ok(state->schedules.value(r.capturedId(), Json::array()));
    });
    server.route(QStringLiteral("POST"), schedulesPath, [&reports, state](const DemoRequest &r) {
        const qint64 id = r.capturedId();
        if (!reports.find(id))
            return DemoReply::fail(404, QStringLiteral("Report not found"));
        const Json &ids = models::member(r.body, "recipient_user_ids");
        if (!ids.is_array() || ids.empty())
            return DemoReply::fail(422, QStringLiteral("Choose at least one recipient"));
        QString frequency = textOf(r.body, "frequency");
        // Any other value, including a missing one, is treated as weekly.
        if (frequency != u"daily" && frequency != u"monthly")
            frequency = QStringLiteral("weekly");
        Json s = schedule(*state, frequency, int(models::asInt(models::member(r.body, "hour_of_day"))),
                          models::member(r.body, "day_of_week"), models::member(r.body, "day_of_month"), ids, true);
        // Indexing creates an empty entry for a report that has had no schedules yet. That entry
        // is not an array, so it is made one before the new schedule is appended.
        Json &list = state->schedules[id];
        if (!list.is_array())
            list = Json::array();
        list.push_back(s);
        countSchedules(reports, *state, id);
        return DemoReply::ok(s);
    });
    server.route(QStringLiteral("DELETE"), QStringLiteral("/reports/(\\d+)/schedules/(\\d+)"),
                 [&reports, state](const DemoRequest &r) {
                     const qint64 id = r.capturedId();
                     Json &list = state->schedules[id];
                     Json kept = Json::array();
                     for (const Json &s : list) {
                         // The first captured id is the report and the second the schedule.
                         // Everything but that schedule is copied over in order, so deleting one
                         // that is already gone changes nothing and still succeeds.
                         if (models::asInt(models::member(s, "id")) != r.capturedId(2))
                             kept.push_back(s);
                     }
                     list = kept;
                     countSchedules(reports, *state, id);
                     return DemoReply::ok();
                 });
}

// The batches of changes the AI assistant executed on the company's data,
// with their items (parameters, SQL, results) and the counters by outcome.
// Read-only.
#include "demo_server.h"
#include "demo_seed.h"

#include <memory>

namespace {

// A row of kBatches holds what can't be computed: the request text, the outcome, the age and the
// person. registerChangeBatchesRoutes derives the id, uuid and counters from the row's position
// and status.
struct BatchSeed {
    const char *message;
    // Drives the counters: the loop below tells "failed", "partial" and "pending" apart and treats
    // other values as a full success. The stats route builds its key from the same text.
    const char *status;
    int daysOld;
    // Null together with last when no person stands behind the batch; the email then falls back to
    // the assistant's address.
    const char *first;
    const char *last;
};

// The position of a row fixes its id, starting at 1, and with it the uuid and the number of items.
// Inserting a row in the middle renumbers the rows after it; appending leaves them as they are.
const BatchSeed kBatches[] = {
    {"Raise the prices of all kitchen chairs by 5%", "completed", 0, "Anahit", "Sargsyan"},
    {"Move the lamps of the old catalogue to the \"Lighting\" category", "partial", 1, "Karen", "Sargsyan"},
    {"Delete the duplicate contacts created on Monday", "failed", 1, "Anahit", "Sargsyan"},
    {"Mark the orders delivered yesterday as completed", "completed", 2, "Lilit", "Hakobyan"},
    {"Tag the customers from Gyumri with \"gyumri\"", "completed", 3, nullptr, nullptr},
    {"Create a follow-up task for every lead without an answer", "pending", 0, "Karen", "Sargsyan"},
    {"Set the stock of the walnut shelves to 12", "completed", 5, "Lilit", "Hakobyan"},
    {"Translate the new textile categories", "partial", 6, nullptr, nullptr},
    {"Close the tasks of the spring campaign", "completed", 8, "Anahit", "Sargsyan"},
    {"Lower the price of the blue towels to 4,500 AMD", "failed", 9, "Karen", "Sargsyan"},
    {"Assign the new leads of the web shop to Lilit", "completed", 11, "Anahit", "Sargsyan"},
    {"Archive the customers without an order since 2022", "partial", 14, "Lilit", "Hakobyan"},
};

// Builds one item row for itemsOf. The JSON arguments are taken by value, so that the temporaries
// built at the call can be moved into the row.
Json item(int index, const char *action, const char *status, const char *description, const char *type, int entityId,
          Json params, const char *sql, Json sqlParams, const char *result, Json resultData, int daysOld)
{
    Json row = Json::object();
    row["item_index"] = index;
    row["action"] = action;
    row["status"] = status;
    row["description"] = description;
    row["entity_type"] = type;
    // An id of 0 means that the item points to no entity and is stored as JSON null, as for the
    // skipped items.
    row["entity_id"] = entityId > 0 ? Json(entityId) : Json();
    // Parameters come as a text holding JSON, as the server keeps them.
    row["params"] = QString::fromUtf8(json::dump(params));
    row["sql_executed"] = textOrNull(sql);
    row["sql_params"] = std::move(sqlParams);
    row["result_message"] = result;
    row["result_data"] = std::move(resultData);
    row["executed_at"] = daysAgo(daysOld, 10);
    return row;
}

// The items of one batch, as many as its counters say, in the batch's outcome.
Json itemsOf(const Json &batch, int seed)
{
    // The counters are read back from the batch instead of being computed again, so the list
    // follows the numbers that the batch reports.
    const int total = int(models::asInt(models::member(batch, "total_items")));
    const int failed = int(models::asInt(models::member(batch, "failed_items")));
    const int skipped = int(models::asInt(models::member(batch, "skipped_items")));
    const int daysOld = seed % 5;
    Json items = Json::array();
    for (int i = 0; i < total; ++i) {
        // Ids of different batches can't meet: a batch has at most 5 items and the ids step by 7
        // per batch. Batch 1 has 107 to 109, batch 2 starts at 114.
        const int id = 100 + seed * 7 + i;
        // Successes come first, then failures, then skipped items. Batch 2 has 4 items with 1
        // failed and 1 skipped, so indexes 0 and 1 succeed, 2 fails and 3 is skipped.
        const char *status = i < total - failed - skipped ? "success" : i < total - skipped ? "failed" : "skipped";
        // Compared as a QString below, because == on two char pointers would compare addresses and
        // not the text.
        const QString status_ = QString::fromLatin1(status);
        // The outcome alone picks one of three fixed templates; the batch's own message plays no
        // part. In each template with SQL, the parameter array must keep the order of $1, $2, $3
        // in the statement.
        if (status_ == u"success")
            items.push_back(item(i, "update_product", status, "Price raised by 5%", "product", id,
                                 Json::object({{"price", 10500 + i * 500}, {"currency", "AMD"}}),
                                 "UPDATE products SET price = $1 WHERE id = $2 AND company_id = $3",
                                 Json::array({10500 + i * 500, id, 1}), "Updated 1 row",
                                 Json::object({{"id", id}, {"old_price", 10000 + i * 500}, {"note", nullptr}}), daysOld));
        else if (status_ == u"failed")
            items.push_back(item(i, "delete_contact", status, "Duplicate of an older contact", "contact", id,
                                 Json::object({{"id", id}, {"reason", "duplicate"}}), "DELETE FROM contacts WHERE id = $1",
                                 Json::array({id}), "The contact has open orders and cannot be deleted", Json(), daysOld));
        else
            items.push_back(item(i, "update_category", status, "Already in the category", "category", 0,
                                 Json::object({{"name", "Lighting"}}), nullptr, Json(), "Nothing to change", Json(), daysOld));
    }
    return items;
}

} // namespace

// Builds the batches once at registration; the three routes then read that list and don't change
// it.
void registerChangeBatchesRoutes(DemoServer &server)
{
    using namespace demo_method;
    // The handlers run after this function has returned, so each holds a copy of the shared
    // pointer that keeps the list alive.
    auto batches = std::make_shared<QList<Json>>();
    int id = 1;
    for (const BatchSeed &seed : kBatches) {
        Json batch = Json::object();
        batch["id"] = id;
        // The id is padded with zeros to 4 and 2 digits, which keeps the uuid at its usual length
        // for ids up to 99: batch 3 has 0003 in the second group and ends in 03.
        batch["batch_uuid"] = QStringLiteral("7c1e4b2a-%1-4f0d-9a3e-5b6c7d8e9f%2").arg(id, 4, 10, QLatin1Char('0')).arg(id, 2, 10, QLatin1Char('0'));
        batch["ai_message"] = seed.message;
        batch["status"] = seed.status;
        const QString status = QString::fromLatin1(seed.status);
        // Gives 2 to 5 items: id 4 has 2, id 3 has 5. The lower bound matters, since a partial
        // batch takes one failed and one skipped item from the total and must not go below zero.
        const int total = 2 + id % 4;
        const int failed = status == u"failed" ? total : status == u"partial" ? 1 : 0;
        const int skipped = status == u"partial" ? 1 : 0;
        batch["total_items"] = total;
        // A pending batch reports zero for all three outcomes while total_items still tells how
        // many items it has.
        batch["success_items"] = status == u"pending" ? 0 : total - failed - skipped;
        batch["failed_items"] = failed;
        batch["skipped_items"] = skipped;
        batch["first_name"] = textOrNull(seed.first);
        batch["last_name"] = textOrNull(seed.last);
        batch["email"] = seed.first ? "anahit@ararat-home.am" : "assistant@ararat-home.am";
        batch["created_at"] = daysAgo(seed.daysOld, 9 + id % 8);
        // The explicit Json gives both branches of the conditional the same type; a pending batch
        // gets null.
        batch["executed_at"] = status == u"pending" ? Json() : Json(daysAgo(seed.daysOld, 10 + id % 8));
        batches->append(batch);
        ++id;
    }

    server.route(GET, QStringLiteral("/change-batches"), [batches](const DemoRequest &r) {
        const QString status = r.queryText("status");
        const QString search = r.queryText("search");
        QList<Json> rows;
        for (const Json &batch : *batches) {
            // An empty status or search switches that filter off; when both are given, a batch
            // must pass both. The status has to match exactly, while the search looks through the
            // three named fields.
            if ((status.isEmpty() || textOf(batch, "status") == status)
                && (search.isEmpty() || containsSearch(batch, search, {"ai_message", "first_name", "last_name"})))
                rows.append(batch);
        }
        return DemoReply::page(r, rows, 25, 100);
    });

    server.route(GET, QStringLiteral("/change-batches/stats"), [batches](const DemoRequest &) {
        // The zeros do two jobs: they make a counter appear even when nothing matches, and they
        // decide which outcomes are counted at all.
        Json stats = Json::object({{"total_batches", batches->size()}, {"completed_batches", 0}, {"partial_batches", 0},
                                   {"failed_batches", 0}});
        for (const Json &batch : *batches) {
            const std::string key = textOf(batch, "status").toStdString() + "_batches";
            // A pending batch gives "pending_batches", which is not among the keys, so it counts
            // in the total alone. The seeds give 12 in total: 6 completed, 3 partial, 2 failed and
            // 1 pending.
            if (stats.contains(key))
                stats[key] = stats[key].get<int>() + 1;
        }
        return DemoReply::ok(stats);
    });

    // The items are not stored: itemsOf builds them for each request from the batch's counters and
    // id. An id that no batch has ends in a 404.
    server.route(GET, QStringLiteral("/change-batches/(\\d+)/items"), [batches](const DemoRequest &r) {
        const qint64 wanted = r.capturedId();
        for (const Json &batch : *batches) {
            if (models::asInt(models::member(batch, "id")) == wanted)
                return DemoReply::okWith(Json::object({{"batch", batch}, {"items", itemsOf(batch, int(wanted))}}));
        }
        return DemoReply::fail(404, QStringLiteral("Batch not found"));
    });
}

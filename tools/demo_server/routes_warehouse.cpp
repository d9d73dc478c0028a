// The warehouse area: three warehouses holding stock of the catalogue's
// products, the journal of stock movements, transfers in every status and the
// company's locations with their phones. Posted movements and shipped or
// received transfers change the stock.
#include "demo_collection.h"
#include "demo_seed.h"

#include <memory>
#include <optional>

using namespace models;

namespace {

// Keeps stock, movements and transfers in memory and serves them through the demo server's routes.
// registerWarehouseRoutes makes one shared WarehouseState, fills it through seedStock and
// transferRow, and lets the handlers share it. Quantities change in move, which finds the row
// through itemFor and writes a journal entry in the same step, so the stock and the journal stay
// in line. Locations and warehouses live in server collections with hooks, and their names are
// joined in when a row is shown. The products collection must exist before seeding runs, or the
// stock stays empty.
struct WarehouseState {
    // Rows are created by itemFor alone, which searches before it appends, and that keeps each
    // pair unique. A pair that was never touched has no row at all.
    Json items = Json::array();       // one per product and warehouse
    // The order is that of posting, because move inserts at the front. Nothing sorts by
    // performed_at.
    Json movements = Json::array();   // newest first
    // New transfers are appended here, the opposite of movements, so the list route walks the
    // array backwards.
    Json transfers = Json::array();
    // The counters only go up, so an id is not given out again after a deleted warehouse has taken
    // its stock items with it.
    qint64 nextItem = 1;
    qint64 nextMovement = 1;
    qint64 nextTransfer = 1;
};

// The collection is looked up on each call. When it is not registered the result is empty, so
// callers simply loop over nothing.
DemoCollection::Rows productsOf(DemoServer &server)
{
    DemoCollection *products = server.findCollection(QStringLiteral("/products"));
    if (!products)
        return {};
    return products->where([](const Json &) { return true; });
}

// Null means either that there is no products collection or that it has no such id. Callers treat
// both as an unknown product: the write routes refuse or skip it, and the read routes show a null
// name.
const Json *productById(DemoServer &server, qint64 id)
{
    DemoCollection *products = server.findCollection(QStringLiteral("/products"));
    return products ? products->find(id) : nullptr;
}

// The write routes registered by hand return this before they look anything up, so a caller
// without the right cannot tell from the reply whether a row exists.
DemoReply denied() { return DemoReply::fail(403, QStringLiteral("You do not have permission for this action")); }

// The stock item of a product in a warehouse, made empty when there is none.
Json &itemFor(WarehouseState &state, qint64 warehouseId, qint64 productId)
{
    // Searching first is what prevents a second row for the same pair. The returned reference lets
    // callers edit the stored item in place.
    for (Json &item : state.items) {
        if (asInt(item["warehouse_id"]) == warehouseId && asInt(item["product_id"]) == productId)
            return item;
    }
    Json item = Json::object();
    item["id"] = state.nextItem++;
    item["warehouse_id"] = warehouseId;
    item["product_id"] = productId;
    item["quantity"] = 0;
    item["reserved_quantity"] = 0;
    // While the level is null, shownItem cannot report low stock for this item, only out_of_stock
    // or in_stock.
    item["reorder_level"] = nullptr;
    item["reorder_quantity"] = nullptr;
    item["bin_location"] = "";
    item["cost_price"] = nullptr;
    item["notes"] = "";
    state.items.push_back(item);
    // This returns the stored copy and not the local one. Appending can reallocate the array, so a
    // reference from an earlier call must not be used after a call that may add another item.
    return state.items.back();
}

// Changes a stock quantity by `delta` and writes the movement into the journal.
void move(WarehouseState &state, qint64 warehouseId, qint64 productId, qint64 delta, const QString &kind,
          const QString &reference, const QString &at, qint64 userId)
{
    Json &item = itemFor(state, warehouseId, productId);
    const qint64 before = asInt(item["quantity"]);
    // Stock cannot go below zero. With 3 in stock and a delta of -5, the quantity becomes 0.
    const qint64 after = std::max<qint64>(0, before + delta);
    item["quantity"] = after;
    Json m = Json::object();
    m["id"] = state.nextMovement++;
    m["warehouse_id"] = warehouseId;
    m["product_id"] = productId;
    m["movement_type"] = kind;
    // The change that really took place is recorded, not the one asked for: in the case of 3 in
    // stock and a delta of -5 this is -3. That way before plus delta equals after in every entry.
    m["quantity_delta"] = after - before;
    m["quantity_before"] = before;
    m["quantity_after"] = after;
    // An empty reference is stored as null, so movements without a document carry no empty text.
    m["reference_number"] = reference.isEmpty() ? Json() : Json(reference);
    m["performed_at"] = at;
    m["performed_by"] = userId;
    // The newest entry must end up at the front, since the route that posts a movement replies
    // with front().
    state.movements.insert(state.movements.begin(), m);
}

Json warehouseRow(int id, const char *name, const char *code, qint64 locationId, qint64 managerId, bool isDefault,
                  const char *description)
{
    Json w = Json::object();
    w["id"] = id;
    w["warehouse_name"] = name;
    w["warehouse_code"] = code;
    w["location_id"] = locationId;
    w["manager_user_id"] = managerId;
    w["is_default"] = isDefault;
    w["is_active"] = true;
    w["description"] = description;
    return w;
}

// The seed data passes 0 as the id, and seedLocations replaces it with a real one. The extension
// may be nullptr because it goes through textOrNull.
Json phone(qint64 id, const char *number, const char *type, const char *extension, bool primary)
{
    Json p = Json::object();
    p["id"] = id;
    p["phone_number"] = number;
    p["phone_type"] = type;
    p["extension"] = textOrNull(extension);
    p["is_primary"] = primary;
    return p;
}

// The coordinates and the description go through textOrNull and may be left out. The other texts
// are assigned to JSON directly, so they must not be null pointers.
struct LocationSeed {
    const char *name;
    const char *type;
    const char *line1;
    const char *city;
    const char *postal;
    const char *lat;
    const char *lng;
    const char *description;
    bool primary;
};

// Phone ids come from one counter for all locations, so they are unique across the whole area. The
// five seeded phones take 1 to 5, and the next one posted gets 6. The counter is passed by
// reference so that the routes go on from there.
void seedLocations(DemoCollection &locations, qint64 &nextPhone)
{
    const LocationSeed seeds[] = {
        {"Head office", "headquarters", "Abovyan St 12", "Yerevan", "0001", "40.1811", "44.5136",
         "Sales floor and the company's offices.", true},
        {"Masis depot", "warehouse", "Araratyan highway 7", "Masis", "0802", "40.0676", "44.4353",
         "Goods in and out, weekdays 9:00 to 18:00.", false},
        {"Gyumri store", "store", "Rijkov St 31", "Gyumri", "3104", "", "", nullptr, false},
    };
    // Entry i belongs to seeds[i]. The two lists must keep the same order and length.
    const QList<QList<Json>> phones = {
        {phone(0, "+374 10 545454", "main", nullptr, true), phone(0, "+374 10 545455", "sales", "12", false)},
        {phone(0, "+374 236 42020", "main", nullptr, true)},
        {phone(0, "+374 312 55511", "main", nullptr, true), phone(0, "+374 99 555111", "whatsapp", nullptr, false)},
    };
    // The bound is written out, so a further location needs a new seed, a new list of phones and a
    // higher limit here.
    for (int i = 0; i < 3; ++i) {
        const LocationSeed &s = seeds[i];
        Json l = Json::object();
        l["location_name"] = s.name;
        l["location_type"] = s.type;
        l["address_line1"] = s.line1;
        l["address_line2"] = nullptr;
        l["city"] = s.city;
        l["state_province"] = nullptr;
        l["postal_code"] = s.postal;
        l["country"] = "Armenia";
        l["latitude"] = textOrNull(s.lat);
        l["longitude"] = textOrNull(s.lng);
        l["description"] = textOrNull(s.description);
        l["is_primary"] = s.primary;
        l["is_active"] = true;
        Json list = Json::array();
        // Each phone is copied on purpose: the list is const, and the id is set on the copy that
        // is stored.
        for (Json p : phones.at(i)) {
            p["id"] = nextPhone++;
            list.push_back(p);
        }
        l["phones"] = list;
        locations.add(l);
    }
}

// The stock, reorder levels and a few weeks of movements of every kind.
void seedStock(WarehouseState &state, DemoServer &server)
{
    // Without a products collection this is empty. Both loops below then do nothing, and the last
    // line still makes an empty item for product 101.
    const DemoCollection::Rows products = productsOf(server);
    int n = 0;
    for (const Json &p : products) {
        const qint64 id = asInt(p["id"]);
        const qint64 stock = asInt(p["stock_quantity"]);
        // About two thirds go to warehouse 1, rounded down. A stock of 10 gives 20 / 3 = 6 here,
        // and warehouse 2 then receives 10 - 6 + 6 = 10, if it gets this product at all.
        const qint64 main = stock * 2 / 3;
        move(state, 1, id, main, QStringLiteral("receive"), QStringLiteral("PO-%1").arg(2400 + n), daysAgo(40 - n), 1);
        // The item exists by now because move made it. The reference is used only until the next
        // call that can append an item.
        Json &item = itemFor(state, 1, id);
        // Every third product gets a level at or above its whole stock, so the low stock list has
        // something to show: with 6 received, the level is 6 and 6 <= 6 counts as low. The others
        // get a quarter, but at least 2, so 6 received gives a level of 2.
        item["reorder_level"] = n % 3 == 0 ? Json(std::max<qint64>(5, main)) : Json(std::max<qint64>(2, main / 4));
        item["reorder_quantity"] = 20;
        item["bin_location"] = QStringLiteral("A-%1").arg(n + 1);
        item["cost_price"] = asDouble(p["price"]) * 0.6;
        // Only products at even positions are kept in warehouse 2 as well, which leaves some
        // products in a single warehouse.
        if (n % 2 == 0) {
            move(state, 2, id, stock - main + 6, QStringLiteral("receive"), QStringLiteral("PO-%1").arg(2500 + n),
                 daysAgo(35 - n), 1);
            itemFor(state, 2, id)["reorder_level"] = 4;
            itemFor(state, 2, id)["bin_location"] = QStringLiteral("M-%1").arg(n / 2 + 1);
        }
        // The first five products also go to warehouse 3, with 3 to 7 units. The empty reference
        // ends up as null in the journal.
        if (n < 5)
            move(state, 3, id, 3 + n, QStringLiteral("receive"), QString(), daysAgo(30 - n), 2);
        ++n;
    }
    // Sales, returns, damage and counts on top of the receipts; a sale names one of the
    // customer orders that were not cancelled.
    QStringList orderNumbers;
    if (const DemoCollection *orders = server.findCollection(QStringLiteral("/customer-interactions/orders"))) {
        for (const Json &order : orders->where([](const Json &row) { return textOf(row, "status") != u"canceled"; }))
            orderNumbers.append(textOf(order, "order_number"));
    }
    const char *kinds[] = {"issue", "issue", "return", "damage", "adjustment", "issue"};
    for (int i = 0; i < 18 && !products.isEmpty(); ++i) {
        const qint64 id = asInt(products.at(i % products.size())["id"]);
        QString kind = QString::fromLatin1(kinds[i % 6]);
        // The amounts run through 1, 2, 3, 4 while the kinds repeat every six steps, so the same
        // kind turns up with different amounts. Step 2 is a return of 3, step 3 is damage of 4.
        const qint64 q = 1 + i % 4;
        qint64 delta = kind == u"return" ? q : kind == u"adjustment" ? (i % 2 ? 2 : -1) : -q;
        // The kind is changed along with the sign, because move would otherwise clamp the quantity
        // and log a removal smaller than planned. With 1 left and damage of 4, 1 - 4 is below
        // zero, so the step becomes a receipt of 4.
        if (asInt(itemFor(state, 1, id)["quantity"]) + delta < 0) {   // nothing left to take out
            kind = QStringLiteral("receive");
            delta = q;
        }
        // This is tested after the possible switch to a receipt, so a step that no longer takes
        // stock out does not name a customer order.
        const bool sale = kind == u"issue" && !orderNumbers.isEmpty();
        // Steps run from 20 days ago to 3 days ago, oldest first. Since move puts each entry at
        // the front, these end up newest first. The users rotate through ids 1 to 3.
        move(state, 1, id, delta, kind, sale ? orderNumbers.at(i % orderNumbers.size()) : QString(),
             daysAgo(20 - i, 10 + i % 7), 1 + i % 3);
    }
    // A reservation leaves the quantity alone and lowers only the available figure that shownItem
    // works out.
    itemFor(state, 1, 101)["reserved_quantity"] = 2;
}

// Builds the row and takes the next id, but posts no movement whatever status is passed. Stock
// changes only when the ship or receive route handles the transfer. The number follows from the
// id, so the first transfer is TR-1001.
Json transferRow(WarehouseState &state, qint64 from, qint64 to, const QString &status, const QString &notes, int age,
                 const QList<std::pair<qint64, qint64>> &lines)
{
    Json t = Json::object();
    const qint64 id = state.nextTransfer++;
    t["id"] = id;
    t["transfer_number"] = QStringLiteral("TR-%1").arg(1000 + id);
    t["from_warehouse_id"] = from;
    t["to_warehouse_id"] = to;
    t["status"] = status;
    t["notes"] = notes;
    t["created_at"] = daysAgo(age);
    Json items = Json::array();
    for (const auto &[product, quantity] : lines) {
        Json line = Json::object();
        line["product_id"] = product;
        line["quantity"] = quantity;
        items.push_back(line);
    }
    t["items"] = items;
    return t;
}

} // namespace

// The handlers outlive this function. The state and the phone counter are held by shared pointers
// captured in them, while the server, its data and the collections are captured by reference, so
// those must stay at the same address for as long as requests are served.
void registerWarehouseRoutes(DemoServer &server)
{
    auto state = std::make_shared<WarehouseState>();
    DemoData &data = server.data();

    // ---- Locations --------------------------------------------------------
    auto nextPhone = std::make_shared<qint64>(1);
    DemoCollection &locations = server.collection(QStringLiteral("/locations"), QStringLiteral("locations"),
                                                  QStringLiteral("Location"));
    locations.paged = false;
    locations.rights[DemoVerb::List] = QString();
    // Returning nullopt lets the request go on. The check looks at the name in the request body,
    // not at the stored row, for updates as well as for new locations. Because of the trim, a name
    // of spaces counts as empty.
    locations.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        if ((verb == DemoVerb::Create || verb == DemoVerb::Update) && textOf(r.body, "location_name").trimmed().isEmpty())
            return DemoReply::fail(422, QStringLiteral("The location needs a name"));
        return std::nullopt;
    };
    locations.write = [nextPhone](Json &row, const DemoRequest &r, bool creating) {
        // The object test guards key(), which works only on object iterators, so a body of any
        // other type copies nothing.
        for (auto it = r.body.begin(); r.body.is_object() && it != r.body.end(); ++it) {
            // The id stays under the server's control. Phones are left out so that an update
            // cannot replace the list, which has its own routes below.
            if (it.key() != "id" && it.key() != "phones")
                row[it.key()] = it.value();
        }
        if (!creating)
            return;
        Json phones = Json::array();
        for (Json p : member(r.body, "phones")) {
            // Any id sent with a phone is overwritten, so numbers stay unique across locations.
            p["id"] = (*nextPhone)++;
            phones.push_back(p);
        }
        row["phones"] = phones;
        // New locations are active unless the request says otherwise; a false that was sent is
        // kept.
        if (!row.contains("is_active"))
            row["is_active"] = true;
    };
    seedLocations(locations, *nextPhone);
    server.route(QStringLiteral("POST"), QStringLiteral("/locations/(\\d+)/phones"),
                 [&locations, nextPhone](const DemoRequest &r) {
                     if (!r.allows(QStringLiteral("locations.edit")))
                         return denied();
                     Json *l = locations.find(r.capturedId());
                     if (!l)
                         return DemoReply::fail(404, QStringLiteral("Location not found"));
                     if (textOf(r.body, "phone_number").trimmed().isEmpty())
                         return DemoReply::fail(422, QStringLiteral("The phone needs a number"));
                     Json p = r.body;
                     // The id is set after the body is copied, so one sent by the client has no
                     // effect.
                     p["id"] = (*nextPhone)++;
                     (*l)["phones"].push_back(p);
                     return DemoReply::ok(p);
                 });
    server.route(QStringLiteral("DELETE"), QStringLiteral("/locations/(\\d+)/phones/(\\d+)"),
                 [&locations](const DemoRequest &r) {
                     if (!r.allows(QStringLiteral("locations.edit")))
                         return denied();
                     Json *l = locations.find(r.capturedId());
                     if (!l)
                         return DemoReply::fail(404, QStringLiteral("Location not found"));
                     // The list is rebuilt without the given phone. An id that is not in it leaves
                     // the list as it was, and the reply is still ok.
                     Json kept = Json::array();
                     for (const Json &p : (*l)["phones"]) {
                         if (asInt(member(p, "id")) != r.capturedId(2))
                             kept.push_back(p);
                     }
                     (*l)["phones"] = kept;
                     return DemoReply::ok();
                 });
    // ---- Warehouses -------------------------------------------------------------
    DemoCollection &warehouses = server.collection(QStringLiteral("/warehouse/warehouses"), QStringLiteral("warehouses"),
                                                   QStringLiteral("Warehouse"),
                                                   {DemoVerb::List, DemoVerb::Create, DemoVerb::Update, DemoVerb::Delete});
    warehouses.paged = false;
    warehouses.rights[DemoVerb::List] = QString();
    // The location ids 1 to 3 line up with the order of the seeds in seedLocations. The warehouse
    // ids are the ones seedStock and the seeded transfers use as plain numbers.
    warehouses.add(warehouseRow(1, "Main warehouse", "YER-1", 1, 1, true, "Behind the head office, ground floor."));
    warehouses.add(warehouseRow(2, "Masis depot", "MAS", 2, 2, false, "Bulk stock and deliveries."));
    warehouses.add(warehouseRow(3, "Gyumri store room", "GYU", 3, 0, false, ""));
    warehouses.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        if ((verb == DemoVerb::Create || verb == DemoVerb::Update) && textOf(r.body, "warehouse_name").trimmed().isEmpty())
            return DemoReply::fail(422, QStringLiteral("The warehouse needs a name"));
        return std::nullopt;
    };
    warehouses.write = [&warehouses](Json &row, const DemoRequest &r, bool creating) {
        for (auto it = r.body.begin(); r.body.is_object() && it != r.body.end(); ++it) {
            if (it.key() != "id")
                row[it.key()] = it.value();
        }
        if (creating && !row.contains("is_active"))
            row["is_active"] = true;
        // One default warehouse at a time.
        if (asBool(member(row, "is_default"))) {
            const qint64 id = asInt(row["id"]);
            // The row being written is left out by its id, because on an update it is part of the
            // collection too and would lose the flag it has just been given. If warehouse 1 is the
            // default and 2 is saved as default, only 1 is cleared.
            warehouses.changeEach([id](Json &other) {
                if (asInt(other["id"]) != id)
                    other["is_default"] = false;
            });
        }
    };
    // The names and totals are added to a copy each time the list is asked for, so the stored row
    // never holds figures that could go stale. A location or manager that is not found gives null
    // names.
    warehouses.presentListed = [state, &locations, &data](const Json &row, const DemoRequest &) {
        Json w = row;
        const Json *location = locations.find(asInt(member(row, "location_id")));
        w["location_name"] = location ? (*location)["location_name"] : Json();
        const DemoUser *manager = userById(data, asInt(member(row, "manager_user_id")));
        w["manager_first_name"] = manager ? Json(manager->firstName) : Json();
        w["manager_last_name"] = manager ? Json(manager->lastName) : Json();
        qint64 count = 0;
        qint64 total = 0;
        for (const Json &item : state->items) {
            // Items at zero stay in the state after their stock is used up, so they must be left
            // out of the count. Quantities of 5, 0 and 7 give an items_count of 2 and a
            // total_quantity of 12.
            if (asInt(item["warehouse_id"]) == asInt(row["id"]) && asInt(item["quantity"]) > 0) {
                ++count;
                total += asInt(item["quantity"]);
            }
        }
        w["items_count"] = count;
        w["total_quantity"] = total;
        return w;
    };
    // The stock goes with the warehouse and no movement is posted for it. Journal entries and
    // transfers that name the warehouse are kept, and warehouseName then gives null for them.
    warehouses.onDelete = [state](Json &row, const DemoRequest &) {
        const qint64 id = asInt(row["id"]);
        Json kept = Json::array();
        for (const Json &item : state->items) {
            if (asInt(item["warehouse_id"]) != id)
                kept.push_back(item);
        }
        state->items = kept;
    };

    // This runs after the three warehouses are added, and it expects their ids 1, 2 and 3.
    seedStock(*state, server);
    state->transfers.push_back(transferRow(*state, 1, 3, QStringLiteral("draft"), QStringLiteral("For the weekend fair."), 2,
                                           {{101, 2}, {106, 4}}));
    // This one is ready to be received: it is TR-1002, and the receive step would add 24 of
    // product 102 to warehouse 1.
    state->transfers.push_back(transferRow(*state, 2, 1, QStringLiteral("in_transit"), QString(), 4, {{102, 24}}));
    state->transfers.push_back(transferRow(*state, 1, 2, QStringLiteral("completed"), QStringLiteral("Monthly refill."), 12,
                                           {{104, 10}, {107, 5}, {108, 3}}));
    state->transfers.push_back(transferRow(*state, 3, 1, QStringLiteral("canceled"), QStringLiteral("Entered twice."), 15,
                                           {{111, 1}}));

    // Gives null for an id that is not found, so rows that refer to a deleted warehouse can still
    // be shown. The later handlers take a copy of this lambda.
    const auto warehouseName = [&warehouses](qint64 id) {
        const Json *w = warehouses.find(id);
        return w ? (*w)["warehouse_name"] : Json();
    };
    const auto shownItem = [&server, warehouseName](const Json &item) {
        Json row = item;
        const Json *p = productById(server, asInt(item["product_id"]));
        row["product_name"] = p ? (*p)["product_name"] : Json();
        row["product_sku"] = p ? (*p)["sku"] : Json();
        row["variant_name"] = nullptr;
        row["warehouse_name"] = warehouseName(asInt(item["warehouse_id"]));
        // Reserved units still count in the quantity but cannot be promised again, so the reorder
        // level is compared with this figure.
        const qint64 available = asInt(item["quantity"]) - asInt(item["reserved_quantity"]);
        row["available_quantity"] = available;
        const std::optional<qint64> level = asIntOrNull(item["reorder_level"]);
        // The order of the tests matters: an item at zero is out_of_stock even when its level
        // would make it low. With a quantity of 10, 2 reserved and a level of 8, the available 8
        // <= 8 gives low_stock. Without a level the item counts as in_stock.
        row["stock_status"] = asInt(item["quantity"]) == 0 ? "out_of_stock"
                              : level && available <= *level ? "low_stock"
                                                             : "in_stock";
        return row;
    };

    server.route(QStringLiteral("GET"), QStringLiteral("/warehouse/dashboard"), [state, shownItem](const DemoRequest &) {
        QSet<qint64> products;
        QSet<qint64> stocked;
        qint64 total = 0;
        Json low = Json::array();
        // Products are counted once however many warehouses hold them, and only while some stock
        // is left. A warehouse counts as soon as it has a stock item, even one at zero. Items that
        // have run out are not in the low list, since their status is out_of_stock.
        for (const Json &item : state->items) {
            total += asInt(item["quantity"]);
            if (asInt(item["quantity"]) > 0)
                products.insert(asInt(item["product_id"]));
            stocked.insert(asInt(item["warehouse_id"]));
            const Json row = shownItem(item);
            if (row["stock_status"] == "low_stock")
                low.push_back(row);
        }
        Json d = Json::object();
        d["warehouses_count"] = stocked.size();
        d["distinct_products"] = products.size();
        d["total_quantity"] = total;
        d["low_stock"] = low;
        return DemoReply::ok(d);
    });

    // ---- Seeding ------------------------------------------------------------------
    server.route(QStringLiteral("GET"), QStringLiteral("/warehouse/warehouses/(\\d+)/seedable-products"),
                 [state, &server](const DemoRequest &r) {
                     const qint64 id = r.capturedId();
                     Json rows = Json::array();
                     for (const Json &p : productsOf(server)) {
                         Json row = Json::object();
                         row["id"] = p["id"];
                         row["product_name"] = p["product_name"];
                         row["sku"] = p["sku"];
                         row["category_name"] = p["category_name"];
                         row["is_active"] = p["is_active"];
                         row["stock_quantity"] = textOf(p, "stock_quantity");
                         // Products already held are listed too, marked by this flag. Only they
                         // carry warehouse_quantity, and an item at zero counts as held, just as
                         // in the seeding route below.
                         bool held = false;
                         for (const Json &item : state->items) {
                             if (asInt(item["warehouse_id"]) == id && item["product_id"] == p["id"]) {
                                 held = true;
                                 row["warehouse_quantity"] = textOf(item, "quantity");
                             }
                         }
                         row["already_in_warehouse"] = held;
                         rows.push_back(row);
                     }
                     return DemoReply::ok(rows);
                 });
    server.route(QStringLiteral("POST"), QStringLiteral("/warehouse/warehouses/(\\d+)/seed-from-products"),
                 [state, &server, &warehouses](const DemoRequest &r) {
                     if (!r.allows(QStringLiteral("warehouse_items.manage")))
                         return denied();
                     const qint64 id = r.capturedId();
                     if (!warehouses.find(id))
                         return DemoReply::fail(404, QStringLiteral("Warehouse not found"));
                     qint64 seeded = 0;
                     qint64 skipped = 0;
                     for (const Json &entry : member(r.body, "items")) {
                         const qint64 product = asInt(member(entry, "product_id"));
                         bool held = false;
                         // This is checked again for each entry because move has already created
                         // items for the earlier ones. If a new product is listed twice in one
                         // request, the first is seeded and the second is skipped.
                         for (const Json &item : state->items)
                             held = held || (asInt(item["warehouse_id"]) == id && asInt(item["product_id"]) == product);
                         const Json &quantity = member(entry, "quantity");
                         // A bad entry is counted and passed over, so the rest of the request
                         // still goes through. The quantity must be a JSON number; the text "12"
                         // is skipped.
                         if (held || !productById(server, product) || !quantity.is_number()) {
                             ++skipped;
                             continue;
                         }
                         // Fractions are cut off, so 12.7 becomes 12. Going through move creates
                         // the item and its journal entry together.
                         move(*state, id, product, qint64(asDouble(quantity)), QStringLiteral("receive"),
                              QStringLiteral("SEED"), nowText(), r.user ? r.user->id : 0);
                         ++seeded;
                     }
                     Json d = Json::object();
                     d["seeded"] = seeded;
                     d["skipped"] = skipped;
                     return DemoReply::ok(d);
                 });

    // ---- Stock items ----------------------------------------------------------------
    server.route(QStringLiteral("GET"), QStringLiteral("/warehouse/items"), [state, shownItem](const DemoRequest &r) {
        QList<Json> rows;
        for (const Json &item : state->items) {
            // The row is completed before filtering, because the search and the low stock filter
            // use fields that the stored item does not have.
            const Json row = shownItem(item);
            if (!matches(row, "warehouse_id", r.queryText("warehouse_id")))
                continue;
            // Only the exact value 1 turns this filter on.
            if (r.queryText("low_stock") == u"1" && row["stock_status"] != "low_stock")
                continue;
            if (!containsSearch(row, r.queryText("search"), {"product_name", "product_sku", "bin_location"}))
                continue;
            rows.append(row);
        }
        return DemoReply::page(r, rows, 25, 200);
    });
    server.route(QStringLiteral("PUT"), QStringLiteral("/warehouse/items/(\\d+)"), [state](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("warehouse_items.manage")))
            return denied();
        for (Json &item : state->items) {
            if (asInt(item["id"]) != r.capturedId())
                continue;
            // Only these fields can be edited. The quantity is left out so that it changes through
            // move and each change has its journal entry.
            for (const char *key : {"reorder_level", "reorder_quantity", "bin_location", "cost_price", "notes"}) {
                // A key that is absent keeps the old value, while a key sent as null clears it.
                // Sending a null reorder_level therefore takes the item off the low stock list.
                if (r.body.is_object() && r.body.contains(key))
                    item[key] = r.body[key];
            }
            return DemoReply::ok(item);
        }
        return DemoReply::fail(404, QStringLiteral("Stock item not found"));
    });

    // ---- Movements ------------------------------------------------------------------
    server.route(QStringLiteral("GET"), QStringLiteral("/warehouse/movements"),
                 [state, &server, &data, warehouseName](const DemoRequest &r) {
                     QList<Json> rows;
                     const QString from = r.queryText("from");
                     const QString to = r.queryText("to");
                     for (const Json &m : state->movements) {
                         if (!matches(m, "warehouse_id", r.queryText("warehouse_id"))
                             || !matches(m, "movement_type", r.queryText("type")))
                             continue;
                         const std::optional<QDateTime> at = asDate(m["performed_at"]);
                         // The day is taken in local time, so an entry near midnight is filed
                         // under the day the server's clock showed.
                         const QString day = at ? at->toLocalTime().date().toString(Qt::ISODate) : QString();
                         // ISO dates sort as text in calendar order, so plain string comparison is
                         // enough. Both ends are included. An entry without a readable date has an
                         // empty day, which is dropped when a from date is given.
                         if ((!from.isEmpty() && day < from) || (!to.isEmpty() && day > to))
                             continue;
                         Json row = m;
                         const Json *p = productById(server, asInt(m["product_id"]));
                         row["product_name"] = p ? (*p)["product_name"] : Json();
                         row["warehouse_name"] = warehouseName(asInt(m["warehouse_id"]));
                         const DemoUser *u = userById(data, asInt(m["performed_by"]));
                         row["performer_first_name"] = u ? Json(u->firstName) : Json();
                         row["performer_last_name"] = u ? Json(u->lastName) : Json();
                         rows.append(row);
                     }
                     return DemoReply::page(r, rows, 25, 200);
                 });
    server.route(QStringLiteral("POST"), QStringLiteral("/warehouse/movements"),
                 [state, &server, &warehouses](const DemoRequest &r) {
                     if (!r.allows(QStringLiteral("warehouse_movements.create")))
                         return denied();
                     const qint64 warehouse = asInt(member(r.body, "warehouse_id"));
                     const qint64 product = asInt(member(r.body, "product_id"));
                     // Both ids are checked before itemFor is used, since that would create a
                     // stock item for an unknown pair.
                     if (!warehouses.find(warehouse) || !productById(server, product))
                         return DemoReply::fail(422, QStringLiteral("Choose a warehouse and a product"));
                     const QString kind = textOf(r.body, "movement_type");
                     const qint64 q = qint64(asDouble(member(r.body, "quantity")));
                     qint64 delta = 0;
                     // The request gives a plain amount and the kind decides the sign. For an
                     // adjustment the amount is the counted total, so the delta is the difference:
                     // with 10 in stock, a count of 7 gives -3 and a count of 12 gives 2.
                     if (kind == u"receive" || kind == u"return")
                         delta = q;
                     else if (kind == u"issue" || kind == u"damage")
                         delta = -q;
                     else if (kind == u"adjustment")   // the counted total
                         delta = q - asInt(itemFor(*state, warehouse, product)["quantity"]);
                     else
                         return DemoReply::fail(422, QStringLiteral("Unknown movement type"));
                     // This must come before move, which would clamp to zero without an error.
                     // With 3 in stock, an issue of 5 leaves -2 and is refused. An adjustment to a
                     // negative total is caught here as well.
                     if (delta < 0 && asInt(itemFor(*state, warehouse, product)["quantity"]) + delta < 0)
                         return DemoReply::fail(422, QStringLiteral("Not enough stock in this warehouse"));
                     // The cost is stored only once the stock check has passed, so a refused
                     // movement does not change it.
                     if (member(r.body, "cost_price").is_number())
                         itemFor(*state, warehouse, product)["cost_price"] = r.body["cost_price"];
                     // The notes of the request are passed as the reference, so they show up as
                     // reference_number in the journal.
                     move(*state, warehouse, product, delta, kind, textOf(r.body, "notes"), nowText(),
                          r.user ? r.user->id : 0);
                     return DemoReply::ok(state->movements.front());
                 });

    // ---- Transfers ------------------------------------------------------------------
    const auto shownTransfer = [&server, warehouseName](const Json &t, bool withItems) {
        Json row = t;
        row["from_warehouse_name"] = warehouseName(asInt(t["from_warehouse_id"]));
        row["to_warehouse_name"] = warehouseName(asInt(t["to_warehouse_id"]));
        row["items_count"] = t["items"].size();
        if (!withItems) {
            row.erase("items");
            return row;
        }
        Json items = Json::array();
        // The line is copied so that the product name goes into the reply and not into the stored
        // transfer.
        for (Json line : t["items"]) {
            const Json *p = productById(server, asInt(line["product_id"]));
            line["product_name"] = p ? (*p)["product_name"] : Json();
            items.push_back(line);
        }
        row["items"] = items;
        return row;
    };
    server.route(QStringLiteral("GET"), QStringLiteral("/warehouse/transfers"), [state, shownTransfer](const DemoRequest &r) {
        QList<Json> rows;
        const QString warehouse = r.queryText("warehouse_id");
        // Transfers are appended, so going backwards shows the latest one first.
        for (auto it = state->transfers.rbegin(); it != state->transfers.rend(); ++it) {
            // A transfer belongs to a warehouse when it is on either side, so it is left out only
            // if neither end matches.
            if (!warehouse.isEmpty() && !matches(*it, "from_warehouse_id", warehouse)
                && !matches(*it, "to_warehouse_id", warehouse))
                continue;
            if (!matches(*it, "status", r.queryText("status")))
                continue;
            rows.append(shownTransfer(*it, false));
        }
        return DemoReply::page(r, rows, 25, 200);
    });
    server.route(QStringLiteral("GET"), QStringLiteral("/warehouse/transfers/(\\d+)"), [state, shownTransfer](const DemoRequest &r) {
        const Json *t = rowById(state->transfers, r.capturedId());
        return t ? DemoReply::ok(shownTransfer(*t, true)) : DemoReply::fail(404, QStringLiteral("Transfer not found"));
    });
    server.route(QStringLiteral("POST"), QStringLiteral("/warehouse/transfers"),
                 [state, &warehouses, &server](const DemoRequest &r) {
                     if (!r.allows(QStringLiteral("warehouse_transfers.manage")))
                         return denied();
                     const qint64 from = asInt(member(r.body, "from_warehouse_id"));
                     const qint64 to = asInt(member(r.body, "to_warehouse_id"));
                     if (!warehouses.find(from) || !warehouses.find(to) || from == to)
                         return DemoReply::fail(422, QStringLiteral("Choose two different warehouses"));
                     // All lines are collected before the transfer is built. One bad line refuses
                     // the whole request, and no number is used up.
                     QList<std::pair<qint64, qint64>> lines;
                     for (const Json &line : member(r.body, "items")) {
                         const qint64 product = asInt(member(line, "product_id"));
                         const qint64 quantity = qint64(asDouble(member(line, "quantity")));
                         // The quantity is cut to a whole number first, so 0.5 becomes 0 and is
                         // refused.
                         if (!productById(server, product) || quantity <= 0)
                             return DemoReply::fail(422, QStringLiteral("Every line needs a product and a quantity"));
                         lines.append({product, quantity});
                     }
                     if (lines.isEmpty())
                         return DemoReply::fail(422, QStringLiteral("Add at least one product"));
                     // A new transfer starts as a draft and leaves the stock alone until it is
                     // shipped.
                     state->transfers.push_back(transferRow(*state, from, to, QStringLiteral("draft"),
                                                            textOf(r.body, "notes"), 0, lines));
                     // Replaces the time that transferRow set from an age of 0 days with the
                     // moment of the request.
                     state->transfers.back()["created_at"] = nowText();
                     return DemoReply::ok(state->transfers.back());
                 });
    // A transfer goes from draft to in_transit by shipping and then to completed by receiving. In
    // between, the goods are in neither warehouse's stock. Shipping TR-1001 takes 2 of product 101
    // and 4 of 106 out of warehouse 1, and receiving it adds them to warehouse 3.
    server.route(QStringLiteral("POST"), QStringLiteral("/warehouse/transfers/(\\d+)/(ship|receive)"),
                 [state](const DemoRequest &r) {
                     if (!r.allows(QStringLiteral("warehouse_transfers.manage")))
                         return denied();
                     Json *t = rowById(state->transfers, r.capturedId());
                     if (!t)
                         return DemoReply::fail(404, QStringLiteral("Transfer not found"));
                     const bool ship = r.match.captured(2) == u"ship";
                     // Each step accepts exactly one status, so repeating a ship or receive
                     // request gets a 409 and does not move the stock twice. Completed and
                     // canceled transfers accept neither step.
                     if (textOf(*t, "status") != (ship ? u"draft" : u"in_transit"))
                         return DemoReply::fail(409, QStringLiteral("The transfer is not in a state for this step"));
                     const qint64 from = asInt((*t)["from_warehouse_id"]);
                     const qint64 to = asInt((*t)["to_warehouse_id"]);
                     if (ship) {
                         // Every line is compared with the stock before the first move, so a
                         // refusal never leaves a transfer half shipped. Receiving needs no such
                         // check because it only adds.
                         for (const Json &line : (*t)["items"]) {
                             if (asInt(itemFor(*state, from, asInt(line["product_id"]))["quantity"]) < asInt(line["quantity"]))
                                 return DemoReply::fail(422, QStringLiteral("Not enough stock to ship this transfer"));
                         }
                     }
                     const QString number = textOf(*t, "transfer_number");
                     const qint64 user = r.user ? r.user->id : 0;
                     // The pointer to the transfer stays valid through this loop, because move
                     // changes the items and the movements but not the transfers array. The
                     // transfer number goes in as the reference and ties the outgoing and incoming
                     // entries together.
                     for (const Json &line : (*t)["items"]) {
                         const qint64 product = asInt(line["product_id"]);
                         const qint64 quantity = asInt(line["quantity"]);
                         if (ship)
                             move(*state, from, product, -quantity, QStringLiteral("transfer_out"), number, nowText(), user);
                         else
                             move(*state, to, product, quantity, QStringLiteral("transfer_in"), number, nowText(), user);
                     }
                     (*t)["status"] = ship ? "in_transit" : "completed";
                     return DemoReply::ok(*t);
                 });
}

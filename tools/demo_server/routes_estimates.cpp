// The sales estimates, below the API's root ("/api", not "/api/v1"): eight
// estimates in every status, their lines priced from the suppliers' published
// prices, the statistics, the reference data a line is chosen from (the
// company's contacts and the active suppliers with their catalog items and
// published price items), and the status changes. The service prices every
// saved line again with the editor's own costing and keeps a lock version
// per estimate: a save that carries an older one is refused.
#include "demo_collection.h"
#include "demo_seed.h"
#include "demo_suppliers.h"

#include "models/estimate_lines.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <memory>

using namespace models;

namespace {

// The collection and the three extra routes are all built on this path, so they move together.
const QString kRoot = QStringLiteral("/company/estimates");

// Halves round away from zero: 2.125 becomes 212.5, then 213, and gives 2.13.
double roundedCents(double amount) { return std::round(amount * 100) / 100; }

// A stored number: whole ones as integers, the way the service writes them.
Json numberJson(double value)
{
    // 20.0 is written as 20, while 2.5 stays a fraction. The finite test and the limit of 1e15
    // keep the cast within the range of qint64; casting a NaN or a larger value could be
    // undefined.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return Json(qint64(value));
    return Json(value);
}

// What a line can be priced from: the active suppliers' catalog and published prices.
class EstimateDesk
{
public:
    // The desk stores only the server and looks the collections up at each call, so it sees their
    // current rows. Each lookup may return null, and the callers must test for that.
    explicit EstimateDesk(DemoServer &server) : server_(server) {}

    DemoCollection *suppliers() const { return server_.findCollection(QStringLiteral("/company/suppliers")); }
    DemoCollection *priceLists() const { return server_.findCollection(QStringLiteral("/company/suppliers/price-lists")); }
    DemoCollection *contacts() const { return server_.findCollection(QStringLiteral("/contacts")); }

    // An unknown supplier, or no supplier collection at all, counts as inactive.
    bool supplierActive(qint64 id) const
    {
        const Json *supplier = suppliers() ? suppliers()->find(id) : nullptr;
        return supplier && textOf(*supplier, "status") == u"active";
    }

    QList<Json> catalogItems() const
    {
        QList<Json> items;
        const SupplierBooks books = supplierBooksOf(server_);
        if (!books.catalog)
            return items;
        for (auto it = books.catalog->items.constBegin(); it != books.catalog->items.constEnd(); ++it) {
            if (!supplierActive(it.key()))
                continue;
            for (const Json &item : it.value())
                items.append(picked(item, {"id", "supplier_id", "item_name", "supplier_sku", "description", "unit"}));
        }
        // The items were gathered supplier by supplier; sorting by id gives the editor one order
        // that does not depend on that grouping.
        std::sort(items.begin(), items.end(),
                  [](const Json &a, const Json &b) { return asInt(member(a, "id")) < asInt(member(b, "id")); });
        return items;
    }

    // The items of every published version of an active supplier's list, with its landed cost.
    QList<Json> priceItems() const
    {
        // Rows follow the order of the versions and are not sorted. If two published versions
        // price the same catalog item, both appear, and seedLine() then uses the later one.
        QList<Json> items;
        const SupplierBooks books = supplierBooksOf(server_);
        if (!books.prices || !priceLists())
            return items;
        for (const Json &version : books.prices->versions) {
            if (textOf(version, "status") != u"published")
                continue;
            const Json *list = priceLists()->find(asInt(member(version, "price_list_id")));
            // A version whose list is gone is skipped like one of an inactive supplier; the null
            // test must come first because the supplier id is read from the list.
            if (!list || !supplierActive(asInt(member(*list, "supplier_id"))))
                continue;
            for (const Json &item : books.prices->items.value(asInt(member(version, "id")))) {
                const double price = asDouble(member(item, "unit_price"));
                Json row = Json::object();
                row["id"] = member(item, "id");
                row["catalog_item_id"] = member(item, "catalog_item_id");
                row["item_name"] = member(item, "item_name");
                row["supplier_sku"] = member(item, "supplier_sku");
                row["unit_price"] = price;
                // A unit price of 100 with 12.5 shipping per unit gives a landed cost of 112.5.
                // Only this sum is rounded; unit_price is passed on as stored.
                row["landed_cost"] = roundedCents(price + asDouble(member(item, "shipping_cost_per_unit")));
                row["currency"] = member(item, "currency");
                row["tax_rate"] = member(item, "tax_rate");
                row["effective_from"] = member(version, "effective_from");
                items.append(row);
            }
        }
        return items;
    }

    // Unlike catalogItems() this also searches inactive suppliers, so saving an estimate again
    // keeps the code of an item whose supplier was switched off. The result points into the stored
    // catalog, not to a copy, so use it before the catalog changes.
    const Json *catalogItem(qint64 id) const
    {
        const SupplierBooks books = supplierBooksOf(server_);
        if (!books.catalog)
            return nullptr;
        for (const QList<Json> &items : books.catalog->items) {
            for (const Json &item : items) {
                if (asInt(member(item, "id")) == id)
                    return &item;
            }
        }
        return nullptr;
    }

    // The reference data of the editor.
    Json reference() const
    {
        // Each of the four sections is an array in every case, empty when its source is absent, so
        // the editor need not handle a missing key.
        Json data = Json::object();
        Json people = Json::array();
        if (contacts()) {
            for (const Json &c : contacts()->where([](const Json &) { return true; }))
                people.push_back(picked(c, {"id", "first_name", "last_name", "contact_company_name", "email"}));
        }
        data["contacts"] = people;
        Json active = Json::array();
        if (suppliers()) {
            for (const Json &s : suppliers()->rows()) {
                if (textOf(s, "status") == u"active")
                    active.push_back(Json::object({{"id", member(s, "id")}, {"display_name", member(s, "display_name")}}));
            }
        }
        data["suppliers"] = active;
        Json items = Json::array();
        for (const Json &item : catalogItems())
            items.push_back(item);
        data["catalog_items"] = items;
        Json prices = Json::array();
        for (const Json &price : priceItems())
            prices.push_back(price);
        data["price_items"] = prices;
        return data;
    }

    // Why the lines of a body cannot be priced, or none.
    static std::optional<QString> linesProblem(const Json &items)
    {
        // A body without lines is refused here, which lets fill() loop over the items without
        // checking them.
        if (!items.is_array() || items.empty())
            return QStringLiteral("An estimate needs at least one line");
        int n = 0;
        for (const Json &item : items) {
            ++n;
            // This comes before any field is read, since the checks below look up keys in the
            // line.
            if (!item.is_object())
                return QStringLiteral("Line %1 is not a line").arg(n);
            if (textOf(item, "description").trimmed().isEmpty())
                return QStringLiteral("Line %1 needs a description").arg(n);
            for (const char *key : {"quantity", "cost_price", "exchange_rate", "waste_pct", "overhead_pct", "markup_pct", "tax_pct"}) {
                const QString text = textOf(item, key).trimmed();
                // The key is a plain character pointer, and comparing two of those would compare
                // addresses; string_view compares the text.
                const bool optional = std::string_view(key) == "exchange_rate";
                if (text.isEmpty() && optional)
                    continue;
                const std::optional<double> number = parseDoubleLiteral(text);
                // Zero is accepted and negative numbers are not. Only the exchange rate may be
                // left empty; an empty quantity or percentage is reported with the line's number,
                // counted from 1.
                if (!number || !std::isfinite(*number) || *number < 0)
                    return QStringLiteral("Line %1: \"%2\" is not a number").arg(n).arg(text);
            }
        }
        return std::nullopt;
    }

    // The stored form of a line sent by the editor, priced.
    Json pricedLine(const Json &sent, const QString &currency) const
    {
        // The editor's own class reads and computes the line, so amounts sent by the client are
        // not copied; the stored ones come from this calculation.
        const EstimateLine line = EstimateLine::fromJson(sent, currency);
        const EstimateTotals amounts = line.compute();
        Json stored = Json::object();
        // The editor holds ids as text and the service stores integers: "14" becomes 14, and no id
        // becomes null.
        const auto idOf = [](const std::optional<QString> &id) { return id ? Json(id->toLongLong()) : Json(); };
        stored["supplier_id"] = idOf(line.supplierId);
        stored["supplier_catalog_item_id"] = idOf(line.catalogItemId);
        stored["supplier_price_list_item_id"] = idOf(line.priceItemId);
        // The name is copied at the time of saving, so a supplier renamed later keeps the old name
        // on the estimate until the next save. An id that finds no supplier is still stored, with
        // a null name.
        const Json *supplier = line.supplierId && suppliers() ? suppliers()->find(line.supplierId->toLongLong()) : nullptr;
        stored["supplier_name_snapshot"] = supplier ? member(*supplier, "display_name") : Json();
        const Json *item = line.catalogItemId ? catalogItem(line.catalogItemId->toLongLong()) : nullptr;
        stored["supplier_sku_snapshot"] = item ? member(*item, "supplier_sku") : Json();
        stored["description"] = line.description.trimmed();
        stored["quantity"] = numberJson(estimate_lines::amountOf(line.quantity));
        stored["unit_snapshot"] = line.unit.trimmed();
        stored["cost_price_snapshot"] = numberJson(estimate_lines::amountOf(line.costPrice));
        stored["cost_currency_snapshot"] = line.costCurrency.trimmed().toUpper();
        stored["exchange_rate_snapshot"] = numberJson(estimate_lines::rateOf(line.exchangeRate));
        stored["waste_pct_snapshot"] = numberJson(estimate_lines::amountOf(line.wastePct));
        stored["overhead_pct_snapshot"] = numberJson(estimate_lines::amountOf(line.overheadPct));
        stored["markup_pct_snapshot"] = numberJson(estimate_lines::amountOf(line.markupPct));
        stored["tax_pct_snapshot"] = numberJson(estimate_lines::amountOf(line.taxPct));
        // Line amounts are rounded one by one for display; fill() adds up the unrounded ones.
        stored["material_cost"] = roundedCents(amounts.material);
        stored["sale_total"] = roundedCents(amounts.total);
        return stored;
    }

    // Fills the estimate from a body: its fields, its customer, its priced lines and sums.
    void fill(Json &estimate, const Json &body) const
    {
        // A key missing from the body keeps the stored value, while a key sent as null clears it.
        // Status, number and lock version are not in this list, so a body cannot change them
        // through here.
        for (const char *key : {"title", "project_name", "project_address", "base_currency", "valid_until", "notes",
                                "customer_notes"}) {
            if (body.contains(key))
                estimate[key] = member(body, key);
        }
        if (body.contains("contact_id")) {
            const Json &contact = member(body, "contact_id");
            estimate["contact_id"] = contact.is_null() ? Json() : Json(asInt(contact));
        }
        // Must follow the contact id above, which it reads. It runs even if the body has no
        // contact, so each save also refreshes the copied names.
        setCustomer(estimate);
        // Read from the estimate after the fields were copied, so a changed currency already
        // applies to the lines of the same save. The AMD fallback is used for the calculation
        // only.
        const QString currency = textOf(estimate, "base_currency").isEmpty() ? QStringLiteral("AMD") : textOf(estimate, "base_currency");
        Json lines = Json::array();
        EstimateTotals sums;
        for (const Json &sent : member(body, "items")) {
            const EstimateLine line = EstimateLine::fromJson(sent, currency);
            // Sums are rounded once at the end, so a total can differ from the sum of its printed
            // lines: three lines of 0.334 each show 0.33, together 0.99, while the total is 1.002
            // and shows 1.
            sums += line.compute();
            lines.push_back(pricedLine(sent, currency));
        }
        estimate["items"] = lines;
        // The count is stored separately because the list view drops the lines themselves.
        estimate["items_count"] = lines.size();
        estimate["material_cost_total"] = roundedCents(sums.material);
        estimate["overhead_total"] = roundedCents(sums.overhead);
        estimate["markup_total"] = roundedCents(sums.markup);
        estimate["tax_total"] = roundedCents(sums.tax);
        estimate["total_amount"] = roundedCents(sums.total);
        estimate["updated_at"] = nowText();
    }

    // Copies the names into the estimate, where the list search looks for them. Without a matching
    // contact all three become null, so nothing of a former customer is left behind.
    void setCustomer(Json &estimate) const
    {
        const Json *contact = contacts() ? contacts()->find(asInt(member(estimate, "contact_id"))) : nullptr;
        estimate["customer_first_name"] = contact ? member(*contact, "first_name") : Json();
        estimate["customer_last_name"] = contact ? member(*contact, "last_name") : Json();
        estimate["customer_company_name"] = contact ? member(*contact, "contact_company_name") : Json();
    }

    // The counter only rises, so the number of a deleted estimate is not given out again. The
    // eight seeds take EST-2026-0001 to EST-2026-0008, and the first new one gets 0009. The year
    // is fixed text.
    QString nextNumber() { return QStringLiteral("EST-2026-%1").arg(nextNumber_++, 4, 10, QLatin1Char('0')); }

    // A seeded line: a supplier's catalog item by its code at its published landed cost.
    Json seedLine(qint64 supplierId, const char *sku, double quantity, const QString &currency, double waste,
                  double overhead, double markup, double tax) const
    {
        // Builds the line in the form the editor sends, with numbers and ids as text, so that
        // fill() prices seeded and saved lines the same way.
        Json sent = Json::object();
        const SupplierBooks books = supplierBooksOf(server_);
        // The search is limited to one supplier because codes repeat: LED-E27-9 is seeded from
        // suppliers 1 and 3. This local copy must live to the end of the function, since item
        // points into it.
        const QList<Json> catalog = books.catalog ? books.catalog->items.value(supplierId) : QList<Json>();
        const Json *item = nullptr;
        for (const Json &candidate : catalog) {
            if (textOf(candidate, "supplier_sku") == QLatin1String(sku))
                item = &candidate;
        }
        const Json *price = nullptr;
        // Kept in a named variable because price points into it; looping over the call's result
        // directly would leave that pointer dangling.
        const QList<Json> prices = priceItems();
        for (const Json &p : prices) {
            if (item && asInt(member(p, "catalog_item_id")) == asInt(member(*item, "id")))
                price = &p;
        }
        const QString costCurrency = price ? textOf(*price, "currency") : currency;
        // The landed cost comes first, then the catalog's unit price, then 0. Without a published
        // price the cost is taken to be in the estimate's own currency, which makes the rate below
        // 1.
        const double cost = price ? asDouble(member(*price, "landed_cost")) : (item ? asDouble(member(*item, "unit_price")) : 0);
        sent["supplier_id"] = QString::number(supplierId);
        sent["supplier_catalog_item_id"] = item ? Json(textOf(*item, "id")) : Json();
        sent["supplier_price_list_item_id"] = price ? Json(textOf(*price, "id")) : Json();
        // An unknown code becomes the description itself, so the line still has a text.
        sent["description"] = item ? member(*item, "item_name") : Json(sku);
        sent["quantity"] = QString::number(quantity);
        sent["unit"] = item ? member(*item, "unit") : Json("pcs");
        sent["cost_price"] = QString::number(cost);
        sent["cost_currency"] = costCurrency;
        // Converts the cost currency into the estimate's. With 390 drams to the dollar, a dollar
        // cost in an AMD estimate gets 390, and a dram cost in a USD estimate gets 1/390, kept to
        // four decimals as 0.0026.
        const double rate = dramsPer(costCurrency) / dramsPer(currency);
        sent["exchange_rate"] = QString::number(std::round(rate * 10000) / 10000);
        sent["waste_pct"] = QString::number(waste);
        sent["overhead_pct"] = QString::number(overhead);
        sent["markup_pct"] = QString::number(markup);
        sent["tax_pct"] = QString::number(tax);
        return sent;
    }

private:
    // Held by reference, so the server must outlive the desk, which the hooks and routes keep
    // alive.
    DemoServer &server_;
    int nextNumber_ = 1;
};

// There is no tax field; registration passes 20 percent for each seeded line.
struct SeedLine {
    qint64 supplierId;
    const char *sku;
    double quantity, waste, overhead, markup;
};

struct SeedEstimate {
    const char *status, *title, *project, *address, *currency;
    // Counts within the contacts of type customer, not within all contacts.
    int contactIndex;    // of the seeded contacts; -1 for none
    int createdDaysAgo, validDays;
    const char *customerNotes;
    QList<SeedLine> lines;
};

const QList<SeedEstimate> &seedEstimates()
{
    static const QList<SeedEstimate> seeds{
        {"draft", "Kitchen renovation", "Flat 12, Komitas 5", "5 Komitas Ave, Yerevan", "AMD", 0, 2, 30,
         "Prices hold for 30 days. Delivery within a week of the advance payment.",
         {{1, "CEM-M400", 20, 5, 8, 25}, {1, "GYP-12", 14, 10, 8, 25}, {1, "LED-E27-9", 8, 0, 5, 30}}},
        {"draft", "Office lighting upgrade", "", "", "USD", 1, 5, 21, "",
         {{3, "LED-E27-9", 60, 2, 6, 35}, {3, "BRK-16A", 12, 0, 6, 30}, {3, "SOC-2W", 24, 0, 6, 30}}},
        {"sent", "Bathroom plumbing", "House in Sevan", "12 Nairyan St, Sevan", "AMD", 2, 9, 20, "",
         {{7, "PPR-20", 18, 10, 10, 22}}},
        {"sent", "Warehouse insulation", "Warehouse B", "Artashat highway 14", "AMD", 3, 12, 25,
         "The price includes the boards and the wool; fixings are quoted apart.",
         {{14, "INS-50", 320, 8, 12, 18}, {14, "GYP-12", 110, 5, 12, 18}}},
        {"accepted", "Shop wiring", "Mall unit 24", "", "AMD", 4, 30, 30, "",
         {{22, "NYM-3X2.5", 450, 10, 8, 20}, {22, "SOC-2W", 36, 0, 8, 25}}},
        {"accepted", "Hotel lobby lighting", "Lobby and corridors", "", "USD", 5, 40, 30, "",
         {{3, "LED-E27-9", 120, 3, 5, 30}, {18, "LED-E27-12", 40, 0, 5, 30}}},
        {"rejected", "Facade painting", "", "", "AMD", 6, 45, 15, "", {{8, "PNT-W10", 26, 10, 15, 30}}},
        {"expired", "Garage electrics", "Garage 7", "", "AMD", -1, 75, 20, "",
         {{25, "BRK-16A", 6, 0, 5, 25}, {22, "NYM-3X2.5", 80, 10, 5, 25}}},
    };
    return seeds;
}

// The changes a status may go through.
bool mayBecome(const QString &from, const QString &to)
{
    // Accepted, rejected and expired are final, and a sent estimate cannot return to draft. As
    // only drafts can be edited, sending closes the lines for good. The same status again, an
    // empty one or an unknown one is refused too.
    if (from == u"draft")
        return to == u"sent" || to == u"expired";
    if (from == u"sent")
        return to == u"accepted" || to == u"rejected" || to == u"expired";
    return false;
}

} // namespace

void registerEstimatesRoutes(DemoServer &server)
{
    DemoCollection &estimates = server.collection(kRoot, QStringLiteral("estimates"), QStringLiteral("Estimate"), {}, true);
    estimates.label = QStringLiteral("estimates");
    estimates.defaultLimit = 20;
    // One desk is shared by the seeding, the write hook and the reference route; a second one
    // would start its numbers at 1 again and give out duplicates.
    auto desk = std::make_shared<EstimateDesk>(server);

    estimates.keep = [](const Json &row, const DemoRequest &r) {
        return matches(row, "status", r.queryText("status"))
               && containsSearch(row, r.queryText("search"), {"estimate_number", "title", "project_name",
                                                               "customer_first_name", "customer_last_name",
                                                               "customer_company_name"});
    };
    estimates.order = [](DemoCollection::Rows &rows, const DemoRequest &r) { DemoCollection::sortByQuery(rows, r, QStringLiteral("created_at")); };
    // Works on a copy, so the lines vanish only from the listed row and stay in the stored one.
    estimates.presentListed = [](const Json &row, const DemoRequest &) {
        Json shown = row;
        shown.erase("items");
        return shown;
    };
    estimates.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *row) -> std::optional<DemoReply> {
        if (verb == DemoVerb::Delete && row && textOf(*row, "status") != u"draft")
            return DemoReply::fail(409, QStringLiteral("Only a draft estimate can be deleted"));
        if (verb != DemoVerb::Create && verb != DemoVerb::Update)
            return std::nullopt;
        if (verb == DemoVerb::Update && row) {
            if (textOf(*row, "status") != u"draft")
                return DemoReply::fail(409, QStringLiteral("Only a draft estimate can be edited"));
            // A missing version reads as -1, which matches no estimate because versions start at 1
            // and rise. If two people open version 3, the first save makes it 4 and the second,
            // still sending 3, gets the stale answer.
            if (asInt(member(r.body, "lock_version"), -1) != asInt(member(*row, "lock_version")))
                return DemoReply::fail(409, QStringLiteral("Someone else changed this estimate since you opened it. "
                                                           "Close it and open it again to see the latest version."),
                                       QStringLiteral("STALE_LOCK_VERSION"));
        }
        // Title and lines are required in updates as well as new estimates, because only the body
        // is examined.
        if (textOf(r.body, "title").trimmed().isEmpty())
            return DemoReply::fail(422, QStringLiteral("The estimate needs a title"));
        if (const std::optional<QString> problem = EstimateDesk::linesProblem(member(r.body, "items")))
            return DemoReply::fail(422, *problem);
        return std::nullopt;
    };
    estimates.write = [desk](Json &row, const DemoRequest &r, bool creating) {
        if (creating) {
            row["estimate_number"] = desk->nextNumber();
            row["status"] = "draft";
            row["lock_version"] = 1;
            row["created_at"] = nowText();
        } else {
            // Only edits raise the version. The status route leaves it alone, since an estimate
            // that has left draft is already refused by its status before versions are compared.
            row["lock_version"] = asInt(member(row, "lock_version")) + 1;
        }
        desk->fill(row, r.body);
    };

    // ---- The seeded estimates, newest first once listed ----------------------------
    // The customers among the contacts are the estimates' customers.
    QList<Json> people;
    if (const DemoCollection *contacts = desk->contacts())
        people = contacts->where([](const Json &c) { return textOf(c, "contact_type") == u"customer"; });
    // Contacts, suppliers and price lists must be registered before this runs. Otherwise the seeds
    // lose their customers, and their lines fall back to the bare code at cost 0.
    for (const SeedEstimate &seed : seedEstimates()) {
        const QString currency = QString::fromLatin1(seed.currency);
        Json body = Json::object();
        body["title"] = seed.title;
        body["project_name"] = textOrNull(seed.project);
        body["project_address"] = textOrNull(seed.address);
        body["base_currency"] = currency;
        // The period counts from the creation day: the kitchen estimate, made 2 days ago for 30,
        // ends 28 days from now, and the expired one, made 75 days ago for 20, ended 55 days ago.
        body["valid_until"] = QDate::currentDate().addDays(seed.validDays - seed.createdDaysAgo).toString(Qt::ISODate);
        body["notes"] = nullptr;
        body["customer_notes"] = textOrNull(seed.customerNotes);
        // The index is checked against the list, so -1 or too few customers gives an estimate
        // without a contact instead of reading out of range.
        body["contact_id"] = seed.contactIndex >= 0 && seed.contactIndex < people.size()
                                 ? member(people.at(seed.contactIndex), "id")
                                 : Json();
        Json items = Json::array();
        for (const SeedLine &line : seed.lines)
            items.push_back(desk->seedLine(line.supplierId, line.sku, line.quantity, currency, line.waste, line.overhead,
                                           line.markup, 20));
        body["items"] = items;
        Json row = Json::object();
        row["estimate_number"] = desk->nextNumber();
        // Set directly and not through mayBecome(), so seeded estimates have no "sent_at" or
        // similar time.
        row["status"] = seed.status;
        row["lock_version"] = 1;
        row["created_at"] = daysAgo(seed.createdDaysAgo);
        desk->fill(row, body);
        // Must come after fill(), which has just stamped the current time; a seed should look
        // untouched since its creation.
        row["updated_at"] = row["created_at"];
        estimates.add(row);
    }

    server.route(QStringLiteral("GET"), kRoot + QStringLiteral("/stats"), [&estimates](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("estimates.view")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to view estimates"));
        Json stats = Json::object();
        // Starting each status at 0 keeps the ones without estimates in the answer.
        for (const char *status : {"draft", "sent", "accepted", "rejected", "expired"})
            stats[status] = 0;
        QList<std::pair<QString, double>> accepted;
        for (const Json &row : estimates.rows()) {
            const std::string status = textOf(row, "status").toStdString();
            stats[status] = asInt(member(stats, status.c_str())) + 1;
            if (status != "accepted")
                continue;
            const QString currency = textOf(row, "base_currency");
            // Amounts are added up per currency, so AMD and USD are never mixed. Currencies appear
            // in the order in which they are first met, and rounding waits until the sums are
            // complete.
            auto it = std::find_if(accepted.begin(), accepted.end(), [&](const auto &sum) { return sum.first == currency; });
            if (it == accepted.end())
                accepted.append({currency, asDouble(member(row, "total_amount"))});
            else
                it->second += asDouble(member(row, "total_amount"));
        }
        stats["total"] = estimates.rows().size();
        Json totals = Json::array();
        for (const auto &[currency, amount] : accepted)
            totals.push_back(Json::object({{"currency", currency}, {"total_amount", roundedCents(amount)}}));
        stats["accepted_totals"] = totals;
        return DemoReply::ok(stats);
    }, false, true);

    server.route(QStringLiteral("GET"), kRoot + QStringLiteral("/reference-data"), [desk](const DemoRequest &r) {
        // This asks for a different right than the statistics, because the answer contains the
        // suppliers' prices and landed costs.
        if (!r.allows(QStringLiteral("supplier_costs.view")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to see supplier costs"));
        return DemoReply::ok(desk->reference());
    }, false, true);

    server.route(QStringLiteral("PATCH"), kRoot + QStringLiteral("/(\\d+)/status"), [&estimates](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("estimates.edit")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to edit estimates"));
        Json *row = estimates.find(r.capturedId());
        if (!row)
            return DemoReply::fail(404, QStringLiteral("Estimate not found"));
        const QString from = textOf(*row, "status");
        const QString to = textOf(r.body, "status");
        // This check must stay ahead of the writes below, because the requested status becomes
        // part of a key: "accepted" stores its time as "accepted_at". Only the four targets known
        // to mayBecome() can get that far.
        if (!mayBecome(from, to))
            return DemoReply::fail(409, QStringLiteral("An estimate that is %1 cannot become %2").arg(from, to.isEmpty() ? QStringLiteral("nothing") : to));
        (*row)["status"] = to;
        (*row)[QString(to + QStringLiteral("_at")).toStdString()] = nowText();
        (*row)["updated_at"] = nowText();
        return DemoReply::ok(*row);
    }, false, true);
}

// The supplier module's prices, below the API's root: the versions of each
// price list (published ones and the draft being prepared) with their price
// items drawn from the supplier's catalog, publishing a draft (whose prices
// then become the catalog's current ones), and the share links through which
// a supplier sends prices: links in every state, one submitted with added,
// changed and deleted rows and its history; accepting one makes a new draft
// of its list, sending it back asks for changes.
#include "demo_collection.h"
#include "demo_seed.h"
#include "demo_suppliers.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

using namespace models;

namespace {

// Prefix of the route patterns below. Their bracketed groups are read in order with capturedId()
// for the first and capturedId(2) for the second.
const QString kSuppliersRoot = QStringLiteral("/company/suppliers");

// Scans from the front and returns a pointer into the list itself, so writing through it changes
// the stored row. The pointer is good until the list gains or loses rows, which is why callers
// finish with it, or copy the id out, before adding. Null when no row has the id.
Json *rowWithId(QList<Json> &rows, qint64 id)
{
    for (Json &row : rows) {
        if (asInt(member(row, "id")) == id)
            return &row;
    }
    return nullptr;
}

Json jsonList(const QList<Json> &rows)
{
    // Starting from an explicit array makes an empty list answer as [] and not as null.
    Json list = Json::array();
    for (const Json &row : rows)
        list.push_back(row);
    return list;
}

// Null, text and other non-numbers count as 0, so a catalog row without a price or shipping cost
// can still go through the arithmetic in priceItem().
double numberOf(const Json &value) { return value.is_number() ? value.get<double>() : 0; }

// A price quotedPrice to what the currency is quoted in.
double quotedPrice(double price, const QString &currency)
{
    // Drams go to the nearest ten, other currencies to two decimals: 854.4 AMD gives 85.44, rounds
    // to 85 and comes out as 850, while 1.237 USD comes out as 1.24. Halves round away from zero,
    // so 565 AMD becomes 570.
    return currency == u"AMD" ? std::round(price / 10) * 10 : std::round(price * 100) / 100;
}

// Negative numbers give days in the past. The result is a date without a time, such as 2024-03-01,
// counted from the machine's local date.
QString dayFromToday(int daysFromToday) { return QDate::currentDate().addDays(daysFromToday).toString(Qt::ISODate); }

// Finishes the 403 message with the action in words, so `what` has to be a verb phrase that reads
// on after "permission to".
DemoReply refusedRight(const char *what)
{
    return DemoReply::fail(403, QStringLiteral("You do not have permission to %1").arg(QString::fromLatin1(what)));
}

// Keeps the rules for versions, price items and share links, so that the routes have little left
// but checks and replies. Versions and shares are stored newest first, and versionsOf(),
// publishedOf() and recount() depend on that order. Several methods return pointers or references
// into those lists; adding or removing a row can invalidate them.
class PriceDesk
{
public:
    // The two collections are held by reference and must outlive the desk. The supplier book is
    // shared with its other holders, while the price book is created here, empty until seed()
    // runs.
    PriceDesk(DemoCollection &suppliers, DemoCollection &priceLists, std::shared_ptr<SupplierBook> book)
        : suppliers_(suppliers), priceLists_(priceLists), book_(std::move(book)), prices_(std::make_shared<PriceBook>())
    {
    }

    // Hands out the desk's own book, not a copy: what a route changes through it is what the
    // desk's methods see next.
    std::shared_ptr<PriceBook> book() const { return prices_; }

    qint64 supplierOf(const Json &list) const { return asInt(member(list, "supplier_id")); }

    // The list's own currency wins, then the supplier's default, and drams when the supplier can't
    // be found. Prices are rounded by the result, so it has to be settled before a price is
    // computed.
    QString currencyOf(const Json &list) const
    {
        const QString own = textOf(list, "currency");
        if (!own.isEmpty())
            return own;
        const Json *supplier = suppliers_.find(supplierOf(list));
        return supplier ? textOf(*supplier, "default_currency") : QStringLiteral("AMD");
    }

    // Version ids come from one counter for the whole book, so the id alone is enough here, unlike
    // version_number, which restarts with each list.
    Json *version(qint64 id) { return rowWithId(prices_->versions, id); }

    // Returns copies in the book's order, newest first. Writing to them changes nothing in the
    // book; use version() for that.
    QList<Json> versionsOf(qint64 listId) const
    {
        QList<Json> rows;
        for (const Json &v : prices_->versions) {
            if (asInt(member(v, "price_list_id")) == listId) {
                Json shown = v;
                // The count is worked out on the copy at the moment of reading and isn't stored on
                // the version, so it can't go stale. A version without an entry in the items map
                // counts 0.
                shown["items_count"] = prices_->items.value(asInt(member(v, "id"))).size();
                rows.append(shown);
            }
        }
        return rows;
    }

    // The list's number of versions and of items in its newest version ride on its row.
    void recount(qint64 listId)
    {
        // Must be called after versions or items are added or removed, since the list row holds
        // plain numbers that don't follow the book by themselves. Publishing a draft changes
        // neither count and so does without it.
        Json *list = priceLists_.find(listId);
        if (!list)
            return;
        // The first version is the newest one made, whatever its status: with a published version
        // of 10 items and a later draft of 3, the row shows 3.
        const QList<Json> versions = versionsOf(listId);
        (*list)["versions_count"] = versions.size();
        (*list)["items_count"] = versions.isEmpty() ? 0 : asInt(member(versions.first(), "items_count"));
    }

    // Looks within one supplier's catalog, so an item id of another supplier gives null. Writing
    // through the pointer changes the shared catalog.
    Json *catalogItem(qint64 supplierId, qint64 itemId) { return rowWithId(book_->items[supplierId], itemId); }

    // The code must match exactly, letter case included, and the first item that has it wins. This
    // is how imported and sent rows, which carry no catalog id, find their catalog item.
    Json *catalogItemBySku(qint64 supplierId, const QString &sku)
    {
        for (Json &item : book_->items[supplierId]) {
            if (textOf(item, "supplier_sku") == sku)
                return &item;
        }
        return nullptr;
    }

    // A price item of a catalog item at `factor` times its catalog price, in the list's currency.
    Json priceItem(const Json &list, const Json &catalog, double factor, double rate = 1)
    {
        // The item gets the list's currency, and the same value decides how both amounts below are
        // rounded.
        const QString currency = currencyOf(list);
        Json item = Json::object();
        // The counter is shared by seeded, copied, imported and hand-made items, so an id is
        // unique across versions. It moves on at the call, even if the caller then drops the item.
        item["id"] = prices_->nextItem++;
        item["catalog_item_id"] = member(catalog, "id");
        item["item_name"] = member(catalog, "item_name");
        item["supplier_sku"] = member(catalog, "supplier_sku");
        item["unit"] = member(catalog, "unit");
        // The factor shifts the price and the rate divides it into the list's currency, with
        // rounding last: 890 AMD at 0.96 is 854.4 and becomes 850, and 4200 AMD at a rate of 420
        // becomes 10.00 in a euro list.
        item["unit_price"] = quotedPrice(numberOf(member(catalog, "unit_price")) * factor / rate, currency);
        item["currency"] = currency;
        item["discount_percent"] = nullptr;
        item["tax_rate"] = 20;
        item["tax_included"] = 1;
        item["availability"] = member(catalog, "availability");
        // Shipping is converted and rounded like the price but is left out of the factor, so a
        // seeded price rise doesn't raise the shipping cost.
        item["shipping_cost_per_unit"] = quotedPrice(numberOf(member(catalog, "shipping_cost_per_unit")) / rate, currency);
        item["effective_from"] = nullptr;
        item["effective_to"] = nullptr;
        return item;
    }

    // A version of the list, newest first in the book.
    Json &addVersion(qint64 listId, const QString &status, const QString &label, const QString &from, const QString &to)
    {
        // Numbers count within the list, one above the highest in use: a list with versions 1, 2
        // and 3 gets 4, and a list with none starts at 1. Taking the highest and not the count
        // keeps a number from being repeated if a version in the middle is gone.
        int number = 0;
        for (const Json &v : versionsOf(listId))
            number = std::max(number, int(asInt(member(v, "version_number"))));
        Json v = Json::object();
        v["id"] = prices_->nextVersion++;
        v["price_list_id"] = listId;
        v["version_number"] = number + 1;
        v["status"] = status;
        // Empty texts for the label and the two dates are stored as null, so "not set" has one
        // form in the stored rows.
        v["label"] = label.isEmpty() ? Json() : Json(label);
        v["effective_from"] = from.isEmpty() ? Json() : Json(from);
        v["effective_to"] = to.isEmpty() ? Json() : Json(to);
        v["notes"] = nullptr;
        v["created_at"] = nowText();
        // Prepending keeps the newest version first. It can move the other rows, so pointers and
        // references to versions taken before this call must not be used after it. The result
        // refers to the stored row, not to the local one, so callers can go on filling it in.
        prices_->versions.prepend(v);
        return prices_->versions.front();
    }

    // The version of the list with that number, or null.
    Json *versionNumbered(qint64 listId, qint64 number)
    {
        // Both conditions are needed, because number 1 exists in many lists. Share links remember
        // their base by this number and not by the version's id.
        for (Json &v : prices_->versions) {
            if (asInt(member(v, "price_list_id")) == listId && asInt(member(v, "version_number")) == number)
                return &v;
        }
        return nullptr;
    }

    // Gives the copies ids of their own, so that an item of the new version can be changed or
    // deleted without being confused with its source. The catalog_item_id stays, and so does the
    // source version's list. The caller stores the result under the new version's id.
    QList<Json> copiedItems(qint64 versionId)
    {
        QList<Json> items = prices_->items.value(versionId);
        for (Json &item : items)
            item["id"] = prices_->nextItem++;
        return items;
    }

    // A version of the list priced from the supplier's catalog at `factor` (`rate` converts into the list's currency).
    qint64 seedVersion(qint64 listId, const char *status, const char *label, int fromDays, int toDays, double factor,
                       double rate = 1, qsizetype items = -1)
    {
        // An unknown list id seeds nothing and returns 0, which callers get in place of a version
        // id.
        const Json *list = priceLists_.find(listId);
        if (!list)
            return 0;
        // A toDays of 0 stands for "no end date" and not for today, so a version ending today
        // can't be asked for here.
        Json &v = addVersion(listId, QString::fromLatin1(status), QString::fromLatin1(label), dayFromToday(fromDays),
                             toDays == 0 ? QString() : dayFromToday(toDays));
        // The id is copied out at once, so the loop below needs no reference into the list of
        // versions.
        const qint64 id = asInt(v["id"]);
        const QList<Json> catalog = book_->items.value(supplierOf(*list));
        // A negative `items` takes the whole catalog; 3 takes its first three rows, or fewer if
        // the catalog is shorter.
        for (qsizetype i = 0; i < catalog.size() && (items < 0 || i < items); ++i)
            prices_->items[id].append(priceItem(*list, catalog.at(i), factor, rate));
        return id;
    }

    // Publishing makes the version's prices the catalog's current ones, where the list is in the supplier's currency.
    void applyToCatalog(qint64 versionId)
    {
        // Each lookup runs only if the one before it succeeded, so a supplier that isn't null
        // proves that the version and the list were found too.
        const Json *v = version(versionId);
        const Json *list = v ? priceLists_.find(asInt(member(*v, "price_list_id"))) : nullptr;
        const Json *supplier = list ? suppliers_.find(supplierOf(*list)) : nullptr;
        // Prices in another currency would be stored in the catalog as if they were in the
        // supplier's own, since no rate is known here. A euro list of a supplier who trades in
        // drams therefore leaves the catalog as it was.
        if (!supplier || currencyOf(*list) != textOf(*supplier, "default_currency"))
            return;
        // Matches by catalog id, skips items whose catalog row isn't found, and carries over
        // price, availability and shipping. Names, codes and units stay the catalog's, and catalog
        // items missing from the version keep their old prices.
        for (const Json &item : prices_->items.value(versionId)) {
            if (Json *catalog = catalogItem(supplierOf(*list), asInt(member(item, "catalog_item_id")))) {
                (*catalog)["unit_price"] = member(item, "unit_price");
                (*catalog)["availability"] = member(item, "availability");
                (*catalog)["shipping_cost_per_unit"] = member(item, "shipping_cost_per_unit");
            }
        }
    }

    // ---- Share links ----------------------------------------------------------------------

    Json *share(qint64 supplierId, qint64 id)
    {
        // The link is found by id and then checked against the supplier in the path, so a link
        // asked for under another supplier looks the same as one that doesn't exist.
        Json *link = rowWithId(prices_->shares, id);
        return link && asInt(member(*link, "supplier_id")) == supplierId ? link : nullptr;
    }

    QString newToken()
    {
        // Two multiples of a running counter, written in base 36 and padded with zeros to 4 and 6
        // places. A counter of 1 gives 063z and 0028t5, so the token is k063zQm7Zx0028t5Tr and its
        // hint, the first four characters, is k063.
        const int n = prices_->nextToken++;
        return QStringLiteral("k%1Qm7Zx%2Tr").arg(n * 7919, 4, 36, QLatin1Char('0')).arg(n * 104729, 6, 36, QLatin1Char('0'));
    }

    // Appends to the link's history, so events must be logged oldest first to read in order. It
    // doesn't touch the list of shares, which leaves a reference to a link usable afterwards.
    void logEvent(qint64 shareId, const char *type, int daysAgoAt = 0, const Json &extra = Json::object())
    {
        Json event = Json::object();
        event["event_type"] = type;
        event["created_at"] = daysAgoAt == 0 ? nowText() : daysAgo(daysAgoAt);
        // Extra fields, such as the message of a request for changes, are written last and would
        // replace the type or the time if they used those keys.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            event[it.key()] = it.value();
        prices_->shareEvents[shareId].append(event);
    }

    Json &addShare(qint64 supplierId, qint64 listId, const char *status, const Json &label, const Json &expiresAt,
                   std::optional<qint64> baseVersion, int visits, bool hint = true)
    {
        // The list may be missing: the link is still made, with a null name. The name is copied at
        // this moment, so renaming the list later doesn't reach the link.
        const Json *list = priceLists_.find(listId);
        Json link = Json::object();
        const qint64 id = prices_->nextShare++;
        // Just the first four characters go into the row, and the token itself is dropped at the
        // end of this call. The route that creates links draws another one, because it has to show
        // the token to the user.
        const QString token = newToken();
        link["id"] = id;
        link["supplier_id"] = supplierId;
        link["price_list_id"] = listId;
        link["price_list_name"] = list ? member(*list, "name") : Json();
        link["status"] = status;
        link["label"] = label;
        link["expires_at"] = expiresAt;
        link["token_hint"] = hint ? Json(token.left(4)) : Json();
        // Null when the list had nothing published, in which case accepting the link starts from
        // an empty set of items.
        link["base_version_number"] = baseVersion ? Json(*baseVersion) : Json();
        link["access_count"] = visits;
        link["language"] = "hy";
        link["allow_add"] = true;
        link["allow_edit"] = true;
        link["allow_delete"] = false;
        link["allow_import"] = true;
        link["created_at"] = nowText();
        // Puts the newest link on top. Like addVersion(), this can invalidate references returned
        // by earlier calls, so finish with one link before adding the next.
        prices_->shares.prepend(link);
        return prices_->shares.front();
    }

    // A row the supplier sent: from a stored price item (`from`), or new.
    Json sentRow(const char *state, const Json &from, double price, const Json &name = Json(), const Json &sku = Json())
    {
        // For a new row pass a null `from` together with a name and a code. The currency, unit and
        // availability then get the plain defaults below, and the source id stays null.
        Json row = Json::object();
        row["row_state"] = state;
        // A name or code that is given wins over the stored item's, so a row can also show a
        // renamed item.
        row["item_name"] = name.is_null() ? member(from, "item_name") : name;
        row["supplier_sku"] = sku.is_null() ? member(from, "supplier_sku") : sku;
        row["unit_price"] = price;
        row["currency"] = from.is_object() ? member(from, "currency") : Json("AMD");
        row["unit"] = from.is_object() ? member(from, "unit") : Json("pcs");
        row["availability"] = from.is_object() ? member(from, "availability") : Json("in_stock");
        row["source_price_item_id"] = from.is_object() ? member(from, "id") : Json();
        return row;
    }

    // The list's published version, or null.
    Json *publishedOf(qint64 listId)
    {
        // Takes the newest published version. A list is meant to have one at most: both the
        // publish route and publishImport() archive the one before.
        for (Json &v : prices_->versions) {
            if (asInt(member(v, "price_list_id")) == listId && textOf(v, "status") == u"published")
                return &v;
        }
        return nullptr;
    }

    // The supplier's catalog item of that code, made from the imported row when there is none.
    Json &catalogItemFor(qint64 supplierId, const Json &row)
    {
        // A known item is returned as it stands; the imported row's name, unit and price don't
        // overwrite it here. The price reaches the catalog later, through applyToCatalog().
        if (Json *known = catalogItemBySku(supplierId, textOf(row, "supplier_sku")))
            return *known;
        Json item = Json::object();
        // The row becomes a full catalog item of the supplier. What the import doesn't tell is
        // filled in: its code serves as the manufacturer's too, it is in stock, ships for nothing
        // and is active.
        item["id"] = book_->nextItem++;
        item["supplier_id"] = supplierId;
        for (const char *key : {"item_name", "supplier_sku", "unit", "unit_price"})
            item[key] = member(row, key);
        item["manufacturer_sku"] = member(row, "supplier_sku");
        item["availability"] = "in_stock";
        item["shipping_cost_per_unit"] = 0;
        item["is_active"] = 1;
        book_->items[supplierId].append(item);
        // Refers to the stored row, not to the local copy. It is good until the supplier's catalog
        // changes again, so use it at once, as publishImport() does.
        return book_->items[supplierId].last();
    }

    // An import goes live at once: a published version whose prices the comparison shows.
    ImportCounts publishImport(qint64 listId, const QList<Json> &rows, bool replace, bool skipKnown)
    {
        ImportCounts counts;
        const Json *list = priceLists_.find(listId);
        if (!list)
            return counts;
        const qint64 supplierId = supplierOf(*list);
        // Points into the list of versions, so it has to be finished with before addVersion()
        // below.
        Json *current = publishedOf(listId);
        // Without `replace` the import builds on a copy of the published items, and those it
        // doesn't mention are kept. With it, or when nothing is published, the new version holds
        // just the imported rows.
        QList<Json> items = current && !replace ? copiedItems(asInt(member(*current, "id"))) : QList<Json>();
        for (const Json &row : rows) {
            const QString sku = textOf(row, "supplier_sku");
            // Looks among the items gathered so far, including those added by earlier rows of the
            // same import. A code that comes twice and is new thus counts as one created and one
            // updated, or one skipped when skipKnown is set.
            const auto same = std::find_if(items.begin(), items.end(), [&sku](const Json &item) {
                return textOf(item, "supplier_sku") == sku;
            });
            if (same != items.end()) {
                if (skipKnown) {
                    ++counts.skipped;
                    continue;
                }
                (*same)["unit_price"] = member(row, "unit_price");
                ++counts.updated;
                continue;
            }
            // The name, unit and the rest come from the catalog item, which is created first if
            // the code is new.
            Json item = priceItem(*list, catalogItemFor(supplierId, row), 1.0);
            // Puts the imported price back exactly as sent, since priceItem() has just set one
            // taken from the catalog and rounded.
            item["unit_price"] = member(row, "unit_price");
            items.append(item);
            ++counts.created;
        }
        // Archived before the new version is added, because the prepend in addVersion() may leave
        // `current` pointing at the wrong place.
        if (current)
            (*current)["status"] = "archived";
        Json &made = addVersion(listId, QStringLiteral("published"), QStringLiteral("Import"), dayFromToday(0), QString());
        made["published_at"] = nowText();
        counts.versionId = asInt(made["id"]);
        // The items must be stored before the next two calls, which read them from the book by
        // version id: one to count them, the other to copy their prices into the catalog.
        prices_->items[counts.versionId] = items;
        recount(listId);
        applyToCatalog(counts.versionId);
        return counts;
    }

    // Accepting makes a new draft of the list: the base version's items with the sent rows applied.
    qint64 acceptInto(const Json &link)
    {
        const qint64 listId = asInt(member(link, "price_list_id"));
        const Json *list = priceLists_.find(listId);
        if (!list)
            return 0;
        // The sent rows were prepared against this version, so they are applied to it even if a
        // newer one has been published since. The items are copied, and the base itself stays
        // unchanged.
        const Json *base = versionNumbered(listId, asInt(member(link, "base_version_number")));
        QList<Json> items = base ? copiedItems(asInt(member(*base, "id"))) : QList<Json>();
        qint64 applied = 0;
        // Rows are matched to items by the supplier's code. An "unchanged" row falls through the
        // tests below: its item is already in the copy and it isn't counted. The seeded quarterly
        // share, with two updated, one deleted, one added and two unchanged rows, gives 4.
        for (const Json &row : prices_->shareItems.value(asInt(member(link, "id")))) {
            const QString state = textOf(row, "row_state");
            const QString sku = textOf(row, "supplier_sku");
            const auto same = [&sku](const Json &item) { return textOf(item, "supplier_sku") == sku; };
            if (state == u"deleted") {
                // A deleted row counts once however many items its code removes, and not at all
                // when nothing matches.
                applied += items.removeIf(same) > 0 ? 1 : 0;
            } else if (state == u"updated") {
                for (Json &item : items) {
                    if (same(item))
                        item["unit_price"] = member(row, "unit_price");
                }
                ++applied;
            } else if (state == u"added") {
                // The sent row becomes the price item, without the two fields that have a meaning
                // just within a share and with an id of its own.
                Json item = row;
                item.erase("row_state");
                item.erase("source_price_item_id");
                item["id"] = prices_->nextItem++;
                const Json *catalog = catalogItemBySku(supplierOf(*list), sku);
                // A code the catalog doesn't know leaves the link to the catalog null. Unlike an
                // import, accepting doesn't create catalog items, and applyToCatalog() will pass
                // over such an item if the draft is published.
                item["catalog_item_id"] = catalog ? member(*catalog, "id") : Json();
                items.append(item);
                ++applied;
            }
        }
        // The result is a draft, so accepted prices reach neither the published version nor the
        // catalog until someone publishes it. `base` must not be used from here on.
        Json &draft = addVersion(listId, QStringLiteral("draft"), QStringLiteral("Supplier update"), QString(), QString());
        prices_->items[asInt(draft["id"])] = items;
        recount(listId);
        return applied;
    }

    // Runs once, before the routes exist. Versions come first, oldest to newest, because their
    // order sets their numbers and the links further down refer to those numbers: in list 11
    // winter is 1, spring 2 and the summer draft 3.
    void seed()
    {
        // Ararat's retail list: last winter's prices, this spring's, and the summer draft.
        seedVersion(11, "archived", "Winter prices", -150, -61, 0.96);
        const qint64 spring = seedVersion(11, "published", "Spring prices", -60, 0, 1.0);
        const qint64 summer = seedVersion(11, "draft", "Summer update", 30, 0, 1.0);
        // A reference into the map of items, used up before the next seedVersion() adds an entry
        // and may move it.
        QList<Json> &draft = prices_->items[summer];
        if (draft.size() >= 3) {
            draft[0]["unit_price"] = 560;   // the cable goes up
            draft[2]["unit_price"] = 3300;  // cement on offer
            draft[2]["discount_percent"] = 5;
        }
        // Imported hardware is priced in euros.
        seedVersion(12, "published", "2026", -45, 0, 1.0, 420, 3);
        // EuroTools is still preparing its first list.
        seedVersion(21, "draft", "Spring catalogue", 10, 0, 1.0);
        // Caucasus Electric: the published list in dollars and a draft with a new price.
        seedVersion(31, "published", "Q1", -80, 0, 1.0);
        seedVersion(31, "draft", "Q2", 20, 0, 1.04);
        seedVersion(41, "published", "2026", -100, 0, 1.0);
        seedVersion(51, "published", "2025", -300, -10, 1.0);
        for (const qint64 listId : {71, 81, 141, 181, 221, 251})
            seedVersion(listId, "published", "Current", -40, 0, 1.0);
        // seedVersion() doesn't count, so it is done here in one pass over the lists. Those
        // without versions get zeros and not missing fields.
        for (const Json &list : priceLists_.rows())
            recount(asInt(member(list, "id")));

        // Ararat's links, one in every state (listed newest first: the submitted one on top).
        Json &revoked = addShare(1, 12, "revoked", Json(), Json(), 1, 0, false);
        // The last number is how many days ago the event took place, so it goes down from call to
        // call to keep the history in order.
        logEvent(asInt(revoked["id"]), "share_created", 40);
        logEvent(asInt(revoked["id"]), "token_rotated", 38);
        logEvent(asInt(revoked["id"]), "share_revoked", 30);

        Json &accepted = addShare(1, 11, "accepted", "Winter prices", daysFromNow(-5, 18), 1, 11);
        logEvent(asInt(accepted["id"]), "share_created", 70);
        logEvent(asInt(accepted["id"]), "items_imported", 66);
        logEvent(asInt(accepted["id"]), "share_submitted", 65);
        logEvent(asInt(accepted["id"]), "share_accepted", 64);

        // Open, but its last day is past.
        Json &expired = addShare(1, 11, "active", "Price check", dayFromToday(-3), 2, 1);
        // The stored status remains "active"; nothing here rewrites it when the date passes.
        logEvent(asInt(expired["id"]), "share_created", 25);

        Json &sentBack = addShare(1, 12, "changes_requested", "Imported hardware check", daysFromNow(14, 18), 1, 3);
        logEvent(asInt(sentBack["id"]), "share_created", 20);
        logEvent(asInt(sentBack["id"]), "share_submitted", 15);
        logEvent(asInt(sentBack["id"]), "changes_requested", 14, Json::object({{"message", "Please add the delivery terms."}}));

        Json &open = addShare(1, 11, "active", "Spring price update", daysFromNow(21, 18), 2, 4);
        logEvent(asInt(open["id"]), "share_created", 9);
        logEvent(asInt(open["id"]), "item_updated", 2);

        Json &submitted = addShare(1, 11, "submitted", "Quarterly review — retail", daysFromNow(10, 18), 2, 7);
        const qint64 sid = asInt(submitted["id"]);
        // A copy of the spring items, version 2, which is also the base number given to the link
        // above. The source ids in the sent rows therefore point at items of the right version.
        const QList<Json> base = prices_->items.value(spring);
        // The rows below pick items by position up to the fifth, so a shorter catalog leaves the
        // link without sent rows.
        if (base.size() >= 5) {
            prices_->shareItems[sid] = {
                sentRow("unchanged", base.at(0), numberOf(member(base.at(0), "unit_price"))),
                sentRow("updated", base.at(1), 890),
                sentRow("unchanged", base.at(2), numberOf(member(base.at(2), "unit_price"))),
                sentRow("deleted", base.at(3), numberOf(member(base.at(3), "unit_price"))),
                sentRow("updated", base.at(4), 2650),
                sentRow("added", Json(), 1150, "LED bulb 12 W, E27", "LED-E27-12"),
            };
        }
        logEvent(sid, "share_created", 12);
        logEvent(sid, "item_updated", 6);
        logEvent(sid, "item_deleted", 6);
        logEvent(sid, "item_created", 5);
        logEvent(sid, "item_updated", 5);
        logEvent(sid, "share_submitted", 4);

        // Caucasus Electric sent its second quarter, written under the alias key.
        Json &electric = addShare(3, 31, "", "Q2 prices", daysFromNow(7, 18), 1, 5);
        // The empty status passed above is removed altogether, so that this link has its state
        // under the other key alone and linkStatus() has to look there.
        electric.erase("status");
        electric["workflow_status"] = "submitted";
        const qint64 eid = asInt(electric["id"]);
        // Versions are listed newest first, so the last one is the oldest, here Q1 and not the Q2
        // draft.
        const QList<Json> q1 = versionsOf(31).isEmpty() ? QList<Json>() : prices_->items.value(asInt(member(versionsOf(31).last(), "id")));
        if (q1.size() >= 3) {
            prices_->shareItems[eid] = {sentRow("updated", q1.at(0), 1.3), sentRow("unchanged", q1.at(1), numberOf(member(q1.at(1), "unit_price"))),
                                        sentRow("updated", q1.at(2), 6.9)};
        }
        logEvent(eid, "share_created", 8);
        logEvent(eid, "items_imported", 3);
        logEvent(eid, "share_submitted", 2);
    }

    DemoCollection &suppliers_;
    DemoCollection &priceLists_;
    // The suppliers' catalogs, shared with other code: publishing and importing write their prices
    // here.
    std::shared_ptr<SupplierBook> book_;
    std::shared_ptr<PriceBook> prices_;
};

// The status a link is kept in, under either key.
QString linkStatus(const Json &link)
{
    // "status" is read first and the other key used when it is empty. Code that tests a link's
    // state should go through here, or a link that has just workflow_status would seem to have
    // none.
    const QString status = textOf(link, "status");
    return status.isEmpty() ? textOf(link, "workflow_status") : status;
}

void setLinkStatus(Json &link, const char *status)
{
    // Dropping the other key leaves one place for the state, so an old value can't linger beside
    // the new one. Erasing a key that isn't there does nothing.
    link.erase("workflow_status");
    link["status"] = status;
}

} // namespace

std::shared_ptr<PriceBook> registerSupplierPriceRoutes(DemoServer &server, DemoCollection &suppliers,
                                                       DemoCollection &priceLists, std::shared_ptr<SupplierBook> book)
{
    // Shared by the route handlers, which capture it by value and so keep it alive after this
    // function returns.
    auto prices = std::make_shared<PriceDesk>(suppliers, priceLists, std::move(book));
    prices->seed();
    // The desk lives as long as the routes that hold it, the server's whole life.
    prices->book()->publishImport = [desk = prices.get()](qint64 listId, const QList<Json> &rows, bool replace,
                                                           bool skipKnown) {
        // The function is stored in the book that the desk itself owns, so it holds a plain
        // pointer: a shared one would make desk and book keep each other alive for good.
        return desk->publishImport(listId, rows, replace, skipKnown);
    };
    const auto notFound = [](const char *what) { return DemoReply::fail(404, QString::fromLatin1(what) + QStringLiteral(" not found")); };

    // ---- Versions ---------------------------------------------------------------------
    server.route(QStringLiteral("GET"), kSuppliersRoot + QStringLiteral("/price-lists/(\\d+)/versions"),
                 [prices, &priceLists, notFound](const DemoRequest &r) {
                     // The right is checked before the lookup, here and in the routes below, so a
                     // user without it gets 403 whether or not the id exists.
                     if (!r.allows(QStringLiteral("supplier_prices.view")))
                         return refusedRight("view price lists");
                     if (!priceLists.find(r.capturedId()))
                         return notFound("Price list");
                     // A list without versions answers with an empty array; 404 is kept for a list
                     // that doesn't exist.
                     return DemoReply::ok(jsonList(prices->versionsOf(r.capturedId())));
                 }, false, true);
    server.route(QStringLiteral("POST"), kSuppliersRoot + QStringLiteral("/price-lists/(\\d+)/versions"),
                 [prices, &priceLists, notFound](const DemoRequest &r) {
                     if (!r.allows(QStringLiteral("supplier_prices.edit")))
                         return refusedRight("edit price lists");
                     const qint64 listId = r.capturedId();
                     if (!priceLists.find(listId))
                         return notFound("Price list");
                     // Optional: without it the draft starts with no items.
                     const Json &clone = member(r.body, "clone_from_version_id");
                     const Json *from = clone.is_null() ? nullptr : prices->version(asInt(clone));
                     // A version can be copied within its own list alone. One from another list is
                     // answered like a missing one, since its prices may be in another currency.
                     if (!clone.is_null() && (!from || asInt(member(*from, "price_list_id")) != listId))
                         return notFound("Version to copy");
                     // The id is taken out now because addVersion() prepends to the list `from`
                     // points into. After that call the id is used and the pointer isn't.
                     const qint64 fromId = from ? asInt(member(*from, "id")) : 0;
                     Json &made = prices->addVersion(listId, QStringLiteral("draft"), textOf(r.body, "label"),
                                                     textOf(r.body, "effective_from"), textOf(r.body, "effective_to"));
                     made["notes"] = member(r.body, "notes");
                     const qint64 id = asInt(made["id"]);
                     if (fromId)
                         prices->book()->items[id] = prices->copiedItems(fromId);
                     // The new draft is now the list's newest version, so the item count on the
                     // list's row becomes the draft's: 0 unless it was copied.
                     prices->recount(listId);
                     return DemoReply::ok(made);
                 }, false, true);
    server.route(QStringLiteral("POST"), kSuppliersRoot + QStringLiteral("/price-list-versions/(\\d+)/publish"),
                 [prices, notFound](const DemoRequest &r) {
                     if (!r.allows(QStringLiteral("supplier_prices.publish")))
                         return refusedRight("publish prices");
                     Json *v = prices->version(r.capturedId());
                     if (!v)
                         return notFound("Version");
                     // Published and archived versions are refused, so going back to old prices
                     // takes a new draft copied from them.
                     if (textOf(*v, "status") != u"draft")
                         return DemoReply::fail(409, QStringLiteral("Only a draft can be published"));
                     // The version it replaces is kept, archived.
                     const qint64 listId = asInt(member(*v, "price_list_id"));
                     // This has to run before the draft is marked as published, or the loop would
                     // archive it along with its predecessor.
                     for (Json &other : prices->book()->versions) {
                         if (asInt(member(other, "price_list_id")) == listId && textOf(other, "status") == u"published")
                             other["status"] = "archived";
                     }
                     (*v)["status"] = "published";
                     (*v)["published_at"] = nowText();
                     // A start date chosen with the draft is kept; without one the prices count
                     // from today.
                     if (textOf(*v, "effective_from").isEmpty())
                         (*v)["effective_from"] = dayFromToday(0);
                     prices->applyToCatalog(r.capturedId());
                     return DemoReply::ok(*v);
                 }, false, true);

    // ---- Price items of a version -------------------------------------------------------
    const QString items = kSuppliersRoot + QStringLiteral("/price-list-versions/(\\d+)/items");
    server.route(QStringLiteral("GET"), items, [prices, notFound](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("supplier_prices.view")))
            return refusedRight("view prices");
        if (!prices->version(r.capturedId()))
            return notFound("Version");
        // Reads with value(), which gives an empty list for a version without items and adds no
        // entry to the map.
        return DemoReply::ok(jsonList(prices->book()->items.value(r.capturedId())));
    }, false, true);
    // A change of an item: the version must be a draft and the body a priced item of the supplier's catalog.
    const auto refusedChange = [notFound](const DemoRequest &r, const Json *v) -> std::optional<DemoReply> {
        // No value means "go on". The version is tested for null before its status is read, so
        // callers may use the pointer freely once this lets them through.
        if (!r.allows(QStringLiteral("supplier_prices.edit")))
            return refusedRight("edit prices");
        if (!v)
            return notFound("Version");
        if (textOf(*v, "status") != u"draft")
            return DemoReply::fail(409, QStringLiteral("Published versions cannot be changed"));
        return std::nullopt;
    };
    const auto itemChange = [prices, &priceLists, notFound, refusedChange](const DemoRequest &r, bool creating) {
        // Serves both POST and PUT: `creating` decides whether the item is new or taken from the
        // path's second id. The checks come before the first write to a row, so a refused request
        // leaves the items as they were.
        const Json *v = prices->version(r.capturedId());
        if (const std::optional<DemoReply> refused = refusedChange(r, v))
            return *refused;
        QList<Json> &rows = prices->book()->items[r.capturedId()];
        Json *row = creating ? nullptr : rowWithId(rows, r.capturedId(2));
        if (!creating && !row)
            return notFound("Price item");
        const Json &price = member(r.body, "unit_price");
        // The price must be a JSON number: "12" as text is refused and so is -1, while 0 is
        // accepted. A PUT has to send it as well, even to change something else.
        if (!price.is_number() || price.get<double>() < 0)
            return DemoReply::fail(422, QStringLiteral("The price must be a number of 0 or more"));
        const Json *list = priceLists.find(asInt(member(*v, "price_list_id")));
        // The catalog searched is the one of the supplier who owns the version's list, so an item
        // of another supplier is not found.
        const Json *catalog = list ? prices->catalogItem(prices->supplierOf(*list), asInt(member(r.body, "catalog_item_id")))
                                   : nullptr;
        if (!catalog)
            return notFound("Catalog item");
        const qint64 catalogId = asInt(member(*catalog, "id"));
        for (const Json &other : rows) {
            // One price per catalog item in a version. The row being edited is left out by its
            // address, or saving it with the same catalog item would clash with itself. When
            // creating, `row` is null and nothing is left out.
            if (&other != row && asInt(member(other, "catalog_item_id")) == catalogId)
                return DemoReply::fail(409, QStringLiteral("A price with the same unique value already exists in this version"));
        }
        // Works on a copy that starts from the stored row, so fields the request doesn't mention
        // keep their values.
        Json item = row ? *row : Json::object();
        if (creating)
            item["id"] = prices->book()->nextItem++;
        for (auto it = r.body.begin(); it != r.body.end(); ++it)
            item[it.key()] = it.value();
        // Set after the body is copied in, so the catalog's name and code and the list's currency
        // win over whatever the request sent under those keys.
        item["catalog_item_id"] = member(*catalog, "id");
        item["item_name"] = member(*catalog, "item_name");
        item["supplier_sku"] = member(*catalog, "supplier_sku");
        item["currency"] = prices->currencyOf(*list);
        // An edited row is replaced in place and keeps its position; a new one goes to the end.
        if (row)
            *row = item;
        else
            rows.append(item);
        prices->recount(asInt(member(*list, "id")));
        return DemoReply::ok(item);
    };
    server.route(QStringLiteral("POST"), items, [itemChange](const DemoRequest &r) { return itemChange(r, true); }, false, true);
    server.route(QStringLiteral("PUT"), items + QStringLiteral("/(\\d+)"),
                 [itemChange](const DemoRequest &r) { return itemChange(r, false); }, false, true);
    server.route(QStringLiteral("DELETE"), items + QStringLiteral("/(\\d+)"), [prices, notFound, refusedChange](const DemoRequest &r) {
        const Json *v = prices->version(r.capturedId());
        if (const std::optional<DemoReply> refused = refusedChange(r, v))
            return *refused;
        const qint64 id = r.capturedId(2);
        // The number of rows removed tells whether the item existed, which saves a separate
        // lookup. It searches this version alone, so an item id of another version gives 404.
        if (prices->book()->items[r.capturedId()].removeIf([id](const Json &row) { return asInt(member(row, "id")) == id; }) == 0)
            return notFound("Price item");
        prices->recount(asInt(member(*v, "price_list_id")));
        return DemoReply::ok();
    }, false, true);

    // ---- Share links ------------------------------------------------------------------
    const QString links = kSuppliersRoot + QStringLiteral("/(\\d+)/share-links");
    const auto mayManage = [](const DemoRequest &r) { return r.allows(QStringLiteral("supplier_shares.manage")); };
    server.route(QStringLiteral("GET"), links, [prices, &suppliers, mayManage, notFound](const DemoRequest &r) {
        if (!mayManage(r))
            return refusedRight("manage share links");
        if (!suppliers.find(r.capturedId()))
            return notFound("Supplier");
        QList<Json> rows;
        // Links of every status are included, revoked and accepted ones too, in the book's order
        // with the newest first.
        for (const Json &link : prices->book()->shares) {
            if (asInt(member(link, "supplier_id")) == r.capturedId())
                rows.append(link);
        }
        return DemoReply::ok(jsonList(rows));
    }, false, true);
    server.route(QStringLiteral("POST"), links, [prices, &suppliers, &priceLists, mayManage, notFound](const DemoRequest &r) {
        if (!mayManage(r))
            return refusedRight("manage share links");
        if (!suppliers.find(r.capturedId()))
            return notFound("Supplier");
        const Json *list = priceLists.find(asInt(member(r.body, "price_list_id")));
        // A list that is missing and one that belongs to another supplier get the same 422, as the
        // mistake is in the body and not in the path.
        if (!list || prices->supplierOf(*list) != r.capturedId())
            return DemoReply::fail(422, QStringLiteral("Choose one of the supplier's price lists"));
        const QList<Json> versions = prices->versionsOf(asInt(member(*list, "id")));
        // The newest published version becomes the base that the supplier's changes will be
        // applied to. Drafts are passed over, and the base stays empty if nothing is published.
        std::optional<qint64> base;
        for (const Json &v : versions) {
            if (textOf(v, "status") == u"published") {
                base = asInt(member(v, "version_number"));
                break;
            }
        }
        Json &link = prices->addShare(r.capturedId(), asInt(member(*list, "id")), "active", Json(),
                                      member(r.body, "expires_at"), base, 0);
        // Replaces the defaults set by addShare() with what the request holds under these keys.
        for (const char *key : {"language", "allow_add", "allow_edit", "allow_delete", "allow_import"})
            link[key] = member(r.body, key);
        // The token drawn inside addShare() isn't returned, so another is drawn here and the hint
        // rewritten to match the one the user will see.
        const QString token = prices->newToken();
        link["token_hint"] = token.left(4);
        prices->logEvent(asInt(link["id"]), "share_created");
        // The full token goes into the reply's copy and not into the stored link, so this is the
        // one time it can be read; afterwards there is just the hint, or a new token through
        // rotate.
        Json made = link;
        made["token"] = token;
        return DemoReply::ok(made);
    }, false, true);

    // The actions on one link of one supplier.
    using LinkAction = std::function<DemoReply(Json &link, const DemoRequest &r)>;
    // Registers an action behind the shared checks: the right first, then that the link exists and
    // belongs to the supplier in the path. Actions can therefore rely on a valid link, and what
    // they write to it goes straight into the book.
    const auto onLink = [&server, prices, mayManage, notFound](const QString &method, const QString &tail, LinkAction act) {
        server.route(method, kSuppliersRoot + QStringLiteral("/(\\d+)/share-links/(\\d+)") + tail,
                     [prices, mayManage, notFound, act](const DemoRequest &r) {
                         if (!mayManage(r))
                             return refusedRight("manage share links");
                         Json *link = prices->share(r.capturedId(), r.capturedId(2));
                         if (!link)
                             return notFound("Share link");
                         return act(*link, r);
                     }, false, true);
    };
    onLink(QStringLiteral("GET"), QStringLiteral("/items"), [prices](Json &link, const DemoRequest &) {
        return DemoReply::ok(jsonList(prices->book()->shareItems.value(asInt(link["id"]))));
    });
    onLink(QStringLiteral("GET"), QStringLiteral("/events"), [prices](Json &link, const DemoRequest &) {
        return DemoReply::ok(jsonList(prices->book()->shareEvents.value(asInt(link["id"]))));
    });
    onLink(QStringLiteral("POST"), QStringLiteral("/rotate"), [prices](Json &link, const DemoRequest &) {
        const QString status = linkStatus(link);
        // A finished link gets no new token. Other states allow it, and rotating leaves the status
        // and the sent rows as they are.
        if (status == u"revoked" || status == u"accepted")
            return DemoReply::fail(409, QStringLiteral("This link can no longer be rotated"));
        const QString token = prices->newToken();
        link["token_hint"] = token.left(4);
        prices->logEvent(asInt(link["id"]), "token_rotated");
        Json data = Json::object();
        data["id"] = link["id"];
        // As on creation, the full token is in this reply alone and the link keeps its first four
        // characters.
        data["token"] = token;
        return DemoReply::ok(data);
    });
    onLink(QStringLiteral("DELETE"), QString(), [prices](Json &link, const DemoRequest &) {
        // Revoking again succeeds without a second event in the history. The link stays in the
        // list as revoked; the permanent route further down is what removes it.
        if (linkStatus(link) != u"revoked") {
            setLinkStatus(link, "revoked");
            prices->logEvent(asInt(link["id"]), "share_revoked");
        }
        return DemoReply::ok();
    });
    onLink(QStringLiteral("POST"), QStringLiteral("/accept"), [prices](Json &link, const DemoRequest &) {
        // Tested apart from the next check so that accepting twice gets a message of its own. Both
        // matter: a second run would make another draft from the same rows.
        if (linkStatus(link) == u"accepted")
            return DemoReply::fail(409, QStringLiteral("This share has already been accepted"));
        if (linkStatus(link) != u"submitted")
            return DemoReply::fail(409, QStringLiteral("Only a submitted share can be accepted"));
        // Adds a version and items but leaves the list of shares alone, so `link` is still valid
        // for the two lines after it.
        const qint64 applied = prices->acceptInto(link);
        setLinkStatus(link, "accepted");
        prices->logEvent(asInt(link["id"]), "share_accepted");
        Json data = Json::object();
        data["item_count"] = applied;
        return DemoReply::ok(data);
    });
    onLink(QStringLiteral("POST"), QStringLiteral("/request-changes"), [prices](Json &link, const DemoRequest &r) {
        if (linkStatus(link) != u"submitted")
            return DemoReply::fail(409, QStringLiteral("Changes can be asked only of a submitted share"));
        setLinkStatus(link, "changes_requested");
        // The message is kept in the event and not on the link, so the history still shows earlier
        // requests after later ones. The 0 dates it now.
        prices->logEvent(asInt(link["id"]), "changes_requested", 0, Json::object({{"message", member(r.body, "message")}}));
        return DemoReply::ok();
    });
    server.route(QStringLiteral("DELETE"), kSuppliersRoot + QStringLiteral("/(\\d+)/share-links/(\\d+)/permanent"),
                 [prices, mayManage, notFound](const DemoRequest &r) {
                     if (!mayManage(r))
                         return refusedRight("manage share links");
                     const qint64 id = r.capturedId(2);
                     // Checks that the link belongs to the supplier before the removals below,
                     // which go by id alone. The link's state doesn't matter here.
                     if (!prices->share(r.capturedId(), id))
                         return notFound("Share link");
                     prices->book()->shares.removeIf([id](const Json &row) { return asInt(member(row, "id")) == id; });
                     // Sent rows and history are kept in maps of their own under the link's id and
                     // would stay behind if just the link were removed.
                     prices->book()->shareItems.remove(id);
                     prices->book()->shareEvents.remove(id);
                     return DemoReply::ok();
                 }, false, true);

    // A deleted list takes its versions with it.
    priceLists.onDelete = [prices](Json &row, const DemoRequest &) {
        const qint64 listId = asInt(member(row, "id"));
        QList<Json> &versions = prices->book()->versions;
        // The items go first, since the versions are what tells which entries of the map belong to
        // the list. The share links stay, with the list's name they copied when they were made.
        for (const Json &v : std::as_const(versions)) {
            if (asInt(member(v, "price_list_id")) == listId)
                prices->book()->items.remove(asInt(member(v, "id")));
        }
        versions.removeIf([listId](const Json &v) { return asInt(member(v, "price_list_id")) == listId; });
    };
    // The same book the routes work on, so whoever receives it sees later changes and can call
    // publishImport.
    return prices->book();
}

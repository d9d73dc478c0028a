/*
 * Converts estimate lines between JSON and the texts an editor holds, prices them, and applies
 * choices from the reference data. EstimateReference::fromData fills four lists through
 * readObjects and the small record readers above it. The choose methods then look up an id in
 * those lists and copy values into an EstimateLine, narrowing from supplier to catalog item to
 * price. Ids are compared as decimal texts throughout. EstimateLine::compute parses the texts
 * afresh on each call, and totalsOf adds up the results, so no computed amount is stored in a
 * line.
 */
#include "models/estimate_lines.h"

#include "models/readers.h"
#include "models/suppliers.h"


using supplier_common::supPick;
using supplier_common::supStr;
using models::member;

namespace {

// The text of the first of `keys` that holds a non-empty value, else `fallback`.
QString textOfFirst(const Json &object, std::initializer_list<const char *> keys, const QString &fallback = QString())
{
    const Json &value = supPick(object, keys);
    if (value.is_number_float()) {
        // A field shows 3450, not the 3450.0 a float reply writes.
        QString text = QString::number(value.get<double>(), 'f', 6);
        // Zeros are cut from the end until another character stops the loop. The fixed format
        // always has a point, so the zeros of a whole number are out of reach: "3450.000000"
        // becomes "3450." and then "3450", while "12.500000" becomes "12.5".
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
        // A tiny negative number such as -0.0000001 rounds to "-0.000000" and would be left as
        // "-0".
        return text == u"-0" ? QStringLiteral("0") : text;
    }
    return value.is_null() ? fallback : supStr(value);
}

// A missing choice is nullopt rather than an empty text, because catalogFor and pricesFor take any
// set value as a choice to filter by.
std::optional<QString> idOfFirst(const Json &object, const char *key)
{
    const Json &value = supPick(object, {key});
    return value.is_null() ? std::nullopt : std::optional<QString>(supStr(value));
}

// An id as the reference data offer it: the decimal text of its integer (0 when none).
QString idText(const Json &value) { return QString::number(models::asInt(value)); }

// Text of blanks alone also becomes "0", while " 7.5 " becomes "7.5".
QString percentOrZero(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("0") : trimmed;
}

// A cleared choice is written as an explicit null, so its key is still present in the saved line.
Json idOrNull(const std::optional<QString> &id) { return id ? Json(*id) : Json(); }

// The object elements of a list member, at most `cap` of them.
template <typename Read>
void readObjects(const Json &data, const char *key, Read read)
{
    const Json &list = member(data, key);
    if (!list.is_array())
        return;
    // Counts the objects handed to read, not the elements seen, so stray non-object elements do
    // not use up the cap.
    int taken = 0;
    for (const Json &element : list) {
        if (taken >= estimate_lines::kMaxReferenceRows)
            break;
        if (element.is_object()) {
            read(element);
            ++taken;
        }
    }
}

EstimateContactChoice contactOf(const Json &record)
{
    const QString name = models::personName(models::textAt(record, "first_name").trimmed(),
                                            models::textAt(record, "last_name").trimmed());
    const QString company = models::textAt(record, "contact_company_name");
    QString label;
    if (!name.isEmpty())
        label = company.isEmpty() ? name : name + QStringLiteral(" \u00B7 ") + company;
    else if (!company.isEmpty())
        label = company;
    else
        label = models::textAt(record, "email");
    return {idText(member(record, "id")), label.isEmpty() ? supplier_common::kNone : label};
}

EstimateCatalogChoice catalogItemOf(const Json &record)
{
    EstimateCatalogChoice item;
    item.id = idText(member(record, "id"));
    item.supplierId = idText(member(record, "supplier_id"));
    // The label falls back to the dash, but the description below has no fallback and stays empty,
    // so a line never receives a dash as its description.
    const QString name = textOfFirst(record, {"item_name", "product_name", "name"}, supplier_common::kNone);
    const QString code = textOfFirst(record, {"supplier_sku", "sku"});
    // With the name "Pipe P-20" and the code "P-20" the label stays "Pipe P-20"; the code is
    // appended just when the name does not contain it.
    item.label = !code.isEmpty() && !name.contains(code) ? name + QStringLiteral(" \u00B7 ") + code : name;
    item.description = textOfFirst(record, {"item_name", "product_name", "name", "description", "supplier_sku"});
    item.unit = models::textAt(record, "unit");
    return item;
}

EstimatePriceChoice priceItemOf(const Json &record)
{
    EstimatePriceChoice price;
    price.id = idText(member(record, "id"));
    price.catalogItemId = idText(supPick(record, {"catalog_item_id", "supplier_catalog_item_id"}));
    // The order of the keys is the order of preference. With none filled the price stays empty,
    // and choosePrice would copy that empty text into the line, where it is costed as 0.
    price.price = textOfFirst(record, {"landed_cost", "unit_price", "cost_price", "price"});
    price.currency = models::textAt(record, "currency");
    price.effectiveFrom = supplier_common::supIso(member(record, "effective_from"));
    price.taxRate = models::textAt(record, "tax_rate");
    price.description = textOfFirst(record, {"item_name", "supplier_sku"});
    return price;
}

} // namespace

namespace estimate_lines {

double amountOf(const QString &text)
{
    const std::optional<double> number = models::finiteNumber(text);
    return number && *number >= 0 ? *number : 0.0;
}

double rateOf(const QString &text)
{
    const std::optional<double> number = models::finiteNumber(text);
    // Zero is refused here although amountOf accepts it, since a rate of 0 would wipe out the
    // whole cost of the line.
    return number && *number > 0 ? *number : 1.0;
}

EstimateTotals totalsOf(const QList<EstimateLine> &lines)
{
    EstimateTotals sums;
    // Each amount is summed unrounded, so the total may differ in the last digit from a sum of
    // amounts rounded for display.
    for (const EstimateLine &line : lines)
        sums += line.compute();
    return sums;
}

} // namespace estimate_lines

EstimateTotals &EstimateTotals::operator+=(const EstimateTotals &other)
{
    // Every amount of the struct has to be added here; one left out would stay 0 in the result of
    // totalsOf.
    material += other.material;
    overhead += other.overhead;
    markup += other.markup;
    tax += other.tax;
    total += other.total;
    return *this;
}

EstimateLine EstimateLine::empty(const QString &currency)
{
    // Everything except the currency comes from the member defaults, for example quantity "1" and
    // cost "0".
    EstimateLine line;
    line.costCurrency = currency;
    return line;
}

EstimateLine EstimateLine::fromJson(const Json &line, const QString &currency)
{
    EstimateLine l;
    l.supplierId = idOfFirst(line, "supplier_id");
    l.catalogItemId = idOfFirst(line, "supplier_catalog_item_id");
    l.priceItemId = idOfFirst(line, "supplier_price_list_item_id");
    l.description = textOfFirst(line, {"description"});
    // The field's own default is passed as the fallback, so the defaults are kept in one place,
    // the struct.
    l.quantity = textOfFirst(line, {"quantity"}, l.quantity);
    l.unit = textOfFirst(line, {"unit_snapshot", "unit"}, l.unit);
    l.costPrice = textOfFirst(line, {"cost_price_snapshot", "cost_price"}, l.costPrice);
    l.costCurrency = textOfFirst(line, {"cost_currency_snapshot", "cost_currency"}, currency);
    l.exchangeRate = textOfFirst(line, {"exchange_rate_snapshot", "exchange_rate"}, l.exchangeRate);
    l.wastePct = textOfFirst(line, {"waste_pct_snapshot", "waste_pct"}, l.wastePct);
    l.overheadPct = textOfFirst(line, {"overhead_pct_snapshot", "overhead_pct"}, l.overheadPct);
    l.markupPct = textOfFirst(line, {"markup_pct_snapshot", "markup_pct"}, l.markupPct);
    l.taxPct = textOfFirst(line, {"tax_pct_snapshot", "tax_pct"}, l.taxPct);
    return l;
}

Json EstimateLine::toJson() const
{
    Json out = Json::object();
    out["supplier_id"] = idOrNull(supplierId);
    out["supplier_catalog_item_id"] = idOrNull(catalogItemId);
    out["supplier_price_list_item_id"] = idOrNull(priceItemId);
    out["description"] = description.trimmed();
    // Numbers are sent as the texts typed, not as the values compute reads from them, so even a
    // text that is no number goes out unchanged apart from trimming.
    out["quantity"] = quantity.trimmed();
    out["unit"] = unit.trimmed();
    out["cost_price"] = costPrice.trimmed();
    out["cost_currency"] = costCurrency.trimmed().toUpper();
    out["exchange_rate"] = exchangeRate.trimmed();
    out["waste_pct"] = percentOrZero(wastePct);
    out["overhead_pct"] = percentOrZero(overheadPct);
    out["markup_pct"] = percentOrZero(markupPct);
    out["tax_pct"] = percentOrZero(taxPct);
    return out;
}

EstimateTotals EstimateLine::compute() const
{
    using estimate_lines::amountOf;
    const double q = amountOf(quantity);
    const double c = amountOf(costPrice);
    const double r = estimate_lines::rateOf(exchangeRate);
    const double w = amountOf(wastePct);
    const double o = amountOf(overheadPct);
    const double m = amountOf(markupPct);
    const double t = amountOf(taxPct);
    EstimateTotals line;
    // Each amount builds on those before it, so the order matters. Quantity 10, cost 5, rate 2 and
    // waste 20 give a material of 10 * 1.2 * 5 * 2 = 120. Overhead 10 adds 12, markup 25 adds a
    // quarter of 132, which is 33, and tax 20 adds a fifth of 165, again 33. The total is 198.
    line.material = ((q * (w / 100 + 1)) * c) * r;
    line.overhead = (o * line.material) / 100;
    line.markup = (m * (line.material + line.overhead)) / 100;
    line.tax = (t * ((line.material + line.overhead) + line.markup)) / 100;
    line.total = ((line.material + line.overhead) + line.markup) + line.tax;
    return line;
}

QString &EstimateLine::text(LineField field)
{
    // The as_const selects the const overload; without it this method would call itself forever.
    // Casting the const away is allowed because the line itself is not const here.
    return const_cast<QString &>(std::as_const(*this).text(field));
}

const QString &EstimateLine::text(LineField field) const
{
    switch (field) {
    case LineField::description: return description;
    case LineField::quantity: return quantity;
    case LineField::unit: return unit;
    case LineField::costPrice: return costPrice;
    case LineField::costCurrency: return costCurrency;
    case LineField::exchangeRate: return exchangeRate;
    case LineField::wastePct: return wastePct;
    case LineField::overheadPct: return overheadPct;
    case LineField::markupPct: return markupPct;
    // The last field leaves the switch and is returned below, so every path returns a reference. A
    // new enumerator needs its own case, or it would read and write the tax.
    case LineField::taxPct: break;
    }
    return taxPct;
}

QString EstimatePriceChoice::label(const QString &baseCurrency) const
{
    // An empty currency of the price means the base currency, the same rule choosePrice follows
    // when it fills a line.
    const QString money = supplier_common::supMoney2(Json(price), currency.isEmpty() ? baseCurrency : currency);
    return effectiveFrom.isEmpty() ? money : money + QStringLiteral(" \u00B7 ") + supplier_common::supDate(Json(effectiveFrom));
}

EstimateReference EstimateReference::fromData(const Json &data)
{
    // The four lists are read independently, so one that is missing or is no array stays empty
    // without affecting the others.
    EstimateReference ref;
    readObjects(data, "contacts", [&ref](const Json &r) { ref.contacts.append(contactOf(r)); });
    readObjects(data, "suppliers", [&ref](const Json &r) {
        ref.suppliers.append({idText(member(r, "id")),
                              textOfFirst(r, {"display_name", "supplier_name", "legal_name", "name"}, supplier_common::kNone)});
    });
    readObjects(data, "catalog_items", [&ref](const Json &r) { ref.catalogItems.append(catalogItemOf(r)); });
    readObjects(data, "price_items", [&ref](const Json &r) { ref.priceItems.append(priceItemOf(r)); });
    return ref;
}

QList<EstimateCatalogChoice> EstimateReference::catalogFor(const std::optional<QString> &supplierId) const
{
    // Offering everything lets the user start from an item; chooseCatalogItem then fills in the
    // supplier.
    if (!supplierId)
        return catalogItems;
    QList<EstimateCatalogChoice> offered;
    for (const EstimateCatalogChoice &item : catalogItems) {
        if (item.supplierId == *supplierId)
            offered.append(item);
    }
    return offered;
}

QList<EstimatePriceChoice> EstimateReference::pricesFor(const std::optional<QString> &catalogItemId) const
{
    QList<EstimatePriceChoice> offered;
    if (!catalogItemId)
        return offered;
    for (const EstimatePriceChoice &price : priceItems) {
        if (price.catalogItemId == *catalogItemId)
            offered.append(price);
    }
    return offered;
}

void EstimateReference::chooseSupplier(EstimateLine &line, const QString &id) const
{
    line.supplierId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    // Both narrower choices are dropped even if the same supplier is picked again. The texts
    // already on the line, such as description and cost, are kept.
    line.catalogItemId.reset();
    line.priceItemId.reset();
}

void EstimateReference::chooseCatalogItem(EstimateLine &line, const QString &id) const
{
    // Taken before the line changes, so the id is looked up among the items offered under the
    // supplier the line had until now.
    const QList<EstimateCatalogChoice> offered = catalogFor(line.supplierId);
    // The id is stored even if no offered item carries it; in that case the supplier, description
    // and unit stay as they were.
    line.catalogItemId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    // A price belongs to one catalog item, so the old price choice cannot outlive a change of
    // item. The cost it once filled in stays until another price is chosen.
    line.priceItemId.reset();
    if (id.isEmpty())
        return;
    for (const EstimateCatalogChoice &item : offered) {
        if (item.id != id)
            continue;
        line.supplierId = item.supplierId;
        // Just a blank description is filled, so words the user typed are not overwritten. The
        // unit is replaced whenever the item names one.
        if (line.description.trimmed().isEmpty())
            line.description = item.description;
        if (!item.unit.isEmpty())
            line.unit = item.unit;
        return;
    }
}

void EstimateReference::choosePrice(EstimateLine &line, const QString &id, const QString &baseCurrency) const
{
    line.priceItemId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    if (id.isEmpty())
        return;
    // The search covers the prices of the line's chosen catalog item, so that item must be set
    // first. Without it the list is empty and no cost is copied, though the id above is already
    // stored.
    for (const EstimatePriceChoice &price : pricesFor(line.catalogItemId)) {
        if (price.id != id)
            continue;
        line.costPrice = price.price;
        line.costCurrency = price.currency.isEmpty() ? baseCurrency : price.currency;
        // A price without a tax rate leaves the line's tax percentage as it was, rather than
        // resetting it.
        if (!price.taxRate.isEmpty())
            line.taxPct = price.taxRate;
        if (line.description.trimmed().isEmpty())
            line.description = price.description;
        return;
    }
}

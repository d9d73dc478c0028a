/*
 * Compares supplier offers for the same item. prepare makes two passes: the first turns offers
 * into rows and gathers the lowest value per group key, the second marks the best rows and their
 * premiums, which need the finished minimum. shown filters and sorts copies of those rows, so
 * their premiums still refer to the full set that was read. figuresOf counts whichever rows it is
 * handed, using the same group keys.
 */
#include "models/suppliers_compare.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "models/suppliers.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

using namespace supplier_common;
using namespace Qt::StringLiterals;

namespace {

// An absolute tolerance, not a percentage: a value this close to the group's minimum ties with it,
// so floating-point noise does not cost a row its best mark.
constexpr double kSameValue = 0.000001;

QString offerText(const Json &offer, std::initializer_list<const char *> keys)
{
    return supStr(supPick(offer, keys));
}

QString orNone(QString text) { return text.isEmpty() ? kNone : text; }

// Just an explicit boolean false takes an offer out; a missing flag, a null or the number 0 leaves
// it in.
bool isComparable(const Json &offer)
{
    const Json &flag = models::member(offer, "comparable");
    return !(flag.is_boolean() && !flag.get<bool>());
}

// Stricter than supBool: the texts "1" and "true" do not count here.
bool serverBest(const Json &offer)
{
    const Json &flag = models::member(offer, "is_best");
    if (flag.is_boolean())
        return flag.get<bool>();
    return flag.is_number() && flag.get<double>() == 1.0;
}

// Rows without the number come after those with one.
bool lessByNumber(const std::optional<double> &a, const std::optional<double> &b)
{
    if (a && b)
        return *a < *b;
    // Two missing numbers compare as equal in both directions. The sort needs that for a valid
    // ordering, and it leaves such rows in their input order.
    return a.has_value() && !b.has_value();
}

} // namespace

namespace supplier_compare {

Sort sortOf(const QString &mode)
{
    if (mode == u"unit")
        return Sort::unit;
    if (mode == u"supplier")
        return Sort::supplier;
    return Sort::landed;
}

// The unit is part of the SKU and name keys, so a price per bag is not set against one per
// kilogram. SKU "AB-1" with unit " KG " gives "sku:ab-1|kg". The prefixes keep an SKU and a
// catalog id with the same digits apart.
QString groupKey(const Json &offer)
{
    const QString unit = supStr(models::member(offer, "unit")).trimmed().toLower();
    const QString sku = supStr(models::member(offer, "supplier_sku"));
    if (!sku.isEmpty())
        return QStringLiteral("sku:") + sku.toLower() + u'|' + unit;
    const QString item = supStr(models::member(offer, "catalog_item_id"));
    if (!item.isEmpty())
        return QStringLiteral("catalog:") + item;
    const QString name = offerText(offer, {"product_name", "internal_product_name", "item_name", "catalog_item_name"});
    return QStringLiteral("name:") + orNone(name).toLower() + u'|' + unit;
}

QString unitLabel(const Json &unit)
{
    static const QSet<QString> known{u"pcs"_s, u"kg"_s, u"t"_s, u"m"_s, u"m2"_s, u"m3"_s, u"l"_s, u"bag"_s,
                                     u"box"_s, u"pallet"_s, u"roll"_s, u"sheet"_s, u"set"_s, u"hour"_s, u"day"_s,
                                     u"trip"_s};
    // Null alone stands for "pcs"; an empty text stays empty. A unit outside the set is returned
    // as text, so no dictionary key is built from arbitrary input.
    const QString text = unit.is_null() ? QStringLiteral("pcs") : supStr(unit).trimmed().toLower();
    return known.contains(text) ? i18n::tr(QStringLiteral("sup.unit.") + text) : text;
}

QList<ComparedOffer> prepare(const QList<Json> &offers, const QString &currency)
{
    QList<ComparedOffer> rows;
    // Offers past the cap are not read at all, so they do not affect a group's minimum either.
    const qsizetype count = std::min(offers.size(), kMaxOffers);
    rows.reserve(count);
    QHash<QString, double> minimum;
    for (qsizetype i = 0; i < count; ++i) {
        const Json &offer = offers.at(i);
        ComparedOffer row;
        row.groupKey = groupKey(offer);
        row.productName = orNone(offerText(offer, {"product_name", "internal_product_name", "item_name", "catalog_item_name"}));
        row.productSku = orNone(offerText(offer, {"product_sku", "internal_sku"}));
        row.supplierName = orNone(offerText(offer, {"supplier_name", "supplier_display_name", "display_name", "legal_name"}));
        const QString supplierId = supStr(models::member(offer, "supplier_id"));
        // Counting by id keeps two suppliers of the same name apart in figuresOf.
        row.supplierKey = supplierId.isEmpty() ? row.supplierName : supplierId;
        row.preferred = supBool(models::member(offer, "is_preferred"));
        row.priceList = offerText(offer, {"price_list_name", "price_list"});
        const QString version = supStr(models::member(offer, "version_number"));
        if (!version.isEmpty())
            row.priceList += QStringLiteral(" \u00B7 v") + version;
        // Testing for the key keeps a missing SKU (none) distinct from one that is present but
        // empty.
        if (offer.is_object() && offer.contains("supplier_sku"))
            row.sku = supStr(offer.at("supplier_sku"));
        row.unit = unitLabel(offer.is_object() && offer.contains("unit") ? offer.at("unit") : Json());
        row.unitPrice = supToNum(supPick(offer, {"unit_price", "price"}));
        const QString own = supStr(models::member(offer, "currency"));
        const QString target = offerText(offer, {"target_currency"});
        // The offer's own currency comes first, then its target currency, then the one the caller
        // compares in.
        row.offerCurrency = !own.isEmpty() ? own : (!target.isEmpty() ? target : currency);
        row.shipping = supToNum(supPick(offer, {"shipping_cost_per_unit", "shipping_cost"})).value_or(0);
        row.comparable = isComparable(offer);
        if (row.unitPrice && row.comparable) {
            const QString against = target.isEmpty() ? currency : target;
            // Unit prices are not converted here, so one is comparable only in the currency
            // compared against. An offer in USD against AMD gets none, while an offer that names
            // no currency is taken as already matching.
            if (own.isEmpty() || own == against)
                row.comparableUnit = row.unitPrice;
        }
        // Without a value a row stays out of the group's minimum, the premiums and the spread, and
        // sorts after rows that have one in landed mode.
        if (row.comparable)
            row.value = supToNum(supPick(offer, {"comparison_unit_price", "comparison_landed_cost", "landed_cost"}));
        row.best = serverBest(offer);
        const QString availability = offerText(offer, {"availability", "availability_status"}).toLower();
        row.availability = availability.isEmpty() ? QStringLiteral("unknown") : availability;
        row.validFrom = offerText(offer, {"effective_from", "valid_from"});
        row.validTo = offerText(offer, {"effective_to", "valid_to"});
        // Lower-cased once here, so shown can use a plain contains with its lowered needle. The
        // SKUs are read from the offer again because the row's fields may hold a dash or none.
        row.searchText = QStringList{row.productName, row.supplierName, supStr(models::member(offer, "supplier_sku")),
                                     supStr(models::member(offer, "product_sku"))}
                             .join(u' ')
                             .toLower();
        if (row.value) {
            const auto it = minimum.find(row.groupKey);
            if (it == minimum.end())
                minimum.insert(row.groupKey, *row.value);
            else if (*row.value < *it)
                *it = *row.value;
        }
        rows.append(std::move(row));
    }
    for (ComparedOffer &row : rows) {
        const auto it = minimum.constFind(row.groupKey);
        if (!row.value || it == minimum.constEnd())
            continue;
        // The server's mark stands even when another row is cheaper; the local test can add a best
        // row but not remove one. Several tied rows may all be best.
        if (!row.best)
            row.best = std::abs(*row.value - *it) < kSameValue;
        // With a minimum of 200, a value of 250 gives a premium of 25 and the cheapest row gets 0.
        // A minimum of zero or below gives none, as the division would have no meaning.
        if (*it > 0)
            row.premium = (*row.value - *it) / *it * 100.0;
    }
    return rows;
}

QList<ComparedOffer> shown(const QList<ComparedOffer> &rows, const QString &search, bool availableOnly, Sort sort)
{
    const QString needle = search.trimmed().toLower();
    QList<ComparedOffer> out;
    out.reserve(rows.size());
    for (const ComparedOffer &row : rows) {
        if (!needle.isEmpty() && !row.searchText.contains(needle))
            continue;
        // Rows whose availability is "unknown" are dropped by this filter too.
        if (availableOnly && row.availability != u"available" && row.availability != u"in_stock")
            continue;
        out.append(row);
    }
    // Names compared once, not per comparison.
    QList<qsizetype> order(out.size());
    QList<QString> names(out.size());
    QList<QString> suppliers(out.size());
    for (qsizetype i = 0; i < out.size(); ++i) {
        order[i] = i;
        names[i] = out.at(i).productName.toLower();
        suppliers[i] = out.at(i).supplierName.toLower();
    }
    // Sorting indices avoids moving whole rows at each step. The product name decides first, so
    // the mode orders rows only within one name, and stability keeps the input order for ties.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int byName = QString::compare(names.at(a), names.at(b), Qt::CaseSensitive);
        if (byName != 0)
            return byName < 0;
        switch (sort) {
        case Sort::supplier:
            return suppliers.at(a) < suppliers.at(b);
        case Sort::unit:
            return lessByNumber(out.at(a).comparableUnit, out.at(b).comparableUnit);
        case Sort::landed:
            break;
        }
        return lessByNumber(out.at(a).value, out.at(b).value);
    });
    QList<ComparedOffer> sorted;
    sorted.reserve(out.size());
    // Each index occurs once in the order, so moving the row out is sound; `out` must not be read
    // after this.
    for (qsizetype i : order)
        sorted.append(std::move(out[i]));
    return sorted;
}

Figures figuresOf(const QList<ComparedOffer> &rows)
{
    Figures figures;
    figures.offers = int(rows.size());
    QSet<QString> groups, suppliers;
    struct Range {
        double min = 0, max = 0;
        int count = 0;
    };
    QHash<QString, Range> ranges;
    for (const ComparedOffer &row : rows) {
        groups.insert(row.groupKey);
        suppliers.insert(row.supplierKey);
        if (!row.value)
            continue;
        Range &range = ranges[row.groupKey];
        // The count, not the zero defaults, tells a fresh range from a used one; otherwise 0 would
        // pass for the lowest value.
        if (range.count == 0) {
            range.min = range.max = *row.value;
        } else {
            range.min = std::min(range.min, *row.value);
            range.max = std::max(range.max, *row.value);
        }
        ++range.count;
    }
    figures.products = int(groups.size());
    figures.suppliers = int(suppliers.size());
    double sum = 0;
    int counted = 0;
    for (const Range &range : std::as_const(ranges)) {
        // A single value has nothing to differ from, and a minimum of zero or below cannot be
        // divided by. Each remaining group weighs the same whatever its size: 100 to 130 gives 30,
        // 200 to 220 gives 10, and the spread is 20.
        if (range.count >= 2 && range.min > 0) {
            sum += (range.max - range.min) / range.min * 100.0;
            ++counted;
        }
    }
    figures.spread = counted ? sum / counted : 0;
    return figures;
}

std::optional<QString> premiumText(double premium)
{
    if (premium < 0.005)
        return std::nullopt;
    // Written with a decimal point in every UI language, unlike the amounts from supNum: 25
    // becomes "+25.0%".
    return u'+' + QString::number(premium, 'f', 1) + u'%';
}

} // namespace supplier_compare

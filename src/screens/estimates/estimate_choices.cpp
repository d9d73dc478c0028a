/*
 * Turns the loaded reference into choice lists that are handed out by pointer and owned by this
 * object. The constructor builds the lists of contacts, suppliers and all items, and groups items
 * by supplier and prices by item. The lists for one supplier or one item are made on the first
 * request and then kept. Price labels depend on the base currency, a state shared by all price
 * lists.
 */
#include "screens/estimates/estimate_choices.h"

#include "i18n/i18n.h"
#include "widgets/supplier_kit.h"

namespace {

QList<SupDropdownItem> withEmptyEntry(const char *emptyKey)
{
    return {{QString(), i18n::tr(emptyKey)}};
}

QList<SupDropdownItem> catalogItems(const QList<const EstimateCatalogChoice *> &items)
{
    QList<SupDropdownItem> list = withEmptyEntry("est.selectCatalogItem");
    list.reserve(items.size() + 1);
    for (const EstimateCatalogChoice *item : items)
        list.append({item->id, item->label});
    return list;
}

} // namespace

EstimateChoices::EstimateChoices(const EstimateReference &reference, QObject *parent)
    : QObject(parent), noPrices_(new SupChoiceList(withEmptyEntry("est.manualPrice"), this))
{
    QList<SupDropdownItem> contacts = withEmptyEntry("est.noCustomer");
    contacts.reserve(reference.contacts.size() + 1);
    for (const EstimateContactChoice &c : reference.contacts)
        contacts.append({c.id, c.label});
    contacts_ = new SupChoiceList(std::move(contacts), this);
    QList<SupDropdownItem> suppliers = withEmptyEntry("est.manualEntry");
    suppliers.reserve(reference.suppliers.size() + 1);
    for (const EstimateSupplierChoice &s : reference.suppliers)
        suppliers.append({s.id, s.name});
    suppliers_ = new SupChoiceList(std::move(suppliers), this);
    QList<const EstimateCatalogChoice *> all;
    all.reserve(reference.catalogItems.size());
    for (const EstimateCatalogChoice &item : reference.catalogItems) {
        all.append(&item);
        // These are pointers into the reference's own lists, so those must not be changed or moved
        // while this object is in use.
        itemsBySupplier_[item.supplierId].append(&item);
    }
    allItems_ = new SupChoiceList(catalogItems(all), this);
    for (const EstimatePriceChoice &price : reference.priceItems)
        pricesByItem_[price.catalogItemId].append(&price);
}

SupChoiceList *EstimateChoices::catalogFor(const std::optional<QString> &supplierId)
{
    if (!supplierId)
        return allItems_;
    // The lookup inserts a null pointer for a new supplier, and the reference lets the new list be
    // stored in place. An id without items gets a list with the empty entry alone.
    SupChoiceList *&list = itemLists_[*supplierId];
    if (!list)
        list = new SupChoiceList(catalogItems(itemsBySupplier_.value(*supplierId)), this);
    return list;
}

SupChoiceList *EstimateChoices::pricesFor(const std::optional<QString> &catalogItemId, const QString &baseCurrency)
{
    if (!catalogItemId)
        return noPrices_;
    // Must come before the lookup, so that a new list is labelled in the new currency. Going from
    // EUR to USD relabels every list made so far, not just the one asked for, and keeps the list
    // objects, since other cards may hold them.
    if (baseCurrency != priceCurrency_) {
        // The labels of prices that name no currency name the base one.
        priceCurrency_ = baseCurrency;
        for (auto it = priceLists_.cbegin(); it != priceLists_.cend(); ++it)
            it.value()->setItems(priceItems(it.key()));
    }
    SupChoiceList *&list = priceLists_[*catalogItemId];
    if (!list)
        list = new SupChoiceList(priceItems(*catalogItemId), this);
    return list;
}

QList<SupDropdownItem> EstimateChoices::priceItems(const QString &catalogItemId) const
{
    QList<SupDropdownItem> prices = withEmptyEntry("est.manualPrice");
    // An item without prices yields the empty entry alone.
    for (const EstimatePriceChoice *p : pricesByItem_.value(catalogItemId))
        prices.append({p->id, p->label(priceCurrency_)});
    return prices;
}

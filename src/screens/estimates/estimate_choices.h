#pragma once
// The reference lists an estimate is chosen from, as drop-down lists every
// line card shares: one of the customers, one of the suppliers, one of the catalog items of
// each supplier (and one of them all), and one of the prices of each catalog
// item, each with its empty entry first. Made once from the loaded reference
// (which must outlive it: the area loads it once), so a card shows its
// choices without copying or searching a list.

#include "models/estimate_lines.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class SupChoiceList;
struct SupDropdownItem;

class EstimateChoices final : public QObject
{
    Q_OBJECT
public:
    explicit EstimateChoices(const EstimateReference &reference, QObject *parent = nullptr);

    SupChoiceList *contacts() const { return contacts_; }
    SupChoiceList *suppliers() const { return suppliers_; }
    // Every catalog item without a supplier chosen, else that supplier's.
    SupChoiceList *catalogFor(const std::optional<QString> &supplierId);
    // None without a catalog item chosen, else that item's, priced in `baseCurrency` when they name none.
    SupChoiceList *pricesFor(const std::optional<QString> &catalogItemId, const QString &baseCurrency);

private:
    QList<SupDropdownItem> priceItems(const QString &catalogItemId) const;

    SupChoiceList *contacts_;
    SupChoiceList *noPrices_;
    SupChoiceList *suppliers_;
    SupChoiceList *allItems_;
    QHash<QString, QList<const EstimateCatalogChoice *>> itemsBySupplier_;
    QHash<QString, SupChoiceList *> itemLists_;
    QHash<QString, QList<const EstimatePriceChoice *>> pricesByItem_;
    QHash<QString, SupChoiceList *> priceLists_;
    QString priceCurrency_;   // the base currency the price lists are labelled in
};

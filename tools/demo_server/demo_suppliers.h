#pragma once
// The supplier module's seeded store, shared by its routes files: the
// contacts, catalog items and pictures of every supplier (routes_suppliers.cpp)
// and the versions and items of their price lists with the share links
// through which suppliers send prices (routes_supplier_prices.cpp). The
// suppliers and their price lists are collections of the server. The sales
// estimates (routes_estimates.cpp) price their lines from the same books.

#include "utils/json.h"

#include <QByteArray>
#include <QString>
#include <QHash>
#include <QList>
#include <functional>
#include <memory>

class DemoCollection;
class DemoServer;

// Contacts, catalog items and their images of every supplier, one store.
struct SupplierBook {
    QHash<qint64, QList<Json>> contacts;
    QHash<qint64, QList<Json>> items;
    QHash<qint64, QList<Json>> images;   // by item id
    QHash<qint64, QByteArray> uploads;   // picture bytes by image id
    qint64 nextContact = 301;
    qint64 nextItem = 701;
    qint64 nextImage = 901;
    int nextCode = 26;
};

// What a committed price-list import did.
struct ImportCounts {
    qint64 created = 0;
    qint64 updated = 0;
    qint64 skipped = 0;
    qint64 versionId = 0;
};

// The versions of every price list, their items, and the share links.
struct PriceBook {
    QList<Json> versions;                    // newest first, each with its "price_list_id"
    QHash<qint64, QList<Json>> items;        // by version id
    QList<Json> shares;                      // newest first, each with its "supplier_id"
    QHash<qint64, QList<Json>> shareItems;   // by share id
    QHash<qint64, QList<Json>> shareEvents;  // by share id, oldest first
    qint64 nextVersion = 1101;
    qint64 nextItem = 5001;
    qint64 nextShare = 601;
    int nextToken = 1;
    // Publishes imported rows (each with "supplier_sku", "item_name", "unit" and "unit_price")
    // as the list's new version on top of its current one, or instead of it with `replace`;
    // a row of a known code changes its price unless `skipKnown`. Set by the price routes.
    std::function<ImportCounts(qint64 listId, const QList<Json> &rows, bool replace, bool skipKnown)> publishImport;
};

// Seeds and serves the versions, price items and share links of the price
// lists in `priceLists`, for the suppliers in `suppliers` and their catalog in `book`.
std::shared_ptr<PriceBook> registerSupplierPriceRoutes(DemoServer &server, DemoCollection &suppliers,
                                                       DemoCollection &priceLists, std::shared_ptr<SupplierBook> book);

// The books of `server`'s supplier module, once its routes are registered; null before.
struct SupplierBooks {
    std::shared_ptr<const SupplierBook> catalog;
    std::shared_ptr<const PriceBook> prices;
};
SupplierBooks supplierBooksOf(const DemoServer &server);

// Drams for one unit of a currency, as the service converts prices.
double dramsPer(const QString &currency);

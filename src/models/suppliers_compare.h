#pragma once
// The price comparison's reading of the current offers: each offer read once
// into a row, rows grouped by item and unit, the best of each group and how
// much dearer the others are, then the local search, the availability filter,
// the sort and the spread the page shows. Linear in the offers (the groups
// are hashed), and at most kMaxOffers are read.

#include "utils/json.h"

#include <QList>
#include <QString>
#include <optional>

struct ComparedOffer {
    QString groupKey;
    QString productName;   // "—" when none
    QString productSku;    // "—" when none
    QString supplierName;  // "—" when none
    QString supplierKey;   // "supplier_id", else the supplier name
    bool preferred = false;
    QString priceList;     // with " · v<n>" when a version is named
    std::optional<QString> sku;   // none when the key is missing
    QString unit;          // the unit label
    std::optional<double> unitPrice;
    QString offerCurrency;
    double shipping = 0;
    bool comparable = true;
    std::optional<double> comparableUnit;
    std::optional<double> value;   // the comparable value
    bool best = false;
    std::optional<double> premium;  // percent above the group's minimum
    QString availability;  // lower case, "unknown" when none
    QString validFrom;     // raw date values
    QString validTo;
    QString searchText;    // lower case: product, supplier, sku, product sku
};

namespace supplier_compare {

inline constexpr qsizetype kMaxOffers = 20000;

enum class Sort { landed, unit, supplier };
Sort sortOf(const QString &mode);

// The group key of an offer: "sku:" + code + "|" + unit, else
// "catalog:" + item id, else "name:" + product name + "|" + unit.
QString groupKey(const Json &offer);
// The unit label: known units by their dictionary text, others trimmed in lower case; null reads "pcs".
QString unitLabel(const Json &unit);

// Reads the offers (at most kMaxOffers) compared in `currency`, marking the
// best of each group and each row's premium over all of them.
QList<ComparedOffer> prepare(const QList<Json> &offers, const QString &currency);
// The rows shown: those matching the search (lower case, trimmed) and, when
// asked, only the available ones, sorted by product and then by the mode.
QList<ComparedOffer> shown(const QList<ComparedOffer> &rows, const QString &search, bool availableOnly, Sort sort);

struct Figures {
    int products = 0;
    int offers = 0;
    int suppliers = 0;
    double spread = 0;   // percent
};
Figures figuresOf(const QList<ComparedOffer> &rows);

// "+12.5%" for a premium of at least 0.005, else none (the row reads as best).
std::optional<QString> premiumText(double premium);

} // namespace supplier_compare

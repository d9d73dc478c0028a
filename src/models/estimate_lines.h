#pragma once
// The lines of a sales estimate as its editor holds them, and what they are
// priced from. A line keeps its numbers as the texts typed (they go to the
// server as typed); its costing reads them leniently, so a text that is no
// number never stops the preview. The reference data are the customers, the
// suppliers, their catalog items and their price items a line is chosen
// from. Every reader takes any reply and keeps at most a capped number of
// rows, so a huge reply costs no more than its size.

#include "utils/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace estimate_lines {

// Past these a reply's list is cut: no editor shows more.
inline constexpr int kMaxLines = 500;
inline constexpr int kMaxReferenceRows = 5000;

// A number of a line: the trimmed text read with a point as the decimal mark
// (an exponent allowed); 0 for a text that is no number, infinite or negative.
double amountOf(const QString &text);
// An exchange rate: read the same way, 1 unless it is a number above 0.
double rateOf(const QString &text);

} // namespace estimate_lines

// The five amounts of a line or of the whole estimate, in the estimate's currency.
struct EstimateTotals {
    double material = 0;
    double overhead = 0;
    double markup = 0;
    double tax = 0;
    double total = 0;

    EstimateTotals &operator+=(const EstimateTotals &other);
};

// The ten texts of a line, in the order its card shows them.
enum class LineField {
    description,
    quantity,
    unit,
    costPrice,
    costCurrency,
    exchangeRate,
    wastePct,
    overheadPct,
    markupPct,
    taxPct,
};

struct EstimateLine {
    // The chosen supplier, catalog item and price item as id texts; never an empty text.
    std::optional<QString> supplierId;
    std::optional<QString> catalogItemId;
    std::optional<QString> priceItemId;
    QString description;
    QString quantity = QStringLiteral("1");
    QString unit = QStringLiteral("pcs");
    QString costPrice = QStringLiteral("0");
    QString costCurrency;
    QString exchangeRate = QStringLiteral("1");
    QString wastePct = QStringLiteral("0");
    QString overheadPct = QStringLiteral("0");
    QString markupPct = QStringLiteral("0");
    QString taxPct = QStringLiteral("0");

    // A new line costed in `currency`.
    static EstimateLine empty(const QString &currency);
    // A stored line: each field from the first of its keys that holds a
    // non-empty value (the "_snapshot" keys first), else its default.
    static EstimateLine fromJson(const Json &line, const QString &currency);
    // The saved form: thirteen keys, texts trimmed, the cost currency in
    // capitals, an empty percentage "0" (an empty rate stays empty).
    Json toJson() const;
    // Waste raises the quantity bought; overhead is a share of the material,
    // markup of material and overhead, tax of all three.
    EstimateTotals compute() const;

    QString &text(LineField field);
    const QString &text(LineField field) const;
};

namespace estimate_lines {

// The sums of every line's amounts, in the lines' order.
EstimateTotals totalsOf(const QList<EstimateLine> &lines);

} // namespace estimate_lines

// A customer a line's estimate can be made for.
struct EstimateContactChoice {
    QString id;
    QString label;   // name · company, else company, else e-mail, else "—"
};

struct EstimateSupplierChoice {
    QString id;
    QString name;   // "—" when it names none
};

struct EstimateCatalogChoice {
    QString id;
    QString supplierId;
    QString label;         // name · code (the code left out when the name holds it)
    QString description;   // what a blank description of its line becomes
    QString unit;
};

struct EstimatePriceChoice {
    QString id;
    QString catalogItemId;
    QString price;         // the landed cost, else the unit price, else the cost, else the price; "" when none
    QString currency;      // "" when it names none
    QString effectiveFrom; // the day it holds from, "" when none
    QString taxRate;
    QString description;   // what a blank description of its line becomes

    // The price with two decimals in its currency (else `baseCurrency`) · the day it holds from.
    QString label(const QString &baseCurrency) const;
};

struct EstimateReference {
    QList<EstimateContactChoice> contacts;
    QList<EstimateSupplierChoice> suppliers;
    QList<EstimateCatalogChoice> catalogItems;
    QList<EstimatePriceChoice> priceItems;

    // The data object of the reference reply; each list may be missing.
    static EstimateReference fromData(const Json &data);

    // Every catalog item without a supplier chosen, else that supplier's.
    QList<EstimateCatalogChoice> catalogFor(const std::optional<QString> &supplierId) const;
    // None without a catalog item chosen, else that item's prices.
    QList<EstimatePriceChoice> pricesFor(const std::optional<QString> &catalogItemId) const;

    // What a choice on a line changes. An empty id is the empty entry: it
    // clears the choice. A supplier clears the item and price; an item
    // offered sets its supplier, a blank description and the unit; a price
    // offered sets the cost, its currency (else `baseCurrency`) and the tax.
    void chooseSupplier(EstimateLine &line, const QString &id) const;
    void chooseCatalogItem(EstimateLine &line, const QString &id) const;
    void choosePrice(EstimateLine &line, const QString &id, const QString &baseCurrency) const;
};

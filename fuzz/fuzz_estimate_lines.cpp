// The sales estimates' readers on any bytes: a line read, written back and
// costed, the numbers of a line, the reference data with the choices they
// offer and what choosing on a line changes, the sums; and the list's page,
// the statistics, the view's estimate and the editor's record. A number read
// from a text is finite and never negative, no amount comes out negative, and
// no reader keeps more than its cap.
#include "models/estimate_lines.h"
#include "models/estimates.h"
#include "models/readers.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

void checkAmounts(const EstimateTotals &t)
{
    for (const double amount : {t.material, t.overhead, t.markup, t.tax, t.total}) {
        if (amount < 0)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    const double amount = estimate_lines::amountOf(text);
    const double rate = estimate_lines::rateOf(text);
    if (!std::isfinite(amount) || amount < 0 || !std::isfinite(rate) || rate <= 0)
        __builtin_trap();
    (void)estimates::statusLabel(text);
    (void)estimates::nextStatuses(text);

    EstimateLine typed = EstimateLine::empty(text.left(8));
    for (const LineField field : {LineField::quantity, LineField::costPrice, LineField::exchangeRate, LineField::taxPct})
        typed.text(field) = text;
    (void)typed.compute();
    (void)typed.toJson();

    const Json parsed = json::parse(bytes);
    if (parsed.is_discarded())
        return 0;
    const EstimateLine line = EstimateLine::fromJson(parsed, QStringLiteral("AMD"));
    if (line.toJson().size() != 13)
        __builtin_trap();
    checkAmounts(line.compute());

    const EstimateReference ref = EstimateReference::fromData(parsed);
    if (ref.contacts.size() > estimate_lines::kMaxReferenceRows || ref.priceItems.size() > estimate_lines::kMaxReferenceRows)
        __builtin_trap();
    EstimateLine chosen = line;
    for (const EstimateSupplierChoice &supplier : ref.suppliers.mid(0, 4)) {
        ref.chooseSupplier(chosen, supplier.id);
        for (const EstimateCatalogChoice &item : ref.catalogFor(chosen.supplierId).mid(0, 4)) {
            ref.chooseCatalogItem(chosen, item.id);
            for (const EstimatePriceChoice &price : ref.pricesFor(chosen.catalogItemId).mid(0, 4)) {
                ref.choosePrice(chosen, price.id, QStringLiteral("USD"));
                (void)price.label(QStringLiteral("USD"));
            }
        }
    }
    if (chosen.supplierId && chosen.supplierId->isEmpty())
        __builtin_trap();
    checkAmounts(estimate_lines::totalsOf({line, chosen}));

    try {
        if (models::dataRows(estimates::listPage(parsed), &EstimateRow::fromJson).size() > estimates::kMaxRows)
            __builtin_trap();
    } catch (const models::FormatError &) {
    }
    (void)EstimateStats::fromData(parsed).acceptedValue();
    if (EstimateDetail::fromJson(parsed).lines.size() > estimates::kMaxRows)
        __builtin_trap();
    try {
        const EstimateRecord record = EstimateRecord::fromJson(parsed);
        if (record.lines.size() > estimate_lines::kMaxLines)
            __builtin_trap();
        checkAmounts(estimate_lines::totalsOf(record.lines));
    } catch (const models::FormatError &) {
    }
    return 0;
}

// The supplier module's readers on any bytes: the kit's readers and
// formatters, the price-list import's preview and job, and the mapping
// suggested from a preview; the supplier pages' rows and the price
// comparison's offers; price lists, versions, price items, share links with
// their rows, history and addresses; what a screen shows stays within its caps.
#include "models/readers.h"
#include "models/supplier_import.h"
#include "models/supplier_prices.h"
#include "models/suppliers.h"
#include "models/suppliers_compare.h"
#include "models/suppliers_rows.h"

#include <QDateTime>
#include <cstddef>
#include <cstdint>

// The bytes are used twice: first as plain text for the label, number and date readers, then as
// parsed JSON for the record readers. Input that is not JSON stops after the first half, and a
// JSON value that gives no import preview stops before the mapping checks. A trap means a reader
// broke one of the rules tested here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace supplier_common;
    using namespace supplier_import;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    (void)supShareError(text);
    (void)supStatusLabel(text);
    (void)normalize(text);
    (void)errorCodeText(text);
    // The whole text becomes one JSON string, so the readers that take a JSON value also meet a
    // string, even when the bytes do not parse.
    const Json asText = text.toStdString();
    (void)supNum(asText, 0);
    (void)supMoney2(asText, QStringLiteral("AMD"));
    (void)supDate(asText);
    (void)supplier_prices::shareExpiry(text);
    (void)supplier_prices::typedNumber(text);
    (void)supplier_prices::eventLabel(text);
    (void)supplier_prices::shareStatusLabel(text);
    (void)supplier_prices::rowStateLabel(text);

    const Json parsed = json::parse(bytes);
    if (parsed.is_discarded())
        return 0;
    (void)supBool(parsed);
    (void)supNum(parsed);
    (void)supMoney(parsed, QStringLiteral("EUR"));
    (void)supIso(parsed);
    (void)supDate(parsed);
    (void)recordId(parsed);
    (void)recordName(parsed);
    (void)models::dataRows(suppliers::listPage(parsed), &suppliers::readRow);
    (void)supplier_prices::shareAddress(supData(parsed), QStringLiteral("https://crm.example"));
    (void)supplier_prices::editableNumber(parsed);
    // One reading of the clock serves all the links, so their statuses are judged at the same
    // moment.
    const QDateTime now = QDateTime::currentDateTime();
    if (supplier_prices::readPriceLists(parsed).size() > supplier_prices::kMaxRows
        || supplier_prices::readVersions(parsed).size() > supplier_prices::kMaxRows
        || supplier_prices::readPriceItems(parsed).size() > supplier_prices::kMaxRows
        || supplier_prices::readShareEvents(parsed).size() > supplier_prices::kShownEvents)
        __builtin_trap();
    for (const ShareLink &link : supplier_prices::readShareLinks(parsed)) {
        const QString status = supplier_prices::effectiveStatus(link, now);
        // A link may be called expired only when its expiry can be read; a missing or unreadable
        // date must not end it.
        if (status.isEmpty() || (status == u"expired" && !supplier_prices::shareExpiry(link.expiresAt)))
            __builtin_trap();
    }
    (void)supplier_prices::acceptable(supplier_prices::readShareItems(parsed));
    const QList<Json> objects = supList(parsed);
    const QList<ComparedOffer> rows = supplier_compare::prepare(objects, QStringLiteral("AMD"));
    // Preparing may leave records out, but must not make more offers than there were records.
    if (rows.size() > supplier_compare::kMaxOffers || rows.size() > objects.size())
        __builtin_trap();
    for (const ComparedOffer &row : rows) {
        // A premium needs a value to be reckoned from and is not below zero; the 1e-9 leaves room
        // for rounding in the division.
        if (row.premium && (!row.value || *row.premium < -1e-9))
            __builtin_trap();
    }
    // Eight characters of the input keep the text argument short. Whatever it selects, the result
    // cannot outgrow the rows it was given.
    const QList<ComparedOffer> shownRows = supplier_compare::shown(rows, text.left(8), true, supplier_compare::Sort::unit);
    if (shownRows.size() > rows.size())
        __builtin_trap();
    (void)supplier_compare::figuresOf(shownRows);
    for (const Json &object : objects) {
        (void)suppliers::readRecord(object);
        (void)suppliers::readContact(object);
        (void)suppliers::readCatalogItem(object);
        (void)suppliers::readImage(object);
        (void)SupplierChoice::fromJson(object);
        (void)SupplierPriceList::fromJson(object).choiceText();
        (void)RowError::fromJson(object).text();
    }
    (void)ImportJob::fromJson(supData(parsed)).failed();
    const std::optional<ImportPreview> preview = ImportPreview::fromReply(parsed);
    if (!preview)
        return 0;
    if (preview->shownRows.size() > kShownRows || preview->shownErrors.size() > kShownErrors
        || preview->headers.size() > kMaxHeaders || preview->sheetNames.size() > kMaxSheets
        || preview->suggestions.size() > kMaxSuggestions)
        __builtin_trap();
    // A row shorter or longer than the headers would put cells under the wrong column.
    for (const QStringList &cells : preview->shownRows) {
        if (cells.size() != preview->headers.size())
            __builtin_trap();
    }
    const ImportMapping mapping = buildMapping(*preview);
    // Suggestions come from the reply, so each pair is checked at both ends: a known field, and a
    // column the preview really has.
    for (const auto &[key, column] : mapping.entries()) {
        if (!fieldKeys().contains(key) || !preview->headers.contains(column))
            __builtin_trap();
    }
    (void)validateMapping(mapping);
    (void)ignoredColumns(preview->headers, mapping);
    (void)mapping.toJson();
    (void)preview->totalRows();
    return 0;
}

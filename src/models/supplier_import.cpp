/*
 * Turns the server's replies about a price-list import into capped, display-ready structs, and
 * holds the rules that tie a file's columns to the target fields. ImportPreview::fromReply reads
 * the headers before the sample rows, since each row is laid out by them. buildMapping then joins
 * that preview with the kFields table into an ImportMapping, which validateMapping and
 * ignoredColumns examine and toJson writes out. Missing members fall back to defaults; only a
 * preview whose data is no object is refused as a whole. The only lasting state is constant
 * tables, and translations are looked up on each call so that they follow the current language.
 */
#include "models/supplier_import.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "models/suppliers.h"
#include "utils/json_index.h"

#include <QSet>
#include <algorithm>

using supplier_common::supPick;

namespace supplier_import {

namespace {

// The limit applies before the ellipsis is added: a text of 600 becomes 500 plus "…", so 501 in
// all, while one of exactly 500 stays whole.
QString cut(QString text)
{
    if (text.size() > kMaxCellText)
        text = text.left(kMaxCellText) + QStringLiteral("\u2026");
    return text;
}

// A member's text, "" for null or a missing one.
QString textOf(const Json &object, const char *key) { return models::asString(models::member(object, key)); }

// The text of the first value of `keys` that has one, "".
QString pickedText(const Json &object, std::initializer_list<const char *> keys)
{
    return models::asString(supPick(object, keys));
}

// The member named by a header, or null.
const Json &memberNamed(const Json &object, const QString &name)
{
    // Static because a reference to it is returned. In the other case the reference points into
    // `object`, so the result must not outlive that.
    static const Json null;
    const auto it = object.find(name.toStdString());
    return it == object.end() ? null : *it;
}

// The cells of one sample row, one per header: a row's "raw" stands for the
// row; a list is read by position, an object by the header's text (through an
// index, as every header looks a key up in it); "—" when there is nothing.
QStringList rowCells(const Json &sample, const QStringList &headers)
{
    // A pointer, so that the row can be switched to its "raw" member without copying either of
    // them.
    const Json *row = &sample;
    if (sample.is_object()) {
        const Json &raw = models::member(sample, "raw");
        if (!raw.is_null())
            row = &raw;
    }
    static const Json none;
    // The index is built for a list row too, from the null value, and then goes unused because
    // lists are read by position.
    const json::KeyIndex keys(row->is_object() ? *row : none);
    QStringList cells;
    cells.reserve(headers.size());
    for (int i = 0; i < headers.size(); ++i) {
        // Stays null for a row shorter than the headers, for a key the row lacks and for a row
        // that is neither list nor object. With three headers and a row of two cells the third
        // shows "—"; cells beyond the last header are dropped.
        const Json *cell = nullptr;
        if (row->is_array()) {
            if (size_t(i) < row->size())
                cell = &(*row)[size_t(i)];
        } else if (row->is_object()) {
            cell = keys.find(headers.at(i).toStdString());
        }
        const QString text = cell ? models::asString(*cell) : QString();
        cells.append(text.isEmpty() ? supplier_common::kNone : cut(text));
    }
    return cells;
}

QStringList sheetNamesOf(const Json &data)
{
    QStringList names;
    const Json &raw = models::memberElse(data, "sheet_names", "sheets");
    if (!raw.is_array())
        return names;
    // An element may be a plain value or an object carrying the name. Nameless elements are
    // skipped and do not count towards the cap.
    for (const Json &element : raw) {
        const QString name = element.is_object() ? pickedText(element, {"name", "sheet_name"}) : models::asString(element);
        if (!name.isEmpty())
            names.append(cut(name));
        // Testing for equality is enough, as each pass adds at most one name.
        if (names.size() == kMaxSheets)
            break;
    }
    return names;
}

// One line of the static field table. It holds catalogue keys instead of texts, because a
// translation stored here would stay in the language of the first use. `synonyms` only points at
// its words; they last because the lists are initialised in place inside the static kFields.
struct FieldRow {
    const char *key;
    const char *labelKey;
    bool required;
    bool identity;
    const char *hintKey;
    std::initializer_list<const char *> synonyms;
};

// The order of the rows is the order of mapFields() and fieldKeys(), and so of the entries
// buildMapping makes. Within a row the synonyms are ranked: with the headers "Name" and "Item
// name", item_name takes "Item name", as that synonym is tried first. Two fields may share a
// synonym, as item_name and description do, so one header can be proposed for both;
// validateMapping reports such a double use.
const FieldRow kFields[] = {
    {"supplier_sku", "sup.supplier_sku", false, true, nullptr, {"supplier sku", "vendor sku", "sku", "կոդ", "արտիկուլ"}},
    {"item_name", "sup.imp_field_item_name", false, true, nullptr,
     {"item name", "product name", "name", "description", "անվանում", "ապրանք"}},
    {"unit_price", "sup.share_field_unit_price", true, false, nullptr,
     {"unit price", "price", "cost", "purchase price", "գին", "արժեք"}},
    {"currency", "sup.imp_field_currency", false, false, "sup.imp_field_currency_hint", {"currency", "валюта", "արժույթ"}},
    {"unit", "sup.share_field_unit", false, false, nullptr, {"unit", "uom", "measure", "միավոր"}},
    {"discount_percent", "sup.discount_percent", false, false, nullptr, {"discount", "discount percent", "զեղչ"}},
    {"tax_rate", "sup.tax_rate", false, false, nullptr, {"tax", "vat", "tax rate", "ԱԱՀ"}},
    {"tax_included", "sup.share_field_tax_included", false, false, nullptr, {"tax included", "vat included", "ներառված"}},
    {"shipping_cost_per_unit", "sup.imp_field_shipping_cost_per_unit", false, false, nullptr,
     {"shipping", "shipping cost", "delivery cost", "առաքում"}},
    {"landed_cost", "sup.imp_field_landed_cost", false, false, nullptr,
     {"landed cost", "full cost", "total cost", "ամբողջական ինքնարժեք", "վերջնական արժեք"}},
    {"availability", "sup.x_col_availability", false, false, nullptr, {"availability", "stock", "available", "առկայություն"}},
    {"effective_from", "sup.share_field_from", false, false, nullptr, {"effective from", "valid from", "start date", "սկսած"}},
    {"effective_to", "sup.share_field_to", false, false, nullptr, {"effective to", "valid to", "end date", "մինչև"}},
    {"barcode", "sup.barcode", false, false, nullptr, {"barcode", "ean", "upc", "շտրիխ"}},
    {"manufacturer_sku", "sup.manufacturer_sku", false, false, nullptr, {"manufacturer sku", "mpn", "manufacturer code"}},
    {"brand", "sup.brand", false, false, nullptr, {"brand", "manufacturer", "ապրանքանիշ", "արտադրող"}},
    {"category", "sup.x_col_category", false, false, nullptr, {"category", "group", "կատեգորիա", "խումբ"}},
    {"description", "sup.x_field_description", false, false, nullptr,
     {"full description", "details", "description", "նկարագրություն"}},
};

// The proposal for one field, with the headers already normalised.
QString suggestion(const MapField &field, const ImportPreview &preview, const QStringList &normalizedHeaders)
{
    // First reading: field key to column. An entry with a null value is passed over and the search
    // goes on, but an empty text is returned at once, which leaves the field without a proposal
    // and its synonyms untried.
    for (const auto &[key, value] : preview.suggestions) {
        if (key == field.key && value)
            return *value;
    }
    // Second reading, for a mapping sent the other way round: an entry "Cost" with the value
    // "unit_price" proposes the column "Cost" for unit_price.
    for (const auto &[key, value] : preview.suggestions) {
        if (value && *value == field.key)
            return key;
    }
    // A synonym must equal the whole normalised header: "Unit_Price" matches "unit price", "Unit
    // price, net" does not. The position found is used on the original headers, so the column
    // keeps its spelling from the file.
    for (const QString &synonym : field.synonyms) {
        const qsizetype at = normalizedHeaders.indexOf(normalize(synonym));
        if (at >= 0)
            return preview.headers.at(at);
    }
    return QString();
}

// Keeps length and order, so a position in the result is also valid in `texts`; suggestion()
// depends on that.
QStringList normalizedAll(const QStringList &texts)
{
    QStringList out;
    out.reserve(texts.size());
    for (const QString &text : texts)
        out.append(normalize(text));
    return out;
}

} // namespace

SupplierChoice SupplierChoice::fromJson(const Json &object)
{
    SupplierChoice s;
    s.id = models::asInt(models::member(object, "id"));
    s.name = pickedText(object, {"display_name", "legal_name", "name"});
    if (s.name.isEmpty())
        s.name = supplier_common::kNone;
    s.defaultCurrency = textOf(object, "default_currency");
    return s;
}

SupplierPriceList SupplierPriceList::fromJson(const Json &object)
{
    SupplierPriceList p;
    p.id = models::asInt(models::member(object, "id"));
    p.name = pickedText(object, {"name", "price_list_name"});
    if (p.name.isEmpty())
        p.name = supplier_common::kNone;
    p.currency = textOf(object, "currency");
    return p;
}

QString SupplierPriceList::choiceText() const
{
    return name + QStringLiteral(" \u00B7 ") + (currency.isEmpty() ? QStringLiteral("AMD") : currency);
}

// Accepts a plain value, an object with a message and an object without one. The last keeps its
// whole JSON in `plain`, so that text() still has something to show.
RowError RowError::fromJson(const Json &value)
{
    RowError e;
    e.object = value.is_object();
    if (!e.object) {
        e.plain = cut(models::asString(value));
        return e;
    }
    // Not cut like the other texts, because it is compared with the code table and not shown
    // itself.
    e.code = textOf(value, "error_code");
    e.message = cut(pickedText(value, {"error_message", "message"}));
    e.row = cut(textOf(value, "row_number"));
    // Filled even if the code is a known one. An error with INVALID_PRICE, row 7 and no message
    // keeps its JSON here, yet text() shows the catalogue text with row 7.
    if (e.message.isEmpty())
        e.plain = cut(QString::fromUtf8(json::dump(value)));
    return e;
}

QString RowError::text() const
{
    // A code the client knows reads in the user's language; the server's own words are English.
    const QString said = errorCodeText(code).value_or(message);
    // A plain value has neither code nor message, and an object may have no usable text; both end
    // at `plain`.
    if (!object || said.isEmpty())
        return plain;
    if (row.isEmpty())
        return said;
    return i18n::trv(QStringLiteral("sup.imp_row_error_x"), {{QStringLiteral("row"), row}, {QStringLiteral("msg"), said}});
}

std::optional<ImportPreview> ImportPreview::fromReply(const Json &reply)
{
    const Json &data = supplier_common::supData(reply);
    if (!data.is_object())
        return std::nullopt;
    ImportPreview p;
    p.batchId = textOf(data, "batch_id");
    if (p.batchId.isEmpty())
        p.batchId = textOf(reply, "batch_id");

    // Must come before the rows, as rowCells makes one cell per header. A header with empty text
    // is kept too: dropping it would shift the later columns of rows that are lists.
    if (const Json &headers = models::member(data, "headers"); headers.is_array()) {
        for (const Json &header : headers) {
            if (p.headers.size() == kMaxHeaders)
                break;
            p.headers.append(models::asString(header));
        }
    }

    const Json *rows = nullptr;
    // "rows" wins whenever it is a list, even an empty one; "sample_rows" is read only if it is
    // not.
    if (const Json &r = models::member(data, "rows"); r.is_array())
        rows = &r;
    else if (const Json &s = models::member(data, "sample_rows"); s.is_array())
        rows = &s;
    if (rows) {
        // Taken from the full list before the cap below, since totalRows() falls back on this
        // count.
        p.sampleRows = qsizetype(rows->size());
        for (const Json &row : *rows) {
            if (p.shownRows.size() == kShownRows)
                break;
            p.shownRows.append(rowCells(row, p.headers));
        }
    }

    if (const Json &suggested = models::member(data, "suggested_mapping"); suggested.is_object()) {
        // A null value is stored as an entry without text, which suggestion() passes over. Such
        // entries count towards the cap as well.
        for (auto it = suggested.begin(); it != suggested.end(); ++it) {
            if (p.suggestions.size() == kMaxSuggestions)
                break;
            const Json &value = it.value();
            p.suggestions.append({QString::fromStdString(it.key()),
                                  value.is_null() ? std::nullopt : std::optional<QString>(models::textForm(value))});
        }
    }

    if (const Json &errors = models::member(data, "errors"); errors.is_array()) {
        p.errorCount = qsizetype(errors.size());
        // Runs through all errors without stopping at the display cap, because the currency
        // mismatch may come late. If it is the 40th of 60 errors, ten are kept, errorCount is 60
        // and the flag is still set.
        for (const Json &error : errors) {
            if (p.shownErrors.size() < kShownErrors)
                p.shownErrors.append(RowError::fromJson(error));
            if (!p.currencyMismatch && error.is_object() && textOf(error, "error_code") == u"CURRENCY_MISMATCH")
                p.currencyMismatch = true;
        }
    }

    if (const Json &stats = models::member(data, "stats"); stats.is_object()) {
        const Json &total = supPick(stats, {"total_rows", "rows"});
        // A null total leaves statsTotal unset, so totalRows() uses the number of sample rows
        // instead of a false zero.
        if (!total.is_null())
            p.statsTotal = models::asInt(total);
    }

    p.sheetNames = sheetNamesOf(data);
    if (const Json &sheet = models::member(data, "sheet_name"); sheet.is_string())
        p.sheetName = models::asString(sheet);

    if (const Json &applied = models::member(data, "mapping"); applied.is_object()) {
        // Going by the target keys drops whatever else the server's mapping holds. Each target key
        // gets an entry, "" where the server named no column; without a mapping object the hash
        // stays empty.
        for (const QString &key : fieldKeys())
            p.appliedMapping.insert(key, models::asString(memberNamed(applied, key)));
    }
    return p;
}

qint64 ImportPreview::totalRows() const { return statsTotal.value_or(qint64(sampleRows)); }

ImportJob ImportJob::fromJson(const Json &object)
{
    ImportJob job;
    job.status = textOf(object, "status");
    // Stands in when "stats" is missing or no object, so the counts below need no separate branch.
    static const Json empty = Json::object();
    const Json &member = models::member(object, "stats");
    const Json &stats = member.is_object() ? member : empty;
    job.totalRows = models::asInt(supPick(stats, {"total_rows", "rows_total", "total"}));
    job.created = models::asInt(supPick(stats, {"created", "inserted", "imported"}));
    job.updated = models::asInt(supPick(stats, {"updated"}));
    job.skipped = models::asInt(supPick(stats, {"skipped", "errors"}));
    job.versionId = cut(textOf(object, "version_id"));
    job.priceListId = cut(textOf(object, "price_list_id"));
    job.message = cut(pickedText(object, {"error_message", "message", "error"}));
    return job;
}

// Compares with case kept, unlike failed(). A status in neither group, the empty one included,
// makes both methods return false.
bool ImportJob::unfinished() const
{
    return status == u"processing" || status == u"queued" || status == u"pending";
}

bool ImportJob::failed() const
{
    return status.compare(u"failed", Qt::CaseInsensitive) == 0 || status.compare(u"error", Qt::CaseInsensitive) == 0;
}

// The code must match exactly, case included. RowError::text() relies on the empty result to fall
// back to the server's own message.
std::optional<QString> errorCodeText(const QString &code)
{
    static const std::pair<const char16_t *, const char *> table[] = {
        {u"CURRENCY_MISMATCH", "sup.imp_err_currency_mismatch"},
        {u"INVALID_PRICE", "sup.imp_err_invalid_price"},
        {u"NO_VALID_ROWS", "sup.imp_err_no_valid_rows"},
        {u"NO_IMPORTED_ROWS", "sup.imp_err_no_imported_rows"},
        {u"BATCH_ALREADY_USED", "sup.imp_err_batch_used"},
        {u"PRICE_LIST_NOT_FOUND", "sup.imp_err_price_list_gone"},
    };
    for (const auto &[known, key] : table) {
        if (code == QStringView(known))
            return i18n::tr(key);
    }
    return std::nullopt;
}

// Built anew on each call so that labels and hints follow a change of language; fieldKeys() can
// keep its list because keys are not translated.
QList<MapField> mapFields()
{
    QList<MapField> fields;
    for (const FieldRow &row : kFields) {
        MapField f;
        f.key = QString::fromLatin1(row.key);
        f.label = i18n::tr(row.labelKey);
        f.required = row.required;
        f.identity = row.identity;
        f.hint = row.hintKey ? i18n::tr(row.hintKey) : QString();
        // The synonyms include Armenian and Cyrillic words, so they are decoded as UTF-8; the keys
        // are plain ASCII and Latin-1 is enough for them.
        for (const char *synonym : row.synonyms)
            f.synonyms.append(QString::fromUtf8(synonym));
        fields.append(f);
    }
    return fields;
}

const QStringList &fieldKeys()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const FieldRow &row : kFields)
            list.append(QString::fromLatin1(row.key));
        return list;
    }();
    return keys;
}

// A separator only sets a flag, and a single blank is written once the next real character
// arrives. That drops separators at both ends: "__Unit-Price. " becomes "unit price", and a text
// of separators alone becomes "".
QString normalize(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        if (c == u'_' || c == u'-' || c == u'.' || c.isSpace()) {
            blank = true;
            continue;
        }
        if (blank && !out.isEmpty())
            out.append(u' ');
        blank = false;
        out.append(c);
    }
    return out.toLower();
}

// An empty result can only mean that the field is unmapped, because set() never stores an empty
// column.
QString ImportMapping::value(const QString &key) const
{
    for (const auto &[k, column] : entries_) {
        if (k == key)
            return column;
    }
    return QString();
}

bool ImportMapping::contains(const QString &key) const
{
    return std::any_of(entries_.begin(), entries_.end(), [&key](const auto &entry) { return entry.first == key; });
}

// Keeps the two rules the class rests on: a key occurs at most once, and no stored column is
// empty.
void ImportMapping::set(const QString &key, const QString &column)
{
    if (column.isEmpty()) {
        remove(key);
        return;
    }
    for (auto &entry : entries_) {
        if (entry.first == key) {
            entry.second = column;
            return;
        }
    }
    entries_.append({key, column});
}

// Does nothing for an absent key. A field removed and then set again goes to the end, and as ==
// compares entries in order, the mapping can then differ from an earlier one with the same pairs.
void ImportMapping::remove(const QString &key)
{
    entries_.removeIf([&key](const auto &entry) { return entry.first == key; });
}

Json ImportMapping::toJson() const
{
    // Starts as an object so that an empty mapping is sent as {} and not as null.
    Json object = Json::object();
    for (const auto &[key, column] : entries_)
        object[key.toStdString()] = column;
    return object;
}

// Normalises all headers on each call. For a run over all fields buildMapping does that work once.
QString suggestedFor(const MapField &field, const ImportPreview &preview)
{
    return suggestion(field, preview, normalizedAll(preview.headers));
}

ImportMapping buildMapping(const ImportPreview &preview)
{
    const QStringList normalized = normalizedAll(preview.headers);
    const QSet<QString> headers(preview.headers.begin(), preview.headers.end());
    ImportMapping mapping;
    for (const MapField &field : mapFields()) {
        const QString column = suggestion(field, preview, normalized);
        // A suggested column must equal a header exactly, case included. If the server proposes
        // "Net price" and the file has only "Price", the field stays unmapped, since suggestion()
        // had already settled on the server's column and tried no synonym.
        if (!column.isEmpty() && headers.contains(column))
            mapping.set(field.key, column);
    }
    return mapping;
}

// An empty list means the mapping can be committed. The price and identity rules name their keys
// here and do not read the `required` and `identity` flags, so a change to those flags in kFields
// has to be made here as well.
QStringList validateMapping(const ImportMapping &mapping)
{
    QStringList problems;
    if (!mapping.contains(QStringLiteral("unit_price")))
        problems.append(i18n::tr("sup.imp_map_price_required"));
    if (!mapping.contains(QStringLiteral("supplier_sku")) && !mapping.contains(QStringLiteral("item_name")))
        problems.append(i18n::tr("sup.imp_map_identity_required"));
    // QHash has no stable order, so `order` remembers the columns by first use. A column used by
    // three fields still gives a single problem.
    QStringList order;
    QHash<QString, int> uses;
    for (const auto &[key, column] : mapping.entries()) {
        if (!uses.contains(column))
            order.append(column);
        ++uses[column];
    }
    for (const QString &column : order) {
        if (uses.value(column) > 1)
            problems.append(i18n::trv(QStringLiteral("sup.imp_column_twice_x"), {{QStringLiteral("col"), column}}));
    }
    return problems;
}

// Matches by text, so equal headers are used or ignored together: with "Price", "Note", "Note" and
// only "Price" mapped, "Note" is listed twice.
QStringList ignoredColumns(const QStringList &headers, const ImportMapping &mapping)
{
    QSet<QString> used;
    for (const auto &[key, column] : mapping.entries())
        used.insert(column);
    QStringList ignored;
    for (const QString &header : headers) {
        if (!used.contains(header))
            ignored.append(header);
    }
    return ignored;
}

QString formatBytes(qint64 bytes)
{
    if (bytes <= 0)
        return QStringLiteral("0 B");
    static const char *const units[] = {"B", "KB", "MB", "GB"};
    double value = double(bytes);
    int unit = 0;
    // Divides by 1024 and stops at the last unit, so larger sizes stay in GB: 1536 gives "1.5 KB",
    // and 5 × 1024 GB gives "5120.0 GB".
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    const QString number = unit == 0 ? QString::number(qint64(value)) : QString::number(value, 'f', 1);
    return number + u' ' + QLatin1String(units[unit]);
}

} // namespace supplier_import

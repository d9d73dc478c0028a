#pragma once
// What the price-list import reads from the server, as typed rows: the
// suppliers and price lists it offers, the preview of an uploaded file (its
// headers, sample rows, suggested mapping, row errors, sheets and counts), and
// the import job; and the pure rules over them: the eighteen target fields,
// the mapping suggested from the server's proposal and the headers, and its
// validation. The server parses the file; this only reads its answer. Each
// reader keeps to what a screen can show (the first rows and errors, a capped
// number of headers and sheets), so a huge reply costs no more than its size.

#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace supplier_import {

// The sample rows the preview table shows, and the row errors its warnings list.
inline constexpr int kShownRows = 20;
inline constexpr int kShownErrors = 10;
// Past these a reply's headers, sheets and suggestions are cut: no price list
// has that many columns, and each header becomes an entry of eighteen selectors.
inline constexpr int kMaxHeaders = 500;
inline constexpr int kMaxSheets = 200;
inline constexpr int kMaxSuggestions = 1000;
// A cell or an error line longer than this is cut, so one huge value cannot
// make the table or the warnings slow to lay out.
inline constexpr int kMaxCellText = 500;

// A supplier offered as an import's destination.
struct SupplierChoice {
    qint64 id = 0;              // "id" read as an integer (0 when it is none)
    QString name;               // the first of display_name, legal_name, name; "—" without one
    QString defaultCurrency;    // as the server wrote it, case kept

    static SupplierChoice fromJson(const Json &object);
};

// One of the chosen supplier's price lists.
struct SupplierPriceList {
    qint64 id = 0;
    QString name;               // the first of name, price_list_name; "—" without one
    QString currency;           // as the server wrote it; "" when it has none

    static SupplierPriceList fromJson(const Json &object);
    // name + " · " + currency ("AMD" when it has none)
    QString choiceText() const;
};

// One row error of a preview.
struct RowError {
    bool object = false;        // an object with code, message and row; else a plain value
    QString code;               // "error_code" as text
    QString message;            // "error_message", else "message"
    QString row;                // "row_number" as text, "" when none
    QString plain;              // the text of a plain value, or the object as JSON text

    static RowError fromJson(const Json &value);
    // "sup.imp_row_error_x" with row and message, the message alone, or the plain text;
    // the message of a code errorCodeText knows is its catalogue text.
    QString text() const;
};

// The data of a preview reply.
struct ImportPreview {
    QString batchId;
    QStringList headers;
    qsizetype sampleRows = 0;                 // every sample row received
    QList<QStringList> shownRows;             // the first kShownRows, one text per header ("—" when empty)
    // The suggested mapping in the order sent: key and value text (none for a null value).
    QList<std::pair<QString, std::optional<QString>>> suggestions;
    qsizetype errorCount = 0;
    QList<RowError> shownErrors;              // the first kShownErrors
    bool currencyMismatch = false;            // some error's code is exactly "CURRENCY_MISMATCH"
    std::optional<qint64> statsTotal;         // "stats" "total_rows", else "rows"
    QStringList sheetNames;
    QString sheetName;                        // the sheet the server read, "" when none
    // The mapping the server applied: target-field key to column, for the eighteen keys.
    QHash<QString, QString> appliedMapping;

    // The preview of a reply envelope; none when its data is no object. The
    // batch id is the data's "batch_id", else the envelope's.
    static std::optional<ImportPreview> fromReply(const Json &reply);
    // The row count: the stats' total, else the number of sample rows.
    qint64 totalRows() const;
};

// The import job of a commit reply or a job query.
struct ImportJob {
    QString status;             // "status" as text
    qint64 totalRows = 0;       // "total_rows", "rows_total" or "total" of "stats"
    qint64 created = 0;         // "created", "inserted" or "imported"
    qint64 updated = 0;
    qint64 skipped = 0;         // "skipped" or "errors"
    QString versionId;
    QString priceListId;
    QString message;            // "error_message", "message" or "error", for a failed job

    static ImportJob fromJson(const Json &object);
    // "processing", "queued" or "pending": a job query goes on.
    bool unfinished() const;
    // "failed" or "error", in any case.
    bool failed() const;
};

// The server's text for an import failure's code, or none for a code outside the table.
std::optional<QString> errorCodeText(const QString &code);

// ---- Target fields and the mapping ------------------------------------------------------

struct MapField {
    QString key;
    QString label;              // translated when the list is made
    bool required = false;
    bool identity = false;
    QString hint;               // translated, "" for none
    QStringList synonyms;
};

// The eighteen target fields in their fixed order, labels in the current language.
QList<MapField> mapFields();
// The keys of the eighteen fields, in order.
const QStringList &fieldKeys();

// Lower case, "_", "-" and "." as blanks, runs of white space as one, trimmed.
QString normalize(const QString &text);

// Target-field key to column header, in the order the entries were made.
class ImportMapping
{
public:
    QString value(const QString &key) const;   // "" when the field is not mapped
    bool contains(const QString &key) const;
    // Maps a field (an existing entry keeps its place); an empty column removes it.
    void set(const QString &key, const QString &column);
    void remove(const QString &key);
    void clear() { entries_.clear(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    const QList<std::pair<QString, QString>> &entries() const { return entries_; }
    Json toJson() const;

    bool operator==(const ImportMapping &other) const = default;

private:
    QList<std::pair<QString, QString>> entries_;
};

// The column proposed for a field: the server's suggestion under its key,
// else the first suggestion naming it, else the first header one of its
// synonyms names once both are normalised; "" when none.
QString suggestedFor(const MapField &field, const ImportPreview &preview);
// The mapping proposed for a fresh preview: each field whose suggestion is one of the headers.
ImportMapping buildMapping(const ImportPreview &preview);
// The problems that stop a commit, in order (translated).
QStringList validateMapping(const ImportMapping &mapping);
// The headers, in order, that no field uses.
QStringList ignoredColumns(const QStringList &headers, const ImportMapping &mapping);

// "0 B", "1023 B", "1.5 KB", "1.0 MB", up to "GB".
QString formatBytes(qint64 bytes);

} // namespace supplier_import

#pragma once
// The data side of importing contacts from a CSV file, with no widgets: the
// bytes decoded to text, the text split into rows, the header matched to
// contact and custom fields, the cells cleaned into import rows, the body of
// the bulk request, and the sample file offered to users.

#include "models/custom_field.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace csv_import {

// The contact fields a column can feed, in the order a header cell tries them.
enum class Field { firstName, lastName, email, phone, mobile, company, jobTitle, notes };
inline constexpr int kFieldCount = 8;

// One contact read from a file; the review edits it in place.
struct ImportRow {
    QString firstName;
    QString lastName;
    QString email;
    QString phone;
    QString mobile;
    QString contactCompanyName;
    QString jobTitle;
    QString notes;
    Json customFields = Json::object();     // field name to value; no entry when empty
    // Number fields whose text did not read as a number: field name to the
    // text, kept so the row editor can show it for correction.
    QMap<QString, QString> unreadable;

    QString &field(Field f);
    const QString &field(Field f) const;
    // A first name, an e-mail or a phone, and no number field left unreadable.
    bool isValid() const;
};

// Which column feeds which field; -1 for none.
struct ColumnMap {
    std::array<int, kFieldCount> standard;
    QMap<QString, int> custom;              // field name to column

    ColumnMap() { standard.fill(-1); }
};

// UTF-16 when the text starts with its byte order mark, else UTF-8 (a leading
// mark skipped); malformed sequences become U+FFFD.
QString decode(const QByteArray &bytes);
// Three question marks in a row with no Armenian letter anywhere: the file was
// most likely saved in a legacy code page that lost its letters.
bool needsEncodingWarning(const QString &text);
// The rows of the text, split at the separator the first line favours (tab,
// ";" or ","). Quotes may open anywhere in a cell; cells are not trimmed and
// rows may differ in length.
QList<QStringList> parseCsv(const QString &text);

// Trimmed; a text of only "?" and U+FFFD (lost letters) becomes empty.
QString clean(const QString &text);
// A long number that a spreadsheet wrote in exponent form ("3.7491123456E+10")
// written out in digits; anything else, and numbers beyond a 64-bit integer,
// unchanged.
QString fixPhone(const QString &text);
// Digits only, led by "+" when the text has one before its first digit.
QString normalizePhone(const QString &text);

// The columns of a header row, matched against the field aliases first and the
// custom field labels next; fixed positions when nothing matches.
ColumnMap mapColumns(const QStringList &header, const QList<CustomFieldDef> &defs);
// The value a custom field stores for a trimmed, non-empty cell; none for a
// number or decimal field whose text is not a number.
std::optional<Json> convertCell(const CustomFieldDef &def, const QString &text);
ImportRow buildRow(const QStringList &cells, const ColumnMap &columns, const QList<CustomFieldDef> &defs);

struct ReadResult {
    bool encodingWarning = false;
    // None when the file holds fewer than two rows (no header and data).
    std::optional<QList<ImportRow>> rows;
};
// A whole file read into import rows: the first row is the header, rows
// without any text are dropped.
ReadResult read(const QByteArray &bytes, const QList<CustomFieldDef> &defs);

// The indices of the valid rows, ascending.
QList<int> validIndices(const QList<ImportRow> &rows);
// Adds the index at the end of the selection, or removes it when it is there.
void toggle(QList<int> &selected, int index);
// Unmarks every valid row when all are marked, else marks the missing ones
// after those already marked.
void toggleAll(QList<int> &selected, const QList<ImportRow> &rows);

// The custom fields the row editor offers (multiselect, gps and checkbox are
// kept as read).
bool isEditable(const CustomFieldDef &def);
// What the row editor hands back: the six inputs and one per editable field.
struct RowEdit {
    QString firstName;
    QString lastName;
    QString email;
    QString phone;
    QString mobile;
    QString contactCompanyName;
    QMap<QString, QString> custom;          // field name to input
};
RowEdit editOf(const ImportRow &row, const QList<CustomFieldDef> &defs);
void applyEdit(ImportRow &row, const RowEdit &edit, const QList<CustomFieldDef> &defs);

// One contact of the bulk request, every text present (empty, never null).
Json contactJson(const ImportRow &row, const QString &contactType);
// {"contacts": [...]}: the selected rows in selection order.
Json bulkBody(const QList<ImportRow> &rows, const QList<int> &selected, const QString &contactType);

// An example cell for a custom field in the sample file.
QString cfExample(const CustomFieldDef &def);
// The sample file: a byte order mark, the header and two contacts, every cell
// quoted, "\n" between lines and none after the last.
QString sampleCsv(const QList<CustomFieldDef> &defs);

} // namespace csv_import

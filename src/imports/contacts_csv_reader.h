#pragma once
// Reading contacts from the bytes of a CSV file, with no widgets: the bytes
// decoded to text, the text split into rows, the header matched to contact and
// custom fields, and the cells cleaned into import rows. Memory stays within a
// small multiple of the file: rows are read one at a time, blank ones kept
// nowhere, and a file past the size or row-width limit is refused whole.

#include "models/custom_field.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <functional>
#include <optional>

namespace csv_import {

// A file larger than this is refused before anything of it is read: a
// contacts list of that size is a few hundred thousand rows.
inline constexpr qsizetype kMaxFileBytes = 32 * 1024 * 1024;
// A row with more cells than this refuses the file: no contacts list has that
// many columns, and a line of separators alone would otherwise make millions
// of cells.
inline constexpr int kMaxCellsPerRow = 1000;

// The contact fields a column can feed, in the order a header cell tries them.
enum class Field { firstName, lastName, email, phone, mobile, company, jobTitle, notes };
inline constexpr int kFieldCount = 8;

// The contact inputs a file row and the row editor both carry.
struct ContactInputs {
    QString firstName;
    QString lastName;
    QString email;
    QString phone;
    QString mobile;
    QString contactCompanyName;
};

// One contact read from a file; the review edits it in place.
struct ImportRow : ContactInputs {
    QString jobTitle;
    QString notes;
    Json customFields = Json::object();     // field name to value; no entry when empty
    // Number fields whose text did not read as a number: field name to the
    // text, kept so the row editor can show it for correction.
    QMap<QString, QString> unreadable;

    QString &field(Field f);
    const QString &field(Field f) const;
    // A first name, an e-mail or a phone, no number field left unreadable, and
    // a phone and mobile the contact form takes (utils/phone_rule.h).
    bool isValid() const;
    bool numbersFollowTheRule() const;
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

// The rows of a text one at a time, split at the separator the first line
// favours (tab, ";" or ","). Quotes may open anywhere in a cell; cells are not
// trimmed and rows may differ in length. A row, and a cell, exists once a
// character has been read for it. The text must outlive the reader. A row of
// more than kMaxCellsPerRow cells ends the reading (see tooWide).
class CsvRows
{
public:
    explicit CsvRows(QStringView text);

    // The next row into `cells` (replacing what it held); false at the end,
    // and at a row too wide.
    bool next(QStringList &cells);
    // Characters of the text read so far.
    qsizetype position() const { return pos_; }
    // The reading stopped at a row of more than kMaxCellsPerRow cells.
    bool tooWide() const { return tooWide_; }

private:
    enum class CellEnd { separator, line, text };
    CellEnd readCell(QString &cell);
    CellEnd finishCell(QChar end);

    QStringView text_;
    QChar separator_;
    qsizetype pos_ = 0;
    bool tooWide_ = false;
};

// Every row of the text at once (see CsvRows), up to a row too wide.
QList<QStringList> parseCsv(const QString &text);

// Trimmed; a text of only "?" and U+FFFD (lost letters) becomes empty.
QString clean(const QString &text);
// A long number that a spreadsheet wrote in exponent form ("3.7491123456E+10")
// written out in digits; anything else, and numbers beyond a 64-bit integer,
// unchanged.
QString fixPhone(const QString &text);
// Digits only, led by "+" when the text has one before its first digit; a bare
// number a spreadsheet wrote gets back its "+" (eleven digits) or leading 0 (eight).
QString normalizePhone(const QString &text);

// The columns of a header row, matched against the field aliases first and the
// custom field labels next; fixed positions when nothing matches.
ColumnMap mapColumns(const QStringList &header, const QList<CustomFieldDef> &defs);
// The value a custom field stores for a trimmed, non-empty cell; none for a
// number or decimal field whose text is not a number.
std::optional<Json> convertCell(const CustomFieldDef &def, const QString &text);
// Writes a cleaned text into the row's custom fields (an empty one removes the
// entry), or notes it as unreadable.
void storeCustom(ImportRow &row, const CustomFieldDef &def, const QString &text);
ImportRow buildRow(const QStringList &cells, const ColumnMap &columns, const QList<CustomFieldDef> &defs);

// Why a file was refused whole.
enum class Refusal { none, fileTooLarge, rowTooWide };

struct ReadResult {
    bool encodingWarning = false;
    Refusal refusal = Refusal::none;
    // None when the file holds fewer than two rows (no header and data), or
    // was refused.
    std::optional<QList<ImportRow>> rows;
};
// Told now and then how far the reading has come (`done` of `total`, in
// characters of the decoded text); answering false stops it.
using ReadProgress = std::function<bool(qsizetype done, qsizetype total)>;
// A whole file read into import rows: the first row is the header, rows
// without any text are dropped. A stopped reading has no rows, and neither
// has a file past kMaxFileBytes (not even decoded) or with a row past
// kMaxCellsPerRow.
ReadResult read(const QByteArray &bytes, const QList<CustomFieldDef> &defs, const ReadProgress &progress = {});

} // namespace csv_import

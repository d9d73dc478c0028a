/*
 * Reads a contacts CSV file into rows ready for import. read decodes the bytes, lets CsvRows cut
 * the text into cells one row at a time, uses the first row to map columns to fields, and builds
 * an ImportRow from each later row that is not blank. A cell is cleaned before it is converted,
 * and phone cells pass through fixPhone and then normalizePhone. Values that cannot be converted
 * are kept in the row as unreadable, which makes that row invalid without stopping the read.
 */
#include "imports/contacts_csv_reader.h"

#include "utils/phone_rule.h"

#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace csv_import {

namespace {

struct Aliases {
    Field field;
    // Lower case, because they are searched for inside a lower-cased header.
    QStringList words;
};

// Tried in this order; the Armenian words are the column names of the sample file.
const QList<Aliases> &aliasTable()
{
    // Order matters because words overlap. The Armenian last-name word contains the first-name
    // word, so with the first name's column standing first, that field is already taken and the
    // next header moves on to lastName.
    static const QList<Aliases> table = {
        {Field::firstName, {u"անուն"_s, u"first"_s, u"first_name"_s}},
        {Field::lastName, {u"ազգանուն"_s, u"last"_s, u"last_name"_s}},
        {Field::email, {u"փոստ"_s, u"email"_s, u"mail"_s}},
        {Field::phone, {u"հեռախոս"_s, u"phone"_s, u"herak"_s}},
        {Field::mobile, {u"բջջային"_s, u"mobile"_s, u"cell"_s}},
        {Field::company, {u"կազմակերպություն"_s, u"company"_s, u"firm"_s}},
        {Field::jobTitle, {u"պաշտոն"_s, u"title"_s, u"position"_s, u"job"_s}},
        {Field::notes, {u"նշումներ"_s, u"note"_s, u"comment"_s}},
    };
    return table;
}

// What the decoder puts in place of bytes it cannot decode.
constexpr char16_t kReplacement = 0xFFFD;

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    // Stateless: a sequence cut off at the end becomes U+FFFD instead of vanishing.
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

// Counts candidates in the first line only, quoted ones included: "a;b,c;d" has two semicolons and
// one comma, so the semicolon wins. With none of them the comma is used.
QChar separatorOf(QStringView text)
{
    QStringView first = text;
    const qsizetype end = first.indexOf(u'\n');
    if (end >= 0)
        first = first.left(end);
    if (first.endsWith(u'\r'))
        first.chop(1);
    // Ties go to the earlier candidate.
    const QChar candidates[] = {u'\t', u';', u','};
    QChar best = u',';
    qsizetype bestCount = 0;
    for (QChar c : candidates) {
        const qsizetype count = first.count(c);
        if (count > bestCount) {
            best = c;
            bestCount = count;
        }
    }
    return best;
}

// True for an empty text too, which clean turns into an empty string either way.
bool onlyLostLetters(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'?' || c == kReplacement; });
}

bool allDigits(QStringView text)
{
    // True for an empty view, so fixPhone checks for missing digits separately.
    return std::all_of(text.begin(), text.end(), isAsciiDigit);
}

bool isBlankRow(const QStringList &cells)
{
    // Without trimming copies: a large file may hold millions of such rows.
    return std::all_of(cells.begin(), cells.end(), [](const QString &cell) {
        return std::all_of(cell.begin(), cell.end(), [](QChar c) { return c.isSpace(); });
    });
}

std::optional<double> readDouble(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

Json gpsOf(const QString &text)
{
    // "40.5, 44.25" gives lat 40.5 and lng 44.25; a missing or unreadable half becomes 0, so this
    // conversion never fails.
    const QStringList parts = text.split(u',');
    Json point = Json::object();
    point["lat"] = readDouble(parts.value(0).trimmed()).value_or(0.0);
    point["lng"] = readDouble(parts.value(1).trimmed()).value_or(0.0);
    return point;
}

Json listOf(const QString &text)
{
    Json items = Json::array();
    // Empty items are dropped: "a| |b" gives two items.
    for (const QString &part : text.split(u'|')) {
        const QString item = part.trimmed();
        if (!item.isEmpty())
            items.push_back(item);
    }
    return items;
}

// Progress is told about a hundred times over a large text, never more
// often than every 64K characters.
constexpr qsizetype kProgressStepMin = 64 * 1024;

} // namespace

QString &ImportRow::field(Field f)
{
    // Casting const away is allowed because this overload runs only on a row that is not const.
    return const_cast<QString &>(std::as_const(*this).field(f));
}

const QString &ImportRow::field(Field f) const
{
    switch (f) {
    case Field::firstName: return firstName;
    case Field::lastName: return lastName;
    case Field::email: return email;
    case Field::phone: return phone;
    case Field::mobile: return mobile;
    case Field::company: return contactCompanyName;
    case Field::jobTitle: return jobTitle;
    case Field::notes: return notes;
    }
    return notes;
}

bool ImportRow::isValid() const
{
    // A mobile number alone does not identify a contact; a first name, an email or a phone is
    // required.
    return (!firstName.isEmpty() || !email.isEmpty() || !phone.isEmpty()) && unreadable.isEmpty() && numbersFollowTheRule();
}

bool ImportRow::numbersFollowTheRule() const { return phone_rule::isPhone(phone) && phone_rule::isMobile(mobile); }

QString decode(const QByteArray &bytes)
{
    // quint8 matters: a plain char may be signed and would then never equal 0xFF.
    const auto b = [&bytes](int i) { return quint8(bytes.at(i)); };
    if (bytes.size() >= 2 && ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF))) {
        const auto encoding = b(0) == 0xFF ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        // A last single byte is no code unit: ignored.
        const qsizetype units = (bytes.size() - 2) / 2;
        return decodeWith(encoding, QByteArrayView(bytes).sliced(2, units * 2));
    }
    // decodeWith keeps a byte order mark as a character, so it is cut off here; otherwise it would
    // stick to the first header cell.
    const bool bom = bytes.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF;
    return decodeWith(QStringConverter::Utf8, QByteArrayView(bytes).sliced(bom ? 3 : 0));
}

bool needsEncodingWarning(const QString &text)
{
    if (!text.contains(QStringLiteral("???")))
        return false;
    // One letter of the Armenian block shows that the encoding survived, so the question marks are
    // taken as real text.
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0531 && c.unicode() <= 0x058F; });
}

// Holds a view of the text, not a copy: the text must outlive the reader.
CsvRows::CsvRows(QStringView text) : text_(text), separator_(separatorOf(text)) {}

// Returns false at the end of the text and also at a row that is too wide; the caller tells them
// apart with tooWide. An empty line is a row with one empty cell.
bool CsvRows::next(QStringList &cells)
{
    cells.clear();
    if (pos_ >= text_.size())
        return false;
    if (tooWide_)
        return false;
    QString cell;
    for (;;) {
        const CellEnd end = readCell(cell);
        // The moved-from cell can be reused because readCell assigns it before appending.
        cells.append(std::move(cell));
        // After a separator a cell follows only if the text goes on.
        if (end != CellEnd::separator || pos_ >= text_.size())
            return true;
        // Reached only when another cell follows, so a row of exactly kMaxCellsPerRow cells still
        // passes. The flag stays set and every later call returns false.
        if (cells.size() >= kMaxCellsPerRow) {
            tooWide_ = true;
            cells.clear();
            return false;
        }
    }
}

CsvRows::CellEnd CsvRows::readCell(QString &cell)
{
    const qsizetype size = text_.size();
    const qsizetype start = pos_;
    // Up to the first quote the cell is one run of the text, copied at once.
    while (pos_ < size) {
        const QChar c = text_[pos_];
        if (c == u'"')
            break;
        if (c == separator_ || c == u'\r' || c == u'\n') {
            cell = text_.sliced(start, pos_ - start).toString();
            return finishCell(c);
        }
        ++pos_;
    }
    cell = text_.sliced(start, pos_ - start).toString();
    bool quoted = false;
    // From the first quote on, characters are copied one by one. Quotes may open in the middle of
    // a cell, separators and line ends between them are text, and a quote left open runs to the
    // end of the text.
    while (pos_ < size) {
        const QChar c = text_[pos_];
        const QChar next = pos_ + 1 < size ? text_[pos_ + 1] : QChar();
        // A doubled quote inside quotes is one quote character. This step skips the first of the
        // pair and the common step below the second.
        if (c == u'"' && quoted && next == u'"') {
            cell.append(u'"');
            ++pos_;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            cell.append(c);
        } else if (c == separator_ || c == u'\r' || c == u'\n') {
            // Appending may reserve more room than needed, which adds up over many cells.
            cell.squeeze();
            return finishCell(c);
        } else {
            cell.append(c);
        }
        ++pos_;
    }
    cell.squeeze();
    return CellEnd::text;
}

CsvRows::CellEnd CsvRows::finishCell(QChar end)
{
    ++pos_;
    if (end == separator_)
        return CellEnd::separator;
    // "\r\n" is one line end; without this step each such line would be followed by an empty row.
    if (end == u'\r' && pos_ < text_.size() && text_[pos_] == u'\n')
        ++pos_;
    return CellEnd::line;
}

QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    CsvRows reader(text);
    QStringList cells;
    // Stops at a row that is too wide and returns the rows before it.
    while (reader.next(cells))
        rows.append(cells);
    return rows;
}

QString clean(const QString &text)
{
    const QString trimmed = text.trimmed();
    return onlyLostLetters(trimmed) ? QString() : trimmed;
}

// Undoes the scientific notation of a spreadsheet: "3.74911E+10" has the digits 374911 and an
// integer length of 1 + 10 = 11, so it becomes "37491100000". A text not in that form is returned
// unchanged.
QString fixPhone(const QString &text)
{
    // Digits and points, "e" or "E", an optional sign, digits.
    const qsizetype e = text.indexOf(u'e', 0, Qt::CaseInsensitive);
    if (e <= 0)
        return text;
    const QStringView mantissa = QStringView(text).left(e);
    QStringView exponent = QStringView(text).sliced(e + 1);
    const bool negative = exponent.startsWith(u'-');
    if (negative || exponent.startsWith(u'+'))
        exponent = exponent.sliced(1);
    const qsizetype point = mantissa.indexOf(u'.');
    const QStringView whole = point < 0 ? mantissa : mantissa.left(point);
    const QStringView fraction = point < 0 ? QStringView() : mantissa.sliced(point + 1);
    // One side of the point may be empty, as in ".5e3", but not both.
    if (exponent.isEmpty() || !allDigits(exponent) || !allDigits(whole) || !allDigits(fraction)
        || whole.size() + fraction.size() == 0)
        return text;

    // Shift the decimal point in the digits themselves: exact, and no overflow
    // for any exponent.
    QString digits = whole.toString() + fraction.toString();
    bool ok = false;
    const qint64 rawShift = exponent.toLongLong(&ok);
    const qint64 limit = 1'000'000'000;
    // Capping the shift keeps the sum below within range; an exponent that large ends as "0" or as
    // the unchanged text anyway.
    const qint64 shift = (!ok || rawShift > limit) ? limit : rawShift;
    // The number of digits before the decimal point after the shift; it may be negative.
    qint64 intLength = whole.size() + (negative ? -shift : shift);
    qsizetype lead = 0;
    while (lead < digits.size() && digits.at(lead) == u'0')
        ++lead;
    digits.remove(0, lead);
    // Leading zeros come off both counts: "0.0012e5" has digits 00012 and length 6, then 12 and
    // length 3, which gives 120.
    intLength -= lead;
    // No digit but zeros, or a value below 0.1, which rounds to zero.
    if (digits.isEmpty() || intLength < 0)
        return QStringLiteral("0");
    if (intLength > 19)   // at least 10^19: beyond a 64-bit integer
        return text;
    const QString integer = digits.left(intLength).leftJustified(intLength, u'0');
    // Rounds on the first digit cut off: "1.26e1" keeps 12, sees the 6 and gives 13. With length
    // 0, "5e-1" gives 1.
    const bool roundUp = intLength < digits.size() && digits.at(intLength) >= u'5';
    // At most 19 digits: fits the unsigned type, so the sum below cannot wrap.
    const quint64 value = (integer.isEmpty() ? 0 : integer.toULongLong()) + (roundUp ? 1 : 0);
    if (value > quint64(std::numeric_limits<qint64>::max()))
        return text;
    return QString::number(value);
}

QString normalizePhone(const QString &text)
{
    const QString trimmed = text.trimmed();
    QString digits;
    qsizetype firstDigit = -1;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        if (isAsciiDigit(trimmed.at(i))) {
            if (firstDigit < 0)
                firstDigit = i;
            digits.append(trimmed.at(i));
        }
    }
    // A text without a digit is dropped, not kept as it was.
    if (digits.isEmpty())
        return QString();
    const qsizetype plus = trimmed.indexOf(u'+');
    // Only a plus before the first digit marks an international number; a later one is ignored
    // like other punctuation.
    if (plus >= 0 && plus < firstDigit)
        return QLatin1Char('+') + digits;
    // A spreadsheet keeps a number cell without its "+" or leading 0: the
    // eleven digits of a country code and number, the eight after the 0.
    if (digits.size() == 11 && digits.at(0) != u'0')
        return QLatin1Char('+') + digits;
    // Needs a cell of bare digits: "91000000" gets its 0 back, "91-00-00-00" does not.
    if (digits.size() == 8 && digits.at(0) != u'0' && trimmed == digits)
        return QLatin1Char('0') + digits;
    return digits;
}

ColumnMap mapColumns(const QStringList &header, const QList<CustomFieldDef> &defs)
{
    ColumnMap map;
    bool anyStandard = false;
    for (int i = 0; i < header.size(); ++i) {
        const QString h = header.at(i).trimmed().toLower();
        bool taken = false;
        for (const Aliases &entry : aliasTable()) {
            int &column = map.standard[std::size_t(entry.field)];
            // The first matching column keeps the field; a later one is tried against the
            // remaining fields and then the custom ones.
            if (column >= 0)
                continue;
            if (std::any_of(entry.words.begin(), entry.words.end(), [&h](const QString &w) { return h.contains(w); })) {
                column = i;
                taken = anyStandard = true;
                break;
            }
        }
        if (taken)
            continue;
        for (const CustomFieldDef &def : defs) {
            if (map.custom.contains(def.fieldName))
                continue;
            const QString label = def.fieldLabel.toLower();
            // A label may be part of a longer header. The check for an empty label is needed
            // because every text contains the empty one.
            if (h == label || (!label.isEmpty() && h.contains(label))) {
                map.custom.insert(def.fieldName, i);
                break;
            }
        }
    }
    // No header was recognised, so columns are taken by position in the order of the Field values.
    if (!anyStandard) {
        for (int k = 0; k < kFieldCount; ++k)
            map.standard[std::size_t(k)] = k;
    }
    // Applies even when standard columns were found by name: custom fields then sit right after
    // the first kFieldCount columns, in the order of defs.
    if (map.custom.isEmpty()) {
        for (int k = 0; k < defs.size(); ++k)
            map.custom.insert(defs.at(k).fieldName, kFieldCount + k);
    }
    return map;
}

// Returns nothing for unreadable text, which only the number and decimal types can produce.
std::optional<Json> convertCell(const CustomFieldDef &def, const QString &text)
{
    switch (def.fieldType) {
    case CfType::number: {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        return ok ? std::optional<Json>(value) : std::nullopt;
    }
    case CfType::decimal: {
        const std::optional<double> value = readDouble(text);
        return value ? std::optional<Json>(*value) : std::nullopt;
    }
    case CfType::multiselect:
        return listOf(text);
    case CfType::checkbox:
        // Everything other than "1" or "true" in any letter case counts as unchecked.
        return Json(text.toLower() == u"true" || text == u"1");
    case CfType::gps:
        return gpsOf(text);
    default:
        return Json(text);
    }
}

ImportRow buildRow(const QStringList &cells, const ColumnMap &columns, const QList<CustomFieldDef> &defs)
{
    ImportRow row;
    for (int k = 0; k < kFieldCount; ++k) {
        const int c = columns.standard[std::size_t(k)];
        // A short row leaves its missing fields empty.
        if (c >= 0 && c < cells.size())
            row.field(Field(k)) = clean(cells.at(c));
    }
    // fixPhone must come first: normalizePhone alone would strip the point and exponent sign from
    // "3.74911E+10" and leave the wrong digits 37491110.
    row.phone = normalizePhone(fixPhone(row.phone));
    row.mobile = normalizePhone(fixPhone(row.mobile));
    for (const CustomFieldDef &def : defs) {
        const int c = columns.custom.value(def.fieldName, -1);
        if (c >= 0 && c < cells.size())
            storeCustom(row, def, clean(cells.at(c)));
    }
    return row;
}

void storeCustom(ImportRow &row, const CustomFieldDef &def, const QString &v)
{
    // Clearing the old mark first lets a corrected value be stored over an unreadable one; a field
    // is never in both customFields and unreadable.
    row.unreadable.remove(def.fieldName);
    const std::string key = def.fieldName.toStdString();
    if (v.isEmpty()) {
        row.customFields.erase(key);
        return;
    }
    if (std::optional<Json> value = convertCell(def, v)) {
        row.customFields[key] = std::move(*value);
    } else {
        row.customFields.erase(key);
        // Keeps the original text, so the value that failed is not lost.
        row.unreadable.insert(def.fieldName, v);
    }
}


ReadResult read(const QByteArray &bytes, const QList<CustomFieldDef> &defs, const ReadProgress &progress)
{
    ReadResult result;
    // Checked before decoding, so an oversized file costs no further memory.
    if (bytes.size() > kMaxFileBytes) {
        result.refusal = Refusal::fileTooLarge;
        return result;
    }
    const QString text = decode(bytes);
    result.encodingWarning = needsEncodingWarning(text);
    CsvRows reader(text);
    QStringList cells;
    const auto refusedWide = [&reader, &result] {
        if (reader.tooWide())
            result.refusal = Refusal::rowTooWide;
        return result;
    };
    // An empty file ends here with no rows; refusedWide sets a refusal only if the header itself
    // was too wide.
    if (!reader.next(cells))
        return refusedWide();
    const ColumnMap columns = mapColumns(cells, defs);
    // A text of 10,000,000 characters reports every 100,000; one of 1,000,000 would need 10,000
    // and gets the minimum of 65,536.
    const qsizetype step = std::max(kProgressStepMin, text.size() / 100);
    qsizetype nextReport = step;
    QList<ImportRow> rows;
    bool anyData = false;
    while (reader.next(cells)) {
        anyData = true;
        if (!isBlankRow(cells))
            rows.append(buildRow(cells, columns, defs));
        if (progress && reader.position() >= nextReport) {
            nextReport = reader.position() + step;
            // The callback cancels by returning false; the rows built so far are not put into the
            // result.
            if (!progress(reader.position(), text.size()))
                return result;
        }
    }
    // One row that is too wide refuses the whole file, including the rows read before it.
    if (reader.tooWide())
        return refusedWide();
    // Blank rows count as data here, so a file of a header and blank lines still assigns its empty
    // list.
    if (anyData)
        result.rows = std::move(rows);
    return result;
}

} // namespace csv_import

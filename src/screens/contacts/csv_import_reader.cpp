#include "screens/contacts/csv_import_reader.h"

#include "screens/contacts/csv_export.h"

#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace csv_import {

namespace {

struct Aliases {
    Field field;
    QStringList words;
};

// Tried in this order; the Armenian words are the column names of the sample file.
const QList<Aliases> &aliasTable()
{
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

constexpr char16_t kReplacement = 0xFFFD;

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    // Stateless: a sequence cut off at the end becomes U+FFFD instead of vanishing.
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QChar separatorOf(const QString &text)
{
    QStringView first(text);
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

bool onlyLostLetters(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'?' || c == kReplacement; });
}

bool allDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), isAsciiDigit);
}

bool isBlankRow(const QStringList &cells)
{
    return std::all_of(cells.begin(), cells.end(), [](const QString &c) { return c.trimmed().isEmpty(); });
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
    const QStringList parts = text.split(u',');
    Json point = Json::object();
    point["lat"] = readDouble(parts.value(0).trimmed()).value_or(0.0);
    point["lng"] = readDouble(parts.value(1).trimmed()).value_or(0.0);
    return point;
}

Json listOf(const QString &text)
{
    Json items = Json::array();
    for (const QString &part : text.split(u'|')) {
        const QString item = part.trimmed();
        if (!item.isEmpty())
            items.push_back(item);
    }
    return items;
}

// Writes v into the row's custom fields, or notes it as unreadable.
void storeCustom(ImportRow &row, const CustomFieldDef &def, const QString &v)
{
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
        row.unreadable.insert(def.fieldName, v);
    }
}

// Cells of our own making are quoted as they are; texts from the company's
// settings (labels, options) also get the formula guard of exports.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

bool exampleFromOptions(const CustomFieldDef &def)
{
    return (def.fieldType == CfType::select || def.fieldType == CfType::multiselect) && !def.options.isEmpty();
}

QString sampleLine(const QStringList &ours, const QStringList &custom)
{
    QStringList cells;
    for (const QString &c : ours)
        cells.append(quoted(c));
    return QStringList(cells + custom).join(QLatin1Char(','));
}

} // namespace

QString &ImportRow::field(Field f)
{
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
    return (!firstName.isEmpty() || !email.isEmpty() || !phone.isEmpty()) && unreadable.isEmpty();
}

QString decode(const QByteArray &bytes)
{
    const auto b = [&bytes](int i) { return quint8(bytes.at(i)); };
    if (bytes.size() >= 2 && ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF))) {
        const auto encoding = b(0) == 0xFF ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        // A last single byte is no code unit: ignored.
        const qsizetype units = (bytes.size() - 2) / 2;
        return decodeWith(encoding, QByteArrayView(bytes).sliced(2, units * 2));
    }
    const bool bom = bytes.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF;
    return decodeWith(QStringConverter::Utf8, QByteArrayView(bytes).sliced(bom ? 3 : 0));
}

bool needsEncodingWarning(const QString &text)
{
    if (!text.contains(QStringLiteral("???")))
        return false;
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0531 && c.unicode() <= 0x058F; });
}

QList<QStringList> parseCsv(const QString &text)
{
    const QChar separator = separatorOf(text);
    QList<QStringList> rows;
    qsizetype r = 0;
    qsizetype f = 0;
    bool quoted = false;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        // A row or a cell exists once a character has been read for it.
        while (rows.size() <= r)
            rows.append(QStringList());
        QStringList &row = rows[r];
        while (row.size() <= f)
            row.append(QString());
        const QChar c = text.at(i);
        const QChar next = i + 1 < size ? text.at(i + 1) : QChar();
        if (c == u'"' && quoted && next == u'"') {
            row[f].append(u'"');
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            row[f].append(c);
        } else if (c == separator) {
            ++f;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && next == u'\n')
                ++i;
            ++r;
            f = 0;
        } else {
            row[f].append(c);
        }
    }
    return rows;
}

QString clean(const QString &text)
{
    const QString trimmed = text.trimmed();
    return onlyLostLetters(trimmed) ? QString() : trimmed;
}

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
    if (exponent.isEmpty() || !allDigits(exponent) || !allDigits(whole) || !allDigits(fraction)
        || whole.size() + fraction.size() == 0)
        return text;

    // Shift the decimal point in the digits themselves: exact, and no overflow
    // for any exponent.
    QString digits = whole.toString() + fraction.toString();
    bool ok = false;
    const qint64 rawShift = exponent.toLongLong(&ok);
    const qint64 limit = 1'000'000'000;
    const qint64 shift = (!ok || rawShift > limit) ? limit : rawShift;
    qint64 intLength = whole.size() + (negative ? -shift : shift);
    qsizetype lead = 0;
    while (lead < digits.size() && digits.at(lead) == u'0')
        ++lead;
    digits.remove(0, lead);
    intLength -= lead;
    if (digits.isEmpty() || intLength < 0)
        return QStringLiteral("0");
    if (intLength > 19)   // at least 10^19: beyond a 64-bit integer
        return text;
    const QString integer = digits.left(intLength).leftJustified(intLength, u'0');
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
    if (digits.isEmpty())
        return QString();
    const qsizetype plus = trimmed.indexOf(u'+');
    return plus >= 0 && plus < firstDigit ? QLatin1Char('+') + digits : digits;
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
            if (h == label || (!label.isEmpty() && h.contains(label))) {
                map.custom.insert(def.fieldName, i);
                break;
            }
        }
    }
    if (!anyStandard) {
        for (int k = 0; k < kFieldCount; ++k)
            map.standard[std::size_t(k)] = k;
    }
    if (map.custom.isEmpty()) {
        for (int k = 0; k < defs.size(); ++k)
            map.custom.insert(defs.at(k).fieldName, kFieldCount + k);
    }
    return map;
}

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
        if (c >= 0 && c < cells.size())
            row.field(Field(k)) = clean(cells.at(c));
    }
    row.phone = normalizePhone(fixPhone(row.phone));
    row.mobile = normalizePhone(fixPhone(row.mobile));
    for (const CustomFieldDef &def : defs) {
        const int c = columns.custom.value(def.fieldName, -1);
        if (c >= 0 && c < cells.size())
            storeCustom(row, def, clean(cells.at(c)));
    }
    return row;
}

ReadResult read(const QByteArray &bytes, const QList<CustomFieldDef> &defs)
{
    ReadResult result;
    const QString text = decode(bytes);
    result.encodingWarning = needsEncodingWarning(text);
    const QList<QStringList> parsed = parseCsv(text);
    if (parsed.size() < 2)
        return result;
    const ColumnMap columns = mapColumns(parsed.first(), defs);
    QList<ImportRow> rows;
    for (qsizetype i = 1; i < parsed.size(); ++i) {
        if (!isBlankRow(parsed.at(i)))
            rows.append(buildRow(parsed.at(i), columns, defs));
    }
    result.rows = std::move(rows);
    return result;
}

QList<int> validIndices(const QList<ImportRow> &rows)
{
    QList<int> valid;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).isValid())
            valid.append(i);
    }
    return valid;
}

void toggle(QList<int> &selected, int index)
{
    if (!selected.removeOne(index))
        selected.append(index);
}

void toggleAll(QList<int> &selected, const QList<ImportRow> &rows)
{
    const QList<int> valid = validIndices(rows);
    const bool allMarked =
        !valid.isEmpty() && std::all_of(valid.begin(), valid.end(), [&selected](int i) { return selected.contains(i); });
    for (int i : valid) {
        if (allMarked)
            selected.removeOne(i);
        else if (!selected.contains(i))
            selected.append(i);
    }
}

bool isEditable(const CustomFieldDef &def)
{
    return def.fieldType != CfType::multiselect && def.fieldType != CfType::gps && def.fieldType != CfType::checkbox;
}

RowEdit editOf(const ImportRow &row, const QList<CustomFieldDef> &defs)
{
    RowEdit edit{row.firstName, row.lastName, row.email, row.phone, row.mobile, row.contactCompanyName, {}};
    for (const CustomFieldDef &def : defs) {
        if (!isEditable(def))
            continue;
        const std::string key = def.fieldName.toStdString();
        const QString text = row.unreadable.contains(def.fieldName) ? row.unreadable.value(def.fieldName)
                             : row.customFields.contains(key)     ? models::textForm(row.customFields.at(key))
                                                                  : QString();
        edit.custom.insert(def.fieldName, text);
    }
    return edit;
}

void applyEdit(ImportRow &row, const RowEdit &edit, const QList<CustomFieldDef> &defs)
{
    row.firstName = edit.firstName.trimmed();
    row.lastName = edit.lastName.trimmed();
    row.email = edit.email.trimmed();
    row.contactCompanyName = edit.contactCompanyName.trimmed();
    row.phone = normalizePhone(edit.phone);
    row.mobile = normalizePhone(edit.mobile);
    for (const CustomFieldDef &def : defs) {
        if (isEditable(def) && edit.custom.contains(def.fieldName))
            storeCustom(row, def, edit.custom.value(def.fieldName).trimmed());
    }
}

Json contactJson(const ImportRow &row, const QString &contactType)
{
    Json contact = Json::object();
    contact["first_name"] = row.firstName;
    contact["last_name"] = row.lastName;
    contact["email"] = row.email;
    contact["phone"] = row.phone;
    contact["mobile"] = row.mobile;
    contact["contact_company_name"] = row.contactCompanyName;
    contact["job_title"] = row.jobTitle;
    contact["notes"] = row.notes;
    contact["custom_fields"] = row.customFields;
    contact["contact_type"] = contactType;
    return contact;
}

Json bulkBody(const QList<ImportRow> &rows, const QList<int> &selected, const QString &contactType)
{
    Json contacts = Json::array();
    for (int i : selected) {
        if (i >= 0 && i < rows.size())
            contacts.push_back(contactJson(rows.at(i), contactType));
    }
    Json body = Json::object();
    body["contacts"] = std::move(contacts);
    return body;
}

QString cfExample(const CustomFieldDef &def)
{
    switch (def.fieldType) {
    case CfType::select:
        if (!def.options.isEmpty())
            return def.options.first();
        break;
    case CfType::multiselect:
        if (!def.options.isEmpty())
            return def.options.mid(0, 2).join(QLatin1Char('|'));
        break;
    case CfType::number: return QStringLiteral("42");
    case CfType::decimal: return QStringLiteral("3.14");
    case CfType::date: return QStringLiteral("2025-12-31");
    case CfType::datetime: return QStringLiteral("2025-12-31 10:00");
    case CfType::checkbox: return QStringLiteral("true");
    case CfType::url: return QStringLiteral("https://www.example.am");
    case CfType::email: return QStringLiteral("info@example.am");
    case CfType::phone: return QStringLiteral("+37491000000");
    case CfType::gps: return QStringLiteral("40.1811,44.5136");
    default: break;
    }
    return QStringLiteral("Orinakner");
}

QString sampleCsv(const QList<CustomFieldDef> &defs)
{
    QStringList labels;
    QStringList examples;
    for (const CustomFieldDef &def : defs) {
        labels.append(csv_export::field(def.fieldLabel));
        const QString example = cfExample(def);
        examples.append(exampleFromOptions(def) ? csv_export::field(example) : quoted(example));
    }
    const QStringList lines = {
        sampleLine({u"Անուն"_s, u"Ազգանուն"_s, u"Էլ\u2024 փոստ"_s, u"Հեռախոս"_s, u"Բջջային"_s,
                    u"Կազմակերպություն"_s, u"Պաշտոն"_s, u"Նշումներ"_s},
                   labels),
        sampleLine({u"Անի"_s, u"Սարգսյան"_s, u"ani.sargsyan@example.am"_s, u"+37410123456"_s,
                    u"+37491123456"_s, u"Ararat Trade"_s, u"Director"_s, u"VIP"_s},
                   examples),
        sampleLine({u"Արամ"_s, u"Պետրոսյան"_s, u"aram.petrosyan@example.am"_s, u"+37410111111"_s,
                    u"+37491111111"_s, u"Sevan Foods"_s, u"Manager"_s, QString()},
                   examples),
    };
    return QChar(0xFEFF) + lines.join(QLatin1Char('\n'));
}

} // namespace csv_import

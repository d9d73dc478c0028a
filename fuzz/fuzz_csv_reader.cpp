// A contacts CSV file, any bytes: read into import rows with a field of every
// kind, the rows one at a time agreeing with the rows at once, no row wider
// than the limit and a file with one refused whole.
#include "imports/contacts_csv_reader.h"

#include <cstddef>
#include <cstdint>

namespace {

const QList<CustomFieldDef> &definitions()
{
    static const QList<CustomFieldDef> defs = [] {
        QList<CustomFieldDef> list;
        const char *const types[] = {"number", "decimal", "gps", "multiselect", "checkbox", "text", "date"};
        for (const char *type : types) {
            CustomFieldDef def;
            def.fieldName = QString::fromLatin1(type) + QStringLiteral("_field");
            def.fieldLabel = QString::fromLatin1(type);
            def.fieldType = custom_field::parseType(QString::fromLatin1(type));
            list.append(def);
        }
        return list;
    }();
    return defs;
}

bool phoneShape(const QString &phone)
{
    for (qsizetype i = 0; i < phone.size(); ++i) {
        const QChar c = phone.at(i);
        if (!(c >= u'0' && c <= u'9') && !(c == u'+' && i == 0))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qsizetype last = 0;
    const csv_import::ReadResult result =
        csv_import::read(bytes, definitions(), [&last](qsizetype done, qsizetype total) {
            if (done < last || done > total)
                __builtin_trap();
            last = done;
            return true;
        });
    const QString text = csv_import::decode(bytes);
    const QList<QStringList> rows = csv_import::parseCsv(text);
    csv_import::CsvRows reader(text);
    QStringList cells;
    while (reader.next(cells)) {
        if (cells.size() > csv_import::kMaxCellsPerRow)
            __builtin_trap();
    }
    // A row too wide refuses the whole file: no rows, not the ones before it.
    if (reader.tooWide() != (result.refusal == csv_import::Refusal::rowTooWide))
        __builtin_trap();
    if (reader.tooWide() ? result.rows.has_value()
                         : result.rows.has_value() != (rows.size() >= 2)
                               || (result.rows && result.rows->size() >= rows.size()))
        __builtin_trap();
    if (result.rows) {
        for (const csv_import::ImportRow &row : *result.rows) {
            if (!phoneShape(row.phone) || !phoneShape(row.mobile) || !row.customFields.is_object())
                __builtin_trap();
        }
    }
    return 0;
}

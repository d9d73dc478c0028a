/*
 * Helpers of the contact import that work on rows already read: choosing rows, editing one and
 * building the request body, plus a sample file to fill in. A selection is a list of indices into
 * the row list, so it holds good just as long as that list keeps its order. An edit goes out
 * through `editOf` as text and comes back through `applyEdit`; both use `isEditable`, so they
 * agree on which custom fields take part.
 */
#include "screens/contacts/csv_import_reader.h"

#include "models/readers.h"
#include "utils/csv_writer.h"

#include <QStringList>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace csv_import {

namespace {

// The fixed columns come first and the custom ones after them, in headings and examples alike.
QString sampleLine(const QStringList &ours, const QStringList &custom)
{
    return csv::line(ours + custom);
}

} // namespace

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
    // `removeOne` returns false when the index was not there, which is the case for adding it. New
    // indices go to the end, so the list keeps the order of ticking.
    if (!selected.removeOne(index))
        selected.append(index);
}

void toggleAll(QList<int> &selected, const QList<ImportRow> &rows)
{
    const QList<int> valid = validIndices(rows);
    // The check for an empty list is needed because `all_of` is true for one. With valid rows 0,
    // 2, 3 and only 2 marked, the call adds 0 and 3; the next call removes all three.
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
    // Values of these three types get no text in `editOf` and are passed over in `applyEdit`, so
    // an edit leaves them as they were.
    return def.fieldType != CfType::multiselect && def.fieldType != CfType::gps && def.fieldType != CfType::checkbox;
}

RowEdit editOf(const ImportRow &row, const QList<CustomFieldDef> &defs)
{
    RowEdit edit{row, {}};
    for (const CustomFieldDef &def : defs) {
        if (!isEditable(def))
            continue;
        const std::string key = def.fieldName.toStdString();
        // Text that could not be read wins over a stored value, so the user sees and corrects what
        // the file held. `at` is reached only once `contains` has found the key.
        const QString text = row.unreadable.contains(def.fieldName) ? row.unreadable.value(def.fieldName)
                             : row.customFields.contains(key)     ? models::textForm(row.customFields.at(key))
                                                                  : QString();
        edit.custom.insert(def.fieldName, text);
    }
    return edit;
}

void applyEdit(ImportRow &row, const RowEdit &edit, const QList<CustomFieldDef> &defs)
{
    // The job title and the notes are not written here and keep their values from the row.
    row.firstName = edit.firstName.trimmed();
    row.lastName = edit.lastName.trimmed();
    row.email = edit.email.trimmed();
    row.contactCompanyName = edit.contactCompanyName.trimmed();
    row.phone = normalizePhone(edit.phone);
    row.mobile = normalizePhone(edit.mobile);
    for (const CustomFieldDef &def : defs) {
        // A field missing from the edit is left alone, whereas one present with empty text is
        // still passed on to `storeCustom`.
        if (isEditable(def) && edit.custom.contains(def.fieldName))
            storeCustom(row, def, edit.custom.value(def.fieldName).trimmed());
    }
}

Json contactJson(const ImportRow &row, const QString &contactType)
{
    // Every key is written even when its text is empty, so all contacts in a request have the same
    // shape.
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
        // Stale indices are skipped: with three rows, a selection of 2, 0, 7 sends row 2 and then
        // row 0. Validity is not checked here; the caller decides what is selected.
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
        // Up to two options show how several values are joined: A, B, C gives "A|B", and a single
        // option stands alone. Without options the general example at the end is used.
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
        labels.append(def.fieldLabel);
        examples.append(cfExample(def));
    }
    // Each line must list the eight fixed cells in the same order; the empty last one in the third
    // line holds the place of the notes, or the custom values would move one column to the left.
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
    return csv::document(lines);
}

} // namespace csv_import

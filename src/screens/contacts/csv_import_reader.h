#pragma once
// The review side of importing contacts from a CSV file, with no widgets: the
// selection of rows, their editing, the body of the bulk request, and the
// sample file offered to users. Reading the file is in imports/.

#include "imports/contacts_csv_reader.h"

#include <QList>
#include <QMap>
#include <QString>

namespace csv_import {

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
// What the row editor hands back: the contact inputs and one per editable field.
struct RowEdit : ContactInputs {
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

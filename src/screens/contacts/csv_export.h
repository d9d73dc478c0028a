#pragma once
// The CSV export of the contacts on screen: the file's text, and the export
// flow through the platform's save dialog.

#include "models/models.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace csv_export {

// One quoted field. Inner quotes are doubled, and a text that a spreadsheet
// would run as a formula (it starts with =, +, - or @) is led by a quote.
QString field(const QString &text);
// The byte order mark, a header line and one line per contact, "\n" between
// lines and none after the last, in UTF-8.
QByteArray contactsCsv(const QList<Contact> &contacts);

// Asks where to save: the chosen path, or an empty text when cancelled.
using SaveDialog = std::function<QString(QWidget *parent, const QString &title, const QString &fileName,
                                         const QString &filter)>;
// Replaces the platform dialog (tests); an empty function restores it.
void setSaveDialog(SaveDialog dialog);

// Writes `contacts` to a file the user chooses and says how it went in a snack
// bar; nothing to export and a cancelled dialog write nothing.
void exportContacts(QWidget *context, const QList<Contact> &contacts);

} // namespace csv_export

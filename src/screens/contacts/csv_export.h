#pragma once
// The CSV export of the contacts on screen: the file's text, and the export
// flow through the platform's save dialog.

#include "models/contact.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

class QWidget;

namespace csv_export {

// The byte order mark, a header line and one line per contact, "\n" between
// lines and none after the last, in UTF-8.
QByteArray contactsCsv(const QList<Contact> &contacts);

// Writes `contacts` to a file the user chooses and says how it went in a snack
// bar; nothing to export and a cancelled dialog write nothing.
QCoro::Task<> exportContacts(QWidget *context, QList<Contact> contacts);

} // namespace csv_export

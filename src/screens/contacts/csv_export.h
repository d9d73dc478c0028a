#pragma once
// The CSV export of the contacts on screen through the platform's save dialog.

#include "models/contact.h"

#include <QCoroTask>
#include <QList>

class QWidget;

namespace csv_export {

// Writes `contacts` to a file the user chooses and says how it went in a snack
// bar; nothing to export and a cancelled dialog write nothing.
QCoro::Task<> exportContacts(QWidget *context, QList<Contact> contacts);

} // namespace csv_export

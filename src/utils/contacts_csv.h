#pragma once
// The text of a contacts CSV file, as the contacts list exports it.

#include "models/contact.h"

#include <QByteArray>
#include <QList>

namespace csv {

// The byte order mark, a header line and one line per contact, "\n" between
// lines and none after the last, in UTF-8.
QByteArray contactsCsv(const QList<Contact> &contacts);

} // namespace csv

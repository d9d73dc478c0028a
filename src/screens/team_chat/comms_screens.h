#pragma once
// What the communication screens share: the pill of a contact's type, and the
// lenient reading of ids and lists.

#include "utils/json.h"

#include <QString>

class QWidget;

namespace comms_screens {

// The pill of a contact's type: "customer" green, any other amber.
QWidget *contactTypePill(const QString &type);

// An id read leniently: an integer as it is, another number truncated, a
// numeric text parsed, anything else 0.
qint64 idOf(const Json &object, const char *key = "id");

} // namespace comms_screens

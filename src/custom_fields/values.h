#pragma once
// Custom field values read for display and checks: list cell texts, dates,
// ticks, numbers and autonumber series.

#include "models/custom_field.h"

#include <QList>
#include <QString>

namespace custom_fields {

// No value: null, or a text that is empty.
bool hasNoValue(const Json &value);
// No stored value of the field: none, or an autonumber whose code the server
// has not issued yet (a pending "series:<key>" choice, never shown as a value).
bool hasNoValue(const CustomFieldDef &def, const Json &value);
// The text of a value in a list cell ("-" for no value).
QString cfListCellValue(const CustomFieldDef &def, const Json &value);
// DD/MM/YYYY, with " HH:MM" after it when `withTime` is set and the text has a time.
QString formatCfDate(const Json &value, bool withTime);
// A checkbox is ticked only by true, 1, "1" and "true".
bool isTicked(const Json &value);
// Whether a number or decimal field's value reads as one (no value counts as readable).
bool readsAsNumber(CfType type, const Json &value);
// The series of an autonumber field; a malformed "series" member gives none.
QList<Json> seriesOf(const CustomFieldDef &def);

} // namespace custom_fields

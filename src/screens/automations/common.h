#pragma once
// Small helpers the files of the automations area share.

#include <QLatin1Char>
#include <QString>

namespace automation_screens {

// A number of hours or minutes as two digits.
inline QString twoDigits(qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

} // namespace automation_screens

#pragma once
// Small helpers the files of the automations area share.

#include <QLatin1Char>
#include <QString>

namespace automation_screens {

// "/automations/<id>", the root of one automation's paths.
inline QString automationPath(qint64 id) { return QStringLiteral("/automations/") + QString::number(id); }

// A number of hours or minutes as two digits.
inline QString twoDigits(qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

} // namespace automation_screens

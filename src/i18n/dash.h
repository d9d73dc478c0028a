#pragma once

#include <QString>

namespace i18n {

// What every view shows for a value that is missing.
inline const QString kDash = QStringLiteral("—");

} // namespace i18n

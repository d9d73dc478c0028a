#pragma once

#include "i18n/i18n.h"

namespace strings_mkt2 {

// The marketing texts: the built-in area text in the current language, then in
// English (without the partner brand replacement), then i18n::tr.
QString trM(const QString &key);

} // namespace strings_mkt2

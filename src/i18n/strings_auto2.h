#pragma once

#include "i18n/i18n.h"

namespace strings_auto2 {

// The automations and reports texts: the built-in area text in the current language, then in
// English (without the partner brand replacement), then i18n::tr.
QString tr2(const QString &key);
// tr2 with each "{name}" filled, in the order given.
QString tr2v(const QString &key, const i18n::TrArgs &values);

} // namespace strings_auto2

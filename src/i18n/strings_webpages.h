#pragma once

#include "i18n/i18n.h"

namespace strings_webpages {

// The website pages texts: the built-in area text in the current language, then in
// English (with the partner brand replacement), then i18n::tr.
QString trW(const QString &key);

} // namespace strings_webpages

#pragma once

#include "i18n/i18n.h"

namespace strings_contacts2 {

// The contacts and leads texts: the built-in area text in the current language, then in
// English (without the partner brand replacement), then i18n::tr.
QString tr2(const QString &key);
inline QString tr2(const char *key) { return tr2(QString::fromLatin1(key)); }

} // namespace strings_contacts2

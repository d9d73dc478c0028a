/*
 * Binds trArea to the marketing dictionary, its own texts unbranded.
 */
#include "i18n/strings_mkt2.h"

#include "i18n/catalogue.h"

namespace strings_mkt2 {

QString trM(const QString &key)
{
    return i18n::trArea(i18n::builtInArea("19_marketing2"), key, false);
}

} // namespace strings_mkt2

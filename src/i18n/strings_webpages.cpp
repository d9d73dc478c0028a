/*
 * Binds trArea to the website-pages dictionary, with the partner brand applied.
 */
#include "i18n/strings_webpages.h"

#include "i18n/catalogue.h"

namespace strings_webpages {

QString trW(const QString &key)
{
    return i18n::trArea(i18n::builtInArea("wp_webpages"), key, true);
}

} // namespace strings_webpages

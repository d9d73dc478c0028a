/*
 * Binds trArea to the contacts dictionary, whose own texts stay unbranded.
 */
#include "i18n/strings_contacts2.h"

#include "i18n/catalogue.h"

namespace strings_contacts2 {

QString tr2(const QString &key)
{
    return i18n::trArea(i18n::builtInArea("16_contacts2"), key, false);
}

} // namespace strings_contacts2

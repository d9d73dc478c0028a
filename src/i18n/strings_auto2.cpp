/*
 * Binds trArea to the automations dictionary, its texts unbranded; tr2v fills placeholders in
 * tr2's result.
 */
#include "i18n/strings_auto2.h"

#include "i18n/catalogue.h"

namespace strings_auto2 {

QString tr2(const QString &key)
{
    return i18n::trArea(i18n::builtInArea("20_automations2"), key, false);
}

QString tr2v(const QString &key, const i18n::TrArgs &values)
{
    return i18n::fill(tr2(key), values);
}

} // namespace strings_auto2

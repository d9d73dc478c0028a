/*
 * Each function looks its key up in one fixed built-in dictionary through trArea(); only
 * webpagesText() passes true, which lets the partner brand into the text.
 */
#include "i18n/area_texts.h"

#include "i18n/catalogue.h"
#include "i18n/i18n.h"

namespace i18n {

QString contactsText(const QString &key)
{
    return trArea(builtInArea("16_contacts2"), key, false);
}

QString automationsText(const QString &key)
{
    return trArea(builtInArea("20_automations2"), key, false);
}

QString marketingText(const QString &key)
{
    return trArea(builtInArea("19_marketing2"), key, false);
}

QString webpagesText(const QString &key)
{
    return trArea(builtInArea("wp_webpages"), key, true);
}

} // namespace i18n

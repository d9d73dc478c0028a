/*
 * Registers the userguide page, whose factory builds a GuideScreen under the given parent.
 */
#include "screens/help/help_pages.h"

#include "nav/app_nav.h"
#include "screens/help/user_guide.h"

void registerHelpScreens()
{
    app_nav::registerPage(QStringLiteral("userguide"), [](const auto &, QWidget *parent) -> QWidget * { return new GuideScreen(parent); });
}

/*
 * Each call of the registered builder makes a new SettingsScreen under the given parent.
 */
#include "screens/settings/settings_pages.h"

#include "nav/app_nav.h"
#include "screens/settings/settings_screen.h"

void registerSettingsScreens()
{
    app_nav::registerPage(QStringLiteral("settings"), [](const auto &, QWidget *parent) -> QWidget * { return new SettingsScreen(parent); });
}

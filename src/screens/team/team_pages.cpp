/*
 * Ties the names "users" and "roles-management" to factories that create the screen under the
 * given parent and ignore the first argument passed.
 */
#include "screens/team/team_pages.h"

#include "nav/app_nav.h"
#include "screens/team/roles_screen.h"
#include "screens/team/team_screen.h"

void registerTeamScreens()
{
    app_nav::registerPage(QStringLiteral("users"), [](const auto &, QWidget *parent) -> QWidget * { return new TeamScreen(parent); });
    app_nav::registerPage(QStringLiteral("roles-management"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new RolesScreen(parent); });
}

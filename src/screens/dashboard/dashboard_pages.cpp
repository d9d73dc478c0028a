/*
 * Binds the page id "main" to a factory that builds a DashboardScreen under the given parent.
 */
#include "screens/dashboard/dashboard_pages.h"

#include "nav/app_nav.h"
#include "screens/dashboard/dashboard.h"

void registerDashboardScreens()
{
    app_nav::registerPage(QStringLiteral("main"), [](const auto &, QWidget *parent) -> QWidget * { return new DashboardScreen(parent); });
}

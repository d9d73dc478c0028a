/*
 * Ties the page key "reports" to a factory that builds the reports list screen.
 */
#include "screens/reports/reports_pages.h"

#include "nav/app_nav.h"
#include "screens/reports/reports_screen.h"

void registerReportsScreens()
{
    app_nav::registerPage(QStringLiteral("reports"), [](const std::optional<QString> &, QWidget *parent) -> QWidget * {
        return new ReportsScreen(parent);
    });
}

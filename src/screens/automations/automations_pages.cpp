/*
 * Registers the automations list and the automation runs as pages under fixed names; both builders
 * ignore the optional text they get and create their screen with the given parent.
 */
#include "screens/automations/automations_pages.h"

#include "nav/app_nav.h"
#include "screens/automations/automations_screen.h"
#include "screens/automations/runs.h"

void registerAutomationScreens()
{
    app_nav::registerPage(QStringLiteral("automations"), [](const std::optional<QString> &, QWidget *parent) -> QWidget * {
        return new AutomationsScreen(parent);
    });
    app_nav::registerPage(QStringLiteral("automation-runs"), [](const std::optional<QString> &, QWidget *parent) -> QWidget * {
        return new AutomationRunsScreen(parent);
    });
}

/*
 * Maps five page ids to factories that build the company administration screens. Registering
 * creates no screen: each factory runs only when it is called, ignores its first argument and
 * returns a new screen owned by the parent it is given.
 */
#include "screens/company/company_pages.h"

#include "nav/app_nav.h"
#include "screens/company/change_batches_screen.h"
#include "screens/company/company_profile_screen.h"
#include "screens/company/company_settings_screen.h"
#include "screens/company/integrations_screen.h"
#include "screens/company/translations_screen.h"

void registerCompanyScreens()
{
    app_nav::registerPage(QStringLiteral("company-profile"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new CompanyProfileScreen(parent); });
    app_nav::registerPage(QStringLiteral("company-settings"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new CompanySettingsScreen(parent); });
    app_nav::registerPage(QStringLiteral("translations"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new TranslationsScreen(parent); });
    // The id and the class name differ here: "company-changes" opens the history of change
    // batches.
    app_nav::registerPage(QStringLiteral("company-changes"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new ChangeBatchesScreen(parent); });
    app_nav::registerPage(QStringLiteral("integrations"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new IntegrationsScreen(parent); });
}

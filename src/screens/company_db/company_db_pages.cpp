/*
 * Ties one page id to a factory that creates the screen, under the given parent, on request.
 */
#include "screens/company_db/company_db_pages.h"

#include "nav/app_nav.h"
#include "screens/company_db/directory_screen.h"

void registerCompanyDatabaseScreens()
{
    app_nav::registerPage(QStringLiteral("contacts-import-leads"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new CdbCompaniesScreen(parent); });
}

/*
 * Ties the page key "employee-cards" to a builder that makes a new EmployeeCardsScreen under the
 * given parent.
 */
#include "screens/business_cards/business_cards_pages.h"

#include "nav/app_nav.h"
#include "screens/business_cards/employee_cards_screen.h"

void registerBusinessCardsScreens()
{
    app_nav::registerPage(QStringLiteral("employee-cards"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new EmployeeCardsScreen(parent); });
}

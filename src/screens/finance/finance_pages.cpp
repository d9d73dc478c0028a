/*
 * Ties six page ids to the finance screens that belong to them. registerFinanceScreens hands
 * app_nav one small factory per id; no screen is built at that point, it is built when its factory
 * is run. The factories ignore their first argument and pass the given parent to the constructor
 * of the screen.
 */
#include "screens/finance/finance_pages.h"

#include "nav/app_nav.h"
#include "screens/finance/finance_employees_screen.h"
#include "screens/finance/finance_overview_screen.h"
#include "screens/finance/finance_recurring_screen.h"
#include "screens/finance/finance_salaries_screen.h"
#include "screens/finance/finance_taxes_screen.h"
#include "screens/finance/finance_transactions_screen.h"

void registerFinanceScreens()
{
    // The written-out QWidget * return type gives these lambdas one common result type, instead of
    // a different screen class for each.
    app_nav::registerPage(QStringLiteral("finance"), [](const auto &, QWidget *parent) -> QWidget * { return new FinanceOverviewScreen(parent); });
    app_nav::registerPage(QStringLiteral("finance-transactions"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new FinanceTransactionsScreen(parent); });
    app_nav::registerPage(QStringLiteral("finance-recurring"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new FinanceRecurringScreen(parent); });
    app_nav::registerPage(QStringLiteral("finance-taxes"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new FinanceTaxesScreen(parent); });
    app_nav::registerPage(QStringLiteral("finance-salaries"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new FinanceSalariesScreen(parent); });
    app_nav::registerPage(QStringLiteral("finance-employees"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new FinanceEmployeesScreen(parent); });
}

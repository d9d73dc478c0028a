/*
 * Ties three page names to factory lambdas, each building a new screen under the parent it is
 * handed; the lambdas leave their first argument unnamed, so nothing passed there reaches a
 * screen.
 */
#include "screens/billing/billing_pages.h"

#include "nav/app_nav.h"
#include "screens/billing/billing_screen.h"
#include "screens/billing/invoices_screen.h"
#include "screens/billing/support_screen.h"

void registerBillingScreens()
{
    app_nav::registerPage(QStringLiteral("billing"), [](const auto &, QWidget *parent) -> QWidget * { return new BillingScreen(parent); });
    app_nav::registerPage(QStringLiteral("billing-invoices"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new InvoicesScreen(parent); });
    app_nav::registerPage(QStringLiteral("billing-support"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new SupportTicketsScreen(parent); });
}

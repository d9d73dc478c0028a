/*
 * Ties the "billing" page key to a factory that builds a new BillingScreen each time.
 */
#include "screens/billing/billing_screens.h"

#include "nav/app_nav.h"
#include "screens/billing/billing_screen.h"

void registerBillingScreens()
{
    app_nav::registerPage(QStringLiteral("billing"), [](const auto &, QWidget *parent) -> QWidget * { return new BillingScreen(parent); });
}

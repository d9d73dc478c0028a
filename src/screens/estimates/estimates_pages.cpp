/*
 * Ties the page key "sales-estimates" to a factory that builds a SalesEstimatesScreen under the
 * parent it is given.
 */
#include "screens/estimates/estimates_pages.h"

#include "screens/estimates/sales_estimates_screen.h"

#include "nav/app_nav.h"

void registerEstimatesScreens()
{
    app_nav::registerPage(QStringLiteral("sales-estimates"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new SalesEstimatesScreen(parent); });
}

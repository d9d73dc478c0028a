/*
 * Registers three page names with app_nav, each paired with a builder that ignores its first
 * argument and makes a new screen under the parent it is given, so a screen is made when its
 * builder runs, not at registration.
 */
#include "screens/suppliers/suppliers_pages.h"

#include "screens/suppliers/supplier_import_screen.h"
#include "screens/suppliers/supplier_price_compare_screen.h"
#include "screens/suppliers/suppliers_screen.h"

#include "nav/app_nav.h"

void registerSuppliersScreens()
{
    app_nav::registerPage(QStringLiteral("suppliers"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new SuppliersScreen(parent); });
    app_nav::registerPage(QStringLiteral("supplier-import"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new SupplierImportScreen(parent); });
    app_nav::registerPage(QStringLiteral("supplier-price-compare"), [](const auto &, QWidget *parent) -> QWidget * {
        return new SupplierPriceCompareScreen(parent);
    });
}

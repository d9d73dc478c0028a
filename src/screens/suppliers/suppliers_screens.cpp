/*
 * Registers the supplier import page, with a builder that makes a new screen under the given
 * parent.
 */
#include "screens/suppliers/suppliers_screens.h"

#include "screens/suppliers/supplier_import_screen.h"

#include "nav/app_nav.h"

void registerSuppliersScreens()
{
    app_nav::registerPage(QStringLiteral("supplier-import"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new SupplierImportScreen(parent); });
}

/*
 * Gives the page map a factory that builds a new ProductsScreen on each call.
 */
#include "screens/products/products_pages.h"

#include "nav/app_nav.h"
#include "screens/products/products_screen.h"

void registerProductsScreens()
{
    app_nav::registerPage(QStringLiteral("products-all"), [](const std::optional<QString> &, QWidget *parent) {
        return new ProductsScreen(parent);
    });
}

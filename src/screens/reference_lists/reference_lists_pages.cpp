/*
 * Registers four list pages with the navigation, each under a fixed id and with a factory that
 * builds a new screen for the parent it is handed.
 */
#include "screens/reference_lists/reference_lists_pages.h"

#include "nav/app_nav.h"
#include "screens/reference_lists/contact_lists.h"
#include "screens/reference_lists/product_lists.h"

void registerCatalogListScreens()
{
    // The factory's first argument stays unnamed because these pages take no parameter; the four
    // ids have to differ from each other.
    app_nav::registerPage(QStringLiteral("products-categories"), [](const std::optional<QString> &, QWidget *parent) -> QWidget * {
        return new ProductCategoriesScreen(parent);
    });
    app_nav::registerPage(QStringLiteral("products-tags"), [](const std::optional<QString> &, QWidget *parent) -> QWidget * {
        return new ProductTagsScreen(parent);
    });
    app_nav::registerPage(QStringLiteral("contacts-statuses"), [](const std::optional<QString> &, QWidget *parent) -> QWidget * {
        return new ContactStatusesScreen(parent);
    });
    app_nav::registerPage(QStringLiteral("contacts-lead-sources"), [](const std::optional<QString> &, QWidget *parent) -> QWidget * {
        return new LeadSourcesScreen(parent);
    });
}

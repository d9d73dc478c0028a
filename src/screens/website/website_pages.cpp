/*
 * Registers the website screens in the page map, so each can be opened by its id.
 */
#include "screens/website/website_pages.h"

#include "nav/app_nav.h"
#include "screens/website/dynamic_website_screen.h"
#include "screens/website/page_editor_screen.h"
#include "screens/website/website_hub_screen.h"
#include "screens/website/website_pages_screen.h"

void registerWebsiteScreens()
{
    // Set here, before a pages screen can be built from the map: that screen asks hasEditor() when
    // it decides on "New page" and "Edit".
    website_pages::setEditorOpener(page_editor::open);
    app_nav::registerPage(QStringLiteral("website-hub"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new WebsiteHubScreen(website_hub::builtTools(), parent); });
    app_nav::registerPage(QStringLiteral("dynamic-website"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new DynamicWebsiteScreen(parent); });
    app_nav::registerPage(QStringLiteral("website-pages"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new WebsitePagesScreen(parent); });
}

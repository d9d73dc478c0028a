/*
 * Passes what the application state asks of the widget side on to the theme functions, NavIcons
 * and ImageCache, keeping no state of its own.
 */
#include "app/gui_services.h"

#include "nav/nav_icons.h"
#include "theme.h"
#include "ui/network_image.h"

#include <QUrl>

QString GuiStateServices::applyTheme(const QString &name)
{
    theme::applyToApp(theme::buildAppThemeNamed(name));
    // The caller gets the name of the theme the lookup found, not the text passed in.
    return theme::themeByName(name).name;
}

void GuiStateServices::loadCachedNavIcons() { NavIcons::loadCached(); }

QCoro::Task<bool> GuiStateServices::refreshNavIcons() { co_return co_await NavIcons::refresh(); }

void GuiStateServices::clearNavIcons() { NavIcons::clear(); }

void GuiStateServices::evictImage(const QString &url) { ImageCache::instance().evict(QUrl(url)); }

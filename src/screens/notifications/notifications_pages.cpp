/*
 * Maps a page id to a factory that makes a new screen under the parent it gets.
 */
#include "screens/notifications/notifications_pages.h"

#include "nav/app_nav.h"
#include "screens/notifications/notifications_screen.h"

void registerNotificationsScreens()
{
    app_nav::registerPage(QStringLiteral("notifications"), [](const auto &, QWidget *parent) -> QWidget * { return new NotificationsScreen(parent); });
}

/*
 * Maps the page id "social-messages" to a factory that builds the screen under the given parent
 * and ignores the optional string.
 */
#include "screens/social_inbox/social_inbox_pages.h"

#include "nav/app_nav.h"
#include "screens/social_inbox/social_inbox_screen.h"

void registerSocialInboxScreens()
{
    app_nav::registerPage(QStringLiteral("social-messages"),
                          [](const std::optional<QString> &, QWidget *parent) -> QWidget * {
                              return new SocialMessagesScreen(parent);
                          });
}

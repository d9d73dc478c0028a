/*
 * Ties the page key to a factory that builds a fresh screen under the parent it is given.
 */
#include "screens/social_accounts/social_accounts_pages.h"

#include "nav/app_nav.h"
#include "screens/social_accounts/social_accounts_screen.h"

void registerSocialAccountsScreens()
{
    app_nav::registerPage(QStringLiteral("social-accounts"), [](const auto &, QWidget *parent) -> QWidget * {
        return new SocialAccountsScreen(parent);
    });
}

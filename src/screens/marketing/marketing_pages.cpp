#include "screens/marketing/marketing_pages.h"

#include "nav/app_nav.h"
#include "screens/marketing/social_accounts_screen.h"

void registerMarketingScreens()
{
    app_nav::registerPage(QStringLiteral("social-accounts"), [](const auto &, QWidget *parent) -> QWidget * {
        return new SocialAccountsScreen(parent);
    });
}

/*
 * Ties two page keys to factory functions, so a screen is built only when the page map calls its
 * factory, under the parent passed in.
 */
#include "screens/marketing/marketing_pages.h"

#include "nav/app_nav.h"
#include "screens/marketing/campaigns_screen.h"
#include "screens/marketing/posts_screen.h"

void registerMarketingScreens()
{
    app_nav::registerPage(QStringLiteral("marketing-campaigns"), [](const auto &, QWidget *parent) -> QWidget * {
        return new CampaignsScreen(parent);
    });
    app_nav::registerPage(QStringLiteral("marketing-posts"), [](const auto &, QWidget *parent) -> QWidget * {
        return new MarketingScreen(parent);
    });
}

/*
 * Registers one page per channel, each under the page id that infoOf() holds for it, so an id
 * changed there changes here too. A builder gets the parent and returns a new screen; its first
 * argument is not used.
 */
#include "screens/send_jobs/send_jobs_pages.h"

#include "nav/app_nav.h"
#include "screens/send_jobs/campaign_jobs_screen.h"

void registerSendJobsScreens()
{
    app_nav::registerPage(QString::fromLatin1(send_jobs::infoOf(JobKind::email).pageId),
                          [](const auto &, QWidget *parent) -> QWidget * { return new EmailCampaignsScreen(parent); });
    app_nav::registerPage(QString::fromLatin1(send_jobs::infoOf(JobKind::sms).pageId),
                          [](const auto &, QWidget *parent) -> QWidget * { return new SmsCampaignsScreen(parent); });
    app_nav::registerPage(QString::fromLatin1(send_jobs::infoOf(JobKind::viber).pageId),
                          [](const auto &, QWidget *parent) -> QWidget * { return new ViberCampaignsScreen(parent); });
}

/*
 * Builds a new EmailScreen for each request of "email-inbox"; the builder ignores its first
 * argument.
 */
#include "screens/email/email_pages.h"

#include "nav/app_nav.h"
#include "screens/email/email_screen.h"

void registerEmailScreens()
{
    app_nav::registerPage(QStringLiteral("email-inbox"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new EmailScreen(parent); });
}

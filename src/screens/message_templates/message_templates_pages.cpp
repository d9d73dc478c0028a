/*
 * Registers one page per template kind, named "templates-" plus the kind, with a factory that
 * keeps its own copy of the kind.
 */
#include "screens/message_templates/message_templates_pages.h"

#include "nav/app_nav.h"
#include "screens/message_templates/templates_screen.h"

void registerMessageTemplatesScreens()
{
    for (const QString &kind : {QStringLiteral("email"), QStringLiteral("sms"), QStringLiteral("viber")}) {
        app_nav::registerPage(QStringLiteral("templates-") + kind, [kind](const auto &, QWidget *parent) -> QWidget * {
            return new TemplatesScreen(kind, parent);
        });
    }
}

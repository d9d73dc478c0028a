/*
 * Ties the page id "team-chat" to a factory that makes a TeamChatScreen under the given parent;
 * the optional argument is ignored.
 */
#include "screens/team_chat/team_chat_pages.h"

#include "nav/app_nav.h"
#include "screens/team_chat/team_chat_screen.h"

void registerCommsScreens()
{
    app_nav::registerPage(QStringLiteral("team-chat"), [](const std::optional<QString> &, QWidget *parent) -> QWidget * {
        return new TeamChatScreen(parent);
    });
}

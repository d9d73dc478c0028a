#pragma once
// The small choices of the team chat, each a dialog over the window: a user
// from a list, a new group's name and members, and the menu of one message.

#include "models/team_chat.h"

#include <QCoroTask>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

class QWidget;

namespace chat_dialogs {

// One option per user (with a presence avatar when `withPresence`); the chosen
// user's id, or none when dismissed.
QCoro::Task<std::optional<qint64>> pickUser(QWidget *context, QString title, QList<ChatUser> users, bool withPresence);

struct NewGroup {
    QString name;            // trimmed, may be empty
    QList<qint64> userIds;   // in the order ticked, never empty
};

} // namespace chat_dialogs

Q_DECLARE_METATYPE(chat_dialogs::NewGroup)

namespace chat_dialogs {
// The group's name and its ticked users; Create needs at least one ticked user.
QCoro::Task<std::optional<NewGroup>> askNewGroup(QWidget *context, QList<ChatUser> users);

// The menu of a message: "react:" + an emoji, "reply", and for an own message
// "edit" and "delete"; none when dismissed.
QCoro::Task<std::optional<QString>> messageMenu(QWidget *context, bool own);

} // namespace chat_dialogs

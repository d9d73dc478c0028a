#pragma once
// The title row of the chat's panels and dialogs: an icon, the title in bold
// and a close control at the end.

#include <QMargins>
#include <QString>

class QWidget;

namespace ai_chat {

QWidget *titleRow(QWidget *icon, const QString &title, QWidget *close, QMargins margins);

} // namespace ai_chat

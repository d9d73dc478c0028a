#pragma once
// The two lists of the team chat's side panel (conversations, people) and the
// avatar with a presence dot that both use.

#include "models/team_chat.h"

#include <QFont>
#include <QList>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class ElidedLabel;
class QVBoxLayout;

// The rows of the communication screens' lists.
namespace chat_rows {

// A clickable row: the avatar, a title line over a subtitle, something at the end.
QWidget *listRow(const QString &objectName, QWidget *avatar, QWidget *title, QWidget *subtitle, QWidget *trailing,
                 const QString &accessibleName, std::function<void()> tap);
// One line of a row, cut with an ellipsis when the panel is narrow.
ElidedLabel *rowLine(const QString &objectName, const QString &text, double pixels, QFont::Weight weight, bool muted);
// The avatar with the unread count at its upper right while it is above 0.
QWidget *withBadge(QWidget *avatar, qint64 unread, const QString &badgeName);
// A conversation row's name with what its badge says ("Anna, 3 unread").
QString nameWithUnread(const QString &name, qint64 unread);

} // namespace chat_rows

// An initials avatar with a 9 px dot at its lower right: green online, amber
// away, muted otherwise.
class PresenceAvatar final : public QWidget
{
    Q_OBJECT
public:
    PresenceAvatar(const QString &name, const QString &status, int size = 36, QWidget *parent = nullptr);

    QString status() const { return status_; }
    static QColor dotColor(const QString &status);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString status_;
    int size_;
};

// A scrolling column of rows, rebuilt from the rows given.
class ChatRowList : public QScrollArea
{
    Q_OBJECT
public:
    explicit ChatRowList(const QString &objectName, QWidget *parent = nullptr);

protected:
    // Replaces the rows; an empty list shows "no conversations".
    void setRows(const QList<QWidget *> &rows);

private:
    QVBoxLayout *column_;
};

class ConversationList final : public ChatRowList
{
    Q_OBJECT
public:
    explicit ConversationList(std::function<void(const ChatConversation &)> onSelect, QWidget *parent = nullptr);
    void present(const QList<ChatConversation> &conversations, std::optional<qint64> selectedId);

private:
    std::function<void(const ChatConversation &)> onSelect_;
};

class PeopleList final : public ChatRowList
{
    Q_OBJECT
public:
    explicit PeopleList(std::function<void(qint64)> onStartDm, QWidget *parent = nullptr);
    void present(const QList<ChatUser> &users);

private:
    std::function<void(qint64)> onStartDm_;
};

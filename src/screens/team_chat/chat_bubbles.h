#pragma once
// One message of the team chat as the pane shows it: what its bubble holds
// (read from the message alone, its predecessor and the loaded list), and the
// bubble widget built from that.

#include "models/team_chat.h"

#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QTimer;

namespace chat_bubbles {

// The reactions of a message, one chip per emoji in the order each first occurs.
struct ReactionChip {
    QString emoji;
    int count = 0;
    bool mine = false;   // one of them is the signed-in user's
};
QList<ReactionChip> aggregateReactions(const ChatMessage &message, qint64 myUserId);

// The local calendar day of a time, or none.
std::optional<QDate> localDay(const std::optional<QDateTime> &time);

// The day separator above message `index`: its date when the message has a
// time and starts a new local calendar day, else none.
std::optional<QDate> dayAbove(const QList<ChatMessage> &messages, qsizetype index);
// The same over JSON messages and their "created_at", for the social inbox.
std::optional<QDate> dayAbove(const QList<Json> &messages, int index);

struct Quote {
    QString name;
    QString body;
};

struct BubbleView {
    bool own = false;
    bool deleted = false;
    QString senderName;              // empty: not shown (own or deleted messages)
    std::optional<Quote> quote;      // only for a loaded answered message
    QString body;                    // the deleted mark for a deleted message
    QList<ChatAttachment> attachments;   // none for a deleted message
    QList<ChatContact> shares;
    QString meta;                    // the time, and "edited"
    QList<ReactionChip> reactions;   // none for a deleted message
};
// The view of a message; `quoted` is the loaded message it answers, if any.
BubbleView viewOf(const ChatMessage &message, const ChatMessage *quoted, qint64 myUserId);

} // namespace chat_bubbles

struct BubbleActions {
    std::function<void(const ChatMessage &message)> menu;
    std::function<void(const ChatMessage &message, const QString &emoji)> toggleReaction;
    std::function<void(const ChatAttachment &attachment)> download;
};

// A message's bubble, aligned to its side. A long press or a secondary click
// opens its menu, unless it is deleted.
class MessageBubble final : public QFrame
{
    Q_OBJECT
public:
    MessageBubble(ChatMessage message, const chat_bubbles::BubbleView &view, const BubbleActions &actions,
                  QWidget *parent = nullptr);

    const ChatMessage &message() const { return message_; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void openMenu();

    ChatMessage message_;
    bool deleted_;
    std::function<void(const ChatMessage &)> menu_;
    QTimer *longPress_ = nullptr;
};

#pragma once
// One message of the team chat as the pane shows it: what its bubble holds
// (read from the message alone, its predecessor and the loaded list), and the
// bubble widget built from that.

#include "utils/json.h"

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
QList<ReactionChip> aggregateReactions(const Json &message, qint64 myUserId);

// The first loaded message with that id, or none.
const Json *findMessage(const QList<Json> &messages, qint64 id);

// The day separator above message `index`: its date when the message has a
// time and starts a new local calendar day, else none.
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
    QList<Json> attachments;         // none for a deleted message
    QList<Json> shares;
    QString meta;                    // the time, and "edited"
    QList<ReactionChip> reactions;   // none for a deleted message
};
BubbleView viewOf(const QList<Json> &messages, int index, qint64 myUserId);

} // namespace chat_bubbles

struct BubbleActions {
    std::function<void(const Json &message)> menu;
    std::function<void(const Json &message, const QString &emoji)> toggleReaction;
    std::function<void(const Json &attachment)> download;
};

// A message's bubble, aligned to its side. A long press or a secondary click
// opens its menu, unless it is deleted.
class MessageBubble final : public QFrame
{
    Q_OBJECT
public:
    MessageBubble(Json message, const chat_bubbles::BubbleView &view, const BubbleActions &actions,
                  QWidget *parent = nullptr);

    const Json &message() const { return message_; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void openMenu();

    Json message_;
    bool deleted_;
    std::function<void(const Json &)> menu_;
    QTimer *longPress_ = nullptr;
};

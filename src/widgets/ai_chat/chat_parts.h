#pragma once
// The pieces of the chat window: the message list that builds its rows as they
// scroll into view, the typing dots, the attachments bar and the panel of past
// conversations.

#include "models/assistant.h"
#include "utils/json.h"

#include <QFrame>
#include <QList>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QPropertyAnimation;
class QStackedLayout;
class QVBoxLayout;
class QVariantAnimation;

struct ChatSessionRow;

namespace ai_chat {

struct ChatMessage {
    bool isUser = false;
    QString text;
    std::optional<QStringList> files;   // the attachments ready when a user message was sent
    std::shared_ptr<Json> changes;      // the pending batch this reply brought
    std::optional<QList<ChangeBatchResult>> results;   // execution results, shown instead of the text
};

struct Attachment {
    QString name;
    QString status = QStringLiteral("loading");   // "loading", "ready", "error"
    std::optional<Json> data;                     // the upload's `data`, sent with later messages
};
using AttachmentPtr = std::shared_ptr<Attachment>;

// The round avatar of a chat row: the assistant's headset or the user's person.
QWidget *chatAvatar(bool user, int radius);

// Three dots pulsing in turn every 900 ms while the assistant is busy.
class TypingDots final : public QWidget
{
public:
    explicit TypingDots(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *pulse_;
};

// The rows of the conversation. A row is made by the builder only once it
// comes near the visible part; until then a placeholder stands for it.
class MessageList final : public QScrollArea
{
    Q_OBJECT
public:
    using RowBuilder = std::function<QWidget *(int message)>;
    explicit MessageList(RowBuilder build, QWidget *parent = nullptr);

    void append();   // one more message at the end
    void clear();
    void setTyping(bool on);
    // After the next frame, glides to the end in 200 ms.
    void scrollToBottom();
    // The widest a bubble may be (78 % of the application window).
    void setBubbleLimit(int pixels);
    int bubbleLimit() const { return bubbleLimit_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildVisible();
    void buildSoon();
    bool isGliding() const;
    void build(QWidget *holder, int message);
    void followEnd(int maximum);
    void settleAtEnd();

    RowBuilder build_;
    QWidget *column_;
    QVBoxLayout *rows_;
    QList<QWidget *> holders_;
    QWidget *typing_ = nullptr;
    QPropertyAnimation *glide_ = nullptr;
    bool toEnd_ = false;   // a glide to the end is asked for and not started yet
    bool buildQueued_ = false;
    int bubbleLimit_ = 600;
};

// The chips of the attached files: loading, ready or failed, each removable
// once its upload has ended.
class AttachmentBar final : public QWidget
{
public:
    using Remove = std::function<void(const AttachmentPtr &)>;
    explicit AttachmentBar(Remove remove, QWidget *parent = nullptr);
    void setFiles(const QList<AttachmentPtr> &files);

private:
    QWidget *chip(const AttachmentPtr &file);
    Remove remove_;
};

// The list of past conversations over the chat's body.
class SessionsPanel final : public QFrame
{
public:
    using Pick = std::function<void(const QString &uuid)>;
    SessionsPanel(Pick pick, std::function<void()> close, QWidget *parent = nullptr);

    void showLoading();
    void showFailed();
    void showSessions(const QList<ChatSessionRow> &sessions, const std::optional<QString> &current);

private:
    QWidget *tile(const ChatSessionRow &session, const std::optional<QString> &current);

    Pick pick_;
    QStackedLayout *states_;
    QWidget *list_;
    QVBoxLayout *tiles_;
};

} // namespace ai_chat

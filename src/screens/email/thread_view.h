#pragma once
// One e-mail thread: a header with the subject, the sender and the mailbox and
// the thread's actions (AI re-processing, linking a contact, reload, full
// reply), the messages as cards, and a reply bar for a quick answer. Beside
// the inbox on wide windows; alone on a page of its own (ThreadScreen) on
// narrow ones.
//
// Loads: the latest one wins; a reload asked for while one runs follows it.

#include "models/email.h"
#include "screens/email/compose_sheet.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class BusyButton;
class ElidedLabel;
class GrowingTextEdit;
class StatusView;
class QFrame;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace thread_view {

// What the reply bar sends besides its text: to whom, the subject, and the
// Message-ID it answers.
struct InlineReply {
    QString to;
    QString subject;
    std::optional<QString> inReplyTo;
};

// The answer to the last inbound message (or, with none, to the last message:
// its first recipient, else its sender); none when there is nobody to answer.
std::optional<InlineReply> inlineReply(const QList<EmailMessage> &messages);
// "Re: " before a subject that does not begin with "re:" in any case, trimmed.
QString inlineSubject(const QString &subject);
// What the compose sheet of a full reply starts with.
compose_sheet::Draft fullReply(const EmailThread &thread, const QList<EmailMessage> &messages,
                               const QList<EmailAccount> &senders);
// The line under the subject: "from via account", or the sender alone.
QString headerLine(const EmailThread &thread, const QList<EmailMessage> &messages);
// "/email/thread/" and the thread id as one encoded segment.
QString threadPath(const QString &threadId);

} // namespace thread_view

class ThreadView final : public QWidget
{
    Q_OBJECT
public:
    // `onChanged` runs after each load and each reply (the inbox reloads).
    ThreadView(EmailThread thread, QList<EmailAccount> senders, std::function<void()> onChanged = {},
               QWidget *parent = nullptr);

    const EmailThread &thread() const { return thread_; }
    // A fresher row of the same thread, and the senders of the moment: the
    // header follows, the messages are not reloaded.
    void setThread(EmailThread thread, QList<EmailAccount> senders);

    bool isLoading() const { return loading_; }
    std::optional<QString> error() const { return error_; }
    const QList<EmailMessage> &messages() const { return messages_; }

    void load();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> sendInlineReply();
    QCoro::Task<> reply();
    QCoro::Task<> downloadAttachment(EmailMessage message, int position);
    QCoro::Task<> linkContact();
    QCoro::Task<> reprocessAi();
    std::optional<EmailMessage> lastInbound() const;

    QWidget *buildHeader();
    QWidget *buildReplyBar();
    void present();
    void presentHeader();
    void presentMessages();
    void scrollToBottom();
    void fitReplyBar();

    EmailThread thread_;
    QList<EmailAccount> senders_;
    std::function<void()> onChanged_;
    QList<EmailMessage> messages_;
    bool loading_ = true;
    std::optional<QString> error_;
    bool sending_ = false;
    bool stickToBottom_ = false;
    bool replyHadFocus_ = false;
    utils::LatestLoad loads_;

    ElidedLabel *subject_ = nullptr;
    ElidedLabel *headerLine_ = nullptr;
    QToolButton *aiButton_ = nullptr;
    StatusView *body_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QVBoxLayout *cards_ = nullptr;
    QFrame *replyBar_ = nullptr;
    GrowingTextEdit *replyField_ = nullptr;
    BusyButton *sendButton_ = nullptr;
};

// The page of one thread on narrow windows: a bar with the back button over
// its thread view, which tells nobody of its changes (the inbox reloads when
// the page closes).
class ThreadScreen final : public QWidget
{
    Q_OBJECT
public:
    ThreadScreen(EmailThread thread, QList<EmailAccount> senders, QWidget *parent = nullptr);
    ThreadView *view() const { return view_; }

private:
    ThreadView *view_;
};

namespace thread_screen {
// Pushes the page over the window of `context`; completes when it is closed.
QCoro::Task<> open(QWidget *context, EmailThread thread, QList<EmailAccount> senders);
} // namespace thread_screen

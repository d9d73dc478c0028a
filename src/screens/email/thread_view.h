#pragma once
// One e-mail thread: a header with the subject, the sender and the mailbox and
// the thread's actions (AI re-processing, linking a contact, reload, full
// reply), the messages as cards, and a reply bar for a quick answer. Beside
// the inbox on wide windows; alone on a page of its own (ThreadScreen) on
// narrow ones.
//
// The view owns the thread's EmailThreadArea.

#include "models/email.h"
#include "screens/email/compose_sheet.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class BusyButton;
class ElidedLabel;
class EmailThreadArea;
class GrowingTextEdit;
class StatusView;
class QFrame;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace thread_view {

// What the compose sheet of a full reply starts with.
compose_sheet::Draft fullReply(const EmailThread &thread, const QList<EmailMessage> &messages,
                               const QList<EmailAccount> &senders);
// The line under the subject: "from via account", or the sender alone.
QString headerLine(const EmailThread &thread, const QList<EmailMessage> &messages);

} // namespace thread_view

class ThreadView final : public QWidget
{
    Q_OBJECT
public:
    // `onChanged` runs after each load and each reply (the inbox reloads).
    ThreadView(EmailThread thread, QList<EmailAccount> senders, std::function<void()> onChanged = {},
               QWidget *parent = nullptr);

    EmailThreadArea *area() const { return area_; }
    const EmailThread &thread() const;
    // A fresher row of the same thread, and the senders of the moment: the
    // header follows, the messages are not reloaded.
    void setThread(EmailThread thread, QList<EmailAccount> senders);

    bool isLoading() const;
    std::optional<QString> error() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> sendInlineReply();
    QCoro::Task<> reply();
    QCoro::Task<> downloadAttachment(EmailMessage message, int position);
    QCoro::Task<> linkContact();
    QCoro::Task<> reprocessAi();
    void messagesLoaded();

    QWidget *buildHeader();
    QWidget *buildReplyBar();
    void present();
    void presentHeader();
    void presentMessages();
    void scrollToBottom();
    void fitReplyBar();

    EmailThreadArea *area_;
    QList<EmailAccount> senders_;
    std::function<void()> onChanged_;
    bool sending_ = false;
    bool stickToBottom_ = false;
    bool replyHadFocus_ = false;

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

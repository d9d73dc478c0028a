/*
 * Shows one thread and runs its actions, with the EmailThreadArea holding the thread, its messages
 * and the load state. The area's changed signal leads to present(), which derives the body, the
 * reply bar and the header anew; messagesLoaded rebuilds the cards, scrolls to the end and tells
 * the owner. Actions are coroutines started detached from the buttons. The view can be destroyed
 * while one of them waits, so each holds a QPointer and tests it before touching members again.
 * Refusals come back as texts and are shown in the snack bar.
 */
#include "screens/email/thread_view.h"

#include "api/api_exception.h"
#include "areas/email/email_thread_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/email/message_card.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/elided_label.h"
#include "ui/file_dialogs.h"
#include "ui/growing_text_edit.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/dialog_shell.h"
#include "widgets/page_header.h"
#include "widgets/pickers.h"
#include "widgets/status_view.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// The window width in pixels from which the reply bar leaves room on its right.
constexpr int kWideWindow = 920;

} // namespace

namespace thread_view {

compose_sheet::Draft fullReply(const EmailThread &thread, const QList<EmailMessage> &messages,
                               const QList<EmailAccount> &senders)
{
    compose_sheet::Draft draft{.accounts = senders};
    draft.accountId = thread.emailAccountId;
    // The answer goes to whoever wrote the last inbound message, since the last message of all may
    // be one sent from the mailbox itself. Without an inbound one, for example before the messages
    // are loaded, the thread row's last sender is used.
    if (const std::optional<EmailMessage> inbound = email_thread::lastInbound(messages))
        draft.to = inbound->fromAddress;
    else
        draft.to = thread.lastFromAddress;
    // Added once, so answering an answer does not stack prefixes: "Offer" becomes "Re: Offer", and
    // "Re: Offer" stays as it is.
    draft.subject = thread.subject.startsWith(u"Re:") ? thread.subject : QStringLiteral("Re: ") + thread.subject;
    // Unlike the recipient, the reference is taken from the last message in either direction. It
    // stays unset when there are no messages or the last one has no id.
    if (!messages.isEmpty() && models::isSet(messages.last().messageId))
        draft.inReplyTo = messages.last().messageId;
    draft.threadId = thread.threadId;
    return draft;
}

QString headerLine(const EmailThread &thread, const QList<EmailMessage> &messages)
{
    // Until messages are there the row's last sender stands in; afterwards it is the sender of the
    // first message, so the line can change when a load ends.
    const QString from = messages.isEmpty() ? thread.lastFromAddress.value_or(QString()) : messages.first().fromAddress;
    const QString account = models::isSet(thread.accountLabel) ? *thread.accountLabel
                                                               : thread.accountEmail.value_or(QString());
    if (account.isEmpty())
        return from;
    // With the sender "Anna" and the account "Sales" this reads "Anna", the translated "via",
    // "Sales". Trimming drops the leading blank when the sender is empty.
    return QString(from + u' ' + i18n::tr("email.via") + u' ' + account).trimmed();
}

} // namespace thread_view

// ---- ThreadView ----------------------------------------------------------------------

ThreadView::ThreadView(EmailThread thread, QList<EmailAccount> senders, std::function<void()> onChanged,
                       QWidget *parent)
    : QWidget(parent), area_(new EmailThreadArea(std::move(thread), this)), senders_(std::move(senders)),
      onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("emailThreadView"));
    auto *column = ui::bareColumn(this);
    column->addWidget(buildHeader());
    column->addWidget(makeDivider());

    auto *cardsBox = new QWidget;
    cards_ = ui::paddedColumn(cardsBox, {16, 14, 16, 14}, 10);
    // The stretch stays the last item for good: it holds a few cards at the top, and
    // presentMessages() counts on it when it clears and inserts.
    cards_->addStretch(1);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("emailThreadMessages"));
    scroll_->setWidget(cardsBox);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // A load ends at its last message once the cards have their heights.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        // The range changes whenever the content or the viewport changes height, which can be well
        // after the cards were added, so the position is set again each time while the flag holds.
        if (stickToBottom_)
            scroll_->verticalScrollBar()->setValue(max);
    });
    // Qt emits actionTriggered for the user's scrolling, by wheel, drag or key, but not for
    // setValue(). The jumps to the end made here therefore do not switch the following off.
    connect(scroll_->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { stickToBottom_ = false; });
    StatusViewOptions options;
    options.spinnerSize = 32;
    body_ = new StatusView(QStringLiteral("emailThread"), scroll_, [this] { area_->reload(); }, options);
    column->addWidget(body_, 1);
    column->addWidget(buildReplyBar());
    // Connected before the first load starts, so no signal of it is missed, and after the header
    // and the reply bar exist, because present() uses both. The call of present() at the end sets
    // the first state even if reload() has signalled nothing yet.
    connect(area_, &EmailThreadArea::changed, this, &ThreadView::present);
    connect(area_, &EmailThreadArea::messagesLoaded, this, &ThreadView::messagesLoaded);
    area_->reload();
    present();
}

const EmailThread &ThreadView::thread() const { return area_->thread(); }

bool ThreadView::isLoading() const { return area_->isLoading(); }

std::optional<QString> ThreadView::error() const { return area_->error(); }

void ThreadView::setThread(EmailThread thread, QList<EmailAccount> senders)
{
    // The senders are read just when reply() makes a draft, so storing them is enough; nothing on
    // screen depends on them.
    senders_ = std::move(senders);
    area_->setThread(std::move(thread));
}

void ThreadView::messagesLoaded()
{
    // The cards must exist before the scrolling, which goes to the end of what is laid out. The
    // owner is told last, when the view is already up to date.
    presentMessages();
    scrollToBottom();
    if (onChanged_)
        onChanged_();
}

// ---- Actions -----------------------------------------------------------------------------

QCoro::Task<> ThreadView::sendInlineReply()
{
    const QString text = replyField_->toPlainText().trimmed();
    // Enter and the button both lead here. The flag is tested and set with no wait in between, so
    // a second press during a running send does nothing.
    if (text.isEmpty() || sending_)
        co_return;
    // Refused before the busy state is set, so this way out has nothing to undo.
    if (!email_thread::inlineReply(area_->messages())) {
        SnackBar::enqueue(this, i18n::tr("email.emptyThread"));
        co_return;
    }
    QPointer self(this);
    sending_ = true;
    sendButton_->setBusy(true);
    const std::optional<QString> refusal = co_await area_->sendReply(text);
    if (!self)
        co_return;
    sending_ = false;
    sendButton_->setBusy(false);
    // The typed text stays in the field after a refusal, so it can be sent again; it is cleared
    // only once the reply was accepted.
    if (refusal) {
        SnackBar::enqueue(this, *refusal);
        co_return;
    }
    replyField_->clear();
    // Waited for, unlike the reload after a full reply, so the owner is told after the load. The
    // pointer is tested again because this is a second wait.
    co_await area_->load();
    if (self && onChanged_)
        onChanged_();
}

QCoro::Task<> ThreadView::reply()
{
    if (senders_.isEmpty()) {
        SnackBar::enqueue(this, i18n::tr("email.noAccounts"));
        co_return;
    }
    QPointer self(this);
    // The draft copies the thread and the messages as they are now; a reload while the sheet is
    // open does not change it.
    compose_sheet::Draft draft = thread_view::fullReply(area_->thread(), area_->messages(), senders_);
    const bool sent = co_await compose_sheet::open(this, std::move(draft));
    // A sheet closed without sending leaves the thread as it was, so nothing is reloaded.
    if (!self || !sent)
        co_return;
    area_->reload();
    if (onChanged_)
        onChanged_();
}

// The message is taken by value, so the coroutine has its own copy: a reload during the download
// deletes the card, and with it the callback the message came from.
QCoro::Task<> ThreadView::downloadAttachment(EmailMessage message, int position)
{
    QPointer self(this);
    // value() yields an empty attachment for a position outside the list instead of failing.
    const QString name = MessageCard::attachmentName(message.attachments.value(position));
    const Fetched<RawDownload> file = co_await area_->attachment(message.id, position);
    if (!self)
        co_return;
    if (file.failure) {
        SnackBar::enqueue(this, *file.failure);
        co_return;
    }
    // The wait is inside the try block because an exception of the awaited task is thrown again at
    // this point. A result of false, with nothing saved, shows no message.
    try {
        const bool saved = co_await file_dialogs::saveBytes(this, name, name, file.value.bytes);
        if (self && saved)
            SnackBar::enqueue(this, i18n::tr("act.done"));
    } catch (const std::runtime_error &e) {
        // The chosen file could not be written.
        if (self)
            SnackBar::enqueue(this, api::failureText(e));
    }
}

QCoro::Task<> ThreadView::linkContact()
{
    QPointer self(this);
    const std::optional<PickedContact> picked = co_await pickers::pickContact(this);
    if (!self || !picked)
        co_return;
    const std::optional<QString> refusal = co_await area_->linkContact(picked->contactId);
    // No refusal means success, so one call covers both results: the refusal's text, or the
    // "linked" text with the contact's name.
    if (self)
        SnackBar::enqueue(this, refusal.value_or(i18n::tr("act.linked") + QStringLiteral(": ") + picked->name));
}

QCoro::Task<> ThreadView::reprocessAi()
{
    // The same condition that shows the AI button in presentHeader(), tested again at the moment
    // of the click.
    if (!area_->lastInbound())
        co_return;
    QPointer self(this);
    const std::optional<QString> refusal = co_await area_->reprocessAi();
    if (self)
        SnackBar::enqueue(this, refusal.value_or(i18n::tr("act.done")));
}

// ---- Building ------------------------------------------------------------------------------

QWidget *ThreadView::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("emailThreadHeader"));
    auto *row = ui::paddedRow(header, {16, 10, 12, 10}, 6);
    auto *texts = ui::columnIn(row, 2, 1);
    // Both lines start empty; presentHeader() fills them on each change.
    subject_ = elidedLine(QString(), 16, T::text, QFont::Bold);
    subject_->setObjectName(QStringLiteral("emailThreadSubject"));
    texts->addWidget(subject_);
    headerLine_ = elidedLine(QString(), 12.5, T::muted);
    headerLine_->setObjectName(QStringLiteral("emailThreadFrom"));
    texts->addWidget(headerLine_);

    // Kept as a member, unlike the other buttons, because its visibility changes with the
    // messages.
    aiButton_ = ui::iconButton(QStringLiteral("emailThreadAi"), QStringLiteral("auto_awesome"),
                               i18n::tr("email.reprocessAi"));
    connect(aiButton_, &QToolButton::clicked, this, [this] { utils::detached(reprocessAi(), "e-mail AI"); });
    row->addWidget(aiButton_);
    QToolButton *link = ui::iconButton(QStringLiteral("emailThreadLink"), QStringLiteral("person_add"),
                                       i18n::tr("act.linkContact"));
    connect(link, &QToolButton::clicked, this, [this] { utils::detached(linkContact(), "e-mail link contact"); });
    row->addWidget(link);
    QToolButton *refresh = ui::iconButton(QStringLiteral("emailThreadRefresh"), QStringLiteral("refresh"),
                                          i18n::tr("common.refresh"));
    // Goes straight to the area; the view hears of the result through the two signals connected in
    // the constructor.
    connect(refresh, &QToolButton::clicked, area_, &EmailThreadArea::reload);
    row->addWidget(refresh);
    auto *replyButton = new QPushButton(i18n::tr("email.reply"));
    replyButton->setObjectName(QStringLiteral("emailThreadReply"));
    replyButton->setAccessibleName(replyButton->text());
    replyButton->setIcon(icons::icon(QStringLiteral("reply"), Qt::white));
    replyButton->setStyleSheet(QStringLiteral("padding: 8px 14px;"));
    connect(replyButton, &QPushButton::clicked, this, [this] { utils::detached(reply(), "e-mail reply"); });
    row->addWidget(replyButton);
    return header;
}

QWidget *ThreadView::buildReplyBar()
{
    replyBar_ = new QFrame;
    replyBar_->setObjectName(QStringLiteral("emailReplyBar"));
    replyBar_->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and the top border off the widgets inside the bar.
    replyBar_->setStyleSheet(QStringLiteral("#emailReplyBar { background: %1; border-top: 1px solid %2; }")
                                 .arg(theme::css(T::card), theme::css(T::border)));
    auto *row = new QHBoxLayout(replyBar_);
    row->setSpacing(6);
    replyField_ = new GrowingTextEdit(1, 6, GrowingTextEdit::Enter::submits);
    replyField_->setObjectName(QStringLiteral("emailReplyField"));
    replyField_->setPlaceholderText(i18n::tr("email.replyPlaceholder"));
    replyField_->setAccessibleName(i18n::tr("email.replyPlaceholder"));
    connect(replyField_, &GrowingTextEdit::submitted, this,
            [this] { utils::detached(sendInlineReply(), "e-mail inline reply"); });
    // The field and the button are both aligned to the bottom, so the button stays beside the last
    // line as the field grows.
    row->addWidget(replyField_, 1, Qt::AlignBottom);
    sendButton_ = new BusyButton(QStringLiteral("emailReplySend"), 16);
    sendButton_->setLeadingIcon(QStringLiteral("send"));
    sendButton_->setToolTip(i18n::tr("email.send"));
    sendButton_->setAccessibleName(i18n::tr("email.send"));
    sendButton_->setStyleSheet(QStringLiteral("padding: 10px 12px;"));
    connect(sendButton_, &QPushButton::clicked, this,
            [this] { utils::detached(sendInlineReply(), "e-mail inline reply"); });
    row->addWidget(sendButton_, 0, Qt::AlignBottom);
    // A first value for the margins; resizeEvent() sets them again once the view has its place in
    // a window.
    fitReplyBar();
    return replyBar_;
}

void ThreadView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitReplyBar();
}

// The window's own buttons overlap the bottom right of wide windows.
void ThreadView::fitReplyBar()
{
    // The window's width decides, not the view's, which is smaller beside the inbox: at 920 the
    // right margin is 92, at 919 it is 8.
    const int right = window()->width() >= kWideWindow ? 92 : 8;
    replyBar_->layout()->setContentsMargins(12, 8, right, 8);
}

void ThreadView::present()
{
    const bool loading = area_->isLoading();
    const std::optional<QString> &error = area_->error();
    body_->present(loading, error);
    const bool replying = !loading && !error;
    // A reload hides the bar for a moment; whoever was typing goes on afterwards.
    if (!replying && replyField_->hasFocus())
        replyHadFocus_ = true;
    replyBar_->setVisible(replying);
    // The focus is given back after the bar is visible again, and once: a later present() must not
    // pull it away from another widget.
    if (replying && replyHadFocus_) {
        replyHadFocus_ = false;
        replyField_->setFocus();
    }
    presentHeader();
}

void ThreadView::presentHeader()
{
    const EmailThread &thread = area_->thread();
    subject_->setText(thread.subject.isEmpty() ? i18n::kDash : thread.subject);
    const QString line = thread_view::headerLine(thread, area_->messages());
    headerLine_->setText(line);
    // Hidden when empty, so that no blank line stays under the subject.
    headerLine_->setVisible(!line.isEmpty());
    aiButton_->setVisible(area_->lastInbound().has_value());
}

void ThreadView::presentMessages()
{
    // Takes the first item until the stretch alone is left. takeAt() only detaches an item from
    // the layout, so the card and its layout item are both deleted by hand.
    while (cards_->count() > 1) {
        QLayoutItem *item = cards_->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (const EmailMessage &message : area_->messages()) {
        // The callback holds its own copy of the message, so it does not depend on the area's
        // list, which a load may replace.
        auto *card = new MessageCard(message, [this, message](int position) {
            utils::detached(downloadAttachment(message, position), "e-mail attachment");
        });
        // Inserted just before the stretch, which keeps the order of the messages: with two cards
        // there are three items, and the next card goes to index 2.
        cards_->insertWidget(cards_->count() - 1, card);
    }
}

// The list ends at its last message, also as its cards get their heights
// after the next layout passes, until the user scrolls it.
void ThreadView::scrollToBottom()
{
    // The maximum used below may still belong to the old heights. With the flag set, the
    // rangeChanged handler corrects the position when the new ones are known.
    stickToBottom_ = true;
    QScrollBar *bar = scroll_->verticalScrollBar();
    bar->setValue(bar->maximum());
}

// ---- ThreadScreen --------------------------------------------------------------------------

ThreadScreen::ThreadScreen(EmailThread thread, QList<EmailAccount> senders, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("emailThreadScreen"));
    // A QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#emailThreadScreen { background: %1; }").arg(theme::css(T::card)));
    auto *column = ui::bareColumn(this);
    column->addWidget(new PageHeader(QString(), this));
    view_ = new ThreadView(std::move(thread), std::move(senders), {}, this);
    column->addWidget(view_, 1);
}

namespace thread_screen {

QCoro::Task<> open(QWidget *context, EmailThread thread, QList<EmailAccount> senders)
{
    // The builder holds copies, so it does not depend on the caller's values, and as a local of
    // the coroutine it lives until the page is closed.
    const responsive::ContentBuilder build = [thread, senders](QWidget *parent) -> QWidget * {
        return new ThreadScreen(thread, senders, parent);
    };
    co_await responsive::pushPage(context, build);
}

} // namespace thread_screen

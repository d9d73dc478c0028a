#include "screens/email/thread_view.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/email/email_ui.h"
#include "screens/email/message_card.h"
#include "theme.h"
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
#include <QUrl>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

constexpr int kWideWindow = 920;

bool isInbound(const EmailMessage &message) { return message.direction == u"inbound"; }

std::optional<EmailMessage> lastInboundOf(const QList<EmailMessage> &messages)
{
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (isInbound(*it))
            return *it;
    }
    return std::nullopt;
}

QString messagePath(qint64 id) { return QStringLiteral("/email/message/") + QString::number(id); }


} // namespace

namespace thread_view {

std::optional<InlineReply> inlineReply(const QList<EmailMessage> &messages)
{
    if (messages.isEmpty())
        return std::nullopt;
    const std::optional<EmailMessage> inbound = lastInboundOf(messages);
    const EmailMessage &target = inbound ? *inbound : messages.last();
    QString to = target.fromAddress;
    if (!inbound && !target.toAddresses.isEmpty())
        to = target.toAddresses.first();
    to = to.trimmed();
    if (to.isEmpty())
        return std::nullopt;
    std::optional<QString> inReplyTo;
    if (models::isSet(target.messageId))
        inReplyTo = target.messageId;
    return InlineReply{to, inlineSubject(target.subject), inReplyTo};
}

QString inlineSubject(const QString &subject)
{
    const QString trimmed = subject.trimmed();
    if (trimmed.toLower().startsWith(u"re:"))
        return trimmed;
    return QString(QStringLiteral("Re: ") + trimmed).trimmed();
}

compose_sheet::Draft fullReply(const EmailThread &thread, const QList<EmailMessage> &messages,
                               const QList<EmailAccount> &senders)
{
    compose_sheet::Draft draft{.accounts = senders};
    draft.accountId = thread.emailAccountId;
    if (const std::optional<EmailMessage> inbound = lastInboundOf(messages))
        draft.to = inbound->fromAddress;
    else
        draft.to = thread.lastFromAddress;
    draft.subject = thread.subject.startsWith(u"Re:") ? thread.subject : QStringLiteral("Re: ") + thread.subject;
    if (!messages.isEmpty() && models::isSet(messages.last().messageId))
        draft.inReplyTo = messages.last().messageId;
    draft.threadId = thread.threadId;
    return draft;
}

QString headerLine(const EmailThread &thread, const QList<EmailMessage> &messages)
{
    const QString from = messages.isEmpty() ? thread.lastFromAddress.value_or(QString()) : messages.first().fromAddress;
    const QString account = models::isSet(thread.accountLabel) ? *thread.accountLabel
                                                               : thread.accountEmail.value_or(QString());
    if (account.isEmpty())
        return from;
    return QString(from + u' ' + i18n::tr("email.via") + u' ' + account).trimmed();
}

QString threadPath(const QString &threadId)
{
    return QStringLiteral("/email/thread/") + QString::fromLatin1(QUrl::toPercentEncoding(threadId));
}

} // namespace thread_view

// ---- ThreadView ----------------------------------------------------------------------

ThreadView::ThreadView(EmailThread thread, QList<EmailAccount> senders, std::function<void()> onChanged,
                       QWidget *parent)
    : QWidget(parent), thread_(std::move(thread)), senders_(std::move(senders)), onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("emailThreadView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(makeDivider());

    auto *cardsBox = new QWidget;
    cards_ = new QVBoxLayout(cardsBox);
    cards_->setContentsMargins(16, 14, 16, 14);
    cards_->setSpacing(10);
    cards_->addStretch(1);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("emailThreadMessages"));
    scroll_->setWidget(cardsBox);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // A load ends at its last message once the cards have their heights.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (stickToBottom_)
            scroll_->verticalScrollBar()->setValue(max);
    });
    connect(scroll_->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { stickToBottom_ = false; });
    StatusViewOptions options;
    options.spinnerSize = 32;
    body_ = new StatusView(QStringLiteral("emailThread"), scroll_, [this] { load(); }, options);
    column->addWidget(body_, 1);
    column->addWidget(buildReplyBar());
    present();
    load();
}

void ThreadView::setThread(EmailThread thread, QList<EmailAccount> senders)
{
    thread_ = std::move(thread);
    senders_ = std::move(senders);
    presentHeader();
}

void ThreadView::load()
{
    loads_.start([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "e-mail thread");
}

QCoro::Task<> ThreadView::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    loading_ = true;
    error_.reset();
    present();
    const QString path = thread_view::threadPath(thread_.threadId);
    const email_ui::Loaded loaded = co_await email_ui::load(path);
    if (!self || !ticket.current())
        co_return;
    loading_ = false;
    error_ = loaded.error;
    if (error_) {
        present();
        co_return;
    }
    messages_ = models::parseObjects(loaded.data, &EmailMessage::fromJson, models::NonObjects::Skip);
    presentMessages();
    present();
    scrollToBottom();
    if (onChanged_)
        onChanged_();
}

std::optional<EmailMessage> ThreadView::lastInbound() const { return lastInboundOf(messages_); }

// ---- Actions -----------------------------------------------------------------------------

QCoro::Task<> ThreadView::sendInlineReply()
{
    const QString text = replyField_->toPlainText().trimmed();
    if (text.isEmpty() || sending_)
        co_return;
    const std::optional<thread_view::InlineReply> target = thread_view::inlineReply(messages_);
    if (!target) {
        SnackBar::enqueue(this, i18n::tr("email.emptyThread"));
        co_return;
    }
    QPointer self(this);
    sending_ = true;
    sendButton_->setBusy(true);
    Json body = Json::object();
    body["email_account_id"] = thread_.emailAccountId;
    body["to"] = target->to;
    body["subject"] = target->subject;
    body["body_text"] = text;
    if (target->inReplyTo)
        body["in_reply_to"] = *target->inReplyTo;
    body["thread_id"] = thread_.threadId;
    try {
        co_await ApiClient::instance().post(QStringLiteral("/email/send"), body);
    } catch (const ApiException &e) {
        if (!self)
            co_return;
        sending_ = false;
        sendButton_->setBusy(false);
        SnackBar::enqueue(this, e.error);
        co_return;
    }
    if (!self)
        co_return;
    replyField_->clear();
    sending_ = false;
    sendButton_->setBusy(false);
    const utils::LatestLoad::Load reload = [this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); };
    co_await loads_.run(reload);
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
    compose_sheet::Draft draft = thread_view::fullReply(thread_, messages_, senders_);
    const bool sent = co_await compose_sheet::open(this, std::move(draft));
    if (!self || !sent)
        co_return;
    load();
    if (onChanged_)
        onChanged_();
}

QCoro::Task<> ThreadView::downloadAttachment(EmailMessage message, int position)
{
    QPointer self(this);
    const QString name = MessageCard::attachmentName(message.attachments.value(position));
    const QString path = messagePath(message.id) + QStringLiteral("/attachment/") + QString::number(position);
    try {
        const RawDownload file = co_await ApiClient::instance().getBytes(path);
        if (!self)
            co_return;
        const bool saved = co_await file_dialogs::saveBytes(this, name, name, file.bytes);
        if (self && saved)
            SnackBar::enqueue(this, i18n::tr("act.done"));
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, e.error);
    } catch (const std::runtime_error &e) {
        // The chosen file could not be written.
        if (self)
            SnackBar::enqueue(this, QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> ThreadView::linkContact()
{
    QPointer self(this);
    const std::optional<PickedContact> picked = co_await pickers::pickContact(this);
    if (!self || !picked)
        co_return;
    Json body = Json::object();
    body["contact_id"] = picked->contactId;
    try {
        const QString path = thread_view::threadPath(thread_.threadId) + QStringLiteral("/link-contact");
        co_await ApiClient::instance().post(path, body);
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, e.error);
        co_return;
    }
    if (self)
        SnackBar::enqueue(this, i18n::tr("act.linked") + QStringLiteral(": ") + picked->name);
}

QCoro::Task<> ThreadView::reprocessAi()
{
    const std::optional<EmailMessage> target = lastInbound();
    if (!target)
        co_return;
    QPointer self(this);
    const Json empty = Json::object();
    try {
        const QString path = messagePath(target->id) + QStringLiteral("/reprocess-ai");
        co_await ApiClient::instance().post(path, empty);
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, e.error);
        co_return;
    }
    if (!self)
        co_return;
    SnackBar::enqueue(this, i18n::tr("act.done"));
    load();
}

// ---- Building ------------------------------------------------------------------------------

QWidget *ThreadView::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("emailThreadHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    subject_ = elidedLine(QString(), 16, T::text, QFont::Bold);
    subject_->setObjectName(QStringLiteral("emailThreadSubject"));
    texts->addWidget(subject_);
    headerLine_ = elidedLine(QString(), 12.5, T::muted);
    headerLine_->setObjectName(QStringLiteral("emailThreadFrom"));
    texts->addWidget(headerLine_);
    row->addLayout(texts, 1);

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
    connect(refresh, &QToolButton::clicked, this, &ThreadView::load);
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
    row->addWidget(replyField_, 1, Qt::AlignBottom);
    sendButton_ = new BusyButton(QStringLiteral("emailReplySend"), 16);
    sendButton_->setLeadingIcon(QStringLiteral("send"));
    sendButton_->setToolTip(i18n::tr("email.send"));
    sendButton_->setAccessibleName(i18n::tr("email.send"));
    sendButton_->setStyleSheet(QStringLiteral("padding: 10px 12px;"));
    connect(sendButton_, &QPushButton::clicked, this,
            [this] { utils::detached(sendInlineReply(), "e-mail inline reply"); });
    row->addWidget(sendButton_, 0, Qt::AlignBottom);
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
    const int right = window()->width() >= kWideWindow ? 92 : 8;
    replyBar_->layout()->setContentsMargins(12, 8, right, 8);
}

void ThreadView::present()
{
    body_->present(loading_, error_);
    const bool replying = !loading_ && !error_;
    // A reload hides the bar for a moment; whoever was typing goes on afterwards.
    if (!replying && replyField_->hasFocus())
        replyHadFocus_ = true;
    replyBar_->setVisible(replying);
    if (replying && replyHadFocus_) {
        replyHadFocus_ = false;
        replyField_->setFocus();
    }
    presentHeader();
}

void ThreadView::presentHeader()
{
    subject_->setText(thread_.subject.isEmpty() ? QStringLiteral("—") : thread_.subject);
    const QString line = thread_view::headerLine(thread_, messages_);
    headerLine_->setText(line);
    headerLine_->setVisible(!line.isEmpty());
    aiButton_->setVisible(lastInbound().has_value());
}

void ThreadView::presentMessages()
{
    while (cards_->count() > 1) {
        QLayoutItem *item = cards_->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (const EmailMessage &message : messages_) {
        auto *card = new MessageCard(message, [this, message](int position) {
            utils::detached(downloadAttachment(message, position), "e-mail attachment");
        });
        cards_->insertWidget(cards_->count() - 1, card);
    }
}

// The list ends at its last message, also as its cards get their heights
// after the next layout passes, until the user scrolls it.
void ThreadView::scrollToBottom()
{
    stickToBottom_ = true;
    QScrollBar *bar = scroll_->verticalScrollBar();
    bar->setValue(bar->maximum());
}

// ---- ThreadScreen --------------------------------------------------------------------------

ThreadScreen::ThreadScreen(EmailThread thread, QList<EmailAccount> senders, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("emailThreadScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#emailThreadScreen { background: %1; }").arg(theme::css(T::card)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageHeader(QString(), this));
    view_ = new ThreadView(std::move(thread), std::move(senders), {}, this);
    column->addWidget(view_, 1);
}

namespace thread_screen {

QCoro::Task<> open(QWidget *context, EmailThread thread, QList<EmailAccount> senders)
{
    const responsive::ContentBuilder build = [thread, senders](QWidget *parent) -> QWidget * {
        return new ThreadScreen(thread, senders, parent);
    };
    co_await responsive::pushPage(context, build);
}

} // namespace thread_screen

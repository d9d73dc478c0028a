/*
 * Runs the thread dialog and the new ticket form over a support area they do not own, held through
 * QPointer because it can vanish while a request or a dialog is open. openThread() loads the
 * thread first and only then builds TicketThreadDialog, which draws itself from the area and
 * redraws at each threadChanged signal. A reply goes out through the area and is followed by a
 * fresh load of the thread. Each coroutine checks after a wait that its widget still exists before
 * going on with it.
 */
#include "screens/billing/ticket_dialogs.h"

#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/billing/billing_ui.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/modal_route.h"
#include "ui/busy_button.h"
#include "ui/clear_layout.h"
#include "ui/code_choice.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/scroll_body.h"
#include "utils/detached.h"
#include "widgets/dialog_shell.h"
#include "widgets/pill.h"
#include "widgets/status_view.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// An upper limit, not a fixed height: a short thread takes less room, a longer one scrolls.
constexpr int kThreadHeight = 360;

// One message: a muted line with author and local time over the text in a tinted box. The mouse
// can select the text for copying.
QWidget *messageBubble(const billing::TicketMessage &message)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("threadMessage"));
    auto *column = ui::bareColumn(box, 3);
    QString caption = message.authorName + QStringLiteral(" • ");
    if (message.createdAt)
        caption += i18n::fmtShortDateTime(message.createdAt->toLocalTime());
    QLabel *head = mutedLabel(caption, 11);
    head->setObjectName(QStringLiteral("threadCaption"));
    column->addWidget(head);
    QLabel *body = wrappedLabel(message.body, 13);
    body->setObjectName(QStringLiteral("threadBody"));
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Staff messages get the accent colour at 10 % opacity. Others get white at 6 % on a dark
    // theme or black at 5 % on a light one, so the tint shows on either background.
    QColor fill = message.fromStaff() ? T::accent : (T::isDark ? QColor(Qt::white) : QColor(Qt::black));
    fill.setAlphaF(message.fromStaff() ? 0.10f : T::isDark ? 0.06f : 0.05f);
    body->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 8px 12px; color: %2; }")
                            .arg(theme::css(fill), theme::css(T::text)));
    column->addWidget(body);
    return box;
}

} // namespace

TicketThreadDialog::TicketThreadDialog(QPointer<SupportArea> area, qint64 id, QWidget *parent)
    : QWidget(parent), area_(std::move(area)), id_(id)
{
    setObjectName(QStringLiteral("ticketThread"));
    auto *column = ui::paddedColumn(this, {20, 18, 20, 16}, 12);
    // The thread has a container of its own, apart from the reply row, so present() can clear and
    // rebuild it without losing a half-typed reply.
    auto *content = new QWidget;
    content_ = ui::bareColumn(content, 12);
    column->addWidget(content);
    column->addWidget(makeDivider());
    auto *row = ui::rowIn(column, 8);
    reply_ = new QLineEdit;
    reply_->setObjectName(QStringLiteral("threadReply"));
    reply_->setPlaceholderText(i18n::tr("support.replyHint"));
    reply_->setAccessibleName(i18n::tr("support.replyHint"));
    row->addWidget(reply_, 1);
    send_ = new BusyButton(QStringLiteral("threadSend"), 14);
    send_->setLabel(i18n::tr("support.send"));
    connect(send_, &QPushButton::clicked, this, [this] { utils::detached(send(), "ticket reply"); });
    // Enter in the reply sends it.
    setRoutePrimary(send_);
    row->addWidget(send_);
    if (area_)
        connect(area_, &SupportArea::threadChanged, this, &TicketThreadDialog::present);
    // The thread was loaded before the dialog opened, so it can be drawn now without waiting for a
    // signal.
    present();
}

void TicketThreadDialog::present()
{
    // The area holds one thread at a time. If that is another ticket's, the dialog keeps what it
    // shows instead of drawing the wrong conversation.
    if (!area_ || area_->threadId() != id_)
        return;
    const billing::TicketThread &thread = area_->thread();
    ui::clearLayout(content_);
    auto *head = ui::rowIn(content_);
    // Room at the end for the dialog's close button.
    head->setContentsMargins(0, 0, 28, 0);
    QLabel *subject = wrappedLabel(thread.ticket.subject.value_or(i18n::kDash), 17, QFont::Bold);
    subject->setObjectName(QStringLiteral("threadSubject"));
    head->addWidget(subject, 1);
    Pill *status = entity_list::makePill(billing_ui::ticketPill(thread.ticket.status));
    status->setObjectName(QStringLiteral("threadStatus"));
    head->addWidget(status, 0, Qt::AlignTop);
    content_->addWidget(makeDivider());
    if (thread.messages.isEmpty()) {
        content_->addWidget(StatusView::emptyNote(QStringLiteral("threadNone"), i18n::tr("support.noMessages")));
        return;
    }
    auto *list = new QWidget;
    auto *messages = ui::bareColumn(list, 12);
    for (const billing::TicketMessage &message : thread.messages)
        messages->addWidget(messageBubble(message));
    auto *scroll = new ScrollBody(list);
    scroll->setObjectName(QStringLiteral("threadMessages"));
    scroll->setMaximumHeight(kThreadHeight);
    content_->addWidget(scroll);
}

// Sends the typed reply and then reloads the thread, with the button busy through both requests. A
// refused reply stays in the field, so it can be sent again.
QCoro::Task<> TicketThreadDialog::send()
{
    // The dialog may be closed during a request; self tells after each wait whether the members
    // can still be used.
    QPointer self(this);
    const QString text = reply_->text();
    // Trimming serves only this test: a reply of spaces is dropped, but "  hello " is sent with
    // its spaces. The busy test stops a second send while the first is still running.
    if (text.trimmed().isEmpty() || !area_ || send_->isBusy())
        co_return;
    send_->setBusy(true);
    const std::optional<QString> refusal = co_await area_->sendReply(id_, text);
    if (!self)
        co_return;
    // No value means the reply was accepted. An empty text is still a refusal, but one with
    // nothing to show, so the button is freed without an alert.
    if (refusal) {
        send_->setBusy(false);
        if (!refusal->isEmpty())
            billing_ui::toast(this, *refusal);
        co_return;
    }
    reply_->clear();
    // The thread again, with the status the server now reports; shown as it lands.
    co_await area_->loadThread(id_);
    if (!self)
        co_return;
    send_->setBusy(false);
    // The keyboard is back in the field for the next reply, not on the dialog.
    reply_->setFocus(Qt::OtherFocusReason);
    // The reply itself went through; this alert is for the reload after it.
    if (area_ && area_->threadError())
        billing_ui::toast(this, *area_->threadError());
}

// The save function captures this because area_ is initialised after the base class. It reads
// area_ and the fields when called, so it must not run before the constructor has finished.
NewTicketForm::NewTicketForm(QPointer<SupportArea> area, QWidget *parent)
    : FormFrame("newTicketForm", [this] { return area_->createTicket(input()); }, false, parent, HeaderSave::none),
      area_(std::move(area))
{
    saveStep()->setQuietWhenSaved();
    auto *body = new QWidget;
    auto *column = ui::bareColumn(body, 14);
    subject_ = new QLineEdit;
    subject_->setObjectName(QStringLiteral("ticketSubject"));
    column->addWidget(ui::labeled(i18n::tr("support.fieldSubject"), subject_));
    // The category and priority chosen at first are the defaults of a fresh TicketInput, so the
    // form and the struct cannot drift apart.
    category_ = ui::codeChoice(QStringLiteral("ticketCategory"), i18n::tr("support.fieldCategory"), SupportArea::categories(),
                               TicketInput().category, QStringLiteral("support.cat."));
    column->addWidget(ui::labeled(i18n::tr("support.fieldCategory"), category_));
    priority_ = ui::codeChoice(QStringLiteral("ticketPriority"), i18n::tr("support.fieldPriority"), SupportArea::priorities(),
                               TicketInput().priority, QStringLiteral("support.prio."));
    column->addWidget(ui::labeled(i18n::tr("support.fieldPriority"), priority_));
    message_ = new QPlainTextEdit;
    message_->setObjectName(QStringLiteral("ticketMessage"));
    // Tab moves on to the next control instead of typing a tab into the message.
    message_->setTabChangesFocus(true);
    // Five text lines plus 16 px: with a line spacing of 18 px the field is 106 px high.
    message_->setFixedHeight(message_->fontMetrics().lineSpacing() * 5 + 16);
    column->addWidget(ui::labeled(i18n::tr("support.fieldMessage"), message_));
    setFrame(i18n::tr("support.newTicket"), body, subject_,
             cancelSaveFooter(QStringLiteral("newTicket"), QString(), i18n::tr("support.send")), QMargins(20, 16, 20, 16));
}

// Category and priority are taken from the item data, not from the translated text on screen.
TicketInput NewTicketForm::input() const
{
    TicketInput input;
    input.subject = subject_->text();
    input.body = message_->toPlainText();
    input.category = category_->currentData().toString();
    input.priority = priority_->currentData().toString();
    return input;
}

void NewTicketForm::refused(const QString &text) { billing_ui::toast(this, text); }

namespace ticket_dialogs {

QCoro::Task<> openThread(QWidget *context, QPointer<SupportArea> area, qint64 id)
{
    QPointer<QWidget> over(context);
    if (!area)
        co_return;
    // A QCoro task starts running when it is called, so the load has already made its ask when the
    // counter is read on the next line. If the counter goes from 4 to 5 here and another tap makes
    // it 6, this call finds 6 instead of 5 after its wait and opens nothing. Reading the counter
    // after the wait would hide the other tap.
    QCoro::Task<> load = area->loadThread(id);
    const quint64 asked = area->threadAsks();
    co_await std::move(load);
    // A tap on another ticket overtook this one: that tap shows what it got.
    if (!over || !area || area->threadAsks() != asked)
        co_return;
    if (area->threadError()) {
        billing_ui::toast(over, *area->threadError());
        co_return;
    }
    const responsive::ContentBuilder build = [area, id](QWidget *parent) -> QWidget * {
        return new TicketThreadDialog(area, id, parent);
    };
    // The list is reloaded however the dialog was closed, since a reply may have changed the
    // ticket's status or last activity.
    co_await responsive::showAppModal<bool>(over, build);
    if (over && area)
        area->reload();
}

QCoro::Task<bool> openNewTicket(QWidget *context, QPointer<SupportArea> area)
{
    const responsive::ContentBuilder build = [area](QWidget *parent) -> QWidget * { return new NewTicketForm(area, parent); };
    responsive::FormRouteOptions options;
    options.maxWidth = 520;
    options.fitHeight = true;
    const std::optional<bool> created = co_await responsive::openFormRoute<bool>(context, build, options);
    // A form closed without a result counts as not created.
    co_return created.value_or(false);
}

} // namespace ticket_dialogs

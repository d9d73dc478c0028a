/*
 * Lays out the team chat pane and keeps it in step with its data: the scrolling message rows, the
 * typing line, the reply or edit banner, the waiting files and contacts, and the composer. Data
 * comes in through setMessages(), which reuses the row widgets that still fit, and present(),
 * which applies a whole ChatPaneState. What the user does goes out through the callbacks in
 * actions_, so the pane sends nothing itself. Scroll corrections wait in pendingStep_ until new
 * rows have their size; one that keeps the view in place needs the scrollExtent() read before the
 * rows were added.
 */
#include "screens/comms/chat_pane.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/comms/comms_screens.h"
#include "screens/comms/emoji_palette.h"
#include "theme.h"
#include "ui/flow_layout.h"
#include "ui/glyph.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "widgets/dialog_shell.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>

using namespace models;

namespace {

// Distance from the end of the list, in pixels, within which nearBottom() still holds.
constexpr int kNearBottom = 80;

// A waiting file or contact: its label and a delete mark.
QWidget *pendingChip(const QString &objectName, const QString &label, const QString &icon, const QColor &fill,
                     std::function<void()> remove)
{
    auto *chip = new QFrame;
    chip->setObjectName(objectName);
    // The rule names the object because QLabel is a QFrame too: a bare QFrame rule would also give
    // the label inside the chip a background and round corners.
    chip->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 14px; }")
                            .arg(objectName, theme::css(fill)));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 2, 4, 2);
    row->setSpacing(4);
    if (!icon.isEmpty())
        row->addWidget(new Glyph(icon, 14, &T::text));
    row->addWidget(plainLabel(label, 12));
    auto *close = new QToolButton;
    close->setObjectName(objectName + QStringLiteral("Remove"));
    close->setIcon(icons::icon(QStringLiteral("close"), &T::muted));
    close->setIconSize(QSize(14, 14));
    const QString text = i18n::tr("common.delete") + QStringLiteral(": ") + label;
    close->setAccessibleName(text);
    close->setToolTip(ui::plainToolTip(text));
    // The chip is the connection's context, so the callback copied into the lambda goes away
    // together with the chip.
    QObject::connect(close, &QToolButton::clicked, chip, [remove] { remove(); });
    row->addWidget(close);
    return chip;
}

QWidget *daySeparator(const QDate &day)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("teamChatDay"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 6, 0, 6);
    row->addWidget(makeDivider(), 1);
    // The formatter takes a date with a time. Noon lies well inside the day, while midnight does
    // not exist on some days in time zones that change their clocks then.
    QLabel *label = mutedLabel(i18n::fmtShortDate(QDateTime(day, QTime(12, 0))), 11);
    label->setObjectName(QStringLiteral("teamChatDayLabel"));
    row->addWidget(label);
    row->addWidget(makeDivider(), 1);
    return box;
}

} // namespace

// Builds every part once, from top to bottom; the typing line, the banner, the pending box and the
// older spinner start hidden, and present() shows them when the state asks for it.
ChatPane::ChatPane(ChatPaneActions actions, QWidget *parent) : QWidget(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("teamChatPane"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    olderSpinner_ = new ProgressSpinner(16);
    olderSpinner_->setObjectName(QStringLiteral("teamChatOlderSpinner"));
    olderSpinner_->hide();
    column->addWidget(olderSpinner_, 0, Qt::AlignHCenter);

    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("teamChatMessages"));
    scroll_->setAccessibleName(i18n::tr("nav.comms.team_chat"));
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_ = new QWidget;
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(14, 10, 14, 10);
    rows_->setSpacing(6);
    // This stretch has to stay the last item: setMessages() inserts its rows from index 0, so they
    // stay in front of it, and a short conversation gathers at the top.
    rows_->addStretch(1);
    scroll_->setWidget(list_);
    column->addWidget(scroll_, 1);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ChatPane::scrolled);
    // Laying out new rows can change the range more than once. A waiting step runs again after
    // each change but stays in pendingStep_; the timer in afterLayout() is what clears it.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (pendingStep_)
            pendingStep_();
    });

    column->addWidget(makeDivider());
    typingLine_ = new QWidget;
    auto *typingRow = new QHBoxLayout(typingLine_);
    typingRow->setContentsMargins(14, 4, 14, 0);
    typingRow->addWidget(new ProgressSpinner(10));
    typing_ = mutedLabel(QString(), 12);
    typing_->setObjectName(QStringLiteral("teamChatTyping"));
    QFont italic = typing_->font();
    italic.setItalic(true);
    typing_->setFont(italic);
    typingRow->addWidget(typing_, 1);
    typingLine_->hide();
    column->addWidget(typingLine_);

    banner_ = new QWidget;
    banner_->setObjectName(QStringLiteral("teamChatBanner"));
    auto *bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(14, 6, 8, 0);
    bannerIcon_ = iconLabel(QStringLiteral("reply"), T::accent, 16);
    bannerRow->addWidget(bannerIcon_);
    bannerText_ = plainLabel(QString(), 12.5);
    bannerText_->setObjectName(QStringLiteral("teamChatBannerText"));
    bannerText_->setMinimumWidth(40);
    bannerRow->addWidget(bannerText_, 1);
    QToolButton *cancel = ui::iconButton(QStringLiteral("teamChatBannerClose"), QStringLiteral("close"),
                                         i18n::tr("common.cancel"), ui::IconTone::muted);
    // One button serves both uses of the banner; the callback gets no hint whether a reply or an
    // edit was being shown.
    connect(cancel, &QToolButton::clicked, this, [this] { actions_.cancelReplyEdit(); });
    bannerRow->addWidget(cancel);
    banner_->hide();
    column->addWidget(banner_);

    pending_ = new QWidget;
    pending_->setObjectName(QStringLiteral("teamChatPending"));
    // The layout belongs to pending_, and presentPending() gets it back through pending_->layout()
    // to refill it.
    auto *flow = new FlowLayout(pending_, 6, 6);
    flow->setContentsMargins(14, 6, 14, 0);
    pending_->hide();
    column->addWidget(pending_);

    column->addWidget(buildComposerRow());
}

QWidget *ChatPane::buildComposerRow()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(4);

    auto *attachBox = new QWidget;
    // The order of the two pages matters: present() selects index 0 for the attach button and
    // index 1 for the upload spinner, which share one place in the row.
    attachSlot_ = new QStackedLayout(attachBox);
    attach_ = ui::iconButton(QStringLiteral("teamChatAttach"), QStringLiteral("attach_file"),
                             i18n::tr("chat.attach"), ui::IconTone::muted);
    connect(attach_, &QToolButton::clicked, this, [this] { actions_.attach(); });
    attachSlot_->addWidget(attach_);
    auto *spinner = new ProgressSpinner(16);
    spinner->setObjectName(QStringLiteral("teamChatUploading"));
    attachSlot_->addWidget(spinner);
    row->addWidget(attachBox);

    // The callback reads composer_ when it runs, not here, so the input field can be created
    // further down.
    emoji_ = emoji_palette::makeButton(QStringLiteral("teamChatEmoji"), i18n::tr("chat.emoji"),
                                       [this](const QString &e) { emoji_palette::insertInto(composer_, e); });
    row->addWidget(emoji_);
    share_ = ui::iconButton(QStringLiteral("teamChatShare"), QStringLiteral("person_add"),
                            i18n::tr("chat.shareContacts"), ui::IconTone::muted);
    connect(share_, &QToolButton::clicked, this, [this] { actions_.shareContacts(); });
    row->addWidget(share_);

    composer_ = new QLineEdit;
    composer_->setObjectName(QStringLiteral("teamChatComposer"));
    composer_->setPlaceholderText(i18n::tr("chat.typeMessage"));
    composer_->setAccessibleName(i18n::tr("chat.typeMessage"));
    // Sends the field's events through eventFilter() first, which is how the paste keys are caught
    // before QLineEdit handles them.
    composer_->installEventFilter(this);
    connect(composer_, &QLineEdit::returnPressed, this, [this] { actions_.send(); });
    row->addWidget(composer_, 1);

    // The button gets no icon here: present() sets it, since it depends on whether a message is
    // being edited.
    send_ = new QToolButton;
    send_->setObjectName(QStringLiteral("teamChatSend"));
    send_->setIconSize(QSize(20, 20));
    send_->setAccessibleName(i18n::tr("common.send"));
    send_->setToolTip(ui::plainToolTip(send_->accessibleName()));
    send_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 18px; padding: 8px; }"
                                        "QToolButton:disabled { background: %2; }")
                             .arg(theme::css(T::accent), theme::css(theme::withOpacity(T::text, 0.12))));
    connect(send_, &QToolButton::clicked, this, [this] { actions_.send(); });
    row->addWidget(send_);
    return box;
}

bool ChatPane::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+V and Meta+V paste through the screen: a picture becomes an attachment.
    if (watched == composer_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Either modifier is enough and further ones do not matter, so Ctrl+Shift+V matches too.
        // Returning true keeps the key from the line edit, which would otherwise paste on its own
        // as well.
        if (key->key() == Qt::Key_V && (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            actions_.paste();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QScrollBar *ChatPane::scrollBar() const { return scroll_->verticalScrollBar(); }

// Makes the widget for one message: the day separator, when one is due, and below it the bubble.
// The separator is part of the row, so it moves and disappears with its message, and setMessages()
// has to rebuild the row when the separator comes or goes.
QWidget *ChatPane::buildRow(const QList<Json> &messages, int index, qint64 myUserId)
{
    const chat_bubbles::BubbleView view = chat_bubbles::viewOf(messages, index, myUserId);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("teamChatRow"));
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (const std::optional<QDate> day = chat_bubbles::dayAbove(messages, index))
        column->addWidget(daySeparator(*day));
    // A stretch on the far side: the bubble keeps the width its words need
    // (up to its maximum) and the height that width asks for.
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    if (view.own)
        line->addStretch(1);
    line->addWidget(new MessageBubble(messages.at(index), view, actions_.bubble));
    if (!view.own)
        line->addStretch(1);
    column->addLayout(line);
    return row;
}

// Brings the rows in line with the list while reusing what it can. Each row is stored in built_
// under its message id with a signature of all it was built from; the same signature keeps the
// widget, a different one replaces it. So one new message at the end of a long list builds one row
// and leaves the others alone.
void ChatPane::setMessages(const QList<Json> &messages, qint64 myUserId)
{
    QHash<qint64, Row> kept;
    QList<QWidget *> order;
    for (int i = 0; i < messages.size(); ++i) {
        const Json &message = messages.at(i);
        const qint64 id = comms_screens::idOf(message);
        // A bubble depends on its message, on whether a day starts above it and on its quote.
        QByteArray signature = json::dump(message);
        // The day flag can change without the message changing, for example when older messages of
        // the same day are loaded in front of it.
        signature += chat_bubbles::dayAbove(messages, i) ? "|day" : "|";
        // With the quoted message in the signature, an edit of message 12 also rebuilds the loaded
        // rows that answer 12, and so does 12 itself being loaded later.
        if (const Json *quoted = chat_bubbles::findMessage(messages, models::asInt(models::member(message, "reply_to_id"))))
            signature += json::dump(*quoted);
        const QString key = QString::fromUtf8(signature);
        // Taking the row out of built_ means that whatever is left there after the loop belongs to
        // messages no longer in the list.
        Row row = built_.take(id);
        if (!row.widget || row.signature != key || kept.contains(id)) {
            if (row.widget)
                row.widget->deleteLater();
            row = Row{key, buildRow(messages, i, myUserId)};
        }
        kept.insert(id, row);
        order.append(row.widget);
    }
    for (const Row &gone : std::as_const(built_))
        gone.widget->deleteLater();
    built_ = kept;
    // Comparing pointers is enough: a rebuilt row is a new widget, and since the old one is only
    // deleted later, its address cannot have been reused for the new one.
    if (order == order_)
        return;   // nothing new: the layout stays as it is
    // All current rows leave the layout before any goes back in, so that each insert index below
    // equals the message index. A row not yet in the layout is simply not found. Rows waiting for
    // deletion end up behind the current ones and leave the layout when they are destroyed.
    for (QWidget *widget : order)
        rows_->removeWidget(widget);
    for (int i = 0; i < order.size(); ++i)
        rows_->insertWidget(i, order.at(i));
    order_ = order;
}

// Takes the whole state each time, not a change to it: a value missing from the state hides its
// part or puts it back, so the caller must fill in all that should stay visible.
void ChatPane::present(const ChatPaneState &state)
{
    olderSpinner_->setVisible(state.loadingOlder);
    typing_->setText(state.typingText.value_or(QString()));
    typingLine_->setVisible(state.typingText.has_value());
    presentBanner(state);
    presentPending(state);
    const bool editing = state.editing.has_value();
    // Index 1 is the spinner, index 0 the attach button, in the order buildComposerRow() added
    // them.
    attachSlot_->setCurrentIndex(state.uploading ? 1 : 0);
    // Files and contacts do not go with an edit.
    attach_->setEnabled(!state.uploading && !editing);
    share_->setEnabled(!editing);
    send_->setEnabled(!state.sending);
    send_->setIcon(icons::icon(editing ? QStringLiteral("check") : QStringLiteral("send"), Qt::white));
    send_->setProperty("editing", editing);
}

void ChatPane::presentBanner(const ChatPaneState &state)
{
    // An edit wins over a reply when the state holds both. With neither, the old text stays in the
    // label, but the banner is hidden.
    if (state.editing) {
        bannerIcon_->setProperty("icon", QStringLiteral("edit"));
        bannerIcon_->setPixmap(icons::icon(QStringLiteral("edit"), T::accent).pixmap(16, 16));
        bannerText_->setText(textAt(*state.editing, "body"));
    } else if (state.replyTo) {
        bannerIcon_->setPixmap(icons::icon(QStringLiteral("reply"), T::accent).pixmap(16, 16));
        bannerText_->setText(comms_screens::userName(*state.replyTo) + QStringLiteral(": ")
                             + textAt(*state.replyTo, "body"));
    }
    banner_->setVisible(state.editing || state.replyTo);
}

// Throws away all chips and builds them anew from the state, files first and contacts after them.
void ChatPane::presentPending(const ChatPaneState &state)
{
    QLayout *flow = pending_->layout();
    while (QLayoutItem *item = flow->takeAt(0)) {
        // takeAt() hands over the layout item but not its widget, so both have to be disposed of.
        // The widget goes by deleteLater() because a click on a chip's own remove button may lead
        // here, and that button must outlive its signal.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (const Json &attachment : state.attachments) {
        // The label is "name", else "original_name", else the word "file".
        QString name = textAt(attachment, "name");
        if (name.isEmpty())
            name = asString(member(attachment, "original_name"), QStringLiteral("file"));
        // The lambda holds its own copy of the attachment, as the state passed in may be gone by
        // the time of the click.
        flow->addWidget(pendingChip(QStringLiteral("teamChatPendingFile"), name, QStringLiteral("attach_file"),
                                    T::field, [this, attachment] { actions_.removeAttachment(attachment); }));
    }
    for (const Json &contact : state.sharedContacts)
        flow->addWidget(pendingChip(QStringLiteral("teamChatPendingContact"), comms_screens::contactName(contact),
                                    QStringLiteral("person"), theme::withOpacity(palette::green, 0.25),
                                    [this, contact] { actions_.removeContact(contact); }));
    pending_->setVisible(!state.attachments.isEmpty() || !state.sharedContacts.isEmpty());
}

// The comparison is strict: with a maximum of 1000, a value of 921 counts as near the end and 920
// does not. A list too short to scroll has value and maximum 0, and 0 > -80 holds, so it counts as
// well.
bool ChatPane::nearBottom() const
{
    const QScrollBar *bar = scroll_->verticalScrollBar();
    return bar->value() > bar->maximum() - kNearBottom;
}

// The scroll bar's current maximum. Read it before adding rows to get the oldExtent that
// keepInViewAfterLayout() needs.
int ChatPane::scrollExtent() const { return scroll_->verticalScrollBar()->maximum(); }

// There is one slot for a waiting step: a newer request replaces the one still there, and a timer
// that finds the slot empty does nothing.
void ChatPane::afterLayout(std::function<void()> step)
{
    // The range changes (maybe in steps) while the new rows are laid out; the
    // step follows each change and runs a last time once the layout is done.
    pendingStep_ = step;
    QTimer::singleShot(50, this, [this] {
        // The slot is emptied before the step is called, so a range change during this last run
        // does not start the step again.
        if (pendingStep_)
            std::exchange(pendingStep_, nullptr)();
    });
}

void ChatPane::jumpToEndAfterLayout()
{
    // The maximum is read inside the step, so each run goes to the end as it is at that moment.
    afterLayout([this] {
        QScrollBar *bar = scroll_->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
}

// Keeps the same messages in view when rows are added above them, by moving the position as far as
// the list has grown. At position 40 with an old extent of 1000 and a new maximum of 1600, the
// view goes to 40 + 1600 - 1000 = 640.
void ChatPane::keepInViewAfterLayout(int oldExtent)
{
    // The position is taken once, before the steps run. Each run starts from this value, so a
    // range that grows in stages does not add its growth twice: a maximum of 1300 gives 340, then
    // 1600 gives 640.
    const int offset = scroll_->verticalScrollBar()->value();
    afterLayout([this, oldExtent, offset] {
        QScrollBar *bar = scroll_->verticalScrollBar();
        bar->setValue(offset + bar->maximum() - oldExtent);
    });
}

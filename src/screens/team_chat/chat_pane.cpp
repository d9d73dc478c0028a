/*
 * Shows a conversation as a scrolling list of rows above a composer, and passes what the user does
 * to the callbacks in actions_. setMessages matches the loaded messages to existing rows by id and
 * layOut puts their holders in order; buildVisible then fills only the rows near the view with
 * bubbles and empties those far away. Unbuilt rows stand in with a fixed height, so the scroll
 * position has to be corrected as they grow. atEnd_, building_ and pendingStep_ tell the scroll
 * bar handlers whether to follow the end, ignore a move or run a waiting step. The rest of the
 * pane is redrawn from a ChatPaneState by present.
 */
#include "screens/team_chat/chat_pane.h"

#include "i18n/i18n.h"
#include "ui/boxes.h"
#include "ui/corner_clearance.h"
#include "widgets/emoji_palette.h"
#include "theme.h"
#include "ui/flow_layout.h"
#include "ui/glyph.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "ui/scroll_body.h"
#include "widgets/dialog_shell.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>

namespace {

// With a maximum of 1000, a value of 921 counts as near the bottom and 920 does not.
constexpr int kNearBottom = 80;
// Below the height of any built row, so that building rows above the view only
// ever moves it down, never into the place where older messages load.
constexpr int kPlaceholderHeight = 40;
constexpr int kBuildMargin = 400;   // rows this close to the visible part are built too
// Upper limit on the passes of one buildVisible call, so that heights which keep changing cannot
// hold it in its loop.
constexpr int kSettleRounds = 8;
constexpr int kKeepMargin = 1600;   // built rows this far beyond the build margin are given back

// A waiting file or contact: its label and a delete mark.
QWidget *pendingChip(const QString &objectName, const QString &label, const QString &icon, const QColor &fill,
                     std::function<void()> remove)
{
    auto *chip = new QFrame;
    chip->setObjectName(objectName);
    // The selector names the chip itself, so the fill and the rounding do not spread to the frames
    // and labels inside it.
    chip->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 14px; }")
                            .arg(objectName, theme::css(fill)));
    auto *row = ui::paddedRow(chip, {10, 2, 4, 2}, 4);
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
    // The formatter is given a time as well as a date. Noon exists on each day, while midnight can
    // be skipped where the clocks go forward at that hour.
    QLabel *label = mutedLabel(i18n::fmtShortDate(QDateTime(day, QTime(12, 0))), 11);
    label->setObjectName(QStringLiteral("teamChatDayLabel"));
    row->addWidget(label);
    row->addWidget(makeDivider(), 1);
    return box;
}

} // namespace

ChatPane::ChatPane(ChatPaneActions actions, QWidget *parent) : QWidget(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("teamChatPane"));
    auto *column = ui::bareColumn(this);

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
    rows_ = ui::paddedColumn(list_, {14, 10, 14, 10}, 6);
    // This stretch stays the last item of rows_, so the layout index of a row equals its index in
    // order_. It also keeps a short conversation together at the top.
    rows_->addStretch(1);
    scroll_->setWidget(list_);
    column->addWidget(scroll_, 1);
    // Scrolling brings new rows into reach, so they are built before the new value is announced.
    // While a step is pending the value moves because of the layout, not the reader, so atEnd_ is
    // left as it was.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (building_)
            return;   // the rows built above the view moved it: the reader did not scroll
        QScrollBar *bar = scroll_->verticalScrollBar();
        if (!pendingStep_)
            atEnd_ = bar->value() == bar->maximum();
        buildVisible();
        Q_EMIT scrolled(bar->value());
    });
    // A pending step decides the position alone. Otherwise a view that stood at the end follows
    // the new maximum, except during building, when buildVisible does this in its own loop.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (pendingStep_)
            pendingStep_();
        else if (atEnd_ && !building_)
            scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->maximum());
        buildVisible();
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
    // An explicit minimum lets the label become narrower than its text asks for, so a long quoted
    // message does not force the pane wider.
    bannerText_->setMinimumWidth(40);
    bannerRow->addWidget(bannerText_, 1);
    QToolButton *cancel = ui::iconButton(QStringLiteral("teamChatBannerClose"), QStringLiteral("close"),
                                         i18n::tr("common.cancel"), ui::IconTone::muted);
    connect(cancel, &QToolButton::clicked, this, [this] { actions_.cancelReplyEdit(); });
    bannerRow->addWidget(cancel);
    banner_->hide();
    column->addWidget(banner_);

    pending_ = new QWidget;
    pending_->setObjectName(QStringLiteral("teamChatPending"));
    auto *flow = new FlowLayout(pending_, 6, 6);
    flow->setContentsMargins(14, 6, 14, 0);
    pending_->hide();
    column->addWidget(pending_);

    column->addWidget(buildComposerRow());
}

QWidget *ChatPane::buildComposerRow()
{
    auto *box = new QWidget;
    auto *row = ui::paddedRow(box, {8, 8, 8, 8}, 4);

    auto *attachBox = new QWidget;
    // Index 0 is the attach button and index 1 the spinner, by the order of adding; present
    // switches between them by these numbers.
    attachSlot_ = new QStackedLayout(attachBox);
    attach_ = ui::iconButton(QStringLiteral("teamChatAttach"), QStringLiteral("attach_file"),
                             i18n::tr("chat.attach"), ui::IconTone::muted);
    connect(attach_, &QToolButton::clicked, this, [this] { actions_.attach(); });
    attachSlot_->addWidget(attach_);
    auto *spinner = new ProgressSpinner(16);
    spinner->setObjectName(QStringLiteral("teamChatUploading"));
    attachSlot_->addWidget(spinner);
    row->addWidget(attachBox);

    // composer_ is created further down. The callback reads the member only when an emoji is
    // picked, and by then it is set.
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
    // Key presses reach eventFilter before the line edit handles them, which is what lets the pane
    // take over pasting.
    composer_->installEventFilter(this);
    connect(composer_, &QLineEdit::returnPressed, this, [this] { actions_.send(); });
    row->addWidget(composer_, 1);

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
    corner::keepClear(box);
    return box;
}

bool ChatPane::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+V and Meta+V paste through the screen: a picture becomes an attachment.
    if (watched == composer_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Extra modifiers match too, such as Ctrl+Shift+V. Returning true stops the line edit from
        // pasting on its own, so the paste callback has to deal with plain text as well as
        // pictures.
        if (key->key() == Qt::Key_V && (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            actions_.paste();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QScrollBar *ChatPane::scrollBar() const { return scroll_->verticalScrollBar(); }

void ChatPane::clearRow(Row &row)
{
    // A holder without a layout was never filled or is already empty. Deleting a layout does not
    // delete its widgets, so the children go separately, and through deleteLater because a
    // bubble's own handler may still be running. The layout goes at once, since a widget accepts a
    // new one only when it has none.
    if (QLayout *old = row.holder->layout()) {
        for (QWidget *child : row.holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            child->hide();
            child->deleteLater();
        }
        delete old;
    }
}

void ChatPane::releaseRow(Row &row)
{
    // Read before the bubble goes: the empty holder is fixed at this height, so the scroll range
    // and the rows below do not move.
    const int height = row.holder->height();
    clearRow(row);
    row.built = false;
    row.holder->setFixedHeight(height);
}

void ChatPane::buildRow(Row &row)
{
    clearRow(row);
    row.built = true;
    // Undoes the fixed height of a placeholder or a released row; without this the bubble would be
    // squeezed into it.
    row.holder->setMinimumHeight(0);
    row.holder->setMaximumHeight(QWIDGETSIZE_MAX);
    // The quote comes from the row's own copy, so a row can be built long after setMessages has
    // returned.
    const chat_bubbles::BubbleView view = chat_bubbles::viewOf(row.message, row.quoted ? &*row.quoted : nullptr, myUserId_);
    auto *column = ui::bareColumn(row.holder, 4);
    if (row.dayAbove)
        column->addWidget(daySeparator(*row.day));
    // A stretch on the far side: the bubble keeps the width its words need
    // (up to its maximum) and the height that width asks for.
    auto *line = ui::rowIn(column);
    line->setContentsMargins(0, 0, 0, 0);
    if (view.own)
        line->addStretch(1);
    line->addWidget(new MessageBubble(row.message, view, actions_.bubble));
    if (!view.own)
        line->addStretch(1);
    // Shown now, not on a later turn, so that the row measures its height at once.
    for (QWidget *child : row.holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->show();
}

void ChatPane::setMessages(const QList<ChatMessage> &messages,
                           const std::function<const ChatMessage *(qint64)> &quoted, qint64 myUserId)
{
    // Which side a bubble is on and which reactions are marked as one's own depend on the user, so
    // another user makes each row count as changed.
    const bool sameUser = myUserId == myUserId_;
    myUserId_ = myUserId;
    QHash<qint64, Row> kept;
    kept.reserve(messages.size());
    QList<qint64> order;
    order.reserve(messages.size());
    std::optional<QDate> dayBefore;
    for (const ChatMessage &message : messages) {
        if (kept.contains(message.id))
            continue;   // a message the server sent twice shows once
        // Taking the row out leaves in rowsById_ just the rows whose messages are gone, which are
        // removed after the loop. An unknown id gives an empty row with a null holder.
        Row row = rowsById_.take(message.id);
        // A message read again as it was keeps its day; only a new or changed one is read.
        const bool sameMessage = row.holder && row.message == message;
        const std::optional<QDate> day = sameMessage ? row.day : chat_bubbles::localDay(message.createdAt);
        // Days 3, 3, 4 give separators above the first and the third message. A message without a
        // time gets none and clears dayBefore, so the next dated message gets one again.
        const bool dayAbove = day && day != dayBefore;
        dayBefore = day;
        const ChatMessage *answered = message.replyToId ? quoted(message.replyToId) : nullptr;
        // Copied, not kept as a pointer, so that the next call can compare the old quote with the
        // new one and notice that an answered message was edited or is no longer loaded.
        const std::optional<ChatMessage> quote = answered ? std::optional<ChatMessage>(*answered) : std::nullopt;
        // A bubble depends on its message, on whether a day starts above it and on its quote.
        const bool same = sameMessage && sameUser && row.dayAbove == dayAbove && row.quoted == quote;
        if (!row.holder) {
            row.holder = new QWidget;
            row.holder->setObjectName(QStringLiteral("teamChatRow"));
            row.holder->setFixedHeight(kPlaceholderHeight);
        }
        // An unbuilt row only stores the new data and is filled when it comes near the view. A
        // built one is redone at once, since buildPass skips rows that are already built.
        if (!same) {
            row.message = message;
            row.day = day;
            row.dayAbove = dayAbove;
            row.quoted = quote;
            if (row.built)
                buildRow(row);
        }
        order.append(message.id);
        kept.insert(message.id, std::move(row));
    }
    for (const Row &gone : std::as_const(rowsById_)) {
        gone.holder->hide();
        gone.holder->deleteLater();
    }
    rowsById_ = std::move(kept);
    // Edits and reactions leave the order alone, so the layout is not touched for them.
    if (order != order_)
        layOut(std::move(order));
    // Put off to the next turn of the event loop, when the new holders can have been laid out and
    // have a place to be judged by.
    QTimer::singleShot(0, this, [this] { buildVisible(); });
}

// Expects rowsById_ to hold a row for each id in `order`, while order_ still describes what is in
// the layout. Loading at either end inserts just the new rows; a removal or reordering goes to the
// full rebuild.
void ChatPane::layOut(QList<qint64> order)
{
    const auto place = [this](int at, qint64 id) {
        QWidget *holder = rowsById_.value(id).holder;
        rows_->insertWidget(at, holder);
        holder->show();   // now, so that the layout counts it at once
    };
    // With [5, 6] in place, [3, 4, 5, 6] matches from index 2 and inserts 3 and 4 at the top; [5,
    // 6, 7] matches at the front and inserts 7 at index 2, before the stretch. The first load
    // matches the empty order_ and takes the first branch.
    const qsizetype had = order_.size();
    const qsizetype more = order.size() - had;
    if (more > 0 && order.mid(more) == order_) {
        // Older messages above the loaded ones.
        for (qsizetype i = 0; i < more; ++i)
            place(int(i), order.at(i));
    } else if (more > 0 && order.first(had) == order_) {
        // Newer ones below them, before the stretch.
        for (qsizetype i = had; i < order.size(); ++i)
            place(int(i), order.at(i));
    } else {
        // Anew, taken from the end where taking is cheap; the stretch goes last.
        while (rows_->count() > 0)
            delete rows_->takeAt(rows_->count() - 1);
        // Deleting a layout item leaves its widget alive, so the same holders go back in with
        // their bubbles.
        for (qsizetype i = 0; i < order.size(); ++i)
            place(int(i), order.at(i));
        rows_->addStretch(1);
    }
    order_ = std::move(order);
}

void ChatPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A taller pane uncovers rows that were out of reach, and a new width changes how high the
    // bubbles are.
    buildVisible();
}

void ChatPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    buildVisible();
}

void ChatPane::buildVisible()
{
    // Setting the scroll bar below calls back into this method through its signals; building_
    // turns those nested calls away.
    if (!isVisible() || order_.isEmpty() || building_)
        return;   // built when shown again
    const QScopedValueRollback busy(building_, true);
    QScrollBar *bar = scroll_->verticalScrollBar();
    // A view at the end stays there: the rows built at the end grow past their
    // placeholders and move it, so it follows until it stands still.
    bool waiting = false;
    // One pass is enough unless the view belongs at the end. There, each move to the new maximum
    // can bring more placeholders into reach, so it passes again until the value and the maximum
    // agree.
    for (int round = 0; round < kSettleRounds; ++round) {
        waiting = buildPass();
        if (!atEnd_ || bar->value() == bar->maximum())
            break;
        // The valueChanged handler ignores this move while building_ is set, so atEnd_ stays true
        // and no scroll is reported.
        bar->setValue(bar->maximum());
    }
    if (waiting)
        QTimer::singleShot(0, this, [this] { buildVisible(); });
}

// One sweep over the rows against the scroll position at its start. Returns true when a holder was
// not visible yet, and buildVisible then tries again on the next turn.
bool ChatPane::buildPass()
{
    ui::fitToRows(list_);
    QScrollBar *bar = scroll_->verticalScrollBar();
    const int value = bar->value();
    const int top = value - kBuildMargin;
    const int bottom = value + scroll_->viewport()->height() + kBuildMargin;
    bool waiting = false;
    // From the end: what is built below the visible part pushes nothing up.
    for (qsizetype i = order_.size() - 1; i >= 0; --i) {
        Row &row = rowsById_[order_.at(i)];
        if (!row.holder->isVisible()) {
            waiting = true;   // not laid out yet
            continue;
        }
        const QRect place = row.holder->geometry();
        // The keep margin lies outside the build margin, so small scrolls back and forth do not
        // build and release the same row repeatedly. With the value at 5000 and a viewport of 600,
        // rows touching 4600 to 6000 are built, but a built row is released only when it ends
        // above 3000 or starts below 7600.
        if (row.built) {
            // Far from the view a row gives its bubble back and keeps its height.
            if (place.bottom() < top - kKeepMargin || place.top() > bottom + kKeepMargin)
                releaseRow(row);
            continue;
        }
        if (place.bottom() < top || place.top() > bottom)
            continue;
        // Only a row wholly above the visible part needs the scroll position corrected; one that
        // crosses the top edge keeps its start and grows downwards.
        const bool above = place.bottom() < value;
        const int before = row.holder->height();
        buildRow(row);
        if (above) {
            // The layout has to run first, or the holder would still report its old height. A
            // placeholder of 40 that becomes 120 then moves the bar by 80, and the reader keeps
            // seeing the same messages.
            list_->layout()->activate();
            bar->setValue(bar->value() + row.holder->height() - before);
        }
    }
    list_->layout()->activate();
    return waiting;
}

// Takes the whole state each time and keeps none of it, so the caller has to pass it again after a
// change. The message list is not part of this and goes through setMessages.
void ChatPane::present(const ChatPaneState &state)
{
    olderSpinner_->setVisible(state.loadingOlder);
    typing_->setText(state.typingText.value_or(QString()));
    typingLine_->setVisible(state.typingText.has_value());
    presentBanner(state);
    presentPending(state);
    const bool editing = state.editing.has_value();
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
    // An edit wins over a reply when both are set. With neither, the old text stays in the label,
    // but the banner is hidden.
    if (state.editing) {
        bannerIcon_->setProperty("icon", QStringLiteral("edit"));
        bannerIcon_->setPixmap(icons::icon(QStringLiteral("edit"), T::accent).pixmap(16, 16));
        bannerText_->setText(state.editing->text());
    } else if (state.replyTo) {
        bannerIcon_->setPixmap(icons::icon(QStringLiteral("reply"), T::accent).pixmap(16, 16));
        bannerText_->setText(state.replyTo->senderName() + QStringLiteral(": ") + state.replyTo->text());
    }
    banner_->setVisible(state.editing || state.replyTo);
}

void ChatPane::presentPending(const ChatPaneState &state)
{
    QLayout *flow = pending_->layout();
    // The chips are made anew on each call. They are deleted later, not at once, because a click
    // on a chip's own delete mark can lead here while its handler is still running.
    while (QLayoutItem *item = flow->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Each chip remembers its index in the list it was drawn from. Removing the first of three
    // files shifts the others down by one, so present has to run after a change before the next
    // click.
    for (qsizetype i = 0; i < state.attachments.size(); ++i)
        flow->addWidget(pendingChip(QStringLiteral("teamChatPendingFile"), state.attachments.at(i).shownName(),
                                    QStringLiteral("attach_file"), T::field, [this, i] { actions_.removeAttachment(i); }));
    for (qsizetype i = 0; i < state.sharedContacts.size(); ++i)
        flow->addWidget(pendingChip(QStringLiteral("teamChatPendingContact"), state.sharedContacts.at(i).shownName(),
                                    QStringLiteral("person"), theme::withOpacity(palette::green, 0.25),
                                    [this, i] { actions_.removeContact(i); }));
    pending_->setVisible(!state.attachments.isEmpty() || !state.sharedContacts.isEmpty());
}

bool ChatPane::nearBottom() const
{
    const QScrollBar *bar = scroll_->verticalScrollBar();
    return bar->value() > bar->maximum() - kNearBottom;
}

int ChatPane::scrollExtent() const { return scroll_->verticalScrollBar()->maximum(); }

// Only one step can wait; a later call replaces it.
void ChatPane::afterLayout(std::function<void()> step)
{
    // The range changes (maybe in steps) while the new rows are laid out; the
    // step follows each change and runs a last time once the layout is done.
    pendingStep_ = step;
    // The step is cleared before this last run, so the scroll it causes is handled as usual:
    // atEnd_ is worked out again and rows are built.
    QTimer::singleShot(50, this, [this] {
        if (pendingStep_)
            std::exchange(pendingStep_, nullptr)();
    });
}

void ChatPane::jumpToEndAfterLayout()
{
    // Set before the wait, so that range changes and building that come after the step still
    // follow the end.
    atEnd_ = true;
    afterLayout([this] {
        QScrollBar *bar = scroll_->verticalScrollBar();
        bar->setValue(bar->maximum());
        buildVisible();
    });
}

// Keeps the same messages in view when older ones are added above. `oldExtent` is the scroll
// maximum from before they were added.
void ChatPane::keepInViewAfterLayout(int oldExtent)
{
    // Otherwise buildVisible would pull the view back down to the end.
    atEnd_ = false;
    const int offset = scroll_->verticalScrollBar()->value();
    afterLayout([this, oldExtent, offset] {
        QScrollBar *bar = scroll_->verticalScrollBar();
        // Reckoned from the offset saved at the call, so repeated runs do not add up. With offset
        // 30 and an old extent of 2000, a maximum of 2400 gives 430, and a later one of 2600 gives
        // 630.
        bar->setValue(offset + bar->maximum() - oldExtent);
    });
}

/*
 * Makes the chat's avatars, typing dots, message list, attachment chips and past-conversation
 * panel. The message list adds a fixed-height holder per message and queues buildVisible, which
 * asks the builder callback for the rows near the visible part; scrolling, resizing and showing
 * lead to the same method. A jump to the end is an animation, and while it is pending or running,
 * rows are made around its target instead of the current position. The other panels keep no row
 * state: each new list of files or sessions throws the old widgets away and makes them afresh, and
 * clicks go back through callbacks given at construction.
 */
#include "widgets/ai_chat/chat_parts.h"

#include "areas/assistant/assistant_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/glyph.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/rounded_box.h"
#include "ui/scroll_body.h"
#include "areas/assistant/conversation.h"
#include "widgets/ai_chat/reply_view.h"
#include "widgets/ai_chat/title_row.h"
#include "widgets/dialog_shell.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace ai_chat {

namespace {

// The height of a row not made yet. append() gives it to the holder and buildVisible() subtracts
// it from the real height to correct the scroll position, so both must use this one value.
constexpr int kPlaceholderHeight = 56;
constexpr int kBuildMargin = 200;   // rows this close to the visible part are made too

// A filled circle with an icon in its middle.
class RoundIcon final : public QWidget
{
public:
    // The colours are kept as pointers and read at each paint, so a changed colour shows at the
    // next repaint. What they point to must outlive the widget.
    RoundIcon(QString icon, const QColor *fill, const QColor *ink, int radius)
        : icon_(std::move(icon)), fill_(fill), ink_(ink)
    {
        setFixedSize(2 * radius, 2 * radius);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(*fill_);
        p.drawEllipse(rect());
        // 22 % is left free on each side: with radius 14 the circle is 28 px wide, the inset 6.16
        // and the icon 15.68.
        const double inset = width() * 0.22;
        icons::paint(p, QRectF(rect()).adjusted(inset, inset, -inset, -inset), icon_, *ink_);
    }

private:
    QString icon_;
    const QColor *fill_;
    const QColor *ink_;
};

// A named constant because RoundIcon stores its address; a temporary would be gone by the first
// paint.
const QColor kWhite = Qt::white;

} // namespace

// The avatar comes back without a parent, so the caller must put it into a layout or delete it.
QWidget *chatAvatar(bool user, int radius)
{
    if (user)
        return new RoundIcon(QStringLiteral("person"), &T::field, &T::muted, radius);
    return new RoundIcon(QStringLiteral("headset_mic"), &T::accent, &kWhite, radius);
}

TypingDots::TypingDots(QWidget *parent) : QWidget(parent), pulse_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("aiTypingDots"));
    pulse_->setStartValue(0.0);
    pulse_->setEndValue(1.0);
    pulse_->setDuration(900);
    // -1 repeats until stop() is called, which hideEvent does.
    pulse_->setLoopCount(-1);
    connect(pulse_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

// It pulses only while on screen: hidden with a closed panel, it would wake
// the client sixty times a second for nothing.
void TypingDots::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    pulse_->start();
}

void TypingDots::hideEvent(QHideEvent *event)
{
    pulse_->stop();
    QWidget::hideEvent(event);
}

// Three dots of 7 px and two gaps of 4 px make 29 by 7. paintEvent steps by 11, the same 7 + 4, so
// a change to one needs the other.
QSize TypingDots::sizeHint() const { return {3 * 7 + 2 * 4, 7}; }

void TypingDots::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double t = pulse_->currentValue().toDouble();
    const double top = (height() - 7) / 2.0;
    for (int i = 0; i < 3; ++i) {
        // The sine is brought from -1..1 to 0.25..1, so no dot vanishes. Each dot lags the one
        // before by 0.9 radians. At t = 0 the first stands at 0.625, at t = 0.25 at 1; t = 1 gives
        // the same as t = 0, so the loop has no jump.
        const double opacity = (std::sin(2 * M_PI * t - 0.9 * i) * 0.5 + 0.5) * 0.75 + 0.25;
        p.setBrush(theme::withOpacity(T::muted, opacity));
        p.drawEllipse(QRectF(i * 11.0, top, 7, 7));
    }
}

MessageList::MessageList(RowBuilder build, QWidget *parent) : QScrollArea(parent), build_(std::move(build))
{
    setObjectName(QStringLiteral("aiMessages"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column_ = new QWidget;
    auto *outer = ui::paddedColumn(column_, {12, 12, 12, 12}, 10);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(10);
    outer->addLayout(rows_);
    // Takes up the spare height, so a short conversation stays at the top with its rows
    // unstretched.
    outer->addStretch(1);
    setWidget(column_);
    // The steps of a glide make nothing, or every row passed on the way would be built;
    // settleAtEnd() builds once it has finished.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!isGliding())
            buildVisible();
    });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) { followEnd(maximum); });
}

void MessageList::append()
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("aiMessageRow"));
    holder->setFixedHeight(kPlaceholderHeight);
    // The number is the holder's place in holders_, and build() hands the same index to the
    // builder. Messages must therefore be appended once each and in order; after clear() the count
    // starts again at 0.
    holder->setProperty("message", int(holders_.size()));
    holders_.append(holder);
    rows_->addWidget(holder);
    holder->show();   // now, so that the layout counts it at once
    if (typing_)
        rows_->addWidget(typing_);   // moves it back to the end
    buildSoon();
}

void MessageList::buildSoon()
{
    // One build for every row that came in this turn.
    if (buildQueued_)
        return;
    // Lowered before buildVisible() runs, since that may queue another try; still raised, it would
    // make buildSoon() return at once.
    buildQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        buildQueued_ = false;
        buildVisible();
    });
}

// Removes the messages only; a typing row stays. The holders are hidden at once but deleted when
// control is back in the event loop, so a handler still running inside a row does not lose its
// widget.
void MessageList::clear()
{
    for (QWidget *holder : std::as_const(holders_)) {
        holder->hide();
        holder->deleteLater();
    }
    holders_.clear();
}

void MessageList::setTyping(bool on)
{
    // Asking for the present state changes nothing, so there is at most one typing row.
    if (on == bool(typing_))
        return;
    if (!on) {
        typing_->hide();
        typing_->deleteLater();
        // Forgotten at once, though the widget lives a little longer; otherwise append() would put
        // the dying row back into the layout.
        typing_ = nullptr;
        return;
    }
    typing_ = new QWidget;
    typing_->setObjectName(QStringLiteral("aiTypingRow"));
    auto *line = ui::bareRow(typing_, 8);
    line->addWidget(chatAvatar(false, 14), 0, Qt::AlignBottom);
    QFrame *bubble = ui::roundedBox(QStringLiteral("aiTypingBubble"), T::field, T::border, 14);
    auto *inside = new QHBoxLayout(bubble);
    inside->setContentsMargins(14, 12, 14, 12);
    inside->addWidget(new TypingDots);
    line->addWidget(bubble);
    line->addStretch(1);
    rows_->addWidget(typing_);
    typing_->show();
}

void MessageList::scrollToBottom()
{
    // From now on rows are made at the end, not where the list stands until the glide starts.
    toEnd_ = true;
    // Waits one turn, so that messages appended in the same turn are in place. toEnd_ must stay up
    // during buildVisible(), which takes the bar's maximum as its target because of it.
    QTimer::singleShot(0, this, [this] {
        buildVisible();
        toEnd_ = false;
        // Lays out the rows just made before the maximum is read. If the range still grows later,
        // followEnd() moves the target.
        column_->layout()->activate();
        // Made once and reused, so settleAtEnd() is connected only once. Stopping it halfway emits
        // no finished signal.
        if (!glide_) {
            glide_ = new QPropertyAnimation(verticalScrollBar(), "value", this);
            glide_->setDuration(200);
            glide_->setEasingCurve(QEasingCurve::OutCubic);
            connect(glide_, &QPropertyAnimation::finished, this, [this] { settleAtEnd(); });
        }
        // With no start value set, each run begins where the bar stands now, so a second call
        // during a glide goes on from there with a fresh 200 ms.
        glide_->stop();
        glide_->setEndValue(verticalScrollBar()->maximum());
        glide_->start();
    });
}

// Each pass makes the rows in reach and, if that moved the maximum, jumps to it and looks again.
// Eight passes are the limit, so rows that keep changing height cannot hold the loop forever.
void MessageList::settleAtEnd()
{
    // The rows the glide passed over stay unmade; those at the end are made
    // now, and the end they move is followed until it stands still.
    for (int round = 0; round < 8; ++round) {
        buildVisible();
        QScrollBar *bar = verticalScrollBar();
        if (bar->value() == bar->maximum())
            break;
        bar->setValue(bar->maximum());
    }
}

void MessageList::followEnd(int maximum)
{
    // Rows made or grown while gliding move the end: the glide follows it.
    if (isGliding())
        glide_->setEndValue(maximum);
}

// The animation object stays after its first run, so the pointer alone does not tell; its state
// must be asked too.
bool MessageList::isGliding() const { return glide_ && glide_->state() == QAbstractAnimation::Running; }

// Reaches only the bubbles already made, at any depth under the column. Rows still standing as
// placeholders are not touched; bubbleLimit() holds the value for them.
void MessageList::setBubbleLimit(int pixels)
{
    if (pixels == bubbleLimit_)
        return;
    bubbleLimit_ = pixels;
    for (QWidget *bubble : column_->findChildren<QWidget *>(QStringLiteral("aiBubble")))
        bubble->setMaximumWidth(pixels);
    // The labels' size hints may be stale now, so the layouts are told to ask for them again.
    for (FitLabel *label : column_->findChildren<FitLabel *>())
        label->updateGeometry();
}

void MessageList::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // A taller view uncovers rows without moving the scroll bar, so valueChanged alone would miss
    // them.
    buildVisible();
}

void MessageList::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    buildVisible();
}

// Makes every unmade row that overlaps the view plus kBuildMargin on both sides. Calling it again
// is harmless, since made rows are marked and passed over.
void MessageList::buildVisible()
{
    if (!isVisible())
        return;   // made when shown again
    ui::fitToRows(column_);
    // While gliding, rows are made where the glide stops, whatever asks
    // meanwhile (a late resize, a queued retry): those it passes over stay unmade.
    const bool gliding = toEnd_ || isGliding();
    // A running glide comes first: its end value is where the list will stop. A glide only asked
    // for has no end value yet, so the bar's maximum stands in.
    const int value = isGliding() ? glide_->endValue().toInt()
                      : toEnd_    ? verticalScrollBar()->maximum()
                                  : verticalScrollBar()->value();
    // With the bar at 1000 and a view 600 high, rows between 800 and 1800 are made: a placeholder
    // at 750 ends at 805 and is built, one at 740 ends at 795 and waits.
    const int top = value - kBuildMargin;
    const int bottom = value + viewport()->height() + kBuildMargin;
    bool waiting = false;
    // From the end: what is made below the visible part pushes nothing up.
    for (qsizetype i = holders_.size() - 1; i >= 0; --i) {
        QWidget *holder = holders_[i];
        if (holder->property("built").toBool())
            continue;
        if (!holder->isVisible()) {
            waiting = true;   // not laid out yet
            continue;
        }
        const QRect place = holder->geometry();
        if (place.bottom() < top || place.top() > bottom)
            continue;
        // Taken from the geometry before build(), which lets the holder grow.
        const bool above = place.bottom() < value;
        build(holder, int(i));
        if (above && !gliding) {
            // A row wholly above the view would push the text being read down as it grows, so the
            // bar moves by the difference: 120 px in place of 56 scrolls on by 64. The layout is
            // activated first, or height() would still be the old one. During a glide the bar
            // belongs to the animation and is left alone.
            column_->layout()->activate();
            verticalScrollBar()->setValue(verticalScrollBar()->value() + holder->height() - kPlaceholderHeight);
        }
    }
    if (waiting)
        buildSoon();
}

void MessageList::build(QWidget *holder, int message)
{
    // Set first, because moving the scroll bar calls buildVisible() again from within its own
    // loop, and this row must not be built twice.
    holder->setProperty("built", true);
    // append() fixed the height, which sets both minimum and maximum, so both are lifted to let
    // the row take its own.
    holder->setMinimumHeight(0);
    holder->setMaximumHeight(QWIDGETSIZE_MAX);
    auto *line = new QVBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    // The builder must return a new widget each time: the layout gives it to the holder, which
    // deletes it along with itself.
    QWidget *row = build_(message);
    line->addWidget(row);
    // Now, not a turn later as a layout would: until then the row counts as
    // empty, and the rows below it would seem to be in view and be made too.
    row->show();
}

AttachmentBar::AttachmentBar(Remove remove, QWidget *parent) : QWidget(parent), remove_(std::move(remove))
{
    setObjectName(QStringLiteral("aiAttachments"));
    new FlowLayout(this, 6, 6);
    layout()->setContentsMargins(12, 6, 12, 6);
}

// Replaces all chips. The old ones are deleted later rather than here, since the remove callback
// of a chip may lead back into this method while its button is still handling the click.
void AttachmentBar::setFiles(const QList<AttachmentPtr> &files)
{
    while (QLayoutItem *item = layout()->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting it does not delete the widget it held.
        delete item;
    }
    for (const AttachmentPtr &file : files)
        layout()->addWidget(chip(file));
    setVisible(!files.isEmpty());
}

QWidget *AttachmentBar::chip(const AttachmentPtr &file)
{
    const bool failed = file->status == u"error";
    QFrame *chip = ui::roundedBox(QStringLiteral("aiAttachmentChip"), failed ? theme::withOpacity(palette::red, 0.12) : T::field,
                                  failed ? palette::red : T::border, 8);
    chip->setProperty("status", file->status);
    auto *line = ui::paddedRow(chip, {8, 4, 4, 4}, 6);
    if (file->status == u"loading")
        line->addWidget(new ProgressSpinner(14));
    else if (file->status == u"ready")
        line->addWidget(new Glyph(QStringLiteral("check_circle"), 14, palette::green));
    else
        line->addWidget(new Glyph(QStringLiteral("warning"), 14, palette::red));
    auto *name = new ElidedLabel(file->name);
    name->setMaximumWidth(220);
    line->addWidget(name);
    if (file->status != u"loading") {
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("aiAttachmentRemove"));
        remove->setIcon(icons::icon(QStringLiteral("close"), &T::muted));
        remove->setIconSize(QSize(12, 12));
        remove->setAccessibleName(i18n::tr("common.delete") + u' ' + file->name);
        // The lambda holds its own shared pointer, so the attachment lives at least as long as its
        // button.
        connect(remove, &QToolButton::clicked, this, [this, file] { remove_(file); });
        line->addWidget(remove);
    }
    return chip;
}

SessionsPanel::SessionsPanel(Pick pick, std::function<void()> close, QWidget *parent)
    : QFrame(parent), pick_(std::move(pick))
{
    setObjectName(QStringLiteral("aiSessionsPanel"));
    auto *column = ui::bareColumn(this);
    auto *closeButton = new QToolButton;
    closeButton->setObjectName(QStringLiteral("aiSessionsClose"));
    closeButton->setIcon(icons::icon(QStringLiteral("close"), &T::muted));
    closeButton->setToolTip(i18n::tr("common.close"));
    closeButton->setAccessibleName(i18n::tr("common.close"));
    connect(closeButton, &QToolButton::clicked, this, std::move(close));
    column->addWidget(titleRow(new Glyph(QStringLiteral("history"), 18, &T::muted), i18n::tr("ai.history"), closeButton,
                               QMargins(14, 8, 8, 8)));
    column->addWidget(makeDivider());

    auto *body = new QWidget;
    // The pages are chosen by number, so the order of the addWidget calls counts: 0 loading, 1
    // failed, 2 the list, 3 empty.
    states_ = new QStackedLayout(body);
    auto *loading = new QWidget;
    auto *loadingLine = new QVBoxLayout(loading);
    loadingLine->addWidget(new ProgressSpinner(22), 0, Qt::AlignCenter);
    states_->addWidget(loading);

    QLabel *failed = mutedLabel(i18n::tr("ai.loadFailed"), 13);
    failed->setObjectName(QStringLiteral("aiSessionsFailed"));
    failed->setAlignment(Qt::AlignCenter);
    states_->addWidget(failed);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    list_ = new QWidget;
    auto *listColumn = new QVBoxLayout(list_);
    listColumn->setContentsMargins(10, 10, 10, 10);
    tiles_ = new QVBoxLayout;
    tiles_->setSpacing(4);
    listColumn->addLayout(tiles_);
    listColumn->addStretch(1);
    scroll->setWidget(list_);
    states_->addWidget(scroll);

    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("aiSessionsEmpty"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(new Glyph(QStringLiteral("chat_bubble_outline"), 36, &T::muted), 0, Qt::AlignHCenter);
    QLabel *none = mutedLabel(i18n::tr("ai.noHistory"), 13);
    emptyColumn->addWidget(none, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    states_->addWidget(empty);
    column->addWidget(body, 1);
}

void SessionsPanel::showLoading() { states_->setCurrentIndex(0); }

void SessionsPanel::showFailed() { states_->setCurrentIndex(1); }

// Makes all tiles anew, then shows the list, or the empty page when there are no sessions. Old
// tiles go with deleteLater, as a click on one may be what brought the call.
void SessionsPanel::showSessions(const QList<ChatSessionRow> &sessions, const std::optional<QString> &current)
{
    while (QLayoutItem *item = tiles_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const ChatSessionRow &session : sessions)
        tiles_->addWidget(tile(session, current));
    states_->setCurrentIndex(sessions.isEmpty() ? 3 : 2);
}

QWidget *SessionsPanel::tile(const ChatSessionRow &session, const std::optional<QString> &current)
{
    // Copied for the click handler, which outlives the session reference.
    const QString uuid = session.uuid;
    const QString title = sessionTitle(session.firstUserMessage);
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("aiSessionTile"));
    tile->setAccessibleName(title);
    // With no current conversation, no tile is marked.
    const bool mine = current && *current == uuid;
    tile->setProperty("current", mine);
    // The selector names the tile, so the background and radius are not inherited by the labels
    // inside.
    tile->setStyleSheet(QStringLiteral("#aiSessionTile { background: %1; border-radius: 10px; }")
                            .arg(theme::css(mine ? theme::withOpacity(T::accent, 0.10) : T::field)));
    auto *column = ui::paddedColumn(tile, {12, 8, 12, 8}, 4);
    auto *name = new ElidedLabel(title);
    name->setObjectName(QStringLiteral("aiSessionTitle"));
    column->addWidget(name);
    auto *meta = ui::rowIn(column, 4);
    meta->addWidget(new Glyph(QStringLiteral("chat_bubble_outline"), 12, &T::muted));
    meta->addWidget(mutedLabel(QString::number(session.messageCount), 11.5));
    meta->addStretch(1);
    // A time that cannot be read gives no value, and the tile then shows the message count alone.
    if (const auto at = models::localTime(session.lastMessageAt))
        meta->addWidget(mutedLabel(i18n::fmtShortDateTime(*at), 11.5));
    HoverFeedback *feedback = HoverFeedback::attach(tile, 10);
    connect(feedback, &HoverFeedback::clicked, this, [this, uuid] { pick_(uuid); });
    return tile;
}

} // namespace ai_chat

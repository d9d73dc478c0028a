#include "screens/calls/active_call_popup.h"

#include "i18n/i18n.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/corner.h"
#include "ui/drop_shadow.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/rounded_box.h"
#include "ui/snack_bar.h"
#include "ui/tab_order.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/contact_links.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QTransform>
#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kCardWidth = 380;
// The focus policy a control of the card was made with.
const char *const kNaturalFocus = "naturalFocus";

// The header band's gradient as its style sheet paints it (from corner to
// corner of the band's box, stretched with it), for a child at `offset` in
// the band.
QBrush bandGradient(QSize band, QPoint offset, const QColor &from, const QColor &to)
{
    QLinearGradient gradient(0, 0, 1, 1);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    QBrush brush(gradient);
    brush.setTransform(QTransform::fromTranslate(-offset.x(), -offset.y()).scale(band.width(), band.height()));
    return brush;
}

// A white dot whose opacity breathes from 1 to 0.35 and back, 1.4 s each way.
// It paints its own opacity, a dozen times a second while it is on screen: an
// opacity effect would repaint the card around it at the animation's 60 Hz.
// It paints the band's gradient behind it as well, so that a frame repaints
// the dot alone and not the band, the card and the page under them.
class PulseDot final : public QWidget
{
public:
    static constexpr int kCycleMs = 2800;
    static constexpr std::chrono::milliseconds kFrame{80};

    PulseDot(QColor from, QColor to) : from_(from), to_(to)
    {
        setObjectName(QStringLiteral("activeCallPulse"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(7, 7);
        frames_.setInterval(kFrame);
        connect(&frames_, &QTimer::timeout, this, &PulseDot::step);
        clock_.start();
    }

    qreal opacity() const { return opacity_; }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        frames_.start();
    }
    void hideEvent(QHideEvent *event) override
    {
        frames_.stop();
        QWidget::hideEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (const QWidget *band = parentWidget())
            p.fillRect(rect(), bandGradient(band->size(), pos(), from_, to_));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setOpacity(opacity_);
        p.setBrush(Qt::white);
        p.drawEllipse(rect());
    }

private:
    void step()
    {
        const qreal phase = qreal(clock_.elapsed() % kCycleMs) / kCycleMs;   // 0..1 over one breath
        const qreal opacity = 1 - 0.65 * (1 - std::abs(1 - 2 * phase));
        if (std::abs(opacity - opacity_) < 0.02)
            return;
        opacity_ = opacity;
        update();
    }

    QColor from_;
    QColor to_;
    QTimer frames_;
    QElapsedTimer clock_;
    qreal opacity_ = 1;
};

// The call's running time, set once a second. It paints the colour of the
// box it sits in under its text, so a tick repaints the label alone and not
// the box, the card and the page under them.
class TickingLabel final : public QLabel
{
public:
    TickingLabel(const QString &text, QColor background) : background_(background)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setTextFormat(Qt::PlainText);
        setText(text);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter(this).fillRect(rect(), background_);
        QLabel::paintEvent(event);
    }

private:
    QColor background_;   // the box's colour when the card was made, as its style sheet has it
};

bool mayComment() { return AppState::userCan(QStringLiteral("calls.comment")) || AppState::userCan(QStringLiteral("calls.link_contact")); }

QWidget *stat(const QString &label, QLabel *value)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(mutedLabel(label, 11));
    column->addWidget(value);
    return box;
}

} // namespace

namespace active_call {

QString statusText(const QString &s)
{
    if (s.isEmpty() || s == u"completed" || s == u"ended")
        return i18n::tr("call.ended");
    if (s == u"missed" || s == u"no_answer")
        return i18n::tr("call.missed");
    if (s == u"busy")
        return i18n::tr("call.busy");
    if (s == u"failed" || s == u"cancelled")
        return i18n::tr("call.failed");
    return s;
}

} // namespace active_call

ActiveCallOverlay::ActiveCallOverlay(QWidget *parent, active_call::Timings timings)
    : QWidget(parent), timings_(timings), area_(new LiveCallsArea(this, LiveCallTimings{timings.dismiss, timings.afterSave}))
{
    setObjectName(QStringLiteral("activeCallOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ticker_.setInterval(timings_.tick);
    connect(&ticker_, &QTimer::timeout, this, &ActiveCallOverlay::updateDuration);
    connect(area_, &LiveCallsArea::changed, this, [this] {
        syncComments();
        ensureTicker();
        present();
    });
    QTimer::singleShot(0, area_, &LiveCallsArea::maybeConnect);
    // A user who gains the right later connects then.
    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, area_, &LiveCallsArea::maybeConnect);
    // The card outlives the pages: it follows a change of language itself.
    if (L10n *l10n = L10n::instance())
        connect(l10n, &L10n::changed, this, &ActiveCallOverlay::retranslate);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) {
                // Most focus changes are elsewhere in the window: only a move into or out of the card counts.
                const bool in = card_ && now && card_->isAncestorOf(now);
                if (in != keyboardIn_)
                    letKeyboardIn(in);
            });
}

// Tab reaches the card's controls only while the keyboard is in the card (the
// user clicked into it): a call coming in never draws the focus, nor Tab from
// the page, nor a focus that moves on when what had it goes.
void ActiveCallOverlay::letKeyboardIn(bool in)
{
    keyboardIn_ = in;
    if (!card_)
        return;
    for (QWidget *w : card_->findChildren<QWidget *>()) {
        // A box's viewport hands its policy on to the box it stands for.
        if (w->focusProxy())
            continue;
        QVariant natural = w->property(kNaturalFocus);
        if (!natural.isValid()) {
            natural = int(w->focusPolicy());
            w->setProperty(kNaturalFocus, natural);
        }
        const auto policy = Qt::FocusPolicy(natural.toInt());
        const Qt::FocusPolicy byClick = (policy & Qt::ClickFocus) ? Qt::ClickFocus : Qt::NoFocus;
        w->setFocusPolicy(in || !(policy & Qt::TabFocus) ? policy : byClick);
    }
}

void ActiveCallOverlay::retranslate()
{
    for (const QPointer<QPlainTextEdit> &comment : std::as_const(comments_)) {
        if (comment) {
            comment->setPlaceholderText(i18n::tr("call.commentPlaceholder"));
            comment->setAccessibleName(i18n::tr("call.commentLabel"));
        }
    }
    present();
}

ActiveCallOverlay::~ActiveCallOverlay()
{
    ticker_.stop();
    // The children go after the members: a focus leaving them finds no card to follow.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

qint64 ActiveCallOverlay::shownId() const { return shownCall().id; }

LiveCall ActiveCallOverlay::shownCall() const
{
    const QList<LiveCall> calls = area_->calls();
    return calls.isEmpty() ? LiveCall() : calls.last();
}

void ActiveCallOverlay::onEvent(const SseEvent &event)
{
    area_->onEvent(event);
    ensureTicker();
}

void ActiveCallOverlay::syncComments()
{
    QList<qint64> held;
    for (const LiveCall &call : area_->calls()) {
        held.append(call.id);
        if (comments_.contains(call.id))
            continue;
        auto *comment = new QPlainTextEdit(this);
        comment->hide();
        comment->setObjectName(QStringLiteral("callComment"));
        comment->setTabChangesFocus(true);
        comment->setPlaceholderText(i18n::tr("call.commentPlaceholder"));
        comment->setAccessibleName(i18n::tr("call.commentLabel"));
        comments_.insert(call.id, comment);
    }
    for (auto it = comments_.begin(); it != comments_.end();) {
        if (held.contains(it.key())) {
            ++it;
            continue;
        }
        if (QPlainTextEdit *comment = it.value()) {
            comment->hide();
            comment->setParent(this);
            comment->deleteLater();
        }
        it = comments_.erase(it);
    }
}

void ActiveCallOverlay::ensureTicker()
{
    const bool live = area_->anyLive();
    if (live && !ticker_.isActive())
        ticker_.start();
    else if (!live)
        ticker_.stop();
}

// ---- Actions ------------------------------------------------------------------------------------

QCoro::Task<> ActiveCallOverlay::saveComment(qint64 id)
{
    const QPointer<QPlainTextEdit> comment = comments_.value(id);
    if (!comment)
        co_return;
    QPointer self(this);
    const bool blank = comment->toPlainText().trimmed().isEmpty();
    const std::optional<QString> refusal = co_await area_->saveComment(id, comment->toPlainText());
    if (!self || blank)
        co_return;
    if (refusal)
        SnackBar::enqueue(this, *refusal);
    else if (area_->isSaved(id))
        SnackBar::enqueue(this, i18n::tr("call.saved"), std::nullopt, std::chrono::milliseconds(2000));
}

QCoro::Task<> ActiveCallOverlay::openContact(qint64 id)
{
    qint64 contact = 0;
    for (const LiveCall &call : area_->calls()) {
        if (call.id == id)
            contact = call.contactId;
    }
    if (contact != 0) {
        co_await contact_links::openCustomerCard(this, contact);
        co_return;
    }
    app_dialog::AlertOptions options;
    options.title = i18n::tr("call.notCreatedTitle");
    options.type = ConfirmType::info;
    co_await app_dialog::showAppAlert(this, i18n::tr("call.notCreatedMsg"), options);
}

QCoro::Task<> ActiveCallOverlay::close(qint64 id)
{
    QPointer self(this);
    const QPointer<QPlainTextEdit> comment = comments_.value(id);
    if (!area_->isSaved(id) && comment && !comment->toPlainText().trimmed().isEmpty()) {
        const app_dialog::ConfirmOptions options{.title = i18n::tr("call.closeUnsavedTitle")};
        const bool yes = co_await app_dialog::showAppConfirm(this, i18n::tr("call.closeUnsavedMsg"), i18n::tr("common.close"), options);
        if (!self || !yes)
            co_return;
    }
    area_->dismiss(id);
}

// ---- Building ---------------------------------------------------------------------------------

void ActiveCallOverlay::present()
{
    const QList<LiveCall> calls = area_->calls();
    // Typing into the comment while the call's status changes goes on in the
    // same box: the focus waits here while the card is rebuilt around it.
    QWidget *focus = QApplication::focusWidget();
    const bool keepKeyboard = card_ && focus && card_->isAncestorOf(focus) && !calls.isEmpty() && calls.last().id == cardId_;
    tab_order::KeptFocus kept;
    if (keepKeyboard) {
        kept.note(card_);
        setFocus(Qt::OtherFocusReason);
    }
    if (card_) {
        // The comment boxes outlive the card that lent them.
        for (const QPointer<QPlainTextEdit> &comment : std::as_const(comments_)) {
            if (comment && comment->parent() != this) {
                comment->hide();
                comment->setParent(this);
            }
        }
        card_->hide();
        card_->deleteLater();
        card_ = nullptr;
        cardId_ = 0;
    }
    if (calls.isEmpty()) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Hidden, not only emptied: the page repaints where the card stood,
        // and nothing of the overlay stays between it and the keyboard.
        hide();
        setProperty(corner::kCardSizeProperty, QSize());
        return;
    }
    show();
    const LiveCall &data = calls.last();
    const qint64 id = data.id;
    cardId_ = id;
    const bool ended = data.ended();
    const bool saved = area_->isSaved(id);

    card_ = ui::roundedBox(QStringLiteral("activeCallCard"), T::card, T::border, 14, this);
    card_->setFixedWidth(kCardWidth);
    auto *column = new QVBoxLayout(card_);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(8);
    column->addWidget(buildHeader(data, ended, id));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(14, 4, 14, 0);
    body->setSpacing(8);
    auto *nameRow = ui::rowIn(body);
    const qint64 contact = data.contactId;
    const QString &name = data.contactName;
    QLabel *nameLabel = plainLabel(name.isEmpty() ? i18n::tr("call.unknown") : name, 15, QFont::DemiBold);
    nameLabel->setObjectName(QStringLiteral("activeCallName"));
    nameRow->addWidget(nameLabel, 1);
    if (contact == 0 || data.contactIsNew) {
        QLabel *badge = plainLabel(i18n::tr("call.newLead"), 11, QFont::DemiBold);
        badge->setObjectName(QStringLiteral("activeCallNewLead"));
        badge->setStyleSheet(QStringLiteral("QLabel { color: #92400E; background: #FEF3C7; border-radius: 6px; padding: 2px 8px; }"));
        nameRow->addWidget(badge);
    }
    QLabel *number = plainLabel(data.number, 13);
    number->setObjectName(QStringLiteral("activeCallNumber"));
    number->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    body->addWidget(number);

    auto *stats = new QFrame;
    stats->setObjectName(QStringLiteral("activeCallStats"));
    stats->setStyleSheet(QStringLiteral("#activeCallStats { background: %1; border-radius: 8px; }").arg(theme::css(T::field)));
    auto *statRow = new QHBoxLayout(stats);
    duration_ = new TickingLabel(data.elapsed(QDateTime::currentDateTime()), T::field);
    duration_->setFont(theme::font(14, QFont::DemiBold));
    duration_->setObjectName(QStringLiteral("activeCallDuration"));
    statRow->addWidget(stat(i18n::tr("call.duration"), duration_), 1);
    QLabel *statusValue = plainLabel(ended ? active_call::statusText(data.callStatus) : i18n::tr("call.inProgress"), 14, QFont::DemiBold);
    statusValue->setObjectName(QStringLiteral("activeCallStatus"));
    statRow->addWidget(stat(i18n::tr("call.status"), statusValue), 1);
    body->addWidget(stats);

    const bool comment = mayComment() && comments_.value(id);
    BusyButton *save = nullptr;
    QPointer<QPlainTextEdit> edit;
    if (comment) {
        QLabel *label = mutedLabel(i18n::tr("call.commentLabel"), 12);
        label->setWordWrap(true);
        body->addWidget(label);
        edit = comments_.value(id);
        edit->setParent(card_);
        const int line = edit->fontMetrics().lineSpacing();
        edit->setMinimumHeight(line * 2 + 14);
        edit->setMaximumHeight(line * 5 + 14);
        edit->setReadOnly(saved);
        edit->show();
        body->addWidget(edit);
    }
    auto *buttons = ui::rowIn(body, 8);
    auto *open = new QPushButton(icons::icon(QStringLiteral("person"), &T::text), i18n::tr("call.openContact"));
    open->setObjectName(QStringLiteral("activeCallOpenContact"));
    // Outlined beside the filled save, and as high: one pixel of border less padding.
    open->setProperty("variant", QStringLiteral("outlined"));
    open->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 11px; }"));
    connect(open, &QPushButton::clicked, this, [this, id] { utils::detached(openContact(id), "caller's card"); });
    buttons->addWidget(open, 1);
    if (comment) {
        save = new BusyButton(QStringLiteral("activeCallSave"), 14);
        save->setLabel(i18n::tr(saved ? "call.saved" : "call.save"));
        save->setLeadingIcon(saved ? QStringLiteral("check") : QStringLiteral("save"));
        save->setAccessibleName(i18n::tr(saved ? "call.saved" : "call.save"));
        save->setBusy(area_->isSaving(id));
        save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 7px 12px; }")
                                .arg(saved ? theme::css(palette::green) : QStringLiteral("#3B82F6")));
        const QPointer<LiveCallsArea> area(area_);
        const auto follow = [save, area, edit, id] {
            save->setEnabled(area && !area->isSaving(id) && !area->isSaved(id) && edit && !edit->toPlainText().trimmed().isEmpty());
        };
        follow();
        connect(edit, &QPlainTextEdit::textChanged, save, follow);
        connect(save, &QPushButton::clicked, this, [this, id] { utils::detached(saveComment(id), "call comment"); });
        buttons->addWidget(save, 1);
        // Long captions (Armenian, Russian) do not fit side by side in the card: one under the other.
        if (open->sizeHint().width() + save->sizeHint().width() + buttons->spacing() > kCardWidth - 28)
            buttons->setDirection(QBoxLayout::TopToBottom);
    }
    // Only the other calls still ringing or talking are more calls: an ended
    // one beneath the shown card leaves on its own.
    const auto others = std::count_if(calls.cbegin(), calls.cend() - 1, [](const LiveCall &call) { return !call.ended(); });
    if (others > 0) {
        QLabel *more = mutedLabel(u'+' + QString::number(others) + u' ' + i18n::tr("call.moreCalls"), 12);
        more->setObjectName(QStringLiteral("activeCallMore"));
        body->addWidget(more);
    }
    column->addLayout(body);
    // Tab walks the card as it reads (close, comment, open, save), once all are in it.
    QWidget *closeButton = card_->findChild<QWidget *>(QStringLiteral("activeCallClose"));
    QWidget::setTabOrder(closeButton, edit ? static_cast<QWidget *>(edit.data()) : open);
    if (edit)
        QWidget::setTabOrder(edit, open);
    if (save)
        QWidget::setTabOrder(open, save);
    letKeyboardIn(keepKeyboard);
    card_->show();
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    placeCard();
    if (keepKeyboard) {
        kept.restore(card_);
        // What had it is gone (a save that ended): the card's first control.
        const QList<QWidget *> stops = tab_order::stopsIn(card_);
        if (QApplication::focusWidget() == this && !stops.isEmpty())
            stops.first()->setFocus(Qt::OtherFocusReason);
    }
}

QWidget *ActiveCallOverlay::buildHeader(const LiveCall &data, bool ended, qint64 id)
{
    const bool out = data.outgoing();
    const QColor from = ended ? palette::grey : out ? QColor::fromRgb(0x3B82F6) : palette::green;
    const QColor to = ended ? QColor::fromRgb(0x4B5563) : out ? QColor::fromRgb(0x6366F1) : QColor::fromRgb(0x16A34A);
    auto *band = new QFrame;
    band->setObjectName(QStringLiteral("activeCallHeader"));
    band->setStyleSheet(QStringLiteral("#activeCallHeader { border-top-left-radius: 14px; border-top-right-radius: 14px;"
                                       " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
                            .arg(from.name(), to.name()));
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(14, 12, 8, 12);
    auto *badge = new QLabel;
    badge->setFixedSize(32, 32);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,255,255,51); border-radius: 16px; }"));
    const QString icon = ended ? QStringLiteral("call_end") : out ? QStringLiteral("call_made") : QStringLiteral("call_received");
    badge->setPixmap(icons::icon(icon, QColor(Qt::white)).pixmap(18, 18));
    row->addWidget(badge);
    auto *texts = ui::columnIn(row, 2, 1);
    const QString &s = data.callStatus;
    const char *title = !ended ? (out ? "call.outgoing" : "call.incoming") : (s == u"missed" || s == u"no_answer") ? "call.missedCall" : "call.callEnded";
    QLabel *titleLabel = plainLabel(i18n::tr(title), 14, QFont::DemiBold);
    titleLabel->setObjectName(QStringLiteral("activeCallTitle"));
    titleLabel->setStyleSheet(QStringLiteral("color: white;"));
    texts->addWidget(titleLabel);
    if (!ended) {
        auto *live = ui::rowIn(texts, 6);
        live->addWidget(new PulseDot(from, to));
        QLabel *state = plainLabel(i18n::tr("call.inProgress"), 12);
        state->setStyleSheet(QStringLiteral("color: rgba(255,255,255,217);"));
        live->addWidget(state);
        live->addStretch();
    }
    auto *closeButton = new QToolButton;
    closeButton->setObjectName(QStringLiteral("activeCallClose"));
    closeButton->setIcon(icons::icon(QStringLiteral("close"), QColor(Qt::white)));
    closeButton->setAutoRaise(true);
    closeButton->setToolTip(i18n::tr("common.close"));
    closeButton->setAccessibleName(i18n::tr("common.close"));
    connect(closeButton, &QToolButton::clicked, this, [this, id] { utils::detached(close(id), "call card close"); });
    row->addWidget(closeButton);
    return band;
}

void ActiveCallOverlay::placeCard()
{
    if (!card_)
        return;
    card_->adjustSize();
    // Above the assistant's button: neither covers the other, and the strip
    // along the bottom edge (a page's send button) stays free.
    const QSize size(kCardWidth, card_->sizeHint().height());
    card_->setGeometry(corner::cardRect(this->size(), size));
    // The page beneath makes room for it: the card covers none of its controls.
    if (property(corner::kCardSizeProperty).toSize() != size)
        setProperty(corner::kCardSizeProperty, size);
    // Clicks outside the card reach the page. The shell keeps the overlays'
    // order and the modal routes above them: the card never raises itself.
    setMask(QRegion(card_->geometry().adjusted(-2, -2, 2, 8)));
}

void ActiveCallOverlay::updateDuration()
{
    if (duration_ && area_->count() > 0)
        duration_->setText(shownCall().elapsed(QDateTime::currentDateTime()));
}

// The card's shadow, painted under it once per change of the card; the
// mask keeps it to a few pixels around the card.
void ActiveCallOverlay::paintEvent(QPaintEvent *event)
{
    if (!card_ || !card_->isVisible())
        return;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    drop_shadow::paint(painter, card_->geometry());
}

void ActiveCallOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCard();
}


#include "screens/calls/active_call_popup.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/customers/customer_card.h"
#include "services/realtime.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/busy_button.h"
#include "ui/drop_shadow.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int kCardWidth = 380;
constexpr int kMargin = 24;

// A white dot whose opacity breathes from 1 to 0.35 and back, 1.4 s each way.
// It paints its own opacity, a dozen times a second while it is on screen: an
// opacity effect would repaint the card around it at the animation's 60 Hz.
class PulseDot final : public QWidget
{
public:
    static constexpr int kCycleMs = 2800;
    static constexpr std::chrono::milliseconds kFrame{80};

    explicit PulseDot(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("activeCallPulse"));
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

    QTimer frames_;
    QElapsedTimer clock_;
    qreal opacity_ = 1;
};

QString status(const Json &data) { return models::asString(models::member(data, "call_status")); }
qint64 idOf(const Json &data) { return models::asInt(models::member(data, "id")); }
bool outgoing(const Json &data) { return models::asString(models::member(data, "direction")) == u"outbound"; }
bool mayView() { return AppState::userCan(QStringLiteral("calls.view_all")) || AppState::userCan(QStringLiteral("calls.view_own")); }
bool mayComment() { return AppState::userCan(QStringLiteral("calls.comment")) || AppState::userCan(QStringLiteral("calls.link_contact")); }

QString numberOf(const Json &data)
{
    const Json &to = models::member(data, "phone_to");
    const QString number = outgoing(data) && !to.is_null() ? models::asString(to) : models::asString(models::member(data, "phone_from"));
    return number.isEmpty() ? QStringLiteral("—") : number;
}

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

bool isFinal(const QString &s)
{
    static const QStringList final{QStringLiteral("completed"), QStringLiteral("missed"), QStringLiteral("failed"), QStringLiteral("busy"),
                                   QStringLiteral("no_answer"), QStringLiteral("cancelled"), QStringLiteral("ended")};
    return final.contains(s);
}

bool looksLikeRealCallEvent(const Json &data)
{
    for (const char *key : {"direction", "phone_from", "phone_to", "started_at", "event_type", "call_status"}) {
        if (!models::asString(models::member(data, key)).isEmpty())
            return true;
    }
    return false;
}

QString elapsed(const Json &data, const QDateTime &now)
{
    const std::optional<QDateTime> started = models::asDate(models::member(data, "started_at"));
    if (!started)
        return {};
    qint64 secs = models::asInt(models::member(data, "call_duration_seconds"));
    if (!isFinal(status(data)) || secs < 1)
        secs = started->toLocalTime().secsTo(now);
    secs = std::max<qint64>(secs, 0);
    return QStringLiteral("%1:%2").arg(secs / 60, 2, 10, QLatin1Char('0')).arg(secs % 60, 2, 10, QLatin1Char('0'));
}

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

struct ActiveCallOverlay::Entry {
    Json callData;
    QPointer<QPlainTextEdit> comment;   // a child of the overlay, lent to the card that shows it
    bool saving = false;
    bool saved = false;
    std::unique_ptr<QTimer> dismissTimer;

    qint64 id() const { return idOf(callData); }
    bool ended() const { return active_call::isFinal(status(callData)); }
};

ActiveCallOverlay::ActiveCallOverlay(QWidget *parent, active_call::Timings timings) : QWidget(parent), timings_(timings)
{
    setObjectName(QStringLiteral("activeCallOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ticker_.setInterval(timings_.tick);
    connect(&ticker_, &QTimer::timeout, this, &ActiveCallOverlay::updateDuration);
    QTimer::singleShot(0, this, &ActiveCallOverlay::maybeConnect);
    // A user who gains the right later connects then.
    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, &ActiveCallOverlay::maybeConnect);
}

ActiveCallOverlay::~ActiveCallOverlay()
{
    if (sse_)
        sse_->dispose();
    ticker_.stop();
    calls_.clear();
}

qint64 ActiveCallOverlay::shownId() const { return calls_.isEmpty() ? 0 : calls_.last()->id(); }
Json ActiveCallOverlay::shownData() const { return calls_.isEmpty() ? Json::object() : calls_.last()->callData; }

void ActiveCallOverlay::maybeConnect()
{
    if (sse_ || !mayView())
        return;
    sse_ = new SseConnection(QStringLiteral("/sse/calls"), this);
    connect(sse_, &SseConnection::eventReceived, this, &ActiveCallOverlay::onEvent);
    sse_->connectToServer();
}

ActiveCallOverlay::EntryPtr ActiveCallOverlay::find(qint64 id) const
{
    for (const EntryPtr &entry : calls_) {
        if (entry->id() == id)
            return entry;
    }
    return nullptr;
}

void ActiveCallOverlay::onEvent(const SseEvent &event)
{
    const bool isNew = event.event == u"call_new";
    if (!isNew && event.event != u"call_updated")
        return;
    const qint64 id = idOf(event.data);
    if (id == 0 || dismissed_.contains(id))
        return;
    EntryPtr entry = find(id);
    if (entry) {
        if (event.data.is_object()) {
            for (auto it = event.data.begin(); it != event.data.end(); ++it)
                entry->callData[it.key()] = it.value();
        }
    } else if (!isNew && (!active_call::looksLikeRealCallEvent(event.data) || active_call::isFinal(status(event.data)))) {
        ensureTicker();
        return;
    } else {
        entry = std::make_shared<Entry>();
        entry->callData = event.data.is_object() ? event.data : Json::object();
        entry->comment = new QPlainTextEdit(this);
        entry->comment->hide();
        entry->comment->setObjectName(QStringLiteral("callComment"));
        entry->comment->setPlaceholderText(i18n::tr("call.commentPlaceholder"));
        entry->comment->setAccessibleName(i18n::tr("call.commentLabel"));
        calls_.append(entry);
    }
    if (entry->ended())
        scheduleDismiss(entry);
    ensureTicker();
    present();
}

void ActiveCallOverlay::ensureTicker()
{
    const bool live = std::any_of(calls_.cbegin(), calls_.cend(), [](const EntryPtr &e) { return !e->ended(); });
    if (live && !ticker_.isActive())
        ticker_.start();
    else if (!live)
        ticker_.stop();
}

void ActiveCallOverlay::scheduleDismiss(const EntryPtr &entry)
{
    if (entry->dismissTimer)
        return;
    entry->dismissTimer = std::make_unique<QTimer>();
    entry->dismissTimer->setSingleShot(true);
    const std::weak_ptr<Entry> weak = entry;
    connect(entry->dismissTimer.get(), &QTimer::timeout, this, [this, weak] {
        if (EntryPtr e = weak.lock())
            remove(e);
    });
    entry->dismissTimer->start(timings_.dismiss);
}

void ActiveCallOverlay::remove(const EntryPtr &entry)
{
    if (!calls_.contains(entry))
        return;
    dismissed_.append(entry->id());
    while (dismissed_.size() > active_call::kMaxDismissed)
        dismissed_.removeFirst();
    calls_.removeOne(entry);
    if (entry->comment) {
        entry->comment->hide();
        entry->comment->setParent(this);
        entry->comment->deleteLater();
    }
    // Its timer may be the one calling: let it go after this turn.
    if (entry->dismissTimer)
        entry->dismissTimer.release()->deleteLater();
    ensureTicker();
    present();
}

// ---- Actions ------------------------------------------------------------------------------------

QCoro::Task<> ActiveCallOverlay::saveComment(EntryPtr entry)
{
    const QString text = entry->comment->toPlainText().trimmed();
    // A blank comment is nothing to store.
    if (entry->saving || text.isEmpty())
        co_return;
    QPointer self(this);
    entry->saving = true;
    present();
    Json body = Json::object();
    body["comment"] = text;
    try {
        const Json reply = co_await ApiClient::instance().post(QStringLiteral("/calls/") + QString::number(entry->id()) + QStringLiteral("/comment"), body);
        const Json &data = models::member(reply, "data");
        if (data.is_object()) {
            const qint64 contact = models::asInt(models::member(data, "contact_id"));
            if (contact != 0)
                entry->callData["contact_id"] = contact;
        }
    } catch (const ApiException &e) {
        if (!self)
            co_return;
        entry->saving = false;
        present();
        SnackBar::enqueue(this, e.error);
        co_return;
    }
    if (!self)
        co_return;
    entry->saving = false;
    entry->saved = true;
    present();
    SnackBar::enqueue(this, i18n::tr("call.saved"), std::nullopt, std::chrono::milliseconds(2000));
    const std::weak_ptr<Entry> weak = entry;
    QTimer::singleShot(timings_.afterSave, this, [this, weak] {
        if (EntryPtr e = weak.lock())
            remove(e);
    });
}

QCoro::Task<> ActiveCallOverlay::openContact(EntryPtr entry)
{
    const qint64 contact = models::asInt(models::member(entry->callData, "contact_id"));
    if (contact != 0) {
        co_await customer_card::open(this, contact);
        co_return;
    }
    app_dialog::AlertOptions options;
    options.title = i18n::tr("call.notCreatedTitle");
    options.type = ConfirmType::info;
    co_await app_dialog::showAppAlert(this, i18n::tr("call.notCreatedMsg"), options);
}

QCoro::Task<> ActiveCallOverlay::close(EntryPtr entry)
{
    QPointer self(this);
    if (!entry->saved && !entry->comment->toPlainText().trimmed().isEmpty()) {
        app_dialog::ConfirmOptions options;
        options.title = i18n::tr("call.closeUnsavedTitle");
        options.cancelText = i18n::tr("common.cancel");
        options.type = ConfirmType::warning;
        const bool yes = co_await app_dialog::showAppConfirm(this, i18n::tr("call.closeUnsavedMsg"), i18n::tr("common.close"), options);
        if (!self || !yes)
            co_return;
    }
    remove(entry);
}

// ---- Building ---------------------------------------------------------------------------------

void ActiveCallOverlay::present()
{
    if (card_) {
        // The comment boxes outlive the card that lent them.
        for (const EntryPtr &e : std::as_const(calls_)) {
            if (e->comment && e->comment->parent() != this) {
                e->comment->hide();
                e->comment->setParent(this);
            }
        }
        card_->hide();
        card_->deleteLater();
        card_ = nullptr;
    }
    if (calls_.isEmpty()) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        clearMask();
        return;
    }
    const EntryPtr entry = calls_.last();
    const Json &data = entry->callData;
    const bool ended = entry->ended();

    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("activeCallCard"));
    card_->setFixedWidth(kCardWidth);
    card_->setStyleSheet(QStringLiteral("#activeCallCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                             .arg(theme::css(T::card), theme::css(T::border)));
    auto *column = new QVBoxLayout(card_);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(8);
    column->addWidget(buildHeader(data, ended, entry));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(14, 4, 14, 0);
    body->setSpacing(8);
    auto *nameRow = new QHBoxLayout;
    const qint64 contact = models::asInt(models::member(data, "contact_id"));
    const QString name = contact != 0 ? models::asString(models::member(data, "contact_name")).trimmed() : QString();
    QLabel *nameLabel = plainLabel(name.isEmpty() ? i18n::tr("call.unknown") : name, 15, QFont::DemiBold);
    nameLabel->setObjectName(QStringLiteral("activeCallName"));
    nameRow->addWidget(nameLabel, 1);
    if (contact == 0 || models::asBool(models::member(data, "contact_is_new"))) {
        QLabel *badge = plainLabel(i18n::tr("call.newLead"), 11, QFont::DemiBold);
        badge->setObjectName(QStringLiteral("activeCallNewLead"));
        badge->setStyleSheet(QStringLiteral("QLabel { color: #92400E; background: #FEF3C7; border-radius: 6px; padding: 2px 8px; }"));
        nameRow->addWidget(badge);
    }
    body->addLayout(nameRow);
    QLabel *number = plainLabel(numberOf(data), 13);
    number->setObjectName(QStringLiteral("activeCallNumber"));
    number->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    body->addWidget(number);

    auto *stats = new QFrame;
    stats->setObjectName(QStringLiteral("activeCallStats"));
    stats->setStyleSheet(QStringLiteral("#activeCallStats { background: %1; border-radius: 8px; }").arg(theme::css(T::field)));
    auto *statRow = new QHBoxLayout(stats);
    duration_ = plainLabel(active_call::elapsed(data, QDateTime::currentDateTime()), 14, QFont::DemiBold);
    duration_->setObjectName(QStringLiteral("activeCallDuration"));
    statRow->addWidget(stat(i18n::tr("call.duration"), duration_), 1);
    QLabel *statusValue = plainLabel(ended ? active_call::statusText(status(data)) : i18n::tr("call.inProgress"), 14, QFont::DemiBold);
    statusValue->setObjectName(QStringLiteral("activeCallStatus"));
    statRow->addWidget(stat(i18n::tr("call.status"), statusValue), 1);
    body->addWidget(stats);

    const bool comment = mayComment();
    BusyButton *save = nullptr;
    if (comment) {
        QLabel *label = mutedLabel(i18n::tr("call.commentLabel"), 12);
        label->setWordWrap(true);
        body->addWidget(label);
        QPlainTextEdit *edit = entry->comment;
        edit->setParent(card_);
        const int line = edit->fontMetrics().lineSpacing();
        edit->setMinimumHeight(line * 2 + 14);
        edit->setMaximumHeight(line * 5 + 14);
        edit->setReadOnly(entry->saved);
        edit->show();
        body->addWidget(edit);
    }
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *open = new QPushButton(icons::icon(QStringLiteral("person"), &T::text), i18n::tr("call.openContact"));
    open->setObjectName(QStringLiteral("activeCallOpenContact"));
    const std::weak_ptr<Entry> weak = entry;
    connect(open, &QPushButton::clicked, this, [this, weak] {
        if (EntryPtr e = weak.lock())
            utils::detached(openContact(e), "caller's card");
    });
    buttons->addWidget(open, 1);
    if (comment) {
        save = new BusyButton(QStringLiteral("activeCallSave"), 14);
        save->setLabel(i18n::tr(entry->saved ? "call.saved" : "call.save"));
        save->setLeadingIcon(entry->saved ? QStringLiteral("check") : QStringLiteral("save"));
        save->setAccessibleName(i18n::tr(entry->saved ? "call.saved" : "call.save"));
        save->setBusy(entry->saving);
        save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 7px 12px; }")
                                .arg(entry->saved ? theme::css(palette::green) : QStringLiteral("#3B82F6")));
        const auto follow = [save, weak] {
            const EntryPtr e = weak.lock();
            save->setEnabled(e && !e->saving && !e->saved && !e->comment->toPlainText().trimmed().isEmpty());
        };
        follow();
        connect(entry->comment.data(), &QPlainTextEdit::textChanged, save, follow);
        connect(save, &QPushButton::clicked, this, [this, weak] {
            if (EntryPtr e = weak.lock())
                utils::detached(saveComment(e), "call comment");
        });
        buttons->addWidget(save, 1);
        // Long captions (Armenian, Russian) do not fit side by side in the card: one under the other.
        if (open->sizeHint().width() + save->sizeHint().width() + buttons->spacing() > kCardWidth - 28)
            buttons->setDirection(QBoxLayout::TopToBottom);
    }
    body->addLayout(buttons);
    if (calls_.size() > 1) {
        QLabel *more = mutedLabel(u'+' + QString::number(calls_.size() - 1) + u' ' + i18n::tr("call.moreCalls"), 12);
        more->setObjectName(QStringLiteral("activeCallMore"));
        body->addWidget(more);
    }
    column->addLayout(body);
    card_->show();
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    placeCard();
}

QWidget *ActiveCallOverlay::buildHeader(const Json &data, bool ended, const EntryPtr &entry)
{
    const bool out = outgoing(data);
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
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString s = status(data);
    const char *title = !ended ? (out ? "call.outgoing" : "call.incoming") : (s == u"missed" || s == u"no_answer") ? "call.missedCall" : "call.callEnded";
    QLabel *titleLabel = plainLabel(i18n::tr(title), 14, QFont::DemiBold);
    titleLabel->setObjectName(QStringLiteral("activeCallTitle"));
    titleLabel->setStyleSheet(QStringLiteral("color: white;"));
    texts->addWidget(titleLabel);
    if (!ended) {
        auto *live = new QHBoxLayout;
        live->setSpacing(6);
        live->addWidget(new PulseDot);
        QLabel *state = plainLabel(i18n::tr("call.inProgress"), 12);
        state->setStyleSheet(QStringLiteral("color: rgba(255,255,255,217);"));
        live->addWidget(state);
        live->addStretch();
        texts->addLayout(live);
    }
    row->addLayout(texts, 1);
    auto *closeButton = new QToolButton;
    closeButton->setObjectName(QStringLiteral("activeCallClose"));
    closeButton->setIcon(icons::icon(QStringLiteral("close"), QColor(Qt::white)));
    closeButton->setAutoRaise(true);
    closeButton->setToolTip(i18n::tr("common.close"));
    closeButton->setAccessibleName(i18n::tr("common.close"));
    const std::weak_ptr<Entry> weak = entry;
    connect(closeButton, &QToolButton::clicked, this, [this, weak] {
        if (EntryPtr e = weak.lock())
            utils::detached(close(e), "call card close");
    });
    row->addWidget(closeButton);
    return band;
}

void ActiveCallOverlay::placeCard()
{
    if (!card_)
        return;
    card_->adjustSize();
    const QSize size(kCardWidth, card_->sizeHint().height());
    card_->setGeometry(QRect(QPoint(width() - kMargin - size.width(), height() - kMargin - size.height()), size));
    // Clicks outside the card reach the page.
    setMask(QRegion(card_->geometry().adjusted(-2, -2, 2, 8)));
    // Over the other corner overlays (the assistant's button), so none covers the card's buttons.
    raise();
}

void ActiveCallOverlay::updateDuration()
{
    if (duration_ && !calls_.isEmpty())
        duration_->setText(active_call::elapsed(calls_.last()->callData, QDateTime::currentDateTime()));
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


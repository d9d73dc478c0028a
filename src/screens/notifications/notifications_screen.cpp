/*
 * Shows the notifications as cards grouped by local day and lets the user open, mark, dismiss or
 * change them. The rows live in the area object: an action here awaits a call on it and shows a
 * returned failure as a snack bar, while its changed signal runs rebuild, which replaces the whole
 * list. Cards therefore keep a row's key, never a pointer to the row. A click opens the detail
 * dialog, which changes nothing itself: it closes with a string that openDetail turns into a
 * status change or a page request.
 */
#include "screens/notifications/notifications_screen.h"

#include "api/api_exception.h"
#include "areas/notifications/notifications_area.h"
#include "i18n/i18n.h"
#include "services/desktop_events.h"
#include "theme.h"
#include "ui/accessible_control.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/glyph.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/rounded_box.h"
#include "ui/snack_bar.h"
#include "ui/responsive.h"
#include "widgets/page_head.h"
#include "widgets/pill.h"
#include "widgets/status_view.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <memory>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <functional>

Q_LOGGING_CATEGORY(lcNotifications, "kelo.notifications", QtWarningMsg)

namespace {

// Both strings are a private protocol between the detail dialog, which closes its route with them,
// and openDetail, which reads them back; change the two sides together.
const QString kStatusPrefix = QStringLiteral("status:");
const QString kViewChoice = QStringLiteral("view");

const QColor kBlue = QColor::fromRgba(0xFF3B82F6);
const QColor kGreen = QColor::fromRgba(0xFF10B981);
const QColor kCyan = QColor::fromRgba(0xFF06B6D4);
const QColor kPink = QColor::fromRgba(0xFFEC4899);
const QColor kTeal = QColor::fromRgba(0xFF14B8A6);
const QColor kDoneGreen = QColor::fromRgba(0xFF22C55E);

constexpr int kListMaxWidth = 860;
constexpr int kDetailMaxWidth = 460;
constexpr int kDragStart = 8;                 // px of leftward drag before a row follows the pointer
constexpr double kDismissFraction = 0.4;      // of the row's width, to delete on release
constexpr int kSlideOutMs = 160;

// ---- Channel and status tables -------------------------------------------------

QString channelIcon(const QString &channel)
{
    // Built once, on the first call. A channel with no entry gets the event_note icon, so a new
    // channel code still shows something.
    static const QHash<QString, QString> icons = {
        {QStringLiteral("email"), QStringLiteral("mail")},
        {QStringLiteral("sms"), QStringLiteral("sms")},
        {QStringLiteral("phone"), QStringLiteral("call")},
        {QStringLiteral("whatsapp"), QStringLiteral("forum")},
        {QStringLiteral("viber"), QStringLiteral("forum")},
        {QStringLiteral("telegram"), QStringLiteral("forum")},
        {QStringLiteral("messenger"), QStringLiteral("forum")},
        {QStringLiteral("instagram"), QStringLiteral("public")},
        {QStringLiteral("twitter"), QStringLiteral("public")},
        {QStringLiteral("linkedin"), QStringLiteral("public")},
        {QStringLiteral("website_chat"), QStringLiteral("language")},
        {QStringLiteral("system"), QStringLiteral("notifications")},
    };
    return icons.value(channel, QStringLiteral("event_note"));
}

QColor channelColor(const QString &channel)
{
    // The table is filled once and keeps the colours it was given then, so only colours that may
    // stay fixed belong in it.
    static const QHash<QString, QColor> colors = {
        {QStringLiteral("email"), kBlue},         {QStringLiteral("sms"), kGreen},
        {QStringLiteral("phone"), kCyan},         {QStringLiteral("whatsapp"), palette::violet},
        {QStringLiteral("viber"), palette::violet},       {QStringLiteral("telegram"), palette::violet},
        {QStringLiteral("messenger"), palette::violet},   {QStringLiteral("instagram"), kPink},
        {QStringLiteral("twitter"), kPink},       {QStringLiteral("linkedin"), kPink},
        {QStringLiteral("website_chat"), kTeal},
    };
    // Kept out of the static table so that T::accent is read on every call instead of being frozen
    // at its first value.
    if (channel == u"system")
        return T::accent;
    return colors.value(channel, palette::amber);
}

QColor statusColor(const QString &status)
{
    if (status == u"completed")
        return kDoneGreen;
    if (status == u"in_progress")
        return T::accent;
    if (status == u"cancelled")
        return T::muted;
    if (status == u"rejected")
        return palette::red;
    // Pending ends here, and so does a status code not listed above.
    return palette::amber;
}

QString statusLabel(const QString &status) { return i18n::codeLabel(QStringLiteral("notifp.status."), status); }

// The channel's name; the communication log's name of a channel the notifications
// have none for, else the channel in readable form.
QString channelName(const QString &channel)
{
    return i18n::trOr(QStringLiteral("channel.") + channel, i18n::codeLabel(QStringLiteral("comm.ch."), channel));
}

// ---- Days ----------------------------------------------------------------------

QString dateKey(const QDateTime &local) { return local.date().toString(QStringLiteral("yyyy-MM-dd")); }

// ---- The desktop integration -----------------------------------------------------

// Asks the shell for a page; the shell checks the user may open it.
void requestPage(const QString &pageId)
{
    DesktopEvents::instance().setRequestedPage(pageId);
}

// ---- Small widgets ---------------------------------------------------------------

// A rounded square (or a circle) in the colour at 12 %, holding the icon in the
// colour; optionally an accent dot on its top end corner.
class IconChip final : public QWidget
{
public:
    // The properties repeat what is painted, so the icon, colour and dot can be read from outside
    // although the chip has no child widgets.
    IconChip(QString icon, QColor color, int size, int iconSize, bool round = false, bool dot = false)
        : icon_(std::move(icon)), color_(color), iconSize_(iconSize), round_(round), dot_(dot)
    {
        setFixedSize(size, size);
        setProperty("icon", icon_);
        setProperty("color", color_);
        setProperty("dot", dot_);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        // The corner grows with the chip: 40 px wide gives 12.8. A round chip takes half its
        // width, 36 for 72 px, which makes the rounded square a full circle.
        const double radius = round_ ? box.width() / 2 : 0.32 * box.width();
        QPainterPath shape;
        shape.addRoundedRect(box, radius, radius);
        p.fillPath(shape, theme::withOpacity(color_, 0.12));
        const QRectF glyph((box.width() - iconSize_) / 2, (box.height() - iconSize_) / 2, iconSize_, iconSize_);
        icons::paint(p, glyph, icon_, color_);
        if (dot_) {
            // The outline in the card's colour cuts the dot off from the chip behind it. On a 40
            // px chip the dot spans x 30 to 39 and y 1 to 10, so it stays inside the widget and
            // isn't clipped.
            p.setPen(QPen(T::card, 1.5));
            p.setBrush(T::accent);
            p.drawEllipse(QRectF(box.right() - 10, box.top() + 1, 9, 9));
        }
    }

private:
    QString icon_;
    QColor color_;
    int iconSize_;
    bool round_;
    bool dot_;
};

// A row of the list. It paints the card itself and lays its content over it;
// a swipeable row follows a leftward drag over a red delete background and is
// deleted when let go past a share of its width (or with the Delete key).
class NotifCard final : public QWidget
{
public:
    // The card takes over the content widget and has no layout for it: placeContent sets its
    // geometry by hand, because a layout would pull it back while it is being swiped.
    NotifCard(QWidget *content, bool unread, bool swipeable, std::function<void()> onOpen,
              std::function<void()> onDismiss)
        : content_(content), unread_(unread), swipeable_(swipeable), onOpen_(std::move(onOpen)),
          onDismiss_(std::move(onDismiss))
    {
        content_->setParent(this);
        // Clicks and drags belong to the card, not to the labels on it.
        content_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Makes Qt send the hover events that event() turns into repaints.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(theme::clickCursor(true));
        // The height is fixed to the size hint, so the list column can stretch a card sideways
        // only.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setProperty("unread", unread_);
        setProperty("swipeable", swipeable_);
        // Assistive tools see the card as a button, and pressing it there runs the same callback
        // as a click.
        AccessibleControl::attach(this, AccessibleControl::Role::button, [this] { onOpen_(); });
    }

    QSize sizeHint() const override { return content_->sizeHint(); }
    // A minimum width of 0 lets the list get narrower than the content's own hint; the height may
    // not shrink, or the texts would be cut.
    QSize minimumSizeHint() const override { return {0, content_->sizeHint().height()}; }

protected:
    // Goes through placeContent, so a resize in the middle of a swipe keeps the current offset.
    void resizeEvent(QResizeEvent *) override { placeContent(); }

    bool event(QEvent *event) override
    {
        // paintHover reads the hover state only while painting, so entering and leaving must each
        // ask for a repaint.
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
            update();
        return QWidget::event(event);
    }

    // The border shows the focus, so it has to be redrawn when the focus comes or goes.
    void focusInEvent(QFocusEvent *) override { update(); }
    void focusOutEvent(QFocusEvent *) override { update(); }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Enter and Space open it, as every clickable card (ui/enter_key.h).
        if (event->key() == Qt::Key_Delete && swipeable_)
            onDismiss_();
        else
            QWidget::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // A card that is already sliding out takes no new press; otherwise it could be opened or
        // dragged again while its dismissal is under way.
        if (event->button() != Qt::LeftButton || sliding_)
            return QWidget::mousePressEvent(event);
        // pressed_ arms the gesture, moved_ rules out a click, and dragging_ means the row follows
        // the pointer. All start afresh with each press, so nothing carries over from the last
        // one.
        pressed_ = true;
        moved_ = false;
        dragging_ = false;
        pressAt_ = event->position();
        update();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!pressed_)
            return;
        // Measured in the card's own coordinates. During a swipe only the content and the painted
        // face move, not the card, so the distance isn't distorted by its own effect.
        const QPointF delta = event->position() - pressAt_;
        // A press that wandered off is a drag, not a click.
        if (delta.manhattanLength() > kDragStart)
            moved_ = true;
        // Needs more than 8 px to the left and, once set, stays set until release. A press that
        // wanders 5 px right and 4 px down adds up to 9, so it is no click, but it isn't a swipe
        // either.
        if (swipeable_ && !dragging_ && delta.x() < -kDragStart)
            dragging_ = true;
        // Capped at 0, so the row never moves right of its place: 100 px left gives an offset of
        // -100, and going on to 20 px right of the press point gives 0.
        if (dragging_)
            setOffset(qMin(0.0, delta.x()));
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !pressed_)
            return QWidget::mouseReleaseEvent(event);
        pressed_ = false;
        // Without a swipe the release counts as a click only if the pointer stayed near the press
        // point and is still over the card. onOpen_ comes last because it can lead to a rebuild
        // that replaces this very card.
        if (!dragging_) {
            update();
            if (!moved_ && rect().contains(event->position().toPoint()))
                onOpen_();
            return;
        }
        dragging_ = false;
        // offset_ is zero or negative, hence the sign. A card 600 px wide must be 240 px to the
        // left when let go; at 239 it jumps back to its place without an animation.
        if (-offset_ >= width() * kDismissFraction)
            slideOut();
        else
            setOffset(0);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps a 1 px border on whole pixels and inside the widget; without
        // it the outer half would be clipped.
        const QRectF whole = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The red goes under the whole card and the shifted face is painted over it, so just the
        // strip the face has left shows red. At rest this is skipped, which keeps red from shining
        // through at the rounded corners.
        if (offset_ < 0) {
            QPainterPath back;
            back.addRoundedRect(whole, 14, 14);
            p.fillPath(back, palette::red);
            icons::paint(p, QRectF(whole.right() - 44, whole.center().y() - 11, 22, 22), QStringLiteral("delete"),
                         Qt::white);
        }
        QPainterPath face;
        // Shifted by the same offset as the content, so the painted card and the labels on it move
        // as one.
        face.addRoundedRect(whole.translated(offset_, 0), 14, 14);
        // The fills are layered: card colour first, then the faint accent tint of an unread row,
        // then hover or press on top.
        p.fillPath(face, T::card);
        if (unread_)
            p.fillPath(face, theme::withOpacity(T::accent, 0.06));
        paintHover(p, face);
        // Focus outranks unread: a focused card has the full accent border at 1.5 px, an unread
        // one a paler accent, and the rest the plain border colour.
        p.setPen(QPen(hasFocus() ? T::accent : unread_ ? theme::withOpacity(T::accent, 0.35) : T::border,
                      hasFocus() ? 1.5 : 1));
        p.drawPath(face);
    }

private:
    void paintHover(QPainter &p, const QPainterPath &face) const
    {
        // Pressed wins over hover with the stronger tint, and it stays while the button is held
        // even if the pointer leaves the card.
        if (underMouse() || pressed_)
            p.fillPath(face, theme::withOpacity(T::text, pressed_ ? 0.06 : 0.03));
    }

    void setOffset(double offset)
    {
        // Offset, content and paint must change together; a caller that set offset_ alone would
        // leave the labels behind the painted face.
        offset_ = offset;
        placeContent();
        update();
    }

    // The content keeps the card's full size and is only moved, so its texts aren't laid out anew
    // during a swipe; the card clips what sticks out on the left.
    void placeContent() { content_->setGeometry(QRect(qRound(offset_), 0, width(), height())); }

    void slideOut()
    {
        // From here on mousePressEvent turns presses away.
        sliding_ = true;
        auto *slide = new QVariantAnimation(this);
        // Starts where the pointer let go, so there is no jump: a 600 px card released at -250
        // runs from -250 to -600.
        slide->setStartValue(offset_);
        // Cast to double because the animation needs start and end values of one type, and offset_
        // is a double.
        slide->setEndValue(double(-width()));
        slide->setDuration(kSlideOutMs);
        connect(slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setOffset(v.toDouble()); });
        // The row is dismissed only after it has left the view. The animation belongs to the card,
        // so if the card is deleted halfway the callback is not called.
        connect(slide, &QVariantAnimation::finished, this, [this] { onDismiss_(); });
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }

    QWidget *content_;
    bool unread_;
    bool swipeable_;
    std::function<void()> onOpen_;
    std::function<void()> onDismiss_;
    bool pressed_ = false;
    bool moved_ = false;
    bool dragging_ = false;
    bool sliding_ = false;
    QPointF pressAt_;
    // 0 at rest and negative while swiped; it is never positive, which the red background and the
    // release test both rely on.
    double offset_ = 0;
};

// ---- Rows ----------------------------------------------------------------------------

QString shownTitle(const NotificationRow &row) { return row.title.isEmpty() ? i18n::tr("notifp.action") : row.title; }
// A row without a time is never past. The comparison is between moments, so it needs no conversion
// to local time.
bool isPast(const NotificationRow &row) { return row.time && *row.time < QDateTime::currentDateTime(); }
QString rowObjectName(const NotificationRow &row)
{
    // The kind is part of the name because a system and a scheduled row may share an id:
    // notifRow-system-7 and notifRow-sched-7 stay apart. buildList relies on this name to find the
    // focused card again.
    return QStringLiteral("notifRow-%1-%2").arg(row.isSystem() ? QStringLiteral("system") : QStringLiteral("sched")).arg(row.id);
}

// ---- The detail ----------------------------------------------------------------------

// A small bold muted label above its value.
QWidget *field(const QString &label, QWidget *value, const QString &name)
{
    // Made without a parent; it gets one when the caller adds it to a layout. The name ends up in
    // both object names, so a field and its value can be found separately.
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("notifField-") + name);
    auto *column = ui::bareColumn(box, 4);
    column->addWidget(mutedLabel(label, 11, QFont::Bold));
    value->setObjectName(QStringLiteral("notifFieldValue-") + name);
    column->addWidget(value);
    return box;
}

QPushButton *statusButton(const QString &status, const QString &icon)
{
    // Text and border take the colour of the status the button sets, the same one its pill has in
    // the list.
    const QColor color = statusColor(status);
    return ui::labelButton(QStringLiteral("notifStatus-") + status, statusLabel(status), icon,
                           {.fill = ui::ButtonFill::outlined, .tone = color, .border = theme::withOpacity(color, 0.5),
                            .iconSize = 16});
}

// The content of the detail dialog; it closes its route with "status:<new
// status>" or "view", or without a value.
class NotificationDetail final : public QWidget
{
public:
    // Reads the row only while building and keeps no reference to it. Later changes of the row
    // don't show in an open dialog.
    NotificationDetail(const NotificationRow &row, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("notifDetail"));
        auto *column = ui::paddedColumn(this, {20, 18, 20, 20}, 16);
        column->addLayout(head(row));
        column->addWidget(fields(row));
        if (!row.message.isEmpty()) {
            column->addWidget(mutedLabel(i18n::tr("notifp.message"), 11, QFont::Bold));
            column->addWidget(messageBox(row.message));
        }
        // Only scheduled rows still open can change their status; a system row or a finished one
        // gets no buttons at all.
        if (!row.isSystem() && !row.isDone())
            addStatusButtons(column, row);
        if (!row.actionUrl.isEmpty()) {
            auto *view = new QPushButton(i18n::tr("common.view"));
            view->setObjectName(QStringLiteral("notifView"));
            view->setAccessibleName(view->text());
            view->setProperty("variant", QStringLiteral("text"));
            view->setIcon(icons::icon(QStringLiteral("open_in_new"), &T::accent));
            view->setLayoutDirection(Qt::RightToLeft);   // the icon after the text
            connect(view, &QPushButton::clicked, this, [this] { responsive::closeRoute(this, kViewChoice); });
            column->addWidget(view, 0, Qt::AlignRight);
        }
    }

private:
    QHBoxLayout *head(const NotificationRow &row)
    {
        auto *line = new QHBoxLayout;
        line->setSpacing(12);
        line->addWidget(new IconChip(channelIcon(row.channel), channelColor(row.channel), 38, 18));
        QLabel *title = plainLabel(shownTitle(row), 16, QFont::Bold);
        title->setObjectName(QStringLiteral("notifDetailTitle"));
        title->setWordWrap(true);
        line->addWidget(title, 1);
        line->addWidget(responsive::routeCloseButton(QStringLiteral("notifDetailClose"), 18, this), 0, Qt::AlignTop);
        return line;
    }

    QWidget *fields(const NotificationRow &row)
    {
        auto *box = new QWidget;
        auto *flow = ui::paddedFlow(box, {}, 22, 12);
        flow->addWidget(field(i18n::tr("notifp.channel"), plainLabel(channelName(row.channel), 13.5), QStringLiteral("channel")));
        // Contact, status and time are added only when the row has them, so no label stands above
        // an empty value.
        if (!row.contactName.isEmpty())
            flow->addWidget(field(i18n::tr("notifp.contact"), plainLabel(row.contactName, 13.5), QStringLiteral("contact")));
        if (row.status)
            flow->addWidget(field(i18n::tr("common.status"), new Pill(statusLabel(*row.status), statusColor(*row.status), true),
                                  QStringLiteral("status")));
        if (row.time)
            flow->addWidget(field(i18n::tr("notifp.time"), timeValue(row), QStringLiteral("time")));
        return box;
    }

    static QWidget *timeValue(const NotificationRow &row)
    {
        // The row must have a time: it is dereferenced here unchecked, and fields() makes sure of
        // it before the call.
        auto *box = new QWidget;
        auto *line = ui::bareRow(box, 4);
        QLabel *text = plainLabel(i18n::fmtDateTime(row.time->toLocalTime()), 13.5);
        text->setObjectName(QStringLiteral("notifTimeText"));
        // A time already gone by is marked twice, with a warning icon and in amber, so that the
        // colour isn't the only sign.
        if (isPast(row)) {
            line->addWidget(new Glyph(QStringLiteral("warning_amber"), 15, palette::amber));
            text->setStyleSheet(QStringLiteral("color: %1;").arg(palette::amber.name()));
            box->setProperty("past", true);
        }
        line->addWidget(text);
        return box;
    }

    static QWidget *messageBox(const QString &message)
    {
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("notifMessageBox"));
        box->setAttribute(Qt::WA_StyledBackground);
        // The selector names this one frame, so the background and the radius don't spread to the
        // label inside. HexArgb keeps the alpha of the colour, which the plain name would drop.
        box->setStyleSheet(QStringLiteral("QFrame#notifMessageBox { background: %1; border-radius: 10px; }")
                               .arg(T::field.name(QColor::HexArgb)));
        auto *inner = new QVBoxLayout(box);
        inner->setContentsMargins(12, 10, 12, 10);
        QLabel *text = plainLabel(message, 13.5);
        text->setObjectName(QStringLiteral("notifMessage"));
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        inner->addWidget(text);
        return box;
    }

    void addStatusButtons(QVBoxLayout *column, const NotificationRow &row)
    {
        // Status codes with their icons, in button order. Pending is missing on purpose of the
        // loop below as well: no button leads back to it.
        static const std::pair<const char *, const char *> choices[] = {
            {"in_progress", "play_arrow"}, {"completed", "check"}, {"cancelled", "block"}, {"rejected", "close"}};
        column->addWidget(mutedLabel(i18n::tr("notifp.changeStatus"), 11, QFont::Bold));
        auto *box = new QWidget;
        auto *flow = ui::paddedFlow(box, {}, 8, 8);
        for (const auto &[status, icon] : choices) {
            const QString value = QString::fromLatin1(status);
            // The present status isn't offered: a row in progress gets the other three, and a row
            // with no status or a pending one gets all four.
            if (row.status == value)
                continue;
            QPushButton *button = statusButton(value, QString::fromLatin1(icon));
            // The lambda holds its own copy of the code, because the loop variable and the row
            // reference are gone by the time of a click.
            connect(button, &QPushButton::clicked, this,
                    [this, value] { responsive::closeRoute(this, QString(kStatusPrefix + value)); });
            flow->addWidget(button);
        }
        column->addWidget(box);
    }
};

// Opens the detail from a plain function: GCC 12 mishandles a lambda temporary
// inside a co_await expression.
QCoro::Task<std::optional<QString>> presentDetail(QWidget *context, NotificationRow row)
{
    // Not a coroutine itself: it returns the modal's task at once and its own parameters end
    // there. The lambda therefore copies the row. The built-in close button is off because the
    // dialog's head brings its own.
    responsive::AppModalOptions options;
    options.maxWidth = kDetailMaxWidth;
    options.showCloseButton = false;
    return responsive::showAppModal<QString>(
        context, [row](QWidget *parent) -> QWidget * { return new NotificationDetail(row, parent); }, options);
}

// The page id a notification's action address names: one leading "/" or "/#"
// dropped and anything from the first "?" on; none when nothing is left.
std::optional<QString> actionPage(const QString &actionUrl)
{
    // "/#" has to be tested before "/", or "/#tasks" would come out as "#tasks". With this order
    // "/#tasks?id=5" and "/tasks" both give "tasks", while "/" and "/?id=5" give nothing.
    QString page = actionUrl;
    if (page.startsWith(u"/#"))
        page.remove(0, 2);
    else if (page.startsWith(u'/'))
        page.remove(0, 1);
    page = page.section(QLatin1Char('?'), 0, 0);
    return page.isEmpty() ? std::nullopt : std::optional<QString>(page);
}

} // namespace

// ---- The page ------------------------------------------------------------------------

NotificationsScreen::NotificationsScreen(QWidget *parent) : QWidget(parent), area_(new NotificationsArea(this))
{
    setObjectName(QStringLiteral("notificationsScreen"));
    auto *column = ui::bareColumn(this);

    head_ = new PageHead(QStringLiteral("notifications"), i18n::tr("nav.notifications"));
    head_->setContentsMargins(20, 14, 14, 10);
    markAll_ = new QPushButton(i18n::tr("notif.markAllRead"));
    markAll_->setObjectName(QStringLiteral("notificationsMarkAllRead"));
    markAll_->setAccessibleName(markAll_->text());
    markAll_->setProperty("variant", QStringLiteral("text"));
    // The returned task is dropped on purpose of a plain click handler: the coroutine starts at
    // the call, runs on by itself and reports its own failure.
    connect(markAll_, &QPushButton::clicked, this, [this] { markAllRead(); });
    head_->addButton(markAll_);
    refresh_ = ui::iconButton(QStringLiteral("notificationsRefresh"), QStringLiteral("refresh"), i18n::tr("common.refresh"),
                              ui::IconTone::muted);
    connect(refresh_, &QToolButton::clicked, area_, &NotificationsArea::reload);
    head_->addButton(refresh_);
    column->addWidget(head_);

    // Holds two pages, the empty notice and the list; rebuild picks one. Loading and errors are
    // left to the StatusView around it.
    content_ = new QStackedWidget;

    auto *empty = new QWidget;
    auto *emptyBox = ui::paddedColumn(empty, {20, 120, 20, 20}, 14);
    emptyBox->addWidget(new IconChip(QStringLiteral("notifications_off"), T::accent, 72, 34, true), 0, Qt::AlignHCenter);
    QLabel *none = mutedLabel(i18n::tr("notif.none"), 15, QFont::DemiBold);
    none->setObjectName(QStringLiteral("notificationsEmpty"));
    emptyBox->addWidget(none, 0, Qt::AlignHCenter);
    emptyBox->addStretch(1);
    // The notice sits in a scroll area too, so its 120 px top margin doesn't force a minimum
    // height on the window.
    emptyView_ = new QScrollArea;
    emptyView_->setWidgetResizable(true);
    emptyView_->setWidget(empty);
    content_->addWidget(emptyView_);

    listView_ = new QScrollArea;
    listView_->setObjectName(QStringLiteral("notificationsList"));
    listView_->setWidgetResizable(true);
    listView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *listHolder = new QWidget;
    auto *centre = new QHBoxLayout(listHolder);
    centre->setContentsMargins(16, 4, 16, 24);
    auto *listColumn = new QWidget;
    listColumn->setObjectName(QStringLiteral("notificationsListColumn"));
    listColumn->setMaximumWidth(kListMaxWidth);
    listRows_ = ui::bareColumn(listColumn, 8);
    // At most kListMaxWidth wide, centred: the spacers take what is left over.
    centre->addStretch();
    centre->addWidget(listColumn, 1);
    centre->addStretch();
    listView_->setWidget(listHolder);
    content_->addWidget(listView_);

    // The StatusView wraps the stack, and its callback loads the rows again.
    status_ = new StatusView(QStringLiteral("notifications"), content_, [this] { area_->reload(); });
    column->addWidget(status_, 1);

    // The connection comes before the reload so that no change is missed. The rebuild in between
    // gives the page a defined state before the first rows arrive.
    connect(area_, &NotificationsArea::changed, this, &NotificationsScreen::rebuild);
    rebuild();
    area_->reload();
}

NotificationsScreen::~NotificationsScreen() = default;

// ---- Actions -------------------------------------------------------------------------

void NotificationsScreen::showFailure(const std::optional<QString> &failure)
{
    // No value means the action succeeded, and then nothing is shown.
    if (failure)
        SnackBar::enqueue(this, *failure);
}

QCoro::Task<> NotificationsScreen::openDetail(RowKey key)
{
    // The screen can be destroyed while the dialog is open. The coroutine still resumes then, and
    // this pointer, by then null, is what tells it not to touch any member.
    QPointer self(this);
    try {
        const NotificationRow *row = area_->find(key);
        // The row may have gone since the card was built; then nothing opens.
        if (!row)
            co_return;
        // A copy, since the pointer leads into the area's rows, which may change during markRead
        // or while the dialog is open. The dialog and the action address below both use this copy.
        const NotificationRow shown = *row;
        // Not awaited, so the dialog opens without waiting for the result; a failure shows up on
        // its own.
        markRead(key);
        const std::optional<QString> choice = co_await presentDetail(this, shown);
        if (!self)
            co_return;
        rebuild();
        // "status:completed" minus its 7-character prefix gives "completed". A dialog closed
        // without a value matches neither branch, and nothing more happens.
        if (choice && choice->startsWith(kStatusPrefix))
            setStatus(key, choice->mid(kStatusPrefix.size()));
        else if (choice == kViewChoice)
            openActionUrl(shown.actionUrl);
    } catch (const std::exception &e) {
        // The card's callback doesn't wait for this task, so an exception has to be caught here or
        // nobody would hear of it.
        qCWarning(lcNotifications) << "detail failed:" << api::failureText(e);
    }
}

QCoro::Task<> NotificationsScreen::markRead(RowKey key)
{
    // The same pattern serves all four actions below: guard the screen, await the area, and show
    // the failure only if the screen is still there. The area is used before the wait and never
    // after it.
    QPointer self(this);
    const std::optional<QString> failure = co_await area_->markRead(key);
    if (self)
        showFailure(failure);
}

QCoro::Task<> NotificationsScreen::setStatus(RowKey key, QString status)
{
    QPointer self(this);
    const std::optional<QString> failure = co_await area_->setStatus(key, std::move(status));
    if (self)
        showFailure(failure);
}

QCoro::Task<> NotificationsScreen::dismissSystem(qint64 id)
{
    QPointer self(this);
    const std::optional<QString> failure = co_await area_->dismiss(id);
    if (self)
        showFailure(failure);
}

QCoro::Task<> NotificationsScreen::markAllRead()
{
    QPointer self(this);
    const std::optional<QString> failure = co_await area_->markAllRead();
    if (self)
        showFailure(failure);
}

void NotificationsScreen::openActionUrl(const QString &actionUrl)
{
    // An address that names no page, such as a bare "/", is silently ignored.
    if (const std::optional<QString> page = actionPage(actionUrl))
        requestPage(*page);
}

// ---- View ----------------------------------------------------------------------------

void NotificationsScreen::rebuild()
{
    // Done before the early return, so the count and the mark-all button are right while loading
    // or after an error too.
    rebuildTitle();
    status_->present(area_->isLoading(), area_->error());
    if (area_->isLoading() || area_->error()) {
        // The cards are left as they are, and so is the choice between the two pages, until there
        // are rows to show.
        return;
    } else if (area_->rows().empty()) {
        content_->setCurrentWidget(emptyView_);
    } else {
        // The list is filled before it is brought forward, so the old cards don't flash up.
        buildList();
        content_->setCurrentWidget(listView_);
    }
}

void NotificationsScreen::rebuildTitle()
{
    const int badge = area_->badgeCount();
    // The title shows the badge count, while the button below goes by the unread count; the two
    // are separate numbers of the area. A badge of 3 adds " (3)", and 0 adds nothing.
    head_->setTitle(badge >= 1 ? QString(i18n::tr("nav.notifications") + QStringLiteral(" (%1)").arg(badge))
                               : i18n::tr("nav.notifications"));
    markAll_->setVisible(area_->unreadCount() > 0);
    // Disabled while a run is under way, so a second click can't start another one.
    markAll_->setEnabled(!area_->isMarkingAll());
}

namespace {

QWidget *banner(int unread)
{
    QFrame *box = ui::roundedBox(QStringLiteral("notificationsBanner"), theme::withOpacity(T::accent, 0.08),
                                 theme::withOpacity(T::accent, 0.25), 12);
    auto *line = ui::paddedRow(box, {14, 10, 14, 10}, 10);
    line->addWidget(new Glyph(QStringLiteral("mark_email_unread"), 20, T::accent));
    QLabel *text = plainLabel(QString::number(unread) + u' ' + i18n::tr("notifp.unreadBanner"), 13.5, QFont::DemiBold);
    text->setObjectName(QStringLiteral("notificationsBannerText"));
    line->addWidget(text, 1);
    return box;
}

QWidget *groupHeader(const QString &key, bool today, const QDateTime &firstTime)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("notifGroup-") + key);
    auto *line = ui::paddedRow(box, {2, 10, 2, 2}, 10);
    // The date comes from the group's first row and is converted to local time, just as the key
    // was, so label and grouping agree on the day.
    auto *pill = new Pill(today ? i18n::tr("notifp.today") : i18n::fmtDate(firstTime.toLocalTime()),
                          today ? T::accent : T::muted);
    pill->setObjectName(QStringLiteral("notifGroupLabel"));
    line->addWidget(pill);
    auto *rule = new QFrame;
    rule->setProperty("kind", QStringLiteral("divider"));
    rule->setFixedHeight(1);
    line->addWidget(rule, 1);
    return box;
}

QWidget *metaIcon(const char *icon) { return new Glyph(QString::fromLatin1(icon), 13, T::muted); }

} // namespace

void NotificationsScreen::buildList()
{
    QVBoxLayout *column = listRows_;
    // A focused card that is hidden hands its focus on to the next card, and the
    // list scrolls after it, card by card, to the bottom: the list takes the focus
    // first and keeps its place.
    QWidget *focused = QApplication::focusWidget();
    // Remembers the focused card by name, as the widget itself is about to be replaced. Focus
    // outside the list gives an empty name, and the list then leaves the focus alone.
    const QString focusedRow = focused && listView_->isAncestorOf(focused) ? focused->objectName() : QString();
    if (!focusedRow.isEmpty())
        listView_->setFocus(Qt::OtherFocusReason);
    QScrollBar *bar = listView_->verticalScrollBar();
    // Must be read before the layout is cleared, since an emptied list has nothing to scroll and
    // the bar would fall back to 0.
    const int place = bar->value();
    ui::clearLayout(column);

    // Rows without a time are not listed; they still count above.
    const std::vector<NotificationRow> &rows = area_->rows();
    const QString todayKey = dateKey(QDateTime::currentDateTime());
    QStringList keys;
    // The hash has no order, so keys holds each day once for sorting. The groups store row indexes
    // in the order the area gives them, and that is the order within a day.
    QHash<QString, QList<int>> groups;
    for (int i = 0; i < int(rows.size()); ++i) {
        if (!rows[size_t(i)].time)
            continue;
        // Grouped by the local day: 23:30 UTC belongs to the next day for a user two hours ahead.
        const QString key = dateKey(rows[size_t(i)].time->toLocalTime());
        if (!groups.contains(key))
            keys.append(key);
        groups[key].append(i);
    }
    // Today first, then the latest day first: days ahead come before past days.
    std::sort(keys.begin(), keys.end(), [&todayKey](const QString &a, const QString &b) {
        // With yesterday, today and tomorrow as keys the result is today, tomorrow, yesterday.
        // When neither or both are today, the text comparison decides; year, month and day with
        // leading zeros sort as text just as they do as dates.
        if ((a == todayKey) != (b == todayKey))
            return a == todayKey;
        return a > b;
    });

    if (const int unread = area_->unreadCount(); unread > 0)
        column->addWidget(banner(unread));
    for (const QString &key : std::as_const(keys)) {
        const QList<int> &members = groups[key];
        const bool today = key == todayKey;
        // A key exists only together with its first index, and rows without a time were skipped,
        // so neither first() nor the dereference can meet an empty value.
        column->addWidget(groupHeader(key, today, *rows[size_t(members.first())].time));
        for (int index : members)
            column->addWidget(card(rows[size_t(index)], today));
    }
    column->addStretch(1);
    // Lays the new cards out now instead of at the next event, so that the scroll position is set
    // against the new content.
    column->activate();
    bar->setValue(place);
    // The scroll area takes the new height a moment later, later still on a busy machine.
    auto restore = std::make_shared<QMetaObject::Connection>();
    *restore = connect(bar, &QScrollBar::rangeChanged, bar, [bar, place, restore](int, int max) {
        // A scroll bar cuts a value to its range. With a place of 900 and a maximum of still 500
        // it stops at 500; once the maximum reaches 1200 it goes to 900, and the handler has done
        // its job and disconnects.
        bar->setValue(place);
        if (max >= place)
            QObject::disconnect(*restore);
    });
    // If the list got shorter the maximum may never reach the old place. After a second the
    // handler is dropped anyway, so a later resize doesn't pull the user back.
    QTimer::singleShot(1000, bar, [restore] { QObject::disconnect(*restore); });
    // The replaced cards linger hidden until deleted: the shown one of that name takes the focus back.
    for (QWidget *again : listView_->widget()->findChildren<QWidget *>(focusedRow)) {
        // An empty name means no card had the focus, so none may take it now.
        if (!focusedRow.isEmpty() && !again->isHidden())
            again->setFocus(Qt::OtherFocusReason);
    }
}

QWidget *NotificationsScreen::card(const NotificationRow &row, bool todayGroup)
{
    auto *content = new QWidget;
    auto *line = ui::paddedRow(content, {14, 12, 14, 12}, 12);
    // The dot marks an unread row, as do the bold title below and the tint of the card.
    line->addWidget(new IconChip(channelIcon(row.channel), channelColor(row.channel), 40, 19, false, !row.isRead),
                    0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    // Shortened rather than wrapped, so a long title doesn't make its card taller than the others.
    auto *title = new ElidedLabel(shownTitle(row));
    title->setObjectName(QStringLiteral("notifRowTitle"));
    title->setFont(theme::font(14, row.isRead ? QFont::Medium : QFont::Bold));
    texts->addWidget(title);
    auto *meta = new QHBoxLayout;
    meta->setSpacing(4);
    if (!row.contactName.isEmpty()) {
        meta->addWidget(metaIcon("person"));
        auto *contact = new ElidedLabel(row.contactName);
        contact->setObjectName(QStringLiteral("notifRowContact"));
        contact->setFont(theme::font(12));
        QPalette muted = contact->palette();
        muted.setColor(QPalette::WindowText, T::muted);
        contact->setPalette(muted);
        meta->addWidget(contact);
        meta->addSpacing(8);
    }
    if (row.time) {
        meta->addWidget(metaIcon("schedule"));
        QLabel *time = mutedLabel(i18n::fmtShortDateTime(row.time->toLocalTime()), 12);
        time->setObjectName(QStringLiteral("notifRowTime"));
        meta->addWidget(time);
        meta->addSpacing(8);
    }
    // Pending gets no pill here, though the detail does show it; a card without a pill is either
    // pending or has no status.
    if (row.status && *row.status != u"pending") {
        auto *status = new Pill(statusLabel(*row.status), statusColor(*row.status));
        status->setObjectName(QStringLiteral("notifRowStatus"));
        meta->addWidget(status);
    }
    meta->addStretch(1);
    texts->addLayout(meta);
    line->addLayout(texts, 1);

    // Today wins over past: a row from this morning reads "today", one from yesterday "past", and
    // one from tomorrow gets no pill.
    if (todayGroup || isPast(row)) {
        auto *when = new Pill(i18n::tr(todayGroup ? "notifp.today" : "notifp.past"), todayGroup ? T::accent : T::muted);
        when->setObjectName(QStringLiteral("notifRowWhen"));
        line->addWidget(when, 0, Qt::AlignVCenter);
    }
    line->addWidget(new Glyph(QStringLiteral("chevron_right"), 20, T::muted), 0, Qt::AlignVCenter);

    // Taken by value for the callbacks below, since the row reference may not outlive the next
    // change of the area's rows.
    const RowKey key = row.key();
    // Only system rows can be swiped or deleted, so dismissSystem, which takes a bare id without
    // the kind, never gets the id of a scheduled row.
    auto *card = new NotifCard(
        content, !row.isRead, row.isSystem(), [this, key] { openDetail(key); },
        [this, key] { dismissSystem(key.id); });
    card->setObjectName(rowObjectName(row));
    // The card paints itself and is one control to assistive tools, so it needs the title as its
    // own name.
    card->setAccessibleName(shownTitle(row));
    return card;
}

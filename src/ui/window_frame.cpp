/*
 * Draws and drives the window controls of a window without a system frame. An event filter turns
 * presses, moves and double clicks on a watched area into a system move or a maximise toggle,
 * while a row of three painted buttons minimises, toggles and closes. Everything acts on the
 * top-level window found from the widget at the time of the event, so no pointer to the window is
 * kept. The bar at the end combines both: it is a drag area itself and carries the buttons.
 */
#include "ui/window_frame.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/icons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <optional>

namespace window_frame {

namespace {

// One of the three window buttons.
class WinBtn final : public QAbstractButton
{
public:
    // Without a hover colour the button gets a faint tint that follows the theme and a glyph in
    // the text colour; with one, it is filled with that colour and the glyph turns white.
    WinBtn(QString icon, int iconSize, std::optional<QColor> hoverColor, const QString &objectName,
           QWidget *parent = nullptr)
        : QAbstractButton(parent), icon_(std::move(icon)), iconSize_(iconSize), hoverColor_(hoverColor)
    {
        setObjectName(objectName);
        setFixedSize(42, kBarHeight);
        // Makes Qt repaint the button when the pointer enters or leaves, which paintEvent() needs
        // because it reads underMouse().
        setAttribute(Qt::WA_Hover);
        // Reached with Tab, while a click leaves the focus where it was.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // isDown() keeps the highlight while the button is held by the keyboard with the pointer
        // elsewhere.
        const bool hovered = underMouse() || isDown();
        if (hovered) {
            const QColor dimmed = T::isDark ? QColor::fromRgbF(1, 1, 1, 0.16f) : QColor::fromRgbF(0, 0, 0, 0.10f);
            p.fillRect(rect(), hoverColor_.value_or(dimmed));
        }
        const QColor color = hovered ? (hoverColor_ ? QColor(Qt::white) : T::text) : T::muted;
        // Centred in fractions of a pixel: a glyph of 15 in the 42 wide button starts at 13.5.
        const QRectF glyph((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_, iconSize_);
        icons::paint(p, glyph, icon_, color);
        if (hasFocus()) {
            p.setPen(QPen(T::accent, 1.5));
            // Inset by 1 so that the 1.5 wide pen, which reaches 0.75 to either side of the line,
            // is not cut off at the widget's edge.
            p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    QString icon_;
    int iconSize_;
    std::optional<QColor> hoverColor_;
};

// Moves the window from a press-drag on the area it watches.
class DragArea final : public QObject
{
public:
    // The area is parent as well as target, so the filter goes away with it and area_ stays valid
    // for as long as events arrive.
    explicit DragArea(QWidget *area) : QObject(area), area_(area) { area->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != area_)
            return false;
        switch (event->type()) {
        // A press only arms the drag and is passed on; the window moves once the pointer has gone
        // far enough.
        case QEvent::MouseButtonPress: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                pressPos_ = mouse->globalPosition().toPoint();
                armed_ = true;
            }
            return false;
        }
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // The distance is the sum of both axes: with a start distance of 10, a move of 6
            // across and 4 down begins the drag.
            if (!armed_ || !(mouse->buttons() & Qt::LeftButton)
                || (mouse->globalPosition().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
                return false;
            // Disarmed before the system takes over the pointer, since the release may then not
            // arrive here; one press starts at most one move.
            armed_ = false;
            // The handle is null until the native window exists.
            if (QWindow *handle = area_->window()->windowHandle())
                handle->startSystemMove();
            return true;
        }
        case QEvent::MouseButtonRelease:
            armed_ = false;
            return false;
        // Qt sends this in place of the second press, so that press does not arm a drag.
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                armed_ = false;
                toggleMaximized(area_);
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    QWidget *area_;
    QPoint pressPos_;
    bool armed_ = false;
};

// The frame bar's background: the title bar's colour.
class FrameBar final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), T::sidebar);
    }
};

} // namespace

void toggleMaximized(QWidget *inside)
{
    QWidget *window = inside->window();
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

void makeDragArea(QWidget *area)
{
    new DragArea(area);
}

WindowButtons::WindowButtons(const QString &prefix, QWidget *parent) : QWidget(parent)
{
    setObjectName(prefix + QStringLiteral("WindowButtons"));
    auto *row = ui::bareRow(this);
    auto *minimize = new WinBtn(QStringLiteral("remove"), 15, std::nullopt, prefix + QStringLiteral("Minimize"));
    auto *maximize = new WinBtn(QStringLiteral("crop_square"), 13, std::nullopt, prefix + QStringLiteral("Maximize"));
    auto *close = new WinBtn(QStringLiteral("close"), 15, palette::red, prefix + QStringLiteral("Close"));
    // window() is looked up on each click, so the buttons still act on the right window after
    // being moved to another parent.
    connect(minimize, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
    connect(maximize, &QAbstractButton::clicked, this, [this] { toggleMaximized(this); });
    // Closing goes through the window, which may hide itself to the tray.
    connect(close, &QAbstractButton::clicked, this, [this] { window()->close(); });
    minimize_ = minimize;
    maximize_ = maximize;
    close_ = close;
    for (QWidget *button : {minimize_, maximize_, close_})
        row->addWidget(button);
    // Must follow the three assignments above, as it uses all of the pointers.
    refresh();
}

// Sets the names from the current translations; call it again after a language change, since
// nothing here listens for one.
void WindowButtons::refresh()
{
    minimize_->setAccessibleName(i18n::tr("window.minimize"));
    maximize_->setAccessibleName(i18n::tr("window.maximize"));
    // Named apart from a page's or dialog's own Close, which it stands beside.
    close_->setAccessibleName(i18n::tr("window.close"));
}

QWidget *frameBar(const QString &prefix, QWidget *parent)
{
    auto *bar = new FrameBar(parent);
    bar->setObjectName(prefix + QStringLiteral("FrameBar"));
    bar->setFixedHeight(kBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the free width and pushes the buttons to the end of the bar.
    row->addStretch(1);
    row->addWidget(new WindowButtons(prefix, bar));
    makeDragArea(bar);
    return bar;
}

} // namespace window_frame

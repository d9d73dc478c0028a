/*
 * Turns a plain widget into a clickable one by filtering its events and painting on a transparent
 * layer above its children. The filter keeps the hover and press state, and the layer reads it
 * back through paintLayer() to draw the tint and the focus ring. A mouse release inside the widget
 * and the accessible press action both end in click(), the one place that emits the signal. The
 * static painters hold no state, so controls that paint themselves can call them too.
 */
#include "ui/hover_feedback.h"

#include "theme.h"
#include "ui/accessible_control.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {
constexpr double kHoverOpacity = 0.08;
constexpr double kPressOpacity = 0.12;
} // namespace

// Paints the tint above the target's children; lets every mouse event through.
class HoverFeedback::Layer final : public QWidget
{
public:
    Layer(QWidget *target, const HoverFeedback *owner) : QWidget(target), owner_(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        owner_->paintLayer(p);
    }

private:
    const HoverFeedback *owner_;
};

void HoverFeedback::paint(QPainter &painter, const QPainterPath &shape, const QColor &tint,
                          bool hovered, bool pressed)
{
    if (!hovered && !pressed)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A press wins over hover; the two tints do not add up.
    painter.fillPath(shape, theme::withOpacity(tint, pressed ? kPressOpacity : kHoverOpacity));
    painter.restore();
}

void HoverFeedback::paintFocus(QPainter &painter, const QRectF &box, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(T::accent, 2));
    // A pen is centred on its path: 2 px wide and inset by 1, it covers 0 to 2 px from the box
    // edge. The inner line, 1.5 px wide and inset by 2.75, covers 2 to 3.5 px, so the two meet
    // without overlapping.
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    painter.setPen(QPen(T::card, 1.5));
    const qreal inner = qMax<qreal>(0, radius - 2);
    painter.drawRoundedRect(box.adjusted(2.75, 2.75, -2.75, -2.75), inner, inner);
    painter.restore();
}

HoverFeedback *HoverFeedback::attach(QWidget *target, int radius, Role role)
{
    auto *feedback = new HoverFeedback(target, radius);
    AccessibleControl::attach(target, role, [feedback] { feedback->click(); });
    return feedback;
}

HoverFeedback *HoverFeedback::of(const QWidget *target)
{
    // Looks at direct children only, so that the feedback of a clickable widget nested inside is
    // not taken for the target's own.
    return target->findChild<HoverFeedback *>(QString(), Qt::FindDirectChildrenOnly);
}

HoverFeedback::HoverFeedback(QWidget *target, int radius)
    : QObject(target), target_(target), radius_(radius)
{
    target->setAttribute(Qt::WA_Hover);
    target->setCursor(theme::clickCursor(true));
    target->setFocusPolicy(Qt::StrongFocus);
    layer_ = new Layer(target, this);
    layer_->setGeometry(target->rect());
    layer_->raise();
    target->installEventFilter(this);
}

void HoverFeedback::setOn(bool on)
{
    if (AccessibleControl *control = AccessibleControl::of(target_))
        control->setOn(on);
}

void HoverFeedback::click()
{
    if (target_->isEnabled())
        Q_EMIT clicked();
}

void HoverFeedback::setState(bool hovered, bool pressed)
{
    if (hovered == hovered_ && pressed == pressed_)
        return;
    hovered_ = hovered;
    pressed_ = pressed;
    // The layer is a child of the target and can be destroyed before this object, hence the
    // guarded pointer and the checks on it.
    if (layer_)
        layer_->update();
}

void HoverFeedback::paintLayer(QPainter &painter) const
{
    QPainterPath shape;
    const QRectF r = QRectF(target_->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    shape.addRoundedRect(r, radius_, radius_);
    paint(painter, shape, T::text, hovered_, pressed_);
    if (target_->hasFocus() && target_->isEnabled())
        paintFocus(painter, target_->rect(), radius_);
}

bool HoverFeedback::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != target_)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        // No layout holds the layer, so it has to follow the target's size here.
        if (layer_)
            layer_->setGeometry(target_->rect());
        break;
    case QEvent::ChildAdded:
        // A new child is stacked on top; without this it would cover the tint and the ring.
        if (layer_)
            layer_->raise();
        break;
    case QEvent::HoverEnter:
        setState(true, pressed_);
        break;
    case QEvent::HoverLeave:
        // Leaving drops the press as well, so a release that comes after it emits nothing.
        setState(false, false);
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (layer_)
            layer_->update();
        break;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && target_->isEnabled()) {
            setState(hovered_, true);
            // The press is consumed here, so it does not travel on to a parent that may be
            // clickable itself.
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && pressed_) {
            const bool inside = target_->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint());
            // The press is cleared before click(), so slots already see the widget released. A
            // release outside clears it without a click, which lets the user drag off to cancel.
            setState(inside, false);
            if (inside)
                click();
            return true;
        }
        break;
    case QEvent::EnabledChange:
        target_->setCursor(theme::clickCursor(target_->isEnabled()));
        // Both states are dropped on enabling as well as on disabling, so the tint returns only
        // with the next hover or press.
        setState(false, false);
        break;
    default:
        break;
    }
    return false;
}

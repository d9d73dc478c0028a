#include "ui/hover_feedback.h"

#include "theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {
constexpr double kHoverOpacity = 0.08;
constexpr double kPressOpacity = 0.12;

QAccessible::Role accessibleRole(HoverFeedback::Role role)
{
    switch (role) {
    case HoverFeedback::Role::radioButton:
        return QAccessible::RadioButton;
    case HoverFeedback::Role::checkBox:
        return QAccessible::CheckBox;
    case HoverFeedback::Role::button:
    case HoverFeedback::Role::expander:
        break;
    }
    return QAccessible::Button;
}

// A clickable widget as assistive technology meets it: the role its feedback
// was given, its checked or expanded state, and a press action that clicks it.
class ClickableAccessible final : public QAccessibleWidget
{
public:
    ClickableAccessible(QWidget *widget, HoverFeedback *feedback)
        : QAccessibleWidget(widget, accessibleRole(feedback->role())), feedback_(feedback)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (!feedback_)
            return s;
        switch (feedback_->role()) {
        case HoverFeedback::Role::radioButton:
        case HoverFeedback::Role::checkBox:
            s.checkable = true;
            s.checked = feedback_->isOn();
            break;
        case HoverFeedback::Role::expander:
            s.expandable = true;
            s.expanded = feedback_->isOn();
            s.collapsed = !feedback_->isOn();
            break;
        case HoverFeedback::Role::button:
            break;
        }
        return s;
    }

    // Without a name of its own the widget is named by the texts it shows, as
    // a button is by its label; with one, those texts describe it (the date a
    // date box holds).
    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (!text.isEmpty() || (t != QAccessible::Name && t != QAccessible::Description))
            return text;
        const QString shown = shownTexts();
        if (t == QAccessible::Name)
            return shown;
        const QString name = widget()->accessibleName();
        return name.isEmpty() || shown == name ? QString() : shown;
    }

    QStringList actionNames() const override
    {
        return QStringList{clickAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == clickAction()) {
            if (feedback_)
                feedback_->click();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

    QStringList keyBindingsForAction(const QString &actionName) const override
    {
        if (actionName == clickAction())
            return {QStringLiteral("Space"), QStringLiteral("Return")};
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }

private:
    QString clickAction() const
    {
        return feedback_ && feedback_->role() == HoverFeedback::Role::checkBox ? toggleAction() : pressAction();
    }

    QString shownTexts() const
    {
        QStringList texts;
        for (const QLabel *label : widget()->findChildren<QLabel *>()) {
            if (label->isVisibleTo(widget()) && !label->text().isEmpty() && label->pixmap().isNull())
                texts.append(label->text());
        }
        return texts.join(QStringLiteral(", "));
    }

    QPointer<HoverFeedback> feedback_;
};

QAccessibleInterface *clickableFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    HoverFeedback *feedback = HoverFeedback::of(widget);
    return feedback ? new ClickableAccessible(widget, feedback) : nullptr;
}

// Qt makes a widget's interface as soon as the widget is named or shown; one
// made before the feedback came keeps the plain widget's role, so it is
// dropped and the next query makes the clickable one.
void exposeAsClickable(QWidget *target)
{
    static const bool installed = [] {
        QAccessible::installFactory(&clickableFactory);
        return true;
    }();
    Q_UNUSED(installed);
    QAccessibleInterface *current = QAccessible::queryAccessibleInterface(target);
    if (current && !dynamic_cast<ClickableAccessible *>(current))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
}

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
    painter.fillPath(shape, theme::withOpacity(tint, pressed ? kPressOpacity : kHoverOpacity));
    painter.restore();
}

void HoverFeedback::paintFocus(QPainter &painter, const QRectF &box, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(T::accent, 2));
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    painter.setPen(QPen(T::card, 1.5));
    const qreal inner = qMax<qreal>(0, radius - 2);
    painter.drawRoundedRect(box.adjusted(2.75, 2.75, -2.75, -2.75), inner, inner);
    painter.restore();
}

HoverFeedback *HoverFeedback::attach(QWidget *target, int radius, Role role)
{
    auto *feedback = new HoverFeedback(target, radius, role);
    exposeAsClickable(target);
    return feedback;
}

HoverFeedback *HoverFeedback::of(const QWidget *target)
{
    return target->findChild<HoverFeedback *>(QString(), Qt::FindDirectChildrenOnly);
}

HoverFeedback::HoverFeedback(QWidget *target, int radius, Role role)
    : QObject(target), target_(target), radius_(radius), role_(role)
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
    if (on == on_)
        return;
    on_ = on;
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    if (role_ == Role::expander)
        changed.expanded = true;
    else
        changed.checked = true;
    QAccessibleStateChangeEvent event(target_, changed);
    QAccessible::updateAccessibility(&event);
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
        if (layer_)
            layer_->setGeometry(target_->rect());
        break;
    case QEvent::ChildAdded:
        if (layer_)
            layer_->raise();
        break;
    case QEvent::HoverEnter:
        setState(true, pressed_);
        break;
    case QEvent::HoverLeave:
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
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && pressed_) {
            const bool inside = target_->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint());
            setState(inside, false);
            if (inside)
                click();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (target_->isEnabled() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
            click();
            return true;
        }
        break;
    }
    case QEvent::EnabledChange:
        target_->setCursor(theme::clickCursor(target_->isEnabled()));
        setState(false, false);
        break;
    default:
        break;
    }
    return false;
}

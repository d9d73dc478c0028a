#include "ui/accessible_control.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace {

QAccessible::Role accessibleRole(AccessibleControl::Role role)
{
    switch (role) {
    case AccessibleControl::Role::radioButton:
        return QAccessible::RadioButton;
    case AccessibleControl::Role::checkBox:
        return QAccessible::CheckBox;
    case AccessibleControl::Role::button:
    case AccessibleControl::Role::expander:
        break;
    }
    return QAccessible::Button;
}

// A clickable widget as assistive technology meets it: the role it was given,
// its checked or expanded state, and a press action that clicks it.
class ClickableAccessible final : public QAccessibleWidget
{
public:
    ClickableAccessible(QWidget *widget, AccessibleControl *control)
        : QAccessibleWidget(widget, accessibleRole(control->role())), control_(control)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (!control_)
            return s;
        switch (control_->role()) {
        case AccessibleControl::Role::radioButton:
        case AccessibleControl::Role::checkBox:
            s.checkable = true;
            s.checked = control_->isOn();
            break;
        case AccessibleControl::Role::expander:
            s.expandable = true;
            s.expanded = control_->isOn();
            s.collapsed = !control_->isOn();
            break;
        case AccessibleControl::Role::button:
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
            if (control_)
                control_->press();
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
        return control_ && control_->role() == AccessibleControl::Role::checkBox ? toggleAction() : pressAction();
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

    QPointer<AccessibleControl> control_;
};

QAccessibleInterface *clickableFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    AccessibleControl *control = AccessibleControl::of(widget);
    return control ? new ClickableAccessible(widget, control) : nullptr;
}

// Qt makes a widget's interface as soon as the widget is named or shown; one
// made before the control came keeps the plain widget's role, so it is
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

AccessibleControl *AccessibleControl::attach(QWidget *target, Role role, std::function<void()> press)
{
    auto *control = new AccessibleControl(target, role, std::move(press));
    exposeAsClickable(target);
    return control;
}

AccessibleControl *AccessibleControl::of(const QWidget *target)
{
    return target->findChild<AccessibleControl *>(QString(), Qt::FindDirectChildrenOnly);
}

AccessibleControl::AccessibleControl(QWidget *target, Role role, std::function<void()> press)
    : QObject(target), target_(target), role_(role), press_(std::move(press))
{
}

void AccessibleControl::setOn(bool on)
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

void AccessibleControl::press() const
{
    if (target_->isEnabled() && press_)
        press_();
}

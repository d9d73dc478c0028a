#include "ui/accessible_control.h"


#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QLabel>
#include <QProgressBar>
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
    case AccessibleControl::Role::toggle:
        break;
    }
    return QAccessible::Button;
}

bool isChoice(AccessibleControl::Role role)
{
    return role == AccessibleControl::Role::radioButton || role == AccessibleControl::Role::checkBox
           || role == AccessibleControl::Role::toggle;
}

// A clickable widget as assistive technology meets it: the role it was given,
// its checked or expanded state, and a press action that clicks it.
class ClickableAccessible final : public QAccessibleWidget
{
public:
    ClickableAccessible(QWidget *widget, AccessibleControl *control)
        : QAccessibleWidget(widget, accessibleRole(control->shownRole())), control_(control)
    {
    }

    QAccessible::Role role() const override
    {
        return control_ ? accessibleRole(control_->shownRole()) : QAccessibleWidget::role();
    }

    // A choice is a leaf: the labels and the box it may draw with are its name.
    int childCount() const override { return control_ && isChoice(control_->role()) ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface *child(int index) const override
    {
        return control_ && isChoice(control_->role()) ? nullptr : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return control_ && isChoice(control_->role()) ? -1 : QAccessibleWidget::indexOfChild(child);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (!control_)
            return s;
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget()))
            s.pressed = button->isDown();
        switch (control_->shownRole()) {
        case AccessibleControl::Role::radioButton:
        case AccessibleControl::Role::checkBox:
            s.checkable = true;
            s.checked = control_->isOn();
            break;
        case AccessibleControl::Role::toggle:
            s.checkable = true;
            s.checked = control_->isOn();
            s.pressed = s.pressed || control_->isOn();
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
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget()); button && t == QAccessible::Name && text.isEmpty())
            text = button->text().remove(u'&');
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
        // A reader may press a choice or toggle it: either works it.
        if (actionName == pressAction() || actionName == toggleAction()) {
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
        const AccessibleControl::Role role = control_ ? control_->shownRole() : AccessibleControl::Role::button;
        return role == AccessibleControl::Role::checkBox || role == AccessibleControl::Role::toggle ? toggleAction()
                                                                                                     : pressAction();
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

// A progress bar as a reader meets it: its share done, read-only, with no
// value to set (Qt offers Increase and Decrease on any value).
class ProgressAccessible final : public QAccessibleWidget
{
public:
    explicit ProgressAccessible(QProgressBar *bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        if (t == QAccessible::Value || (t == QAccessible::Name && own.isEmpty()))
            return percent();
        return own;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.focusable = false;
        return s;
    }

private:
    QString percent() const
    {
        const auto *bar = static_cast<const QProgressBar *>(widget());
        const int span = bar->maximum() - bar->minimum();
        const int done = span > 0 ? qRound(100.0 * (bar->value() - bar->minimum()) / span) : 0;
        return QString::number(done) + u'%';
    }
};

const char *const kDialogProperty = "accessibleDialog";

QAccessibleInterface *clickableFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto *bar = qobject_cast<QProgressBar *>(object))
        return new ProgressAccessible(bar);
    auto *widget = static_cast<QWidget *>(object);
    if (widget->property(kDialogProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    AccessibleControl *control = AccessibleControl::of(widget);
    return control ? new ClickableAccessible(widget, control) : nullptr;
}

// Qt makes a widget's interface as soon as the widget is named or shown; one
// made before it became a control (or a dialog) keeps the plain widget's
// role, so it is dropped and the next query makes the right one.
void installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(&clickableFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void exposeAs(QWidget *target, QAccessible::Role role)
{
    installFactory();
    QAccessibleInterface *current = QAccessible::queryAccessibleInterface(target);
    const bool made = role == QAccessible::Dialog ? current && current->role() == QAccessible::Dialog
                                                  : dynamic_cast<ClickableAccessible *>(current) != nullptr;
    if (current && !made)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
}

// The buttons of the one-of-several choice `button` belongs to: its exclusive
// group, or the auto-exclusive buttons beside it; none when it is no such choice.
QList<QAbstractButton *> choicesBeside(const QAbstractButton *button)
{
    if (QButtonGroup *group = button->group())
        return group->exclusive() ? group->buttons() : QList<QAbstractButton *>{};
    QList<QAbstractButton *> choices;
    if (!button->autoExclusive() || !button->parentWidget())
        return choices;
    for (QAbstractButton *b : button->parentWidget()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
        if (b->autoExclusive() && b->isCheckable())
            choices.append(b);
    }
    return choices;
}

// One choice of several is one Tab stop, on the chosen option, as radio
// buttons are; the arrows move between the options.
void keepTabOnChosen(QAbstractButton *chosen)
{
    for (QAbstractButton *b : choicesBeside(chosen)) {
        const Qt::FocusPolicy policy = b->focusPolicy();
        b->setFocusPolicy(b == chosen ? Qt::FocusPolicy(policy | Qt::TabFocus) : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

} // namespace

AccessibleControl *AccessibleControl::attach(QWidget *target, Role role, std::function<void()> press)
{
    auto *control = new AccessibleControl(target, role, std::move(press));
    exposeAs(target, QAccessible::Button);
    return control;
}

void AccessibleControl::install() { installFactory(); }

void AccessibleControl::exposeAsDialog(QWidget *panel)
{
    panel->setProperty(kDialogProperty, true);
    exposeAs(panel, QAccessible::Dialog);
}

AccessibleControl *AccessibleControl::attachChoice(QAbstractButton *button)
{
    AccessibleControl *control = attach(button, Role::toggle, [button] { button->click(); });
    // In the next turn: a button is often chosen before it joins its group,
    // or while its group is briefly not exclusive.
    const auto placeTabStop = [control, button] {
        QMetaObject::invokeMethod(
            control, [button] { if (button->isChecked()) keepTabOnChosen(button); }, Qt::QueuedConnection);
    };
    control->setOn(button->isChecked());
    if (button->isChecked())
        placeTabStop();
    connect(button, &QAbstractButton::toggled, control, [control, placeTabStop](bool on) {
        control->setOn(on);
        if (on)
            placeTabStop();
    });
    return control;
}

AccessibleControl::Role AccessibleControl::shownRole() const
{
    if (role_ != Role::toggle)
        return role_;
    const auto *button = qobject_cast<const QAbstractButton *>(target_);
    const bool oneOfSeveral = button && (button->autoExclusive() || (button->group() && button->group()->exclusive()));
    return oneOfSeveral ? Role::radioButton : Role::toggle;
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

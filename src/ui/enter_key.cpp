/*
 * Turns Enter and Return into the activation key of focused controls through one event filter on
 * the application. Abstract buttons get a made-up Space event in place of the Enter one, press and
 * release alike, while an AccessibleControl is pressed directly and takes Space as well. Whatever
 * the filter declines goes on to its receiver unchanged.
 */
#include "ui/enter_key.h"

#include "ui/accessible_control.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QRadioButton>

namespace enter_key {
namespace {

bool isEnter(const QKeyEvent *key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

class EnterAsSpace final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = static_cast<QWidget *>(watched);
        // Not a key a field inside left alone, which bubbles up to the card
        // around it: the card must not take it for its own.
        const QWidget *focus = widget->window()->focusWidget();
        // Enter on the number pad carries KeypadModifier, so that one is masked out; Ctrl+Enter or
        // Shift+Enter still passes through.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || (focus != widget && widget->isAncestorOf(focus)))
            return false;
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            return isEnter(key) && workAsSpace(button, key);
        if (AccessibleControl *control = AccessibleControl::of(widget); control && (isEnter(key) || key->key() == Qt::Key_Space)) {
            // Acts once per keystroke: repeats and the release are swallowed without a second
            // press.
            if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
                control->press();
            return true;
        }
        return false;
    }

private:
    static bool workAsSpace(QAbstractButton *button, const QKeyEvent *key)
    {
        if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))
            return false;
        // This event passes through the same filter again, but its key is Space, so isEnter fails
        // and it reaches the button.
        QKeyEvent space(key->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
        QCoreApplication::sendEvent(button, &space);
        return true;
    }
};

} // namespace

void install()
{
    static EnterAsSpace *filter = [] {
        auto *f = new EnterAsSpace(qApp);
        qApp->installEventFilter(f);
        return f;
    }();
    Q_UNUSED(filter);
}

} // namespace enter_key

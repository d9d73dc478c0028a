/*
 * Keeps one flag for the application, set by key events and cleared by mouse buttons and touches,
 * through an event filter installed at startup. Before any such event the answer is false.
 */
#include "ui/last_input.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

class LastInput final : public QObject
{
public:
    bool byKeyboard = false;

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::TouchBegin:
            byKeyboard = false;
            break;
        case QEvent::KeyPress:
        // A key taken by a shortcut gives no KeyPress, but its ShortcutOverride comes first, so it
        // counts too.
        case QEvent::ShortcutOverride:
            byKeyboard = true;
            break;
        default:
            break;
        }
        return false;
    }
};

LastInput *lastInput = nullptr;

void watchInput()
{
    lastInput = new LastInput;
    lastInput->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(lastInput);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchInput)

namespace ui {

bool lastInputByKeyboard() { return lastInput && lastInput->byKeyboard; }

} // namespace ui

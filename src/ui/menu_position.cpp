#include "ui/menu_position.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace {

// Remembers whether the user's last input was the mouse or the keyboard.
class LastInput final : public QObject
{
public:
    bool mouse = true;

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            mouse = true;
            break;
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            mouse = false;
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

QPoint menuPosition(const QWidget *focus)
{
    if (!focus || (lastInput && lastInput->mouse))
        return QCursor::pos();
    // A widget tells where its keyboard spot is (a field's cursor, a list's row).
    const QRect spot = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return focus->mapToGlobal(spot.isValid() && focus->rect().intersects(spot) ? spot.bottomLeft()
                                                                               : focus->rect().bottomLeft());
}

QPoint menuPosition()
{
    return menuPosition(QApplication::focusWidget());
}

} // namespace ui

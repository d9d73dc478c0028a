#include "ui/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

namespace wheel_guard {
namespace {

class WheelGuard final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish)
            dropWheelFocus(qobject_cast<QWidget *>(watched));
        if (event->type() != QEvent::Wheel)
            return false;
        auto *control = qobject_cast<QWidget *>(watched);
        if (!control || control->hasFocus() || !guards(control))
            return false;
        // A sent wheel event does not bubble up, so it goes to the scrolling area itself.
        if (QAbstractScrollArea *area = scrollingAreaAround(control))
            QCoreApplication::sendEvent(area->viewport(), event);
        return true;
    }

private:
    // The application hands a real wheel turn's focus to its control before
    // any filter sees the turn; without wheel focus the control stays unfocused.
    static void dropWheelFocus(QWidget *control)
    {
        if (control && guards(control) && control->focusPolicy() == Qt::WheelFocus)
            control->setFocusPolicy(Qt::StrongFocus);
    }

    static QAbstractScrollArea *scrollingAreaAround(const QWidget *control)
    {
        for (QWidget *w = control->parentWidget(); w; w = w->parentWidget()) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
                return area;
        }
        return nullptr;
    }

    static bool guards(const QWidget *control)
    {
        return qobject_cast<const QComboBox *>(control) || qobject_cast<const QAbstractSpinBox *>(control);
    }
};

} // namespace

void install()
{
    static WheelGuard *guard = nullptr;
    if (guard)
        return;
    guard = new WheelGuard(qApp);
    qApp->installEventFilter(guard);
}

} // namespace wheel_guard

#include "ui/menu_position.h"

#include "ui/last_input.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QVariant>
#include <QWidget>

namespace ui {

QPoint menuPosition(const QWidget *focus)
{
    if (!focus || !lastInputByKeyboard())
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

void popUp(QMenu *menu)
{
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(menuPosition());
}

} // namespace ui

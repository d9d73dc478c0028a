#include "ui/menu_position.h"

#include "ui/last_input.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QVariant>
#include <QWidget>

#include <algorithm>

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

namespace {

// One axis: forwards from `near` when it fits before `end`, else backwards from `far`, then inside.
int placedOn(int length, int near, int far, int start, int end)
{
    if (length > end - start)
        return near;
    const int from = near + length <= end ? near : far - length;
    return std::clamp(from, start, end - length);
}

const QWidget *windowOf(const QMenu *menu, const QWidget *anchor)
{
    if (anchor)
        return anchor->window();
    if (const QWidget *parent = menu->parentWidget())
        return parent->window();
    return QApplication::activeWindow();
}

} // namespace

QPoint placedInside(QSize size, const QRect &from, const QRect &area)
{
    // Edges as one past the last pixel, so a point is a rect of no size.
    const int right = from.x() + from.width(), bottom = from.y() + from.height();
    return {placedOn(size.width(), from.x(), right, area.x(), area.x() + area.width()),
            placedOn(size.height(), bottom, from.y(), area.y(), area.y() + area.height())};
}

namespace {

void popUpFrom(QMenu *menu, const QRect &from, const QWidget *anchor)
{
    if (!menu)
        return;
    const QWidget *window = windowOf(menu, anchor);
    if (!window) {
        menu->popup(QPoint(from.x(), from.y() + from.height()));
        return;
    }
    menu->ensurePolished();
    menu->popup(placedInside(menu->sizeHint(), from, window->frameGeometry()));
}

} // namespace

void popUpAt(QMenu *menu, QPoint at, const QWidget *anchor)
{
    popUpFrom(menu, QRect(at, QSize(0, 0)), anchor);
}

void popUpUnder(QMenu *menu, const QWidget *button)
{
    popUpFrom(menu, QRect(button->mapToGlobal(QPoint(0, 0)), button->size()), button);
}

void popUp(QMenu *menu)
{
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    popUpAt(menu, menuPosition(), QApplication::focusWidget());
}

} // namespace ui

#pragma once
// Where a menu a control opens appears: at the pointer when the mouse worked
// the control, else under what has the keyboard focus (a list's current item),
// so a menu opened from the keyboard stands by the row it is for. Every menu
// stays inside the window it was opened from.

#include <QPoint>
#include <QRect>
#include <QSize>

class QMenu;
class QWidget;

namespace ui {

// The global position for a menu opened now; `focus` is what the keyboard is on.
QPoint menuPosition(const QWidget *focus);
// The same for the application's focus widget.
QPoint menuPosition();
// The top left of a menu of `size` opened from `from` (a point, or the control
// it drops from) inside `area`: under and right of it when that fits, else
// above it or leftwards to its right edge, then pushed inside; a menu larger
// than the area keeps the asked place.
QPoint placedInside(QSize size, const QRect &from, const QRect &area);
// Opens `menu` at `at`, inside the window of `anchor` (else the menu's parent's,
// else the active window).
void popUpAt(QMenu *menu, QPoint at, const QWidget *anchor = nullptr);
// Opens `menu` under `button`, inside its window.
void popUpUnder(QMenu *menu, const QWidget *button);
// Shows `menu` at menuPosition(), to be deleted once it closes; nothing for none.
void popUp(QMenu *menu);

} // namespace ui

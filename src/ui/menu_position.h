#pragma once
// Where a menu a control opens appears: at the pointer when the mouse worked
// the control, else under what has the keyboard focus (a list's current item),
// so a menu opened from the keyboard stands by the row it is for.

#include <QPoint>

class QMenu;
class QWidget;

namespace ui {

// The global position for a menu opened now; `focus` is what the keyboard is on.
QPoint menuPosition(const QWidget *focus);
// The same for the application's focus widget.
QPoint menuPosition();
// Shows `menu` there, to be deleted once it closes; nothing for none.
void popUp(QMenu *menu);

} // namespace ui

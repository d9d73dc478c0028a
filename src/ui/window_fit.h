#pragma once
// Where a top-level window opens: at the size it asks for where the screen has
// room, otherwise as large as the screen's available area allows; centred, and
// never with its top edge (the frameless window's title bar) off the screen.
// The available area wins over the window's minimum size: at a large scale a
// window of its minimum would have its bottom out of reach.

#include <QRect>
#include <QSize>
#include <QtGlobal>

class QWidget;

namespace window_fit {

// The geometry of a window that asks for `preferred` and needs at least
// `minimum`, in the available area of its screen. A screen smaller than the
// minimum gets the whole area. At `scale` (the screen's pixels per logical
// one) the window is no wider or taller than the screen's pixels either.
QRect fit(QSize preferred, QSize minimum, const QRect &available, qreal scale = 1.0);

// Places a top-level window by fit() in the available area of its screen (the
// primary screen while it has none yet), lowering its minimum size to the area
// where the area is smaller.
void place(QWidget *window, QSize preferred);

} // namespace window_fit

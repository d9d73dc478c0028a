#pragma once
// The slot of a page whose rows are rebuilt, and emptying it: its widgets are
// hidden at once and deleted later (a click may still be under way in one),
// nested layouts too.

class QBoxLayout;
class QLayout;
class QVBoxLayout;

namespace ui {

// An empty column without margins, added to `parent` with `stretch`.
QVBoxLayout *addSlot(QBoxLayout *parent, int stretch = 0);
void clearLayout(QLayout *layout);

} // namespace ui

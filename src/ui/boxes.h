#pragma once
// A column, a row or a flow on its owner in one call: its margins and the
// spacing of its items, the box most blocks of a page are built on. Owner
// none: for a parent layout's addLayout.

#include <QMargins>
#include <Qt>

class FlowLayout;
class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace ui {

// Without margins of its own.
QVBoxLayout *bareColumn(QWidget *owner, int spacing = 0);
QHBoxLayout *bareRow(QWidget *owner, int spacing = 0);
QVBoxLayout *paddedColumn(QWidget *owner, QMargins margins, int spacing);
QHBoxLayout *paddedRow(QWidget *owner, QMargins margins, int spacing);
// A box inside `owner`, added at its end with `stretch` (a column of texts
// beside an icon, a row of buttons under a title). kOwnersSpacing: its items
// are spaced as the owner's are.
inline constexpr int kOwnersSpacing = -1;
QVBoxLayout *columnIn(QBoxLayout *owner, int spacing = kOwnersSpacing, int stretch = 0);
QHBoxLayout *rowIn(QBoxLayout *owner, int spacing = kOwnersSpacing, int stretch = 0);
// Items left to right, wrapping onto new rows (ui/flow_layout.h).
FlowLayout *paddedFlow(QWidget *owner, QMargins margins, int horizontalSpacing, int verticalSpacing);

// A box of its own (the style's margins) with `child` in the middle of its
// height, between stretches, aligned in its line by `align`.
QWidget *centred(QWidget *child, Qt::Alignment align);
// Adds `child` to `column` at the start of a line of its own, `inset` px in
// from either side (a tab bar over its pages).
void addLeading(QBoxLayout *column, QWidget *child, int inset);
// Puts `child` in the middle of `owner`, without margins (an icon on its tile).
void centreOn(QWidget *owner, QWidget *child);

} // namespace ui

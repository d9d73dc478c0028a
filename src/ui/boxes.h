#pragma once
// A column or a row on its owner in one call: its margins and the spacing of
// its items, the box most blocks of a page are built on. Owner none: for a
// parent layout's addLayout.

#include <QMargins>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace ui {

// Without margins of its own.
QVBoxLayout *bareColumn(QWidget *owner, int spacing = 0);
QHBoxLayout *bareRow(QWidget *owner, int spacing = 0);
QVBoxLayout *paddedColumn(QWidget *owner, QMargins margins, int spacing);
QHBoxLayout *paddedRow(QWidget *owner, QMargins margins, int spacing);

} // namespace ui

#pragma once
// Empties a layout whose rows are rebuilt: its widgets are hidden at once and
// deleted later (a click may still be under way in one), nested layouts too.

class QLayout;

namespace ui {

void clearLayout(QLayout *layout);

} // namespace ui

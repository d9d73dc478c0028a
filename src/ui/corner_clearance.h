#pragma once
// Keeps a bar's controls out from under the round button in the window's
// corner (ui/corner.h): while the bar reaches into the button's place, its
// layout's right margin grows so that its last control ends left of it.

class QWidget;

namespace corner {

// The widget whose bottom-right corner holds the button (the shell's
// overlay); none until one registers, and then nothing moves.
void setHolder(QWidget *holder);
// Follows `bar` (a pager, a composer row) for as long as it lives.
void keepClear(QWidget *bar);

} // namespace corner

#pragma once
// Keeps a bar's controls out from under the round button in the window's
// corner (ui/corner.h): while the bar reaches into the button's place, its
// layout's right margin grows so that its last control ends left of it. A
// scroll view that reaches under the button scrolls on past its end instead.
// A card standing over the page (setCardPlace) is kept clear of alike.

class QAbstractScrollArea;
class QRect;
class QWidget;

namespace corner {

// The widget whose bottom-right corner holds the button (the shell's
// overlay); none until one registers, and then nothing moves.
void setHolder(QWidget *holder);
// Where a card stands over the page in the holder's coordinates (a live call
// on a window too narrow to give it a column); empty: none. Bars and lists
// keep clear of it as they do of the button.
void setCardPlace(const QRect &place);
// Follows `bar` (a pager, a composer row) for as long as it lives.
void keepClear(QWidget *bar);
// Lets the content of `area` (a page's scroll view, a list) scroll on past
// its end by as much as the button covers of the area's bottom, so the last
// row can be brought up clear of it; `measured` (the area when none) is what
// is checked against the button, so the parts of one table go alike. Once
// per area; a text field or a view that scrolls by items is left alone.
void keepScrollClear(QAbstractScrollArea *area, QWidget *measured = nullptr);
// keepScrollClear for every scroll view inside `page` now.
void keepScrollsClear(QWidget *page);

} // namespace corner

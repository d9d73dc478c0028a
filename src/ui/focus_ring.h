#pragma once
// The keyboard focus, shown the same way on every control: a ring in the accent
// colour around the focused button, check box, tab bar or clickable widget. Text
// fields, drop-downs and lists show focus themselves (outline, current item).
// As on the web, a focus that came by a click, or that the program moved while
// the user was using the mouse, shows no ring.

class QWidget;

namespace focus_ring {

// Starts drawing the ring for the whole application (once; later calls do nothing).
void install();
// The widget the ring is drawn around now, or none.
QWidget *ringedWidget();
// Marks a control that paints its focus itself, so that no second ring goes around it.
void drawsOwnFocus(QWidget *control);

} // namespace focus_ring

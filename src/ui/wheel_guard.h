#pragma once
// A turn of the mouse wheel over a drop-down or a number field that does not
// have the keyboard focus scrolls the page around it instead of changing the
// value: scrolling through a long form must never change what it saves.

namespace wheel_guard {

// Starts guarding the whole application (once; later calls do nothing).
void install();

} // namespace wheel_guard

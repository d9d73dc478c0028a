#pragma once
// Whether the user's last input was the keyboard or the mouse (or touch), watched
// for the whole application from its start: menus open by the row and the focus
// ring shows only for keyboard work.

namespace ui {

bool lastInputByKeyboard();

} // namespace ui

#pragma once
// Enter and Return work the focused control as Space does, the same way on
// every page and in every dialog: a push or tool button goes down on the
// press and clicks on the release, a clickable card or row (AccessibleControl)
// is pressed. Check boxes and radio buttons keep Enter for the dialog's own
// button.

namespace enter_key {

// Starts it for the whole application (once; later calls do nothing).
void install();

} // namespace enter_key

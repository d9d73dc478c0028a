#pragma once
// The brand mark compiled into the client (the partner logo's fallback and the
// signed-out pages' small mark).

#include <QPixmap>

namespace ui {

// Read once. A picture read without naming its format makes Qt load every
// image plugin to ask each whether it knows the bytes: this one names PNG and
// does not ask.
const QPixmap &brandMark();

} // namespace ui

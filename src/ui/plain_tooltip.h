#pragma once

#include <QString>
#include <chrono>

class QWidget;

namespace ui {

// A tooltip that shows `text` as it is. Tooltips guess rich text, so a text
// that looks like markup is escaped and marked up once; any other goes as it
// is, which keeps the accessible description (the tooltip by default) plain.
QString plainToolTip(const QString &text);

// The tooltip of a widget showing a text from outside (the server, the user):
// shown as it is, and described to assistive technology by the text itself
// even when it had to be marked up.
void setPlainToolTip(QWidget *widget, const QString &text);

// The same text as a tooltip that shows once the pointer has rested on the
// widget for `delay` (Qt's delay is one for the whole application), and goes
// when it leaves or presses.
void setDelayedPlainToolTip(QWidget *widget, const QString &text, std::chrono::milliseconds delay);

} // namespace ui

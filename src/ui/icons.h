#pragma once
// Icons by their Material name ("close", "check_circle"), drawn from the Material
// Icons font that is compiled into the application.

#include <QColor>
#include <QRawFont>
#include <QIcon>
#include <QString>
#include <optional>

class QPainter;
class QRectF;

namespace icons {

// The font's character for a name, or none when the font has no such icon.
std::optional<char32_t> codepoint(const QString &name);
QRawFont font(int pixelSize);

// Draws the icon centred in `rect`, as large as the rect's shorter side.
void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color);

// An icon whose colour is read from `liveColor` (a `T` colour) each time it is
// drawn, so it follows theme changes.
QIcon icon(const QString &name, const QColor *liveColor);
QIcon icon(const QString &name, QColor color);

// The filter icon in `tint`, with a `badge` dot of the active count while there is one.
QIcon filterIcon(int count, QColor tint, QColor badge);

} // namespace icons

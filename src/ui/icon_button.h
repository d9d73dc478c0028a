#pragma once
// A flat button that is only an icon: named and tooltipped with what it does,
// for screen readers and pointer users.

#include <QString>

class QColor;
class QToolButton;

namespace ui {

// The theme colour the icon is drawn in; it follows theme changes.
enum class IconTone { text, muted };

QToolButton *iconButton(const QString &objectName, const QString &icon, const QString &label,
                        IconTone tone = IconTone::text, int iconSize = 20);
// In a colour of the theme (`&T::accent`), followed through theme changes.
QToolButton *iconButton(const QString &objectName, const QString &icon, const QString &label,
                        const QColor *liveColor, int iconSize = 20);
// In a fixed colour (a status colour of `palette`).
QToolButton *iconButton(const QString &objectName, const QString &icon, const QString &label,
                        const QColor &color, int iconSize = 20);

} // namespace ui

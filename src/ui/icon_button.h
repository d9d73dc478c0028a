#pragma once
// A flat button that is only an icon: named and tooltipped with what it does,
// for screen readers and pointer users; and a button of an icon and a label.

#include <QString>

class QColor;
class QPushButton;
class QToolButton;
class QWidget;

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

// The look of a button of an icon and a label: filled in the accent with a
// white icon, or outlined with the icon in the text colour.
enum class ButtonFill { filled, outlined };

// The label is shown as it is ("&" is no shortcut mark) and names the button.
QPushButton *labelButton(const QString &objectName, const QString &label, const QString &icon, ButtonFill fill);

// Fills a button in a colour of its own (a status colour), a little darker
// under the pointer.
void fillWith(QPushButton *button, const QColor &fill);

// The name of an action of a row or a card, which a reader meets apart from
// the row: what it does and on what ("Edit Emma Wilson"), as a table names
// its row actions. Without a row, the action alone.
QString rowActionName(const QString &action, const QString &row);
// Names an action of a row or card by rowActionName of the name (or text) it
// has; its tooltip keeps the action alone.
void nameForRow(QWidget *action, const QString &row);

} // namespace ui

#pragma once
// A flat button that is only an icon: named and tooltipped with what it does,
// for screen readers and pointer users; and a button of a label, with an icon
// or none, in one of the shared looks.

#include <QColor>
#include <QString>
#include <optional>

class BusyButton;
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

// The look of a button of a label (and an icon): filled in the accent with a
// white icon; outlined, or a bare text link in the accent, with the icon in
// the text colour (the link's in the accent); or filled in the danger red.
enum class ButtonFill { filled, outlined, text, danger };
// Compact (8 x 14 px of padding) in a bar or a card; regular keeps the
// stylesheet's padding, for a form's or a page's main action; small (5 x 10 px,
// 12 px text) among the lines of a card or a message.
enum class ButtonSize { compact, regular, small };

struct ButtonLook {
    ButtonFill fill = ButtonFill::filled;
    ButtonSize size = ButtonSize::compact;
    // A fixed colour of its own (a status colour): the fill of a filled
    // button, a little darker under the pointer and faded while off; the
    // label and icon of an outlined or a text one (a busy one's icon takes
    // `ink`, as its circle stands in for it).
    std::optional<QColor> tone{};
    std::optional<QColor> border{};   // an outlined button's, in place of the theme's
    // A theme colour the icon takes in place of the fill's own (`&T::accent`),
    // followed through theme changes.
    const QColor *ink = nullptr;
    int iconSize = 0;       // the style's when 0
    int spinnerSize = 14;   // a busy button's progress circle
};

// The label is shown as it is ("&" is no shortcut mark) and names the button;
// without an icon there is none. `labelButton<BusyButton>` makes one that
// spins in place of its icon (or its label) while its request runs.
template <typename Button = QPushButton>
Button *labelButton(const QString &objectName, const QString &label, const QString &icon, const ButtonLook &look);
template <>
QPushButton *labelButton<QPushButton>(const QString &objectName, const QString &label, const QString &icon,
                                      const ButtonLook &look);
template <>
BusyButton *labelButton<BusyButton>(const QString &objectName, const QString &label, const QString &icon,
                                    const ButtonLook &look);
template <typename Button = QPushButton>
Button *labelButton(const QString &objectName, const QString &label, const QString &icon, ButtonFill fill)
{
    return labelButton<Button>(objectName, label, icon, ButtonLook{.fill = fill});
}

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

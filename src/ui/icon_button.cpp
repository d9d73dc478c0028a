/*
 * Builds icon-only and labelled buttons and names row actions for screen readers. The icon buttons
 * differ only in where the icon's colour comes from and share one builder. The labelled ones,
 * plain or busy, share giveLook(), which turns a look into a style property and a style sheet,
 * while the icon's colour is chosen apart from it, since a style sheet's text colour does not
 * reach the icon.
 */
#include "ui/icon_button.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/busy_button.h"
#include "ui/icons.h"
#include "ui/plain_tooltip.h"

#include <QPushButton>
#include <QAbstractButton>
#include <QToolButton>

namespace ui {

namespace {

// The button has no parent yet; the caller has to place it in a layout or give it one, or else
// delete it.
QToolButton *iconOnly(const QString &objectName, const QIcon &icon, const QString &label, int iconSize)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(icon);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(ui::plainToolTip(label));
    button->setAccessibleName(label);
    return button;
}

} // namespace

QToolButton *iconButton(const QString &objectName, const QString &icon, const QString &label, IconTone tone,
                        int iconSize)
{
    // Passing the address, not the colour, picks the overload whose icon follows the theme.
    return iconButton(objectName, icon, label, tone == IconTone::muted ? &T::muted : &T::text, iconSize);
}

QToolButton *iconButton(const QString &objectName, const QString &icon, const QString &label, const QColor *liveColor,
                        int iconSize)
{
    return iconOnly(objectName, icons::icon(icon, liveColor), label, iconSize);
}

QToolButton *iconButton(const QString &objectName, const QString &icon, const QString &label, const QColor &color,
                        int iconSize)
{
    return iconOnly(objectName, icons::icon(icon, color), label, iconSize);
}

namespace {

QString fillSheet(const QColor &fill)
{
    // darker(115) divides the brightness by 1.15, so a value of 230 becomes 200.
    return QStringLiteral("QPushButton { background: %1; color: white; }"
                          "QPushButton:hover, QPushButton:pressed { background: %2; }")
        .arg(theme::css(fill), theme::css(fill.darker(115)));
}

bool isFilled(ButtonFill fill) { return fill == ButtonFill::filled || fill == ButtonFill::danger; }

// A tone set in the look wins, even over danger; danger without one is red. The other fills
// without a tone give none, which leaves their colours to the application's style sheet.
std::optional<QColor> toneOf(const ButtonLook &look)
{
    if (look.tone || look.fill != ButtonFill::danger)
        return look.tone;
    return palette::red;
}

// What the button shares whichever class it is: its name, look and keys.
void giveLook(QPushButton *button, const QString &objectName, const ButtonLook &look)
{
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    // The filled looks set no variant; danger gets its colour from the sheet below.
    if (look.fill == ButtonFill::outlined)
        button->setProperty("variant", QStringLiteral("outlined"));
    else if (look.fill == ButtonFill::text)
        button->setProperty("variant", QStringLiteral("text"));
    QString sheet;
    if (look.size == ButtonSize::compact)
        sheet = QStringLiteral("QPushButton { padding: 8px 14px; }");
    else if (look.size == ButtonSize::small)
        sheet = QStringLiteral("QPushButton { padding: 5px 10px; min-height: 0; font-size: %1px; }")
                    .arg(qRound(12 * theme::textScale()));
    // The disabled rule comes after the hover and pressed ones: the selectors weigh the same, so
    // the last one wins.
    if (const std::optional<QColor> tone = toneOf(look); tone && isFilled(look.fill))
        sheet += fillSheet(*tone)
                 + QStringLiteral("QPushButton:disabled { background: %1; color: white; }")
                       .arg(theme::css(theme::withOpacity(*tone, 0.45)));
    else if (tone)
        sheet += QStringLiteral("QPushButton { color: %1; }").arg(theme::css(*tone));
    if (look.border)
        sheet += QStringLiteral("QPushButton { border: 1px solid %1; }").arg(theme::css(*look.border));
    if (!sheet.isEmpty())
        button->setStyleSheet(sheet);
}

// The icon's theme colour, when it is not white on a fill.
const QColor *liveInk(const ButtonLook &look)
{
    // On a fill without an ink this returns null, which labelButton() for a plain button reads as
    // a white icon.
    if (look.ink || isFilled(look.fill))
        return look.ink;
    return look.fill == ButtonFill::text ? &T::accent : &T::text;
}

} // namespace

template <>
QPushButton *labelButton<QPushButton>(const QString &objectName, const QString &label, const QString &icon,
                                      const ButtonLook &look)
{
    // Qt takes a single "&" as a shortcut mark, so "Save & close" is passed as "Save && close" and
    // shows as written. The accessible name takes the label unchanged.
    auto *button = new QPushButton(QString(label).replace(u'&', QStringLiteral("&&")));
    button->setAccessibleName(label);
    giveLook(button, objectName, look);
    const std::optional<QColor> tone = toneOf(look);
    if (icon.isEmpty())
        return button;
    // The order decides the colour: an ink beats a tone, a tone on an unfilled button beats the
    // theme's text or accent colour, and white is left for a fill without an ink.
    if (tone && !isFilled(look.fill) && !look.ink)
        button->setIcon(icons::icon(icon, *tone));
    else if (const QColor *ink = liveInk(look))
        button->setIcon(icons::icon(icon, ink));
    else
        button->setIcon(icons::icon(icon, QColor(Qt::white)));
    if (look.iconSize > 0)
        button->setIconSize(QSize(look.iconSize, look.iconSize));
    return button;
}

template <>
BusyButton *labelButton<BusyButton>(const QString &objectName, const QString &label, const QString &icon,
                                    const ButtonLook &look)
{
    auto *button = new BusyButton(objectName, look.spinnerSize);
    button->setLabel(label);
    giveLook(button, objectName, look);
    if (!icon.isEmpty())
        button->setLeadingIcon(icon, liveInk(look));
    if (look.iconSize > 0)
        button->setIconSize(QSize(look.iconSize, look.iconSize));
    return button;
}

// Replaces the button's whole sheet, so padding or a border set there by giveLook() goes with it.
void fillWith(QPushButton *button, const QColor &fill) { button->setStyleSheet(fillSheet(fill)); }

QString rowActionName(const QString &action, const QString &row)
{
    // Line breaks and runs of spaces become single spaces, so "Row\n  7" reads "Row 7"; a row of
    // blanks counts as none.
    const QString shownRow = row.simplified();
    if (shownRow.isEmpty())
        return action;
    return i18n::trv(QStringLiteral("table.rowAction"), {{QStringLiteral("action"), action}, {QStringLiteral("row"), shownRow}});
}

void nameForRow(QWidget *action, const QString &row)
{
    QString name = action->accessibleName();
    // A button without an accessible name lends its text, less the shortcut marks: "&Edit" gives
    // "Edit".
    if (const auto *button = qobject_cast<const QAbstractButton *>(action); button && name.isEmpty())
        name = button->text().remove(u'&');
    // The result becomes the name the next call starts from, so call this once per button, or the
    // row is added again.
    action->setAccessibleName(rowActionName(name, row));
}

} // namespace ui

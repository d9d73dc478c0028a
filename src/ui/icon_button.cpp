#include "ui/icon_button.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/icons.h"
#include "ui/plain_tooltip.h"

#include <QPushButton>
#include <QAbstractButton>
#include <QToolButton>

namespace ui {

namespace {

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

QPushButton *labelButton(const QString &objectName, const QString &label, const QString &icon, ButtonFill fill)
{
    auto *button = new QPushButton(QString(label).replace(u'&', QStringLiteral("&&")));
    button->setObjectName(objectName);
    button->setAccessibleName(label);
    button->setAutoDefault(false);
    if (fill == ButtonFill::outlined)
        button->setProperty("variant", QStringLiteral("outlined"));
    button->setIcon(fill == ButtonFill::filled ? icons::icon(icon, QColor(Qt::white)) : icons::icon(icon, &T::text));
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 14px; }"));
    return button;
}

void fillWith(QPushButton *button, const QColor &fill)
{
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }"
                                         "QPushButton:hover, QPushButton:pressed { background: %2; }")
                              .arg(theme::css(fill), theme::css(fill.darker(115))));
}

QString rowActionName(const QString &action, const QString &row)
{
    const QString shownRow = row.simplified();
    if (shownRow.isEmpty())
        return action;
    return i18n::trv(QStringLiteral("table.rowAction"), {{QStringLiteral("action"), action}, {QStringLiteral("row"), shownRow}});
}

void nameForRow(QWidget *action, const QString &row)
{
    QString name = action->accessibleName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(action); button && name.isEmpty())
        name = button->text().remove(u'&');
    action->setAccessibleName(rowActionName(name, row));
}

} // namespace ui

#include "ui/icon_button.h"

#include "theme.h"
#include "ui/icons.h"
#include "ui/plain_tooltip.h"

#include <QPushButton>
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

} // namespace ui

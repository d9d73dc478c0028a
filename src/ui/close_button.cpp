/*
 * Builds a close button without a parent, so the caller has to place it in a layout or give it
 * one.
 */
#include "ui/close_button.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/icons.h"
#include "ui/plain_tooltip.h"

#include <QToolButton>

QToolButton *closeButton(const QString &objectName, int iconSize)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(icons::icon(QStringLiteral("close"), &T::muted));
    button->setIconSize(QSize(iconSize, iconSize));
    // One translated string serves both the accessible name and the tooltip.
    const QString name = i18n::tr("common.close");
    button->setAccessibleName(name);
    button->setToolTip(ui::plainToolTip(name));
    return button;
}

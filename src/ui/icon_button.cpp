#include "ui/icon_button.h"

#include "theme.h"
#include "ui/icons.h"
#include "ui/plain_tooltip.h"

#include <QToolButton>

namespace ui {

QToolButton *iconButton(const QString &objectName, const QString &icon, const QString &label, IconTone tone,
                        int iconSize)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(icons::icon(icon, tone == IconTone::muted ? &T::muted : &T::text));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setAutoRaise(true);
    button->setToolTip(ui::plainToolTip(label));
    button->setAccessibleName(label);
    return button;
}

} // namespace ui

#include "ui/rounded_box.h"

#include "theme.h"

#include <QFrame>

namespace ui {

QFrame *roundedBox(const QString &objectName, const QColor &fill, const QColor &border, int radius, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(objectName);
    styleRoundedBox(box, fill, border, radius);
    return box;
}

void styleRoundedBox(QFrame *frame, const QColor &fill, const QColor &border, int radius)
{
    // Qt's style sheet style gives a styled QFrame WA_StyledBackground itself when it polishes it.
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
                             .arg(frame->objectName(), theme::css(fill), theme::css(border))
                             .arg(radius));
}

} // namespace ui

/*
 * Decodes the embedded PNG on the first call, which therefore needs the application object to
 * exist already.
 */
#include "ui/brand_mark.h"

#include <QImageReader>

namespace ui {

const QPixmap &brandMark()
{
    static const QPixmap mark = [] {
        QImageReader reader(QStringLiteral(":/assets/icon/kelo_icon.png"), "png");
        reader.setAutoDetectImageFormat(false);
        return QPixmap::fromImage(reader.read());
    }();
    return mark;
}

} // namespace ui

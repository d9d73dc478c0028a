/*
 * Draws a country's flag at a fixed size, or its code as text until the picture is available. The
 * constructor looks for a finished drawing, then for a cached picture, and otherwise starts a load
 * and waits for the cache's signal. Finished drawings are shared by all flags through one table,
 * so equal flags are scaled and clipped once.
 */
#include "screens/company/country_flag.h"

#include "areas/company/setting_card_loads.h"
#include "theme.h"
#include "ui/network_image.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr double kFlagRadius = 2;

// The flags drawn so far, by address and size: a hundred-odd small pictures,
// kept for the whole run.
QHash<QString, QPixmap> &drawnFlags()
{
    static QHash<QString, QPixmap> drawn;
    return drawn;
}

// The picture covering a box of `size`, cropped around its centre, corners rounded.
QPixmap drawnFlag(const QImage &image, QSize size, qreal ratio)
{
    // The pixmap holds real pixels while the painter works in widget units: a 24 by 16 flag at
    // ratio 2 gets 48 by 32 pixels.
    QPixmap flag(size * ratio);
    flag.setDevicePixelRatio(ratio);
    flag.fill(Qt::transparent);
    QPainter p(&flag);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), kFlagRadius, kFlagRadius);
    p.setClipPath(clip);
    // A 40 by 30 picture in a 24 by 16 box becomes 24 by 18 and is drawn at y = -1, losing one
    // unit above and below.
    const QSize covering = image.size().scaled(size, Qt::KeepAspectRatioByExpanding);
    p.drawImage(QRect((size.width() - covering.width()) / 2, (size.height() - covering.height()) / 2, covering.width(),
                      covering.height()),
                image);
    return flag;
}

} // namespace

CountryFlag::CountryFlag(QString code, int width, int height, QWidget *parent)
    : QWidget(parent), code_(code.toUpper()), url_(setting_card_loads::flagUrl(code_))
{
    // Must come before key(), which includes the size.
    setFixedSize(width, height);
    setObjectName(QStringLiteral("countryFlag-") + code_);
    setAccessibleName(code_);
    if (url_.isEmpty() || drawnFlags().contains(key()))
        return;
    ImageCache &cache = ImageCache::instance();
    // The cache announces every picture it loads, so the address tells whether this one is ours.
    // Connecting before load() means the answer cannot be missed.
    connect(&cache, &ImageCache::loaded, this, [this](const QUrl &url, const QImage &image) {
        if (url == url_)
            take(image);
    });
    if (const std::optional<QImage> image = cache.cached(url_))
        take(*image);
    else
        cache.load(url_);
}

QString CountryFlag::key() const
{
    // The pixel ratio is included so that a drawing made for one screen is not reused, blurred, on
    // a sharper one.
    return url_.toString() + u'@' + QString::number(width()) + u'x' + QString::number(height()) + u'@'
           + QString::number(devicePixelRatioF());
}

void CountryFlag::take(const QImage &image)
{
    QHash<QString, QPixmap> &drawn = drawnFlags();
    const QString at = key();
    if (!drawn.contains(at))
        drawn.insert(at, drawnFlag(image, size(), devicePixelRatioF()));
    // One picture is enough, so later loads no longer reach this widget.
    disconnect(&ImageCache::instance(), nullptr, this, nullptr);
    update();
}

QString CountryFlag::shownText() const { return drawnFlags().contains(key()) ? QString() : code_; }

void CountryFlag::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    auto flag = drawnFlags().constFind(key());
    // Drawn for another pixel ratio than the screen's it shows on now.
    if (flag == drawnFlags().cend() && !url_.isEmpty()) {
        if (const std::optional<QImage> image = ImageCache::instance().cached(url_))
            flag = drawnFlags().insert(key(), drawnFlag(*image, size(), devicePixelRatioF()));
    }
    if (flag != drawnFlags().cend()) {
        p.drawPixmap(0, 0, *flag);
        return;
    }
    p.setPen(T::muted);
    p.setFont(theme::font(8, QFont::Bold));
    p.drawText(rect(), Qt::AlignCenter, code_);
}

/*
 * Shows one picture at a time and stays hidden while there is none. setUrl() drops the old
 * picture, then takes the new one from the image cache or starts a load, whose result arrives
 * through the cache's signals.
 */
#include "screens/shell/company_logo.h"

#include "ui/network_image.h"

#include <QPainter>
#include <QPainterPath>

namespace shell {

CompanyLogo::CompanyLogo(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebarCompanyLogo"));
    setContentsMargins(12, 12, 12, 2);
    // Top margin, picture height and bottom margin: 56 in all, to be kept in step with the margins
    // above.
    setFixedHeight(12 + 42 + 2);
    hide();
    ImageCache &cache = ImageCache::instance();
    connect(&cache, &ImageCache::loaded, this, [this](const QUrl &url, const QImage &image) {
        // The cache is shared, so a result for another or an earlier URL is ignored.
        if (url == url_)
            showImage(image);
    });
    connect(&cache, &ImageCache::failed, this, [this](const QUrl &url) {
        if (url == url_)
            hide();
    });
}

void CompanyLogo::setUrl(const QUrl &url)
{
    // A URL that failed is neither visible nor loading, so setting it again retries it.
    if (url == url_ && (isVisible() || ImageCache::instance().isLoading(url)))
        return;
    url_ = url;
    image_ = QImage();
    hide();
    if (url.isEmpty())
        return;
    if (const auto cached = ImageCache::instance().cached(url))
        showImage(*cached);
    else
        ImageCache::instance().load(url);
}

void CompanyLogo::paintEvent(QPaintEvent *)
{
    if (image_.isNull())
        return;
    const QRect area = contentsRect();
    // In a 200 by 42 area, an 800 by 100 image becomes 200 by 25 and starts 8.5 pixels down.
    const QSize size = image_.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRectF target(area.left(), area.top() + (area.height() - size.height()) / 2.0, size.width(),
                        size.height());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(target, 8, 8);
    p.setClipPath(clip);
    p.drawImage(target, image_);
}

void CompanyLogo::showImage(const QImage &image)
{
    image_ = image;
    setVisible(true);
    update();
}

} // namespace shell

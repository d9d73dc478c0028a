/*
 * Downloads pictures over HTTP and HTTPS, keeps the decoded images in a memory cache bounded by
 * bytes, and paints them in widgets. A widget asks the shared cache first; on a miss it shows its
 * loading state and waits for the cache's loaded or failed signal. Those signals reach every
 * connected widget, so each one compares the URL with its own. Concurrent requests for one URL
 * share a single download, tracked by key until it ends. The download coroutines check after each
 * wait that the cache still exists and is not closing before they touch its members.
 */
#include "ui/network_image.h"

#include "api/api_client.h"
#include "api/redirect_policy.h"
#include "theme.h"
#include "ui/icons.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>

Q_LOGGING_CATEGORY(lcImages, "kelo.images", QtWarningMsg)

namespace {

constexpr qint64 kDefaultCacheBytes = 64LL * 1024 * 1024;
constexpr qint64 kMaxDownloadBytes = 20LL * 1024 * 1024;
// Redirects followed after the first request, so one picture costs at most six requests.
constexpr int kMaxRedirects = 5;
constexpr int kTimeoutMs = 30000;

QString keyOf(const QUrl &url) { return url.toString(QUrl::FullyEncoded); }

bool isFetchable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

} // namespace

ImageCache::ImageCache(QObject *parent) : QObject(parent), nam_(new QNetworkAccessManager(this))
{
    cache_.setMaxCost(kDefaultCacheBytes);
}

// closing_ is set before the abort because aborting can resume the waiting coroutines at once, and
// they must see it and leave without storing or emitting anything.
ImageCache::~ImageCache()
{
    // A download still on its way ends now: its reply would go with the network
    // manager without ever finishing, and its coroutines would wait for good.
    closing_ = true;
    abortAll();
}

ImageCache &ImageCache::instance()
{
    // The application owns the cache, and the QPointer turns null when it is deleted with it.
    static QPointer<ImageCache> cache;
    if (!cache) {
        cache = new ImageCache(qApp);
        connect(qApp, &QCoreApplication::aboutToQuit, cache, &ImageCache::abortAll);
    }
    return *cache;
}

void ImageCache::abortAll()
{
    for (QNetworkReply *reply : nam_->findChildren<QNetworkReply *>())
        reply->abort();
    // Ends the manager's network thread while events still run: ended later, in
    // the manager's destructor at exit, it can go with the deletion of a
    // request's other half still queued to it, and that half is never freed.
    nam_->clearConnectionCache();
}

// Returns a copy, which shares its pixels with the cached image, so it stays valid after the cache
// drops its entry.
std::optional<QImage> ImageCache::cached(const QUrl &url) const
{
    if (const QImage *image = cache_.object(keyOf(url)))
        return *image;
    return std::nullopt;
}

void ImageCache::load(const QUrl &url)
{
    const QString key = keyOf(url);
    if (cache_.contains(key) || running_.contains(key))
        return;
    // Marked before fetch() starts, since the coroutine runs at once up to its first wait: if it
    // ended there, a later insert would leave the key behind and block every further load of this
    // URL.
    running_.insert(key);
    fetch(url);
}

// A download already running is not stopped, and its picture is cached again when it arrives.
void ImageCache::evict(const QUrl &url) { cache_.remove(keyOf(url)); }

bool ImageCache::isLoading(const QUrl &url) const { return running_.contains(keyOf(url)); }

void ImageCache::setMaxBytes(qint64 bytes) { cache_.setMaxCost(bytes); }

bool ImageCache::isServerOrigin(const QUrl &url)
{
    return redirect_policy::sameOrigin(url, QUrl(ApiClient::instance().baseUrl()));
}

QNetworkRequest ImageCache::requestFor(const QUrl &url) const
{
    QNetworkRequest request(url);
    // Redirects are followed by hand, so every hop gets its own credential check.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The limit applies to each hop, as every hop makes its own request.
    request.setTransferTimeout(kTimeoutMs);
    const auto token = ApiClient::instance().token();
    if (token && !token->isEmpty() && isServerOrigin(url))
        request.setRawHeader("Authorization", QByteArray("Bearer ") + token->toUtf8());
    return request;
}

// Takes the URL by value because the coroutine outlives the caller's reference. The signals and
// the cache key use this URL, the one asked for, even when redirects led elsewhere. A failure is
// not remembered, so the next load() tries again.
QCoro::Task<> ImageCache::fetch(QUrl url)
{
    QPointer self(this);
    std::optional<QImage> image;
    try {
        image = co_await download(url);
    } catch (const std::exception &e) {
        qCWarning(lcImages) << "picture download failed:" << e.what();
    }
    if (!self || closing_)
        co_return;
    running_.remove(keyOf(url));
    if (!image) {
        Q_EMIT failed(url);
        co_return;
    }
    // A picture larger than the whole cache is shown but not kept.
    cache_.insert(keyOf(url), new QImage(*image), qMax<qsizetype>(1, image->sizeInBytes()));
    Q_EMIT loaded(url, *image);
}

QCoro::Task<std::optional<QImage>> ImageCache::download(QUrl url)
{
    QPointer self(this);
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        if (!isFetchable(url))
            co_return std::nullopt;
        QNetworkReply *reply = nam_->get(requestFor(url));
        // Aborting makes the reply finish with an error, so an oversized picture ends below as a
        // failed download instead of being decoded.
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > kMaxDownloadBytes)
                reply->abort();
        });
        co_await reply;
        // Checked before the reply is touched: it is a child of the network manager, which goes
        // with the cache.
        if (!self || closing_)
            co_return std::nullopt;
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (status >= 300 && status < 400 && target.isValid()) {
            // Each hop is a new request: the credential goes only where it belongs.
            const QUrl next = url.resolved(target);
            const auto carries = isServerOrigin(next) ? redirect_policy::Carries::credentials
                                                      : redirect_policy::Carries::nothing;
            if (!redirect_policy::mayFollow(url, next, carries))
                co_return std::nullopt;
            url = next;
            continue;
        }
        if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300)
            co_return std::nullopt;
        QImage image = QImage::fromData(reply->readAll());
        if (image.isNull())
            co_return std::nullopt;
        co_return image;
    }
    // Reached when the sixth request still answers with a redirect.
    co_return std::nullopt;
}

NetworkImage::NetworkImage(QUrl url, QSize size, NetworkImageOptions options, QWidget *parent)
    : QWidget(parent), size_(size), options_(std::move(options))
{
    if (options_.fitWidth) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    resize(size);
    setAccessibleName(options_.description);
    ImageCache &cache = ImageCache::instance();
    // Connected before setUrl() below, so no result can be missed. The comparison also drops a
    // late answer for a URL the widget has since left.
    connect(&cache, &ImageCache::loaded, this, [this](const QUrl &done, const QImage &image) {
        if (done != url_)
            return;
        image_ = image;
        setState(State::loaded);
    });
    connect(&cache, &ImageCache::failed, this, [this](const QUrl &done) {
        if (done == url_)
            setState(State::failed);
    });
    setUrl(url);
}

void NetworkImage::setUrl(const QUrl &url)
{
    url_ = url;
    image_ = QImage();
    ImageCache &cache = ImageCache::instance();
    if (!isFetchable(url)) {
        setState(State::failed);
    } else if (const auto image = cache.cached(url)) {
        image_ = *image;
        setState(State::loaded);
    } else {
        // Set before load(), so that a result can only follow the loading state, not be
        // overwritten by it.
        setState(State::loading);
        cache.load(url);
    }
}

// Takes ownership and deletes the previous fallback, so the argument must be a different widget
// and not null.
void NetworkImage::setFallback(QWidget *fallback)
{
    delete fallback_;
    fallback_ = fallback;
    fallback->setParent(this);
    fallback->setGeometry(rect());
    fallback->setVisible(state_ == State::failed);
}

void NetworkImage::setPlaceholder(QWidget *placeholder)
{
    delete placeholder_;
    placeholder_ = placeholder;
    placeholder->setParent(this);
    placeholder->setGeometry(rect());
    placeholder->setVisible(state_ == State::loading);
}

// Without a loaded picture the height is that of the requested size. With one it follows the
// proportions: 800 by 600 at width 400 gives 300. The product is taken in 64 bits so that large
// sizes don't overflow.
int NetworkImage::heightForWidth(int width) const
{
    if (!options_.fitWidth || state_ != State::loaded || image_.width() <= 0)
        return size_.height();
    return int(qint64(width) * image_.height() / image_.width());
}

void NetworkImage::setState(State state)
{
    state_ = state;
    if (fallback_)
        fallback_->setVisible(state == State::failed);
    if (placeholder_)
        placeholder_->setVisible(state == State::loading);
    // The height for a given width depends on the state, so the layout has to ask again.
    if (options_.fitWidth)
        updateGeometry();
    update();
}

void NetworkImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (fallback_)
        fallback_->setGeometry(rect());
    if (placeholder_)
        placeholder_->setGeometry(rect());
}

void NetworkImage::paintEvent(QPaintEvent *)
{
    // The child widget covers the whole area and stands in for the painted glyph.
    if ((state_ == State::failed && fallback_) || (state_ == State::loading && placeholder_))
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    if (options_.circle)
        clip.addEllipse(QRectF(rect()));
    else
        clip.addRoundedRect(QRectF(rect()), options_.radius, options_.radius);
    p.setClipPath(clip);
    if (state_ == State::loaded && options_.fitWidth) {
        p.drawImage(QRect(0, 0, width(), heightForWidth(width())), image_);
        return;
    }
    if (state_ == State::loaded) {
        // Cover the box, cropping the overflow around the centre (or fit inside it).
        const QSize scaled = image_.size().scaled(size(), options_.fit ? Qt::KeepAspectRatio
                                                                       : Qt::KeepAspectRatioByExpanding);
        const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2,
                           scaled.width(), scaled.height());
        p.drawImage(target, image_);
        return;
    }
    p.fillRect(rect(), T::field);
    const double side = qMin(width(), height()) * 0.45;
    const QRectF glyph((width() - side) / 2, (height() - side) / 2, side, side);
    icons::paint(p, glyph, state_ == State::loading ? options_.placeholderIcon : options_.fallbackIcon, T::muted);
}

/*
 * Shows one picture in a graphics view that can be zoomed and panned, and opens such a view as a
 * page of its own. The constructor takes the picture from the shared image cache or waits for the
 * cache's signals; the outcome goes to showPicture() or fail(). Wheel and keys go through
 * setZoom(), which limits zoom_, and applyZoom() turns that into the view's transform. The fitted
 * scale depends on the viewport, so a resize applies it again. openFullscreenImage() closes its
 * route on tapped().
 */
#include "screens/media/image_viewer.h"

#include "i18n/i18n.h"
#include "ui/icon_button.h"
#include "ui/modal_route.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "utils/detached.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

namespace {

// The factor for one wheel notch or key press: eight steps from 1 reach about 5.96, and the ninth
// is cut to 6.
constexpr double kZoomStep = 1.25;
// A press and release further apart than this is a drag, not a tap.
constexpr double kTapSlop = 6;

QCoro::Task<> present(ModalRoute *route) { co_await presentRoute(route); }

} // namespace

ImageViewer::ImageViewer(QUrl url, QWidget *parent) : QGraphicsView(parent), url_(std::move(url))
{
    setObjectName(QStringLiteral("imageViewer"));
    setAccessibleName(i18n::tr("m2.imageViewer"));
    setFrameShape(QFrame::NoFrame);
    // The view paints no ground of its own, so the dark one of the route shows through.
    setStyleSheet(QStringLiteral("QGraphicsView { background: transparent; }"));
    setBackgroundBrush(Qt::transparent);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    setFocusPolicy(Qt::StrongFocus);
    setScene(new QGraphicsScene(this));
    broken_ = iconLabel(QStringLiteral("broken_image"), QColor(255, 255, 255, 90), 72);
    // A child of the viewport, not an item of the scene, so the zoom does not scale it.
    broken_->setParent(viewport());
    broken_->hide();

    ImageCache &cache = ImageCache::instance();
    // A cached picture is shown at once and needs no signals, hence the return before the
    // connections.
    if (const std::optional<QImage> image = cache.cached(url_)) {
        showPicture(*image);
        return;
    }
    // The cache is shared and reports other pictures too, so both handlers compare the address.
    // They are connected before load() so that no answer is missed.
    connect(&cache, &ImageCache::loaded, this, [this](const QUrl &done, const QImage &image) {
        if (done == url_)
            showPicture(image);
    });
    connect(&cache, &ImageCache::failed, this, [this](const QUrl &done) {
        if (done == url_)
            fail();
    });
    if (url_.isValid() && !url_.isEmpty())
        cache.load(url_);
    else
        fail();
}

bool ImageViewer::hasPicture() const { return item_ != nullptr; }

void ImageViewer::showPicture(const QImage &image)
{
    if (image.isNull()) {
        fail();
        return;
    }
    // Deleting an item also takes it out of its scene; on the first picture this is a null
    // pointer, which delete ignores.
    delete item_;
    item_ = scene()->addPixmap(QPixmap::fromImage(image));
    item_->setTransformationMode(Qt::SmoothTransformation);
    // Set by hand because a scene's automatic rectangle grows but never shrinks.
    scene()->setSceneRect(item_->boundingRect());
    broken_->hide();
    applyZoom();
}

void ImageViewer::fail()
{
    broken_->show();
    // Centres for the present viewport size, which is why resizeEvent() calls fail() again while
    // the label is visible.
    broken_->move((viewport()->width() - broken_->width()) / 2, (viewport()->height() - broken_->height()) / 2);
}

void ImageViewer::setZoom(double zoom)
{
    zoom_ = qBound(1.0, zoom, kMaxZoom);
    applyZoom();
}

void ImageViewer::applyZoom()
{
    if (!item_)
        return;
    // The fitted scale, never larger than the picture itself, times the zoom.
    const QRectF picture = item_->boundingRect();
    // A 3000 x 2000 picture in a 1500 x 800 viewport gets min(0.5, 0.4) = 0.4; a 200 x 100 one
    // stays at 1.
    const double fit = qMin(1.0, qMin(viewport()->width() / picture.width(), viewport()->height() / picture.height()));
    // scale() multiplies the current transform, so without the reset each call would add to the
    // last zoom.
    resetTransform();
    scale(fit * zoom_, fit * zoom_);
    // Only the fitted picture is centred again; a zoomed one is not pulled back to its middle.
    if (zoom_ <= 1.0)
        centerOn(item_);
}

void ImageViewer::wheelEvent(QWheelEvent *event)
{
    // A usual wheel notch is 120 units. Finer devices send less: 60 gives half a step, a factor of
    // about 1.12.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        setZoom(zoom_ * std::pow(kZoomStep, steps));
    // The base class is not called, as it would scroll the picture as well.
    event->accept();
}

void ImageViewer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
    // On many keyboards plus is Shift and equals, so the key works without Shift too.
    case Qt::Key_Equal:
        setZoom(zoom_ * kZoomStep);
        return;
    case Qt::Key_Minus:
        setZoom(zoom_ / kZoomStep);
        return;
    case Qt::Key_0:
        setZoom(1.0);
        return;
    default:
        QGraphicsView::keyPressEvent(event);
    }
}

void ImageViewer::mousePressEvent(QMouseEvent *event)
{
    pressedAt_ = event->position();
    QGraphicsView::mousePressEvent(event);
}

void ImageViewer::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class ends its hand drag first, because tapped() may close the page.
    QGraphicsView::mouseReleaseEvent(event);
    // The distance is horizontal plus vertical: 3 and 3 make 6, still a tap, while 4 and 3 make 7,
    // a drag.
    if (event->button() == Qt::LeftButton && (event->position() - pressedAt_).manhattanLength() <= kTapSlop)
        Q_EMIT tapped();
}

void ImageViewer::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    applyZoom();
    if (broken_->isVisible())
        fail();
}

namespace media_viewer {

void openFullscreenImage(QWidget *context, const QUrl &url)
{
    auto *route = new ModalRoute(context, responsive::pageRouteGeometry(), {QColor(0, 0, 0, 235), true, 0});
    route->frame()->setStyleSheet(QStringLiteral("QFrame#routeFrame { background: transparent; }"));
    auto *holder = new QWidget(route);
    holder->setObjectName(QStringLiteral("imageViewerPage"));
    auto *grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *viewer = new ImageViewer(url, holder);
    grid->addWidget(viewer, 0, 0);
    QToolButton *close = ui::iconButton(QStringLiteral("imageViewerClose"), QStringLiteral("close"), i18n::tr("common.close"),
                                        QColor(Qt::white), 28);
    auto *corner = new QWidget;
    auto *cornerLine = new QHBoxLayout(corner);
    cornerLine->setContentsMargins(0, 16, 16, 0);
    cornerLine->addWidget(close);
    // Shares the viewer's cell and is added later, so it lies on top; the alignment keeps it to
    // the corner and leaves the rest of the picture to the mouse.
    grid->addWidget(corner, 0, 0, Qt::AlignTop | Qt::AlignRight);
    QObject::connect(viewer, &ImageViewer::tapped, route, &QDialog::reject);
    QObject::connect(close, &QToolButton::clicked, route, &QDialog::reject);
    setRouteTitle(holder, i18n::tr("m2.imageViewer"));
    route->setContent(holder);
    utils::detached(present(route), "image viewer");
}

} // namespace media_viewer

/*
 * Paints a sample landscape with the main and extra logo stamps on it, and lets the user pick the
 * main stamp's place through markers. setStamps and setLogo store their input, drop the cached
 * layers and ask for a repaint; painting then rebuilds the landscape and the blurred plates if the
 * cache is gone or no longer fits the size. A pressed marker only emits positionPicked: the stamp
 * moves when setStamps brings the new position back. Markers are painted between the landscape and
 * the stamps, while child widgets in the same places take the input.
 */
#include "screens/company/logo_stamp_preview.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/accessible_control.h"
#include "ui/hover_feedback.h"
#include "ui/plain_tooltip.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVariantAnimation>
#include <cmath>
#include <functional>

namespace {

// Width over height: a preview 600 wide is 400 high.
constexpr qreal kRatio = 1.5;
constexpr QSizeF kMarkerSize(30, 22);
constexpr qreal kMarkerInset = 8;
// In logical pixels; plateUnder multiplies it by the device pixel ratio before blurring the
// image's real pixels.
constexpr qreal kBlurSigma = 6;

QColor withAlpha(QRgb rgb, qreal alpha)
{
    // This constructor ignores the alpha byte of the number, so six-digit colours work and the
    // opacity comes from `alpha` (0 to 1) alone.
    QColor color(rgb);
    color.setAlphaF(float(alpha));
    return color;
}

// A marker the preview paints itself (under the stamps); the widget only
// takes the pointer and the keys, and tells assistive technology about it.
class MarkerHit final : public QWidget
{
public:
    MarkerHit(std::function<void()> press, QWidget *parent) : QWidget(parent), press_(std::move(press))
    {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A press that is dragged off the marker and released outside it counts as cancelled.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            press_();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            press_();
        else
            QWidget::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        // Only the focus ring is drawn here. Drawing the marker's body here too would put it above
        // the stamps, since a child widget is painted over its parent.
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        HoverFeedback::paintFocus(painter, rect(), 5);
    }

private:
    std::function<void()> press_;
};

void paintPlaceholder(QPainter &painter, const QRectF &box)
{
    const qreal w = box.width();
    const qreal radius = 0.06 * w;
    painter.setPen(Qt::NoPen);
    // A soft shadow one pixel down.
    for (int ring = 0; ring < 3; ++ring) {
        // The three shapes overlap, so the shadow fades outwards: all three next to the box give
        // about 27 % black (1 - 0.9³), the outermost ring 10 %.
        painter.setBrush(withAlpha(0x000000, 0.1));
        painter.drawRoundedRect(box.translated(0, 1).adjusted(-ring, -ring, ring, ring), radius + ring, radius + ring);
    }
    painter.setBrush(QColor(0x2563EB));
    painter.drawRoundedRect(box, radius, radius);
    QFont font = painter.font();
    // At least 1, because Qt rejects a pixel size of zero, which a very narrow stamp could round
    // to.
    font.setPixelSize(qMax(1, int(std::lround(logo_stamp::placeholderFontSize(w)))));
    font.setWeight(QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, logo_stamp::placeholderLetterSpacing(w));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("LOGO"));
}

} // namespace

LogoStampPreview::LogoStampPreview(bool canManage, QWidget *parent) : QWidget(parent), canManage_(canManage)
{
    setObjectName(QStringLiteral("csetLogoPreview"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag layouts would not ask heightForWidth, and the picture would lose its 3:2
    // shape.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const QString &position : logo_stamp::positions()) {
        // The marker of the main stamp's place, and every marker without the right, does nothing.
        const std::function<void()> pick = [this, position] {
            if (canManage_ && position != stamps_.main.position)
                Q_EMIT positionPicked(position);
        };
        auto *hit = new MarkerHit(pick, this);
        const QString label = i18n::tr(logo_stamp::positionLabelKey(position));
        hit->setObjectName(QStringLiteral("csetLogoMarker-") + position);
        hit->setAccessibleName(label);
        hit->setToolTip(ui::plainToolTip(label));
        // Assistive technology gets the same `pick` as the pointer and the keys, so the check of
        // the right and of the current place holds for it too.
        AccessibleControl::attach(hit, AccessibleControl::Role::radioButton, pick);
        auto *fade = new QVariantAnimation(this);
        fade->setDuration(120);
        // Taken before the append below, so it is this marker's own slot. The animation keeps the
        // index rather than a pointer, which would dangle when the list grows and moves its items.
        const int index = int(markers_.size());
        connect(fade, &QVariantAnimation::valueChanged, this, [this, index](const QVariant &value) {
            markers_[index].opacity = value.toReal();
            // Repaints just this marker, with 2 px to spare because half of its 1.5 px outline
            // lies outside the rectangle.
            update(markerRect(markers_.at(index).position).toAlignedRect().adjusted(-2, -2, 2, 2));
        });
        markers_.append({position, hit, fade, 1});
    }
    // Needs the markers and their accessible controls to exist. Each marker starts fully opaque,
    // and this hides the one in the main stamp's place.
    showCurrent();
}

int LogoStampPreview::heightForWidth(int width) const { return int(std::lround(width / kRatio)); }

void LogoStampPreview::setStamps(const logo_stamp::Settings &stamps)
{
    stamps_ = stamps;
    // The blurred plates depend on the stamps' places, sizes and order, so the old layers cannot
    // be kept even at the same widget size.
    rendered_.reset();
    showCurrent();
    update();
}

void LogoStampPreview::setLogo(std::optional<QImage> logo)
{
    logo_ = std::move(logo);
    // The logo's proportions shape the plates, and a later stamp's plate may blur an earlier
    // stamp's logo, so the layers are dropped here too. No logo, or a null image, leads to the
    // placeholder.
    rendered_.reset();
    update();
}

void LogoStampPreview::showCurrent()
{
    for (Marker &marker : markers_) {
        const bool current = marker.position == stamps_.main.position;
        // The current marker lets the pointer through but can still be reached by keyboard; there
        // the check in `pick` makes a key press do nothing.
        marker.widget->setAttribute(Qt::WA_TransparentForMouseEvents, current);
        marker.widget->setCursor(current || !canManage_ ? Qt::ArrowCursor : Qt::PointingHandCursor);
        AccessibleControl::of(marker.widget)->setOn(current);
        const qreal target = current ? 0.0 : 1.0;
        const bool running = marker.fade->state() == QAbstractAnimation::Running;
        // A running fade is judged by where it is heading, so a repeated call does not restart it.
        // If the target has changed, a marker caught at 0.4 turns back from 0.4 without a jump.
        if ((running ? marker.fade->endValue().toReal() : marker.opacity) == target)
            continue;
        marker.fade->stop();
        // A hidden preview skips the animation and takes the final value, so it does not appear in
        // the middle of a fade.
        if (!isVisible()) {
            marker.opacity = target;
            continue;
        }
        marker.fade->setStartValue(marker.opacity);
        marker.fade->setEndValue(target);
        marker.fade->start();
    }
}

QRectF LogoStampPreview::markerRect(const QString &position) const
{
    const qreal w = width();
    const qreal h = w / kRatio;
    // Bottom right is the starting value, and thus also the answer for a name not tested below. At
    // a width of 600 (height 400) it is (562, 370), and the centre is (285, 189).
    QPointF at(w - kMarkerInset - kMarkerSize.width(), h - kMarkerInset - kMarkerSize.height());
    if (position == u"top-left")
        at = {kMarkerInset, kMarkerInset};
    else if (position == u"top-right")
        at = {w - kMarkerInset - kMarkerSize.width(), kMarkerInset};
    else if (position == u"center")
        at = {(w - kMarkerSize.width()) / 2, (h - kMarkerSize.height()) / 2};
    else if (position == u"bottom-left")
        at = {kMarkerInset, h - kMarkerInset - kMarkerSize.height()};
    return QRectF(at, kMarkerSize);
}

void LogoStampPreview::placeMarkers()
{
    // Uses the same rectangle as the painting, so the area that takes the pointer stays on the
    // visible marker.
    for (const Marker &marker : markers_)
        marker.widget->setGeometry(markerRect(marker.position).toRect());
}

void LogoStampPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeMarkers();
}

void LogoStampPreview::paintHills(QPainter &painter, const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xC3CFDB));
    painter.drawRect(QRectF(0, 0.7 * h, w, 0.3 * h));
    painter.setBrush(QColor(0xAAB7C6));
    // Both hills are ellipses centred on the bottom edge, so only their upper halves show: this
    // one rises 0.36 of the height, the next one 0.31, overlapping it in front.
    painter.drawEllipse(QPointF(0.75 * w, h), 0.95 * w / 2, 0.72 * h / 2);
    painter.setBrush(QColor(0x9AA9BA));
    painter.drawEllipse(QPointF(0.25 * w, h), 0.85 * w / 2, 0.62 * h / 2);
}

// A Gaussian blur done as a horizontal and then a vertical pass. With a sigma of 6 the radius is
// 18 and each pass reads 37 pixels per result, 74 together, where a single square pass would read
// 1369.
QImage LogoStampPreview::blurred(const QImage &image, qreal sigma)
{
    const int radius = qMax(1, int(std::ceil(3 * sigma)));
    QList<float> kernel(2 * radius + 1);
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[i + radius] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
        sum += kernel[i + radius];
    }
    // The weights must add up to 1, or the blur would brighten or darken the picture; an even area
    // keeps its colour.
    for (float &weight : kernel)
        weight /= sum;
    // Premultiplied, so that transparent pixels carry no colour into their neighbours. The passes
    // also rely on 32 bits per pixel when they read lines as QRgb.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = source.width();
    const int h = source.height();
    // One pass along a line of pixels, the edges repeated.
    const auto pass = [&](const QImage &from, QImage &to, bool horizontal) {
        for (int y = 0; y < h; ++y) {
            auto *out = reinterpret_cast<QRgb *>(to.scanLine(y));
            for (int x = 0; x < w; ++x) {
                float a = 0, r = 0, g = 0, b = 0;
                for (int i = -radius; i <= radius; ++i) {
                    const int sx = horizontal ? qBound(0, x + i, w - 1) : x;
                    const int sy = horizontal ? y : qBound(0, y + i, h - 1);
                    const QRgb pixel = reinterpret_cast<const QRgb *>(from.constScanLine(sy))[sx];
                    const float k = kernel[i + radius];
                    a += k * qAlpha(pixel);
                    r += k * qRed(pixel);
                    g += k * qGreen(pixel);
                    b += k * qBlue(pixel);
                }
                out[x] = qRgba(int(r + 0.5f), int(g + 0.5f), int(b + 0.5f), int(a + 0.5f));
            }
        }
    };
    QImage across(source.size(), QImage::Format_ARGB32_Premultiplied);
    QImage done(source.size(), QImage::Format_ARGB32_Premultiplied);
    pass(source, across, true);
    pass(across, done, false);
    // The new images start with a ratio of 1, so the source's ratio is carried over.
    done.setDevicePixelRatio(image.devicePixelRatio());
    return done;
}

void LogoStampPreview::paintEvent(QPaintEvent *)
{
    if (width() < 2)
        return;
    const qreal ratio = devicePixelRatioF();
    // The scene has real device pixels: 600 wide at a ratio of 2 gives 1200 by 800. Setting the
    // ratio on it lets the painting code go on using logical units.
    QImage scene((QSizeF(width(), width() / kRatio) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    scene.setDevicePixelRatio(ratio);
    paintScene(scene);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // Moved in by half a pixel, so that the 1 px outline covers whole pixels and is not cut off by
    // the widget's edge.
    const QRectF box(0.5, 0.5, width() - 1, width() / kRatio - 1);
    frame.addRoundedRect(box, 10, 10);
    painter.setClipPath(frame);
    painter.drawImage(QPointF(0, 0), scene);
    // The clip follows the middle of the outline, so leaving it on would cut away the outline's
    // outer half.
    painter.setClipping(false);
    painter.setPen(QPen(T::border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(frame);
}

void LogoStampPreview::renderLayers(QSize pixels, qreal ratio) const
{
    // The layers are reused while pixel size and ratio stay the same, so a marker's fade repaints
    // without blurring again. Changes of stamps or logo are not noticed here; their setters clear
    // the cache.
    if (rendered_ && rendered_->ground.size() == pixels && rendered_->ground.devicePixelRatio() == ratio)
        return;
    Rendered fresh;
    fresh.ground = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    fresh.ground.setDevicePixelRatio(ratio);
    fresh.ground.fill(Qt::transparent);
    const qreal w = width();
    const qreal h = w / kRatio;
    QPainter painter(&fresh.ground);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0xB7C6D8));
    sky.setColorAt(1, QColor(0xDBE4EE));
    painter.fillRect(QRectF(0, 0, w, h), sky);
    // The sun, with a white glow around it.
    const qreal diameter = 0.11 * w;
    const QRectF sun(w - 0.22 * w - diameter, 0.09 * w, diameter, diameter);
    const qreal glow = diameter / 2 + 6 + 24;
    QRadialGradient halo(sun.center(), glow);
    // Up to this stop the white is even, then it fades to nothing at the rim. For a width of 600
    // the sun is 66 across, the glow's radius is 63 and the stop lies at about 0.31.
    halo.setColorAt((diameter / 2 + 6) / glow * 0.5, withAlpha(0xFFFFFF, 0.55));
    halo.setColorAt(1, withAlpha(0xFFFFFF, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(sun.center(), glow, glow);
    painter.setBrush(QColor(0xF6F0E4));
    painter.drawEllipse(sun);
    paintHills(painter, QSizeF(w, h));
    painter.end();
    // Each plate blurs what lies under it: the landscape and the stamps before it (the markers come and go).
    QImage stamped = fresh.ground;
    for (const logo_stamp::Stamp *stamp : stampsInOrder()) {
        // Appended for each stamp, also when the plate is null, because paintScene finds a stamp's
        // plate by its index in the same order.
        fresh.plates.append(plateUnder(stamped, *stamp));
        QPainter over(&stamped);
        paintStamp(over, *stamp, fresh.plates.constLast());
    }
    rendered_ = std::move(fresh);
}

QList<const logo_stamp::Stamp *> LogoStampPreview::stampsInOrder() const
{
    // Each stamp lies on what was painted before it, the main stamp last.
    QList<const logo_stamp::Stamp *> order;
    // The pointers lead into stamps_ itself, so the list must not outlive a change of the stamps.
    for (const logo_stamp::Stamp &extra : stamps_.extras)
        order.append(&extra);
    order.append(&stamps_.main);
    return order;
}

void LogoStampPreview::paintScene(QImage &scene) const
{
    // Must come first: it makes sure that the ground and one plate entry per stamp are there for
    // the code below.
    renderLayers(scene.size(), scene.devicePixelRatio());
    scene.fill(Qt::transparent);
    QPainter painter(&scene);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(QPointF(0, 0), rendered_->ground);
    for (const Marker &marker : markers_) {
        if (marker.opacity <= 0)
            continue;
        painter.setOpacity(marker.opacity);
        painter.setPen(QPen(withAlpha(0xFFFFFF, 0.85), 1.5));
        painter.setBrush(withAlpha(0x111827, 0.22));
        painter.drawRoundedRect(markerRect(marker.position), 5, 5);
    }
    // Otherwise the plates, which set no opacity of their own, would take on that of the last
    // marker painted.
    painter.setOpacity(1);
    const QList<const logo_stamp::Stamp *> order = stampsInOrder();
    for (qsizetype i = 0; i < order.size(); ++i)
        paintStamp(painter, *order.at(i), rendered_->plates.at(i));
}

logo_stamp::Placement LogoStampPreview::placement(const logo_stamp::Stamp &stamp) const
{
    // Height over width: a logo of 200 by 100 gives 0.5. The width is checked because it is the
    // divisor.
    const qreal aspect = logo_ && !logo_->isNull() && logo_->width() > 0
                             ? qreal(logo_->height()) / logo_->width()
                             : logo_stamp::kPlaceholderAspect;
    return logo_stamp::place(width(), stamp.position, stamp.size, stamp.backdrop, aspect);
}

QRect LogoStampPreview::plateArea(const logo_stamp::Placement &placed) const
{
    // The blur reaches 3 sigma, so 18 px around the plate are taken along. Pixels near the plate's
    // rim then mix with their true surroundings instead of repeated edge pixels.
    const qreal margin = 3 * kBlurSigma;
    return placed.plate.adjusted(-margin, -margin, margin, margin).toAlignedRect() & QRect(0, 0, width(), int(width() / kRatio));
}

QImage LogoStampPreview::plateUnder(const QImage &scene, const logo_stamp::Stamp &stamp) const
{
    const logo_stamp::Placement placed = placement(stamp);
    if (placed.plate.isEmpty() || stamp.backdrop != u"blur")
        return {};
    const QRect area = plateArea(placed);
    if (area.isEmpty())
        return {};
    const qreal ratio = scene.devicePixelRatio();
    // copy() counts in image pixels, not logical ones: at a ratio of 2, an area at (10, 20) of 100
    // by 50 becomes (20, 40) of 200 by 100.
    const QRect pixels(QPoint(int(area.x() * ratio), int(area.y() * ratio)), area.size() * ratio);
    return blurred(scene.copy(pixels), kBlurSigma * ratio);
}

void LogoStampPreview::paintStamp(QPainter &painter, const logo_stamp::Stamp &stamp, const QImage &under) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const logo_stamp::Placement placed = placement(stamp);
    if (!placed.plate.isEmpty()) {
        QPainterPath plate;
        plate.addRoundedRect(placed.plate, placed.radius, placed.radius);
        painter.setPen(Qt::NoPen);
        if (stamp.backdrop == u"blur") {
            if (!under.isNull()) {
                painter.save();
                painter.setClipPath(plate);
                // The blurred image still has its margin and is drawn over the whole area it was
                // cut from, so it lines up with the scene; the clip leaves just the rounded plate.
                painter.drawImage(QRectF(plateArea(placed)), under);
                painter.restore();
            }
            painter.setBrush(withAlpha(0xC8CDD7, 0.55));
        } else if (stamp.backdrop == u"dark") {
            painter.setBrush(withAlpha(0x141820, 0.92));
        } else {
            // Also the fallback: a plate with a backdrop other than blur or dark is painted nearly
            // white.
            painter.setBrush(withAlpha(0xFFFFFF, 0.96));
        }
        painter.drawPath(plate);
    }
    // Only the logo is made transparent, never its plate.
    painter.setOpacity(stamp.opacity / 100.0);
    if (logo_ && !logo_->isNull())
        painter.drawImage(placed.logo, *logo_);
    else
        paintPlaceholder(painter, placed.logo);
    painter.restore();
}

#include "widgets/pill.h"

#include "theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPadX = 9;
constexpr int kPadY = 4;
constexpr int kDot = 6;
constexpr int kDotGap = 5;
constexpr double kPillRadius = 20;

QFont labelFont() { return theme::font(11.5, QFont::DemiBold); }
} // namespace

Pill::Pill(QString label, QColor color, bool dot, QWidget *parent)
    : QWidget(parent), label_(std::move(label)), color_(color), dot_(dot)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label_);
}

void Pill::setFill(const QColor &fill)
{
    fill_ = fill;
    update();
}

int Pill::labelOffset() const { return kPadX + (dot_ ? kDot + kDotGap : 0); }

QSize Pill::sizeHint() const
{
    const QFontMetrics fm(labelFont());
    return {labelOffset() + fm.horizontalAdvance(label_) + kPadX, fm.height() + 2 * kPadY};
}

void Pill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const double radius = qMin(kPillRadius, box.height() / 2);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    p.fillPath(path, fill_.isValid() ? fill_ : theme::withOpacity(color_, 0.14));
    if (dot_) {
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(QRectF(kPadX, (box.height() - kDot) / 2, kDot, kDot));
    }
    p.setPen(color_);
    p.setFont(labelFont());
    // Narrower than its label: the label ends in an ellipsis rather than being clipped.
    const QRectF room = box.adjusted(labelOffset(), 0, -kPadX, 0);
    const QString shown = width() >= sizeHint().width()
        ? label_
        : QFontMetrics(labelFont()).elidedText(label_, Qt::ElideRight, int(room.width()));
    p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

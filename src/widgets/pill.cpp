/*
 * Measures and paints a one-line label in a rounded box that keeps its hinted size where the
 * layout allows. sizeFor is the one measure behind sizeHint and widestFor, and shownLabel compares
 * the real width with it to decide on an ellipsis. Painting and the hover text both ask
 * shownLabel, so the full label is offered just when the drawn one is cut and no tooltip of its
 * own is set.
 */
#include "widgets/pill.h"

#include "theme.h"
#include "ui/plain_tooltip.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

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

// 9 px without a dot, 9 + 6 + 5 = 20 px with one.
int Pill::labelOffset() const { return kPadX + (dot_ ? kDot + kDotGap : 0); }

QSize Pill::sizeFor(const QString &label, bool dot)
{
    const QFontMetrics fm(labelFont());
    return {kPadX + (dot ? kDot + kDotGap : 0) + fm.horizontalAdvance(label) + kPadX, fm.height() + 2 * kPadY};
}

int Pill::widestFor(const QStringList &labels, bool dot)
{
    int widest = 0;
    for (const QString &label : labels)
        widest = qMax(widest, sizeFor(label, dot).width());
    return widest;
}

QSize Pill::sizeHint() const { return sizeFor(label_, dot_); }

QString Pill::shownLabel() const
{
    if (width() >= sizeHint().width())
        return label_;
    // A pill 60 px wide with a dot leaves 60 - 20 - 9 = 31 px for the text; the floor of 0 covers
    // one narrower than its padding.
    const int room = qMax(0, width() - labelOffset() - kPadX);
    return QFontMetrics(labelFont()).elidedText(label_, Qt::ElideRight, room);
}

bool Pill::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && shownLabel() != label_) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), ui::plainToolTip(label_), this);
        return true;
    }
    return QWidget::event(event);
}

void Pill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const double radius = qMin(kPillRadius, box.height() / 2);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    // fill_ starts as an invalid colour, which selects the tint until setFill is called.
    p.fillPath(path, fill_.isValid() ? fill_ : theme::withOpacity(color_, 0.14));
    if (dot_) {
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(QRectF(kPadX, (box.height() - kDot) / 2, kDot, kDot));
    }
    p.setPen(color_);
    p.setFont(labelFont());
    const QRectF room = box.adjusted(labelOffset(), 0, -kPadX, 0);
    p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownLabel());
}

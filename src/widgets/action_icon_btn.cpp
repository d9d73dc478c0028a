#include "widgets/action_icon_btn.h"

#include "theme.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/plain_tooltip.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kSide = 30;
constexpr int kIconGap = 6;
constexpr double kButtonRadius = 8;
constexpr double kBorder = 1.4;
constexpr int kIcon = 16;
} // namespace

ActionIconBtn::ActionIconBtn(QString icon, QColor color, std::function<void()> onTap,
                             QString tooltip, QWidget *parent)
    : QAbstractButton(parent), icon_(std::move(icon)), color_(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setToolTip(ui::plainToolTip(tooltip));
    setAccessibleName(tooltip);
    setEnabled(bool(onTap));
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
}

QSize ActionIconBtn::sizeHint() const { return {kSide + kIconGap, kSide}; }

QRectF ActionIconBtn::square() const
{
    const double y = (height() - kSide) / 2.0;
    return {0, y, double(kSide), double(kSide)};
}

bool ActionIconBtn::hitButton(const QPoint &pos) const { return square().contains(pos); }

void ActionIconBtn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = isEnabled() ? color_ : theme::withOpacity(color_, 0.38);
    const QRectF box = square().adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, kButtonRadius, kButtonRadius);
    HoverFeedback::paint(p, shape, color_, isEnabled() && underMouse(), isDown());
    p.setPen(QPen(theme::withOpacity(color, color.alphaF() * 0.9), kBorder));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    if (hasFocus())
        p.fillPath(shape, theme::withOpacity(color_, 0.10));
    const QPointF c = box.center();
    icons::paint(p, QRectF(c.x() - kIcon / 2.0, c.y() - kIcon / 2.0, kIcon, kIcon), icon_, color);
}

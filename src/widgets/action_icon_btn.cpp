/*
 * Paints an outlined square icon button with an optional count badge and handles its clicks. The
 * constructor fixes the action and its spoken name; setCount() changes the badge and extends that
 * name. Painting and hit testing both start from square(), so the drawn square and the clickable
 * one stay together.
 */
#include "widgets/action_icon_btn.h"

#include "theme.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_tooltip.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kSide = 30;
// Part of the widget's width but not of square(), so buttons in a row keep their distance without
// layout spacing.
constexpr int kIconGap = 6;
constexpr double kButtonRadius = 8;
constexpr double kBorder = 1.4;
constexpr int kIcon = 16;
constexpr double kBadgeHeight = 14;
constexpr double kBadgeShift = 2;   // left of and below the square's corner
} // namespace

ActionIconBtn::ActionIconBtn(QString icon, QColor color, std::function<void()> onTap,
                             QString tooltip, QString row, QWidget *parent)
    : QAbstractButton(parent), icon_(std::move(icon)), color_(color), name_(ui::rowActionName(tooltip, row))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setToolTip(ui::plainToolTip(tooltip));
    setAccessibleName(name_);
    // QAbstractButton sends no clicks while disabled, so no handler is connected without `onTap`.
    setEnabled(bool(onTap));
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
}

void ActionIconBtn::setCount(int count)
{
    count_ = qMax(0, count);
    // Built from name_, not from the current accessible name, so counts do not pile up; a count of
    // 0 or less brings back the bare name.
    setAccessibleName(count_ > 0 ? name_ + QStringLiteral(" (") + QString::number(count_) + u')' : name_);
    update();
}

QSize ActionIconBtn::sizeHint() const { return {kSide + kIconGap, kSide}; }

QRectF ActionIconBtn::square() const
{
    // Centres the square vertically: a height of 40 gives y = 5.
    const double y = (height() - kSide) / 2.0;
    return {0, y, double(kSide), double(kSide)};
}

// A press in the gap on the right does nothing.
bool ActionIconBtn::hitButton(const QPoint &pos) const { return square().contains(pos); }

void ActionIconBtn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = isEnabled() ? color_ : theme::withOpacity(color_, 0.38);
    // A pen draws half its width on each side of the path, so the box shrinks by 0.7 per side,
    // from 30 to 28.6, to keep the border inside.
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
    if (count_ > 0)
        paintBadge(p, box);
}

void ActionIconBtn::paintBadge(QPainter &p, const QRectF &box) const
{
    QFont f = font();
    f.setPixelSize(9);
    f.setWeight(QFont::Bold);
    // Only the drawn text is capped: 100 shows as "99+", while the accessible name keeps the exact
    // count.
    const QString text = count_ > 99 ? QStringLiteral("99+") : QString::number(count_);
    // A short text gets the full 14 px, which makes the badge a circle. At the hinted size of 36
    // by 30 that gives right = 29.3 + 7 - 2 = 34.3; a 20 px badge would reach 37.3 and is held at
    // 36. The top, 0.7 - 7 + 2, is negative and becomes 0.
    const double width = qMax(kBadgeHeight, QFontMetricsF(f).horizontalAdvance(text) + 7);
    // Centred on the corner moved in, kept inside the button's own rectangle.
    const double right = qMin(double(this->width()), box.right() + width / 2 - kBadgeShift);
    const double top = qMax(0.0, box.top() - kBadgeHeight / 2 + kBadgeShift);
    const QRectF badge(right - width, top, width, kBadgeHeight);
    p.setPen(QPen(T::card, 1.2));
    p.setBrush(isEnabled() ? color_ : theme::withOpacity(color_, 0.38));
    p.drawRoundedRect(badge, kBadgeHeight / 2, kBadgeHeight / 2);
    p.setPen(Qt::white);
    p.setFont(f);
    p.drawText(badge, Qt::AlignCenter, text);
}

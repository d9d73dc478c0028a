/*
 * Draws one tab and fades its fill in or out as it is checked or unchecked. The toggled signal
 * steers fill_, whose ticks only ask for a repaint, and paintEvent() turns its value into the
 * strength of the fill and border. The ink is not faded: it changes with the checked state at
 * once.
 */
#include "screens/company/section_tab.h"

#include "theme.h"
#include "ui/accessible_control.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

constexpr int kHeight = 36;
constexpr int kPadX = 14;
constexpr int kIcon = 15;
constexpr int kGap = 7;
constexpr double kRadius = 9;

QFont labelFont() { return theme::font(13, QFont::DemiBold); }

} // namespace

SectionTab::SectionTab(const QString &objectName, const QString &icon, const QString &label, QWidget *parent)
    : QAbstractButton(parent), icon_(icon), fill_(new QVariantAnimation(this))
{
    setObjectName(objectName);
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(theme::clickCursor(true));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    AccessibleControl::attachChoice(this);
    fill_->setDuration(200);
    fill_->setStartValue(0.0);
    fill_->setEndValue(1.0);
    connect(fill_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Reversing a running fade carries on from its present strength. A tab that is not visible
    // skips to the end, so one checked before the page opens appears already filled.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        fill_->setDirection(on ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        if (isVisible())
            fill_->start();
        else
            fill_->setCurrentTime(on ? fill_->duration() : 0);
    });
}

QSize SectionTab::sizeHint() const
{
    // The fixed parts take 14 + 15 + 7 + 14 = 50 pixels, so a label 60 wide gives a tab of 110 by
    // 36.
    return {kPadX + kIcon + kGap + QFontMetrics(labelFont()).horizontalAdvance(text()) + kPadX, kHeight};
}

void SectionTab::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so the 1 px border lies on whole pixels and is not cut at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    // At rest the checked state decides, not the animation's last value.
    const double filled = fill_->state() == QAbstractAnimation::Running ? fill_->currentValue().toDouble()
                                                                        : (isChecked() ? 1.0 : 0.0);
    if (filled > 0) {
        p.fillPath(shape, theme::withOpacity(T::bg, filled));
        p.setPen(QPen(theme::withOpacity(T::border, filled), 1));
        p.drawPath(shape);
    }
    HoverFeedback::paint(p, shape, T::text, underMouse() && !isChecked(), isDown());
    if (hasFocus())
        HoverFeedback::paintFocus(p, box, kRadius);
    const QColor ink = isChecked() ? T::accent : T::muted;
    icons::paint(p, QRectF(kPadX, (height() - kIcon) / 2.0, kIcon, kIcon), icon_, ink);
    p.setPen(ink);
    p.setFont(labelFont());
    const double x = kPadX + kIcon + kGap;
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

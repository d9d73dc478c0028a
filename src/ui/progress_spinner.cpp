/*
 * Draws a turning arc over a faint full ring. The timer advances the angle and asks for a repaint;
 * showing starts it and hiding stops it, so a hidden spinner causes no wakeups.
 */
#include "ui/progress_spinner.h"

#include "i18n/i18n.h"
#include "theme.h"

#include <QPainter>

ProgressSpinner::ProgressSpinner(int diameter, QWidget *parent) : QWidget(parent), diameter_(diameter)
{
    setAccessibleName(i18n::tr(QStringLiteral("common.loading")));
    setFixedSize(sizeHint());
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // 6 degrees per 16 ms tick: 60 ticks, about a second, make a full turn.
        angle_ = (angle_ + 6) % 360;
        update();
    });
}

QSize ProgressSpinner::sizeHint() const { return {diameter_, diameter_}; }

void ProgressSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int pen = qMax(3, diameter_ / 10);
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    p.setPen(QPen(theme::withOpacity(T::accent, 0.2), pen));
    p.drawEllipse(box);
    p.setPen(QPen(T::accent, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts sixteenths of a degree counterclockwise, so the minus makes the 100 degree arc
    // turn clockwise.
    p.drawArc(box, -angle_ * 16, 100 * 16);
}

void ProgressSpinner::showEvent(QShowEvent *event)
{
    timer_.start();
    QWidget::showEvent(event);
}

void ProgressSpinner::hideEvent(QHideEvent *event)
{
    timer_.stop();
    QWidget::hideEvent(event);
}

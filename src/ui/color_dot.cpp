/*
 * Paints one antialiased, borderless disc that fills a widget fixed at `size` by `size` pixels.
 */
#include "ui/color_dot.h"

#include <QPainter>

ColorDot::ColorDot(QColor color, int size, QWidget *parent) : QWidget(parent), color_(color) { setFixedSize(size, size); }

void ColorDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(rect());
}

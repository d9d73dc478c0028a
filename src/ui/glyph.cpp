/*
 * Draws one named icon across a fixed square that ignores the mouse, taking the colour behind the
 * pointer when there is one and the stored colour otherwise.
 */
#include "ui/glyph.h"

#include "ui/icons.h"

#include <QPainter>

Glyph::Glyph(QString icon, int size, QColor color, QWidget *parent)
    : QWidget(parent), icon_(std::move(icon)), color_(color)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

Glyph::Glyph(QString icon, int size, const QColor *liveColor, QWidget *parent)
    : Glyph(std::move(icon), size, QColor(), parent)
{
    // Only the address is kept, so the colour must outlive the widget.
    liveColor_ = liveColor;
}

void Glyph::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    icons::paint(p, QRectF(rect()), icon_, liveColor_ ? *liveColor_ : color_);
}

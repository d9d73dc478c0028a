/*
 * Paints a named icon over a fixed square, reading T::accent at each paint to pick up palette
 * changes.
 */
#include "ui/accent_icon.h"

#include "theme.h"
#include "ui/icons.h"

#include <QPainter>

AccentIcon::AccentIcon(QString name, int size, QWidget *parent)
    : QWidget(parent), name_(std::move(name)), size_(size)
{
    setFixedSize(size, size);
}

void AccentIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    icons::paint(p, QRectF(rect()), name_, T::accent);
}

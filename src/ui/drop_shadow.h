#pragma once
// A soft shadow under a rounded card, painted by the card's parent from a
// blurred nine-patch made once per look. A QGraphicsDropShadowEffect would blur
// the whole card again on every repaint of anything inside it.

#include <QColor>
#include <QPoint>

class QPainter;
class QRect;

namespace drop_shadow {

struct Look {
    int blur = 24;                 // how far the shadow fades out
    QPoint offset{0, 6};
    QColor color{0, 0, 0, 70};
    int radius = 14;               // the card's corner radius
    bool operator==(const Look &) const = default;
};

// Paints the shadow of a card at `card` (in the painter's coordinates).
void paint(QPainter &painter, const QRect &card, const Look &look = Look());

} // namespace drop_shadow

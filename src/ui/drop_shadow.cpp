/*
 * Renders the blurred shadow of one small rounded shape into a pixmap and paints it in nine
 * pieces, stretched to the size of a card. `paint` asks `tileFor` for the tile of a look; the
 * first request for that look has `makeTile` render it through a graphics scene, and later ones
 * find it in a static list.
 */
#include "ui/drop_shadow.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

struct Tile {
    drop_shadow::Look look;
    QPixmap pixmap;
    int margin = 0;   // blur around the shape, on every side
    int corner = 0;   // the corner pieces' side, margin included
};

// The shadow of the smallest card with these corners: its corners, edges and
// middle are stretched to any size.
Tile makeTile(const drop_shadow::Look &look)
{
    Tile tile;
    tile.look = look;
    tile.margin = look.blur;
    // The default look gives margin 24, corner 24 + 14 + 1 = 39, shape 31 and side 79, which
    // leaves a middle of one pixel to stretch between two corners of 39.
    tile.corner = tile.margin + look.radius + 1;
    const int shape = 2 * (look.radius + 1) + 1;
    const int side = shape + 2 * tile.margin;
    QGraphicsScene scene;
    QPainterPath path;
    path.addRoundedRect(QRectF(tile.margin, tile.margin, shape, shape), look.radius, look.radius);
    QGraphicsPathItem *item = scene.addPath(path, Qt::NoPen, look.color);
    auto *blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(look.blur);
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(blur);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter, QRectF(0, 0, side, side), QRectF(0, 0, side, side));
    painter.end();
    tile.pixmap = QPixmap::fromImage(image);
    return tile;
}

// The reference points into the list, which may move its tiles when another look is added, so use
// it before the next call.
const Tile &tileFor(const drop_shadow::Look &look)
{
    static QList<Tile> tiles;
    for (const Tile &tile : tiles) {
        if (tile.look == look)
            return tile;
    }
    tiles.append(makeTile(look));
    return tiles.last();
}

} // namespace

namespace drop_shadow {

void paint(QPainter &painter, const QRect &card, const Look &look)
{
    const Tile &tile = tileFor(look);
    const int c = tile.corner;
    const int side = tile.pixmap.width();
    const QRect box = card.translated(look.offset).adjusted(-tile.margin, -tile.margin, tile.margin, tile.margin);
    // Below two corners the pieces would overlap, so nothing is painted: with the default look
    // that is a card under 30 pixels wide or high, as 30 + 2 * 24 = 78.
    if (box.width() < 2 * c || box.height() < 2 * c)
        return;
    // Source and target columns and rows: corner, stretched middle, corner.
    const int sx[] = {0, c, side - c, side};
    const int tx[] = {box.left(), box.left() + c, box.right() + 1 - c, box.right() + 1};
    const int ty[] = {box.top(), box.top() + c, box.bottom() + 1 - c, box.bottom() + 1};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRect target(QPoint(tx[column], ty[row]), QPoint(tx[column + 1] - 1, ty[row + 1] - 1));
            const QRect source(QPoint(sx[column], sx[row]), QPoint(sx[column + 1] - 1, sx[row + 1] - 1));
            painter.drawPixmap(target, tile.pixmap, source);
        }
    }
}

} // namespace drop_shadow

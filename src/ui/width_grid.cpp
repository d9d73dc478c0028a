/*
 * Fills rows left to right in columns whose count a rule derives from the width. arrange() walks
 * the items once, and its `place` flag decides whether it sets geometries or only measures. Hidden
 * items are skipped throughout, yet still count in the indexes.
 */
#include "ui/width_grid.h"

#include <QWidget>
#include <algorithm>

WidthGridLayout::WidthGridLayout(ColumnRule columns, int gap, QWidget *parent)
    : WrappingLayout(parent), columns_(std::move(columns)), gap_(gap)
{
}

WidthGridLayout::ColumnRule WidthGridLayout::fitting(int leastCell, int gap, int most)
{
    // Adding one gap to the width pays for the gap the last column lacks: with cells of 200, a gap
    // of 10 and a width of 640, 650 / 210 gives 3 columns. Both max calls keep the divisor and the
    // upper bound at 1 or more.
    return [leastCell, gap, most](int width) {
        return std::clamp((width + gap) / std::max(1, leastCell + gap), 1, std::max(1, most));
    };
}

void WidthGridLayout::setFullWidth(QSet<int> indexes)
{
    fullWidth_ = std::move(indexes);
    invalidate();
}

// An empty rule means one column, and the floor of 1 keeps arrange() from dividing by zero.
int WidthGridLayout::columnsAt(int width) const { return std::max(1, columns_ ? columns_(width) : 1); }

QSize WidthGridLayout::sizeHint() const
{
    int widest = 0;
    for (const QLayoutItem *item : items()) {
        if (!item->isEmpty())
            widest = std::max(widest, item->sizeHint().width());
    }
    const int columns = columnsAt(widest);
    const int width = widest * columns + gap_ * (columns - 1);
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), heightForWidth(width + m.left() + m.right())};
}

QList<QRect> WidthGridLayout::placed() const
{
    QList<QRect> rects;
    for (const QLayoutItem *item : items())
        rects.append(item->isEmpty() ? QRect() : item->geometry());
    return rects;
}

int WidthGridLayout::arrange(const QRect &area, bool place) const
{
    const int width = area.width();
    const int columns = columnsAt(width);
    // Whole pixels only: 640 wide with 3 columns and a gap of 10 gives 620 / 3 = 206, leaving 2
    // pixels unused at the right.
    const int cell = columns == 1 ? width : (width - (columns - 1) * gap_) / columns;
    int y = area.y();
    int column = 0;
    int rowHeight = 0;
    bool anyRow = false;
    // Does nothing on an empty row, so a full-width item that starts a row, or the last call, adds
    // no blank gap.
    const auto endRow = [&] {
        if (column == 0)
            return;
        y += rowHeight + gap_;
        column = 0;
        rowHeight = 0;
    };
    for (int i = 0; i < items().size(); ++i) {
        QLayoutItem *item = items().at(i);
        if (item->isEmpty())
            continue;
        const bool whole = columns == 1 || fullWidth_.contains(i);
        if (whole)
            endRow();
        const int w = whole ? width : cell;
        const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
        if (place)
            item->setGeometry(QRect(area.x() + column * (cell + gap_), y, w, h));
        anyRow = true;
        rowHeight = std::max(rowHeight, h);
        column = whole ? columns : column + 1;
        if (column >= columns)
            endRow();
    }
    endRow();
    // Each closed row added a gap below itself, so the last one is taken off.
    return anyRow ? y - area.y() - gap_ : 0;
}

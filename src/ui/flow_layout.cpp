#include "ui/flow_layout.h"

#include <QWidget>
#include <utility>

FlowLayout::FlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : WrappingLayout(parent), hSpacing_(horizontalSpacing), vSpacing_(verticalSpacing)
{
}

QSize FlowLayout::sizeHint() const
{
    // One row when there is room for it.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : items()) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += (width > 0 ? hSpacing_ : 0) + hint.width();
        height = qMax(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

int FlowLayout::arrange(const QRect &area, bool place) const
{
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    // The items of the row being filled, placed once the row is complete (to
    // the right end of the area with Qt::AlignRight, each in the middle of the
    // row's height with Qt::AlignVCenter).
    QList<std::pair<QLayoutItem *, QRect>> row;
    const auto placeRow = [&] {
        const int shift = (alignment() & Qt::AlignRight) && !row.isEmpty() ? area.right() - row.last().second.right() : 0;
        const bool centred = alignment() & Qt::AlignVCenter;
        for (const auto &[item, geometry] : row)
            item->setGeometry(geometry.translated(shift, centred ? (rowHeight - geometry.height()) / 2 : 0));
        row.clear();
    };
    for (QLayoutItem *item : items()) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint().boundedTo(QSize(qMax(1, area.width()), QWIDGETSIZE_MAX));
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            placeRow();
            x = area.x();
            y += rowHeight + vSpacing_;
            rowHeight = 0;
        }
        if (place)
            row.append({item, QRect(QPoint(x, y), hint)});
        x += hint.width() + hSpacing_;
        rowHeight = qMax(rowHeight, hint.height());
    }
    placeRow();
    return y + rowHeight - area.y();
}

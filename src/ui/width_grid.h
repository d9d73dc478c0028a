#pragma once
// A grid whose number of columns follows the width it is given: a rule turns
// the width into a column count, the items fill the rows left to right, each
// (W - (n - 1) x gap) / n wide, and wrap onto new rows `gap` apart. An item
// marked full-width takes a row of its own. Hidden items take no cell.

#include "ui/items_layout.h"

#include <QList>
#include <QSet>
#include <functional>

class WidthGridLayout final : public WrappingLayout
{
public:
    using ColumnRule = std::function<int(int width)>;

    explicit WidthGridLayout(ColumnRule columns, int gap, QWidget *parent = nullptr);

    // The rule of a grid of cards at least `leastCell` wide, `gap` apart: as
    // many columns as fit, from 1 to `most` (the cards there are, so a short
    // row of them still fills the width).
    static ColumnRule fitting(int leastCell, int gap, int most);

    // Items (by their index among the layout's items) that take the whole width.
    void setFullWidth(QSet<int> indexes);
    // The columns at a width: the rule's count, at least 1.
    int columnsAt(int width) const;
    // Where each item was placed by the last layout (an empty rect for a hidden one).
    QList<QRect> placed() const;

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    QSize sizeHint() const override;

private:
    int arrange(const QRect &area, bool place) const override;

    ColumnRule columns_;
    int gap_;
    QSet<int> fullWidth_;
};

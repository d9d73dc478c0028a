#include "ui/items_layout.h"

ItemsLayout::ItemsLayout(QWidget *parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

ItemsLayout::~ItemsLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ItemsLayout::addItem(QLayoutItem *item) { items_.append(item); }

QLayoutItem *ItemsLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem *ItemsLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int WrappingLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return arrange(QRect(0, 0, width, 0).marginsRemoved(m), false) + m.top() + m.bottom();
}

// The height at the narrowest width would be the minimum of every width: a
// scroll area takes a layout's minimum as a floor, and the layout would leave
// the space of its narrowest form below it when wide. Its height comes from
// heightForWidth; the minimum is only the largest item's.
QSize WrappingLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : items()) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    return size.grownBy(contentsMargins());
}

void WrappingLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(contentsRect(), true);
}

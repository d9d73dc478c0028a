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

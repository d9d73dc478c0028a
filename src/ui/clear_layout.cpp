/*
 * Adds a refillable column to a page and empties layouts recursively, leaving the emptied layout
 * itself in place for new rows.
 */
#include "ui/clear_layout.h"

#include <QBoxLayout>
#include <QWidget>

namespace ui {

QVBoxLayout *addSlot(QBoxLayout *parent, int stretch)
{
    auto *slot = new QVBoxLayout;
    slot->setContentsMargins(0, 0, 0, 0);
    parent->addLayout(slot, stretch);
    return slot;
}

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner);
        }
        // takeAt gives up ownership of the item; for a nested layout this deletes the layout
        // itself, so its contents are cleared first.
        delete item;
    }
}

} // namespace ui

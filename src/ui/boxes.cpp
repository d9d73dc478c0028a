#include "ui/boxes.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui {

namespace {

template <typename Box>
Box *newBox(QWidget *owner, QMargins margins, int spacing)
{
    auto *made = new Box(owner);
    made->setContentsMargins(margins);
    made->setSpacing(spacing);
    return made;
}

} // namespace

QVBoxLayout *bareColumn(QWidget *owner, int spacing) { return newBox<QVBoxLayout>(owner, {}, spacing); }

QHBoxLayout *bareRow(QWidget *owner, int spacing) { return newBox<QHBoxLayout>(owner, {}, spacing); }

QVBoxLayout *paddedColumn(QWidget *owner, QMargins margins, int spacing) { return newBox<QVBoxLayout>(owner, margins, spacing); }

QHBoxLayout *paddedRow(QWidget *owner, QMargins margins, int spacing) { return newBox<QHBoxLayout>(owner, margins, spacing); }

} // namespace ui

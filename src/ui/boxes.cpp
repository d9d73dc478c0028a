/*
 * Creates layouts that the rest of a page is filled into. The helpers taking a widget install the
 * layout on it, while columnIn and rowIn nest a box in an existing layout; centred and addLeading
 * add stretches to position one child.
 */
#include "ui/boxes.h"

#include "ui/flow_layout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace ui {

namespace {

// The constructor installs the box on a non-null owner, so that owner must not have a layout yet.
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

namespace {

template <typename Box>
Box *innerBox(QBoxLayout *owner, int spacing, int stretch)
{
    auto *made = new Box;
    // Left unset, a nested box layout takes its spacing from the parent layout.
    if (spacing != kOwnersSpacing)
        made->setSpacing(spacing);
    // The box is made without a parent; addLayout hands it to the owner.
    owner->addLayout(made, stretch);
    return made;
}

} // namespace

QVBoxLayout *columnIn(QBoxLayout *owner, int spacing, int stretch) { return innerBox<QVBoxLayout>(owner, spacing, stretch); }
QHBoxLayout *rowIn(QBoxLayout *owner, int spacing, int stretch) { return innerBox<QHBoxLayout>(owner, spacing, stretch); }

FlowLayout *paddedFlow(QWidget *owner, QMargins margins, int horizontalSpacing, int verticalSpacing)
{
    auto *made = new FlowLayout(owner, horizontalSpacing, verticalSpacing);
    made->setContentsMargins(margins);
    return made;
}

QWidget *centred(QWidget *child, Qt::Alignment align)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    // Equal stretches split the spare height: 60 px left over puts 30 above and 30 below.
    column->addStretch(1);
    column->addWidget(child, 0, align);
    column->addStretch(1);
    return box;
}

void addLeading(QBoxLayout *column, QWidget *child, int inset)
{
    auto *line = ui::rowIn(column);
    line->setContentsMargins(inset, 0, inset, 0);
    line->addWidget(child);
    // The stretch takes the spare width, which keeps the child at the start.
    line->addStretch(1);
}

void centreOn(QWidget *owner, QWidget *child) { bareColumn(owner)->addWidget(child, 0, Qt::AlignCenter); }

} // namespace ui

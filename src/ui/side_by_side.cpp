/*
 * Switches one box layout between a column and a row as the width crosses the threshold. The
 * layout's direction is the record of the current mode: a resize compares it with the new width
 * and rearranges only when they differ.
 */
#include "ui/side_by_side.h"

#include <QBoxLayout>
#include <QResizeEvent>

SideBySide::SideBySide(int threshold, int leadWidth, int wideGap, int stackedGap, QWidget *lead, QWidget *rest,
                       QWidget *parent)
    : QWidget(parent), threshold_(threshold), leadWidth_(leadWidth), wideGap_(wideGap), stackedGap_(stackedGap),
      lead_(lead), layout_(new QBoxLayout(QBoxLayout::TopToBottom, this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->addWidget(lead, leadWidth > 0 ? 0 : 1);
    layout_->addWidget(rest, 1);
    layout_->setSpacing(stackedGap_);
}

bool SideBySide::isSideBySide() const { return layout_->direction() == QBoxLayout::LeftToRight; }

void SideBySide::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= threshold_;
    if (wide != isSideBySide())
        arrange(wide);
}

void SideBySide::arrange(bool wide)
{
    layout_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    layout_->setSpacing(wide ? wideGap_ : stackedGap_);
    if (leadWidth_ > 0) {
        // An equal minimum and maximum pin the width; stacking lifts both so the lead can fill the
        // column.
        lead_->setMinimumWidth(wide ? leadWidth_ : 0);
        lead_->setMaximumWidth(wide ? leadWidth_ : QWIDGETSIZE_MAX);
    }
    // In a row, a shorter widget stays at the top instead of stretching; stacked, both fill their
    // cells.
    for (int i = 0; i < layout_->count(); ++i)
        layout_->itemAt(i)->setAlignment(wide ? Qt::AlignTop : Qt::Alignment());
}

/*
 * Shows a grid of equal cells in a scroll area and builds each item only when scrolling comes near
 * it. Changes of count, size, footer or cell height go through relayout, which works out the
 * columns, sizes the canvas, moves the built items and ends in buildVisible. Scrolling calls
 * buildVisible alone. Items once built stay in `built_` until reset.
 */
#include "widgets/lazy_grid.h"

#include <QEvent>
#include <QScrollBar>

LazyGrid::LazyGrid(Builder build, Columns columns, int itemHeight, int spacing, int margin, QWidget *parent)
    : QScrollArea(parent), build_(std::move(build)), columnsOf_(std::move(columns)), itemHeight_(itemHeight),
      spacing_(spacing), margin_(margin), canvas_(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setWidget(canvas_);
    canvas_->installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyGrid::buildVisible);
}

void LazyGrid::reset(int count)
{
    qDeleteAll(built_);
    built_.clear();
    count_ = qMax(0, count);
    // Moving the scroll bar can already call buildVisible, so the old items are gone and the new
    // count is set by now.
    verticalScrollBar()->setValue(0);
    relayout();
}

void LazyGrid::grow(int count)
{
    count_ += qMax(0, count);
    relayout();
}

void LazyGrid::setFooter(QWidget *footer)
{
    // Passing the current footer again must not reach the delete below; null removes the footer.
    if (footer_ == footer)
        return;
    delete footer_;
    footer_ = footer;
    if (footer_) {
        footer_->setParent(canvas_);
        footer_->show();
    }
    relayout();
}

void LazyGrid::setItemHeightFor(HeightFor heightFor)
{
    heightFor_ = std::move(heightFor);
    relayout();
}

void LazyGrid::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}

bool LazyGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The footer may change its height (a button shown or hidden).
    if (watched == canvas_ && event->type() == QEvent::LayoutRequest)
        relayout();
    return QScrollArea::eventFilter(watched, event);
}

QRect LazyGrid::itemRect(int index) const
{
    // With three columns, index 7 falls in row 2, column 1, both counted from 0.
    const int row = index / columns_;
    const int column = index % columns_;
    return QRect(margin_ + column * (itemWidth_ + spacing_), margin_ + row * (itemHeight_ + spacing_), itemWidth_,
                 itemHeight_);
}

void LazyGrid::relayout()
{
    const int width = viewport()->width();
    const int inner = qMax(0, width - 2 * margin_);
    columns_ = qMax(1, columnsOf_(inner));
    // An inner width of 960 with 4 columns and spacing 10 gives (960 - 30) / 4 = 232; the pixels
    // lost to rounding stay free at the right.
    itemWidth_ = qMax(0, (inner - (columns_ - 1) * spacing_) / columns_);
    if (heightFor_)
        itemHeight_ = qMax(1, heightFor_(itemWidth_));
    // Rounds up so a part-filled row counts: 10 items in 4 columns take 3 rows.
    const int rows = (count_ + columns_ - 1) / columns_;
    int height = margin_ + rows * itemHeight_ + qMax(0, rows - 1) * spacing_;
    if (footer_) {
        const int footerHeight = footer_->sizeHint().height();
        footer_->setGeometry(margin_, height + spacing_, inner, footerHeight);
        height += spacing_ + footerHeight;
    }
    canvas_->resize(width, height + margin_);
    for (auto it = built_.cbegin(); it != built_.cend(); ++it)
        it.value()->setGeometry(itemRect(it.key()));
    buildVisible();
}

void LazyGrid::buildVisible()
{
    if (count_ == 0 || itemWidth_ <= 0)
        return;
    // One screen beyond the visible part in each direction, so scrolling finds them ready.
    const int top = verticalScrollBar()->value() - viewport()->height();
    const int bottom = verticalScrollBar()->value() + 2 * viewport()->height();
    const int rowHeight = itemHeight_ + spacing_;
    // At the top of the grid the range starts above the canvas, and the negative row is raised to
    // 0. Scrolled to 1000 in a viewport of 600, with margin 20 and rows of 110, it covers rows 3
    // to 19.
    const int firstRow = qMax(0, (top - margin_) / rowHeight);
    const int lastRow = qMax(0, (bottom - margin_) / rowHeight);
    const int last = qMin(count_ - 1, (lastRow + 1) * columns_ - 1);
    for (int index = firstRow * columns_; index <= last; ++index) {
        if (built_.contains(index))
            continue;
        QWidget *item = build_(index, canvas_);
        item->setGeometry(itemRect(index));
        item->show();
        built_.insert(index, item);
    }
}

/*
 * Shows an owner's rows in a list view, followed by one tail row with a spinner or a retry button.
 * The model keeps just a row count and the tail's state; texts come from a callback, and looks
 * from the owner's delegate or from widgets built per row. The tail's index equals the item count,
 * so new items are inserted ahead of it. Scrolling, resizing, showing and model changes all lead
 * to checkTail, which queues one check and emits moreWanted if the spinner row is in view.
 */
#include "widgets/endless_list.h"

#include "services/list_loader.h"

#include "i18n/i18n.h"
#include "ui/corner_clearance.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kTailHeight = 56;

// Hands the owner's rows to its delegate and keeps the tail row's height.
class TailAwareDelegate final : public QStyledItemDelegate
{
public:
    TailAwareDelegate(QAbstractItemDelegate *rows, QObject *parent) : QStyledItemDelegate(parent), rows_(rows)
    {
        // Takes ownership, so the owner's delegate lives as long as this wrapper. It must not be
        // null, since it is called without a test.
        rows_->setParent(this);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The tail row is drawn by the widget placed on it, and the owner's delegate never sees an
        // index beyond its own rows.
        if (!index.data(EndlessListModel::kTailRole).toBool())
            rows_->paint(painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.data(EndlessListModel::kTailRole).toBool())
            return {option.rect.width(), kTailHeight};
        return rows_->sizeHint(option, index);
    }

private:
    QAbstractItemDelegate *rows_;
};

// Rows given as widgets: nothing to paint, as tall as the row's widget asks.
class WidgetRowDelegate final : public QStyledItemDelegate
{
public:
    void paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        const QWidget *row = view ? view->indexWidget(index) : nullptr;
        // Before its widget is placed a row has no height. placeRowWidgets runs the layout again
        // afterwards, which brings the real one.
        if (!row)
            return {option.rect.width(), 0};
        const int width = view->viewport()->width();
        const int wanted = row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
        // The widget's limits win over its wish: one that asks for 30 px with a minimum of 48 gets
        // 48.
        return {width, qBound(row->minimumHeight(), wanted, row->maximumHeight())};
    }
};

} // namespace

// ---- EndlessListModel ----------------------------------------------------------------------

EndlessListModel::EndlessListModel(RowText text, QObject *parent) : QAbstractListModel(parent), text_(std::move(text)) {}

int EndlessListModel::rowCount(const QModelIndex &parent) const
{
    // The tail counts as a row: 20 items with a spinner make 21. A valid parent has no children,
    // as this is a flat list.
    return parent.isValid() ? 0 : items_ + (tail_ == Tail::none ? 0 : 1);
}

bool EndlessListModel::isTail(const QModelIndex &index) const { return index.isValid() && index.row() >= items_; }

QVariant EndlessListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const bool tail = isTail(index);
    if (role == kTailRole)
        return tail;
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        if (tail)
            return tail_ == Tail::failed ? i18n::tr(QStringLiteral("common.retry")) : i18n::tr(QStringLiteral("common.loading"));
        // Reached just for rows below the item count, so the callback can index the owner's data
        // directly.
        return text_(index.row());
    }
    return {};
}

void EndlessListModel::resetItems(int count)
{
    beginResetModel();
    // The tail state survives a reset, but the view drops the widgets set on its rows; checkTail
    // puts a missing tail widget back.
    items_ = count;
    endResetModel();
}

void EndlessListModel::appendItems(int count)
{
    if (count <= 0)
        return;
    // The new rows go in front of the tail: with 20 items, adding 5 inserts rows 20 to 24 and
    // moves the tail from 20 to 25.
    beginInsertRows({}, items_, items_ + count - 1);
    items_ += count;
    endInsertRows();
}

void EndlessListModel::setTail(Tail tail)
{
    if (tail == tail_)
        return;
    const bool had = tail_ != Tail::none;
    const bool has = tail != Tail::none;
    // The row count changes just when the tail appears or goes away, and tail_ must change between
    // the begin and end calls so that rowCount() agrees with what the view is told. A switch
    // between spinner and retry keeps the row and reports changed data.
    if (had && !has) {
        beginRemoveRows({}, items_, items_);
        tail_ = tail;
        endRemoveRows();
    } else if (!had && has) {
        beginInsertRows({}, items_, items_);
        tail_ = tail;
        endInsertRows();
    } else {
        tail_ = tail;
        const QModelIndex last = index(items_);
        Q_EMIT dataChanged(last, last);
    }
}

// ---- EndlessList -----------------------------------------------------------------------------

EndlessList::EndlessList(const QString &objectName, EndlessListModel::RowText text, QAbstractItemDelegate *rows,
                         QWidget *parent)
    : QWidget(parent), model_(new EndlessListModel(std::move(text), this)), view_(new QListView(this))
{
    setObjectName(objectName);
    view_->setObjectName(objectName + QStringLiteral("View"));
    view_->setAccessibleName(objectName);
    view_->setModel(model_);
    view_->setItemDelegate(new TailAwareDelegate(rows, view_));
    // The tail and the owner's rows may differ in height, so the view has to ask for each size.
    view_->setUniformItemSizes(false);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    corner::keepScrollClear(view_);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setMouseTracking(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);

    // Clicks and keyboard activation share this path. The tail is left out because its retry
    // button has a signal of its own.
    const auto rowPressed = [this](const QModelIndex &index) {
        if (index.isValid() && !model_->isTail(index))
            Q_EMIT rowActivated(index.row());
    };
    connect(view_, &QListView::clicked, this, rowPressed);
    connect(view_, &QListView::activated, this, rowPressed);
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, &EndlessList::checkTail);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &EndlessList::checkTail);
    connect(model_, &QAbstractItemModel::modelReset, this, &EndlessList::checkTail);
}

EndlessList::EndlessList(const QString &objectName, EndlessListModel::RowText text, RowWidget make, QWidget *parent)
    : EndlessList(objectName, std::move(text), new WidgetRowDelegate, parent)
{
    makeRow_ = std::move(make);
    // The delegated constructor has already set the model on the view, so the view's own slots
    // were connected first and run first. It therefore knows the new rows by the time widgets are
    // placed on them.
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { placeRowWidgets(first, last); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { placeRowWidgets(0, model_->itemCount() - 1); });
}

void EndlessList::placeRowWidgets(int first, int last)
{
    // The tail's insertion arrives here too: with 20 items it reports row 20, last becomes 19 and
    // the loop does nothing. makeRow_ is thus never asked for the tail.
    last = qMin(last, model_->itemCount() - 1);
    for (int row = first; row <= last; ++row)
        view_->setIndexWidget(model_->index(row), makeRow_(row));
    // The rows take the heights of their new widgets.
    view_->doItemsLayout();
}

void EndlessList::follow(const ListLoader &list)
{
    const int count = int(list.rows().size());
    // The row count alone decides: from 40 rows, a loader with 20 causes a reset, one with 60
    // appends 20, and one with 40 just repaints. Row widgets are not rebuilt in that last case.
    if (count < model_->itemCount())
        resetItems(count);
    else if (count > model_->itemCount())
        appendItems(count - model_->itemCount());
    else
        view_->viewport()->update();
    // A running load outranks an earlier error, so pressing retry can bring the spinner back. With
    // no further page and no load running the tail goes away, even if an error is set.
    if (!list.hasMore() && !list.isLoading())
        setTail(Tail::none);
    else if (list.error() && !list.isLoading())
        setTail(Tail::failed);
    else
        setTail(Tail::more);
}

void EndlessList::setTail(Tail tail)
{
    // The model goes first: placeTailWidget reads the new state from it and needs the row to
    // exist.
    model_->setTail(tail);
    placeTailWidget();
    checkTail();
}

void EndlessList::refreshRows()
{
    if (makeRow_)
        placeRowWidgets(0, model_->itemCount() - 1);
    else
        view_->doItemsLayout();
    view_->viewport()->update();
}

void EndlessList::placeTailWidget()
{
    if (model_->tail() == Tail::none)
        return;
    const QModelIndex tail = model_->index(model_->itemCount());
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 8, 0, 8);
    row->addStretch();
    if (model_->tail() == Tail::failed) {
        auto *retry = new QPushButton(i18n::tr(QStringLiteral("common.retry")), holder);
        retry->setObjectName(objectName() + QStringLiteral("Retry"));
        connect(retry, &QPushButton::clicked, this, &EndlessList::retryPressed);
        row->addWidget(retry);
    } else {
        auto *spinner = new ProgressSpinner(24, holder);
        spinner->setObjectName(objectName() + QStringLiteral("Spinner"));
        row->addWidget(spinner);
    }
    row->addStretch();
    // The view takes ownership of the holder and deletes the widget that was on this row, which is
    // how a retry button replaces a spinner.
    view_->setIndexWidget(tail, holder);
}

void EndlessList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    checkTail();
}

void EndlessList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    checkTail();
}

// The next page is wanted once the spinner row is in view. Checked after the
// layout has settled, so rows just added have their places.
void EndlessList::checkTail()
{
    // One insertion can trigger several signals; the flag folds them into a single check. A failed
    // tail asks for nothing, so a broken page is not requested over and over.
    if (checkQueued_ || model_->tail() != Tail::more)
        return;
    checkQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        checkQueued_ = false;
        // The tail may have changed since the check was queued. A hidden list asks for nothing;
        // showEvent checks again.
        if (model_->tail() != Tail::more || !isVisible())
            return;
        if (!view_->indexWidget(model_->index(model_->itemCount())))
            placeTailWidget();
        const QRect tail = view_->visualRect(model_->index(model_->itemCount()));
        // The signal can repeat while the spinner stays in view, for example on each scroll step,
        // so the owner must cope with requests during a load. If a short page leaves the spinner
        // visible, the inserted rows cause another check, and pages follow until the view is full.
        if (tail.isValid() && tail.intersects(view_->viewport()->rect()))
            Q_EMIT moreWanted();
    });
}

namespace endless_list {

// The page has no parent and its text is empty; the caller places it in a layout or stack, which
// then owns it.
ErrorPage errorPage(const QString &name)
{
    ErrorPage error;
    error.page = new QWidget;
    auto *column = new QVBoxLayout(error.page);
    column->addStretch();
    error.text = wrappedLabel(QString(), 14);
    error.text->setObjectName(name + QStringLiteral("ErrorText"));
    error.text->setAlignment(Qt::AlignCenter);
    column->addWidget(error.text);
    error.retry = new QPushButton(i18n::tr("common.retry"));
    error.retry->setObjectName(name + QStringLiteral("Retry"));
    column->addWidget(error.retry, 0, Qt::AlignHCenter);
    column->addStretch();
    return error;
}

QWidget *emptyPage(const QString &name, const QString &text)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 120, 0, 0);
    QLabel *none = mutedLabel(text, 14);
    none->setObjectName(name + QStringLiteral("None"));
    column->addWidget(none, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

} // namespace endless_list

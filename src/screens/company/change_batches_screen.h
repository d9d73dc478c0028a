#pragma once
// The AI change history: the batches of changes the assistant executed, 25 a
// page with their counters at the top, by outcome and a search; a batch opens
// a sheet of every item with its parameters, result and SQL. Read-only.

#include "models/change_history.h"

#include <QCoroTask>
#include <QWidget>

class ChangeBatchesArea;
class PagingBar;
class QVBoxLayout;
class ResponsiveTable;
class StatusView;

class ChangeBatchesScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit ChangeBatchesScreen(QWidget *parent = nullptr);

    ChangeBatchesArea *area() const { return area_; }
    ResponsiveTable *table() const { return table_; }

    QCoro::Task<> openDetail(change_history::ChangeBatch batch);

private:
    QWidget *rowCard(const change_history::ChangeBatch &batch);
    void present();
    void showStats();

    ChangeBatchesArea *area_;
    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *stats_ = nullptr;
    ResponsiveTable *table_ = nullptr;
    StatusView *body_ = nullptr;
    PagingBar *pager_ = nullptr;
};

namespace change_batches {

// Shows the sheet of a batch's detail, 760 px at most; completes once closed.
QCoro::Task<> showBatchSheet(QWidget *context, change_history::BatchDetail detail);

} // namespace change_batches

// The sheet of one batch: its outcome, who and when, the assistant's
// message, the counters, and one closed section per item.
class BatchDetailSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit BatchDetailSheet(const change_history::BatchDetail &detail, QWidget *parent = nullptr);

private:
    QWidget *itemCard(const change_history::BatchItem &item);
};

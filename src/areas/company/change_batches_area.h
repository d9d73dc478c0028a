#pragma once
// The batches of changes the AI assistant executed ("/change-batches"): 25
// a page, by outcome and a search, in the server's order; the counters of the
// page, fetched again after every load of the list; and one batch's items.
// Read-only.

#include "api/request_types.h"
#include "models/change_history.h"
#include "services/row_list.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class ChangeBatchesArea final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;

    explicit ChangeBatchesArea(QObject *parent = nullptr);

    void start() { list_.start(1); }
    void reload() { list_.start(1); }
    void loadPage(int page) { list_.start(page); }
    const QList<change_history::ChangeBatch> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }

    // None for every outcome; else "completed", "partial", "failed" or "pending".
    void setStatus(std::optional<QString> status);
    void setSearch(const QString &text);

    // None until the first counters arrive; a failed fetch keeps the last.
    const std::optional<change_history::BatchStats> &stats() const { return stats_; }
    QCoro::Task<> loadStats();

    // The items of a batch. None when nothing is fetched: the batch has no
    // id, or a detail is already on its way (one tap, one sheet).
    QCoro::Task<std::optional<Fetched<change_history::BatchDetail>>> openDetail(change_history::ChangeBatch batch);
    bool isOpeningDetail() const { return openingDetail_; }

Q_SIGNALS:
    void changed();
    void statsChanged();

private:
    Query queryOf(int page) const;

    std::optional<QString> status_;
    QString search_;
    std::optional<change_history::BatchStats> stats_;
    bool openingDetail_ = false;
    RowList<change_history::ChangeBatch> list_;
};

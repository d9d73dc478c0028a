#pragma once
// The company's sales estimates a page of 20 at a time, newest first, with
// the search and the status filter, the latest load winning; their
// statistics; and the delete of a draft, which reloads the page and the
// statistics.

#include "api/request_types.h"
#include "models/estimates.h"
#include "services/row_list.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace estimates {

inline const QString kRoot = QStringLiteral("/company/estimates");
inline constexpr int kPageSize = 20;

QString estimatePath(qint64 id);

} // namespace estimates

class EstimatesArea final : public QObject
{
    Q_OBJECT
public:
    explicit EstimatesArea(QObject *parent = nullptr);

    const QList<EstimateRow> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    int page() const { return list().page(); }
    int pages() const { return list().pages(); }
    qint64 total() const { return list().total(); }
    bool isLoading() const { return list().isLoading(); }
    std::optional<QString> error() const { return list().error(); }
    const EstimateStats &stats() const { return stats_; }
    QString search() const { return search_; }
    QString status() const { return status_; }

    // Both change the query and load page 1.
    void setSearch(const QString &search);
    void setStatus(const QString &status);

    // Page 1 and the statistics.
    void start();
    void load(int page);
    QCoro::Task<> loadNow(int page);
    // The page a failure kept from being shown, again.
    void retry() { list_.loader().retry(); }
    void loadStats();
    QCoro::Task<> loadStatsNow();
    // The page shown and the statistics again (after a change elsewhere).
    void reload();

    // Deletes a draft; the page shown and the statistics then reload.
    QCoro::Task<std::optional<QString>> remove(qint64 id);

Q_SIGNALS:
    void changed();

private:
    Query queryOf(int page) const;
    QCoro::Task<> fetchStats(utils::LatestLoad::Ticket ticket);

    QString search_;
    QString status_;
    RowList<EstimateRow> list_;
    EstimateStats stats_;
    utils::LatestLoad statsLoads_;
};

#pragma once
// The company's sales estimates a page of 20 at a time, newest first, with
// the search and the status filter, the latest load winning; their
// statistics; and the delete of a draft, which reloads the page and the
// statistics.

#include "models/estimates.h"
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

    const QList<EstimateRow> &rows() const { return rows_; }
    int page() const { return page_; }
    int pages() const { return pages_; }
    qint64 total() const { return total_; }
    bool isLoading() const { return loads_.isRunning(); }
    const std::optional<QString> &error() const { return error_; }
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
    void loadStats();
    QCoro::Task<> loadStatsNow();
    // The page shown and the statistics again (after a change elsewhere).
    void reload();

    // Deletes a draft; the page shown and the statistics then reload.
    QCoro::Task<std::optional<QString>> remove(qint64 id);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(int page, utils::LatestLoad::Ticket ticket);
    QCoro::Task<> fetchStats(utils::LatestLoad::Ticket ticket);

    QList<EstimateRow> rows_;
    int page_ = 1;
    int pages_ = 1;
    qint64 total_ = 0;
    QString search_;
    QString status_;
    std::optional<QString> error_;
    EstimateStats stats_;
    utils::LatestLoad loads_;
    utils::LatestLoad statsLoads_;
};

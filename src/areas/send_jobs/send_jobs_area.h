#pragma once
// The bulk-send jobs of one channel: a page of 20 jobs with a status filter,
// a search over the loaded page, five counters by status (total, pending,
// processing, completed, failed), and an auto-refresh that, while a loaded job
// still runs, reloads the counters and then the page every few seconds.
//
// Loads: of overlapping list loads, and of overlapping counter runs, only the
// one asked for last applies its reply. A quiet reload (the auto-refresh's, or
// the one after the job sheet closes) shows neither its loading nor its failure.

#include "areas/send_jobs/job_channel.h"
#include "models/send_job.h"
#include "services/row_list.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>

class SendJobsArea final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    static constexpr std::chrono::milliseconds kRefresh{5000};

    explicit SendJobsArea(JobKind kind, QObject *parent = nullptr, std::chrono::milliseconds refresh = kRefresh);
    ~SendJobsArea() override;

    // The first page and the counters.
    void start();

    JobKind kind() const { return kind_; }
    bool canManage() const;
    const QList<SendJob> &jobs() const { return list_.rows(); }
    // The loaded jobs that match the search.
    QList<SendJob> visibleJobs() const;
    const ListLoader &list() const { return list_.loader(); }
    // Of a load the views show (not a quiet one).
    bool isLoading() const;
    std::optional<QString> error() const;
    int page() const { return list_.loader().page(); }
    int pages() const { return list_.loader().pages(); }
    qint64 total() const { return list_.loader().total(); }
    const std::optional<QString> &statusFilter() const { return statusFilter_; }
    // Total, pending, processing, completed, failed; none until counted or when a count failed.
    const QList<std::optional<qint64>> &counters() const { return counters_; }
    bool autoRefresh() const { return autoRefresh_; }
    bool refreshArmed() const { return refreshTimer_.isActive(); }

    void setAutoRefresh(bool on);
    // The chosen status again clears the filter; back to page 1.
    void chooseStatus(const std::optional<QString> &status);
    void goToPage(int page);
    // Filters the loaded page only.
    void setSearch(const QString &text);
    // The counters, then a reload the views show.
    QCoro::Task<> refreshAll();
    void refreshAllLater();
    // The page again, quietly.
    void reloadQuietly();

    // Whether a job matches the search text (lower-cased, trimmed) on its channel's fields.
    static bool matchesSearch(JobKind kind, const SendJob &job, const QString &query);

Q_SIGNALS:
    // The page (its rows, loading, failure, pages) or the search.
    void changed();
    void countersChanged();

private:
    void reload(int page, bool quiet);
    QCoro::Task<> countAll(utils::LatestLoad::Ticket ticket);
    QCoro::Task<std::optional<qint64>> count(std::optional<QString> status);
    QCoro::Task<> runCounters();
    QCoro::Task<> tick();
    // The counters, then the page (quietly for a tick).
    QCoro::Task<> reloadAll(bool quiet);
    void scheduleRefresh();

    JobKind kind_;
    RowList<SendJob> list_;
    std::optional<QString> statusFilter_;
    QString search_;
    bool quiet_ = false;   // the load asked for last shows nothing
    bool autoRefresh_ = true;
    QList<std::optional<qint64>> counters_;
    QTimer refreshTimer_;
    utils::LatestLoad counterLoads_;
};

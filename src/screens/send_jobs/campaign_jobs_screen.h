#pragma once
// The bulk-send jobs of one channel: five counters by status, a paged table
// of 20 jobs with status chips and a search over the loaded page, and an
// auto-refresh that reloads every few seconds while a loaded job still runs.
// Users with the channel's manage right resend, retry, cancel and delete
// jobs (after a confirmation); a click on a job opens its detail sheet.
//
// Loads: of overlapping list loads, and of overlapping counter runs, only the
// one asked for last applies its reply.

#include "screens/send_jobs/job_kind.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <optional>

class ChipGroup;
class JobTable;
class QCheckBox;
class PagingBar;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

struct JobsTimings {
    std::chrono::milliseconds refresh{5000};
    std::chrono::milliseconds search{300};
};

class CampaignJobsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit CampaignJobsScreen(JobKind kind, QWidget *parent = nullptr, JobsTimings timings = JobsTimings());
    ~CampaignJobsScreen() override;

    JobKind kind() const { return kind_; }
    const QList<Json> &jobs() const { return jobs_; }
    // The loaded jobs that match the search.
    QList<Json> visibleJobs() const;
    bool isLoading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }
    int page() const { return page_; }
    int pages() const { return pages_; }
    qint64 total() const { return total_; }
    const std::optional<QString> &statusFilter() const { return statusFilter_; }
    // Total, pending, processing, completed, failed; none until counted or when a count failed.
    QList<std::optional<qint64>> counters() const { return counters_; }
    bool autoRefresh() const { return autoRefresh_; }
    bool refreshArmed() const { return refreshTimer_.isActive(); }

    void setAutoRefresh(bool on);
    // A status chip: the chosen one again clears the filter; back to page 1.
    void chooseStatus(const std::optional<QString> &status);
    void goToPage(int page);
    // The counters, then a visible reload.
    QCoro::Task<> refreshAll();

    // The job actions, also handed to the detail sheet.
    QCoro::Task<> openDetail(Json job);
    QCoro::Task<> openResend(Json job, bool onlyFailed = false, std::optional<Json> breakdown = std::nullopt);
    QCoro::Task<bool> deleteJob(qint64 id);
    QCoro::Task<> retryJob(qint64 id);
    QCoro::Task<> cancelJob(qint64 id);

private:
    QCoro::Task<> load(utils::LatestLoad::Ticket ticket, bool silent);
    QCoro::Task<> loadStats(utils::LatestLoad::Ticket ticket);
    QCoro::Task<std::optional<qint64>> count(std::optional<QString> status);
    QCoro::Task<> tick();
    void reload(bool silent);
    QCoro::Task<> runStats();
    void scheduleAutoRefresh();
    void toast(const QString &text);
    void refreshAllLater();
    QString endpoint() const;
    bool canManage() const;

    QWidget *buildHeader();
    QWidget *buildFilters();
    QWidget *buildBody();
    void present();
    void presentStats();

    JobKind kind_;
    JobsTimings timings_;
    QList<Json> jobs_;
    bool loading_ = true;
    std::optional<QString> error_;
    std::optional<QString> statusFilter_;
    int page_ = 1;
    int pages_ = 1;
    qint64 total_ = 0;
    QString query_;
    bool autoRefresh_ = true;
    QList<std::optional<qint64>> counters_{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    QTimer refreshTimer_;
    QTimer debounce_;
    utils::LatestLoad listLoads_;
    utils::LatestLoad statsLoads_;

    QLineEdit *search_ = nullptr;
    QCheckBox *autoSwitch_ = nullptr;
    ChipGroup *chips_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *statsRow_ = nullptr;
    QStackedWidget *body_ = nullptr;
    QLabel *errorText_ = nullptr;
    JobTable *table_ = nullptr;
    PagingBar *pager_ = nullptr;
};

// The three channel pages.
class EmailCampaignsScreen final : public CampaignJobsScreen
{
    Q_OBJECT
public:
    explicit EmailCampaignsScreen(QWidget *parent = nullptr) : CampaignJobsScreen(JobKind::email, parent) {}
};

class SmsCampaignsScreen final : public CampaignJobsScreen
{
    Q_OBJECT
public:
    explicit SmsCampaignsScreen(QWidget *parent = nullptr) : CampaignJobsScreen(JobKind::sms, parent) {}
};

class ViberCampaignsScreen final : public CampaignJobsScreen
{
    Q_OBJECT
public:
    explicit ViberCampaignsScreen(QWidget *parent = nullptr) : CampaignJobsScreen(JobKind::viber, parent) {}
};

// Registers the three pages with the page map.
void registerSendJobsScreens();

#pragma once
// The bulk-send jobs of one channel, bound to its SendJobsArea: five counters
// by status, a paged table of jobs with status chips, a search over the loaded
// page and the auto-refresh switch. Users with the channel's manage right
// resend and delete jobs (after a confirmation); a click on a job opens its
// detail sheet, which shares a SendJobArea with the page: a change the sheet
// makes reloads the page, and closing it reloads the page quietly.

#include "areas/send_jobs/send_jobs_area.h"

#include <QCoroTask>
#include <QTimer>
#include <QWidget>
#include <chrono>

class ChipGroup;
class JobTable;
class PagingBar;
class QCheckBox;
class QLineEdit;
class QVBoxLayout;
class SendJobArea;
class StatusView;

struct JobsTimings {
    std::chrono::milliseconds refresh = SendJobsArea::kRefresh;
    std::chrono::milliseconds search{300};   // the pause after typing
};

class CampaignJobsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit CampaignJobsScreen(JobKind kind, QWidget *parent = nullptr, JobsTimings timings = JobsTimings());
    ~CampaignJobsScreen() override;

    SendJobsArea *area() const { return area_; }
    // A job of this page, for its sheet or a change: a change the server
    // takes reloads the page. The page deletes it when it goes.
    SendJobArea *jobArea(qint64 id);
    SendJobArea *jobArea(SendJob listed);

private:
    QCoro::Task<> openDetail(SendJob job);
    QCoro::Task<> openResend(SendJob job);
    QCoro::Task<> deleteJob(SendJob job);

    QWidget *buildHeader();
    QWidget *buildFilters();
    QWidget *buildBody();
    void present();
    void presentCounters();

    SendJobsArea *area_;
    JobsTimings timings_;
    QTimer debounce_;

    QLineEdit *search_ = nullptr;
    QCheckBox *autoSwitch_ = nullptr;
    ChipGroup *chips_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *statsRow_ = nullptr;
    StatusView *body_ = nullptr;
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

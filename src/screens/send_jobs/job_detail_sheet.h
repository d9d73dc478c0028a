#pragma once
// One bulk-send job in a sheet: its text, status and id, sender, account,
// creator and creation time, the delivery progress, the recipients' queue by
// status, its error, the actions open to a manager, and the paged recipients
// with their delivery state, filterable by status. While the job runs, the
// sheet reloads itself every few seconds (when the jobs page's auto-refresh
// was on as it opened). The actions are the jobs page's: the sheet reloads
// after each and closes after a delete that went through.
//
// Loads: of overlapping job loads, and of overlapping recipient loads, only
// the one asked for last applies its reply.

#include "screens/send_jobs/job_kind.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class QComboBox;
class PagingBar;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

// The jobs page's operations the sheet's buttons run.
struct JobSheetActions {
    std::function<QCoro::Task<>(qint64 id)> cancel;
    std::function<QCoro::Task<>(qint64 id)> retry;
    std::function<QCoro::Task<bool>(qint64 id)> remove;
    std::function<QCoro::Task<>(Json job, bool onlyFailed, std::optional<Json> breakdown)> resend;
};

struct JobSheetSetup {
    JobKind kind = JobKind::email;
    qint64 jobId = 0;
    bool canManage = false;
    bool autoRefresh = true;
    std::chrono::milliseconds refresh{5000};
};

class JobDetailSheet final : public QWidget
{
    Q_OBJECT
public:
    JobDetailSheet(JobSheetSetup setup, JobSheetActions actions, QWidget *parent = nullptr);

    const std::optional<Json> &job() const { return job_; }
    const Json &breakdown() const { return breakdown_; }
    const QList<Json> &recipients() const { return recipients_; }
    int page() const { return page_; }
    int pages() const { return pages_; }
    qint64 total() const { return total_; }
    const std::optional<QString> &statusFilter() const { return statusFilter_; }
    bool refreshArmed() const { return timer_.isActive(); }

    void chooseStatus(const std::optional<QString> &status);
    void goToPage(int page);

private:
    QCoro::Task<> loadAll();
    QCoro::Task<> loadDetail(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> loadRecipients(utils::LatestLoad::Ticket ticket, bool silent);
    QCoro::Task<> runDetail();
    QCoro::Task<> runRecipients(bool silent);
    QCoro::Task<> tick();
    QCoro::Task<> act(send_jobs::SheetAction action);
    void schedule();

    QWidget *buildContent();
    QWidget *jobPart();
    QWidget *actionButtons();
    QWidget *recipientsPart() const;
    void present();
    void presentRecipients();

    JobSheetSetup setup_;
    JobSheetActions actions_;
    std::optional<Json> job_;
    Json breakdown_ = Json::object();
    std::optional<QString> error_;
    QList<Json> recipients_;
    int page_ = 1;
    int pages_ = 1;
    qint64 total_ = 0;
    std::optional<QString> statusFilter_;
    bool recLoading_ = true;
    QTimer timer_;
    utils::LatestLoad detailLoads_;
    utils::LatestLoad recipientLoads_;

    QStackedWidget *stack_ = nullptr;
    QLabel *waitText_ = nullptr;
    QWidget *waitSpinner_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QWidget *jobPart_ = nullptr;
    QWidget *recipientsPart_ = nullptr;
    QLabel *recipientsTitle_ = nullptr;
    QComboBox *filter_ = nullptr;
    PagingBar *pager_ = nullptr;
};

namespace send_jobs {

// Opens the sheet in a modal over `context`; completes when it closes.
QCoro::Task<> openJobSheet(QWidget *context, JobSheetSetup setup, JobSheetActions actions);

} // namespace send_jobs

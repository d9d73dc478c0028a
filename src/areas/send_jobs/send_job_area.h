#pragma once
// One bulk-send job: its detail with the counts by recipient status, its
// recipients 50 to a page with a status filter, and its changes (retry the
// failed recipients, cancel, delete, resend with an edited text), each ending
// with the server's refusal text or nothing. A change the server took is told
// by jobChanged(), so the jobs page behind reloads.
//
// While the job runs, the detail and then the recipients reload every few
// seconds, quietly, when asked to (the jobs page's auto-refresh was on).
// Of overlapping detail loads, and of overlapping recipient loads, only the
// one asked for last applies its reply; a reload that failed leaves a known
// job as it is.

#include "api/request_types.h"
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

// What the resend of a job starts with.
struct ResendDraft {
    qint64 recipients = 0;   // to how many it goes
    QString subject;         // e-mail only
    QString text;            // the HTML body, or the message
};

struct ResendInput {
    QString subject;   // e-mail only
    QString text;
};

class SendJobArea final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRecipientsPageSize = 50;

    SendJobArea(JobKind kind, qint64 id, QObject *parent = nullptr,
                std::chrono::milliseconds refresh = std::chrono::milliseconds(5000));
    // A job as listed, before its detail is loaded.
    SendJobArea(JobKind kind, SendJob listed, QObject *parent = nullptr);
    ~SendJobArea() override;

    JobKind kind() const { return kind_; }
    qint64 id() const { return id_; }
    const std::optional<SendJob> &job() const { return job_; }
    // Empty until a detail has come.
    const SendJobBreakdown &breakdown() const { return breakdown_; }
    // The failure of a detail load while no job is known.
    const std::optional<QString> &error() const { return error_; }

    const QList<SendJobRecipient> &recipients() const { return recipients_.rows(); }
    const ListLoader &recipientList() const { return recipients_.loader(); }
    // Of a load the views show (not a quiet one).
    bool recipientsLoading() const;
    const std::optional<QString> &statusFilter() const { return statusFilter_; }
    bool refreshArmed() const { return timer_.isActive(); }

    // The detail, then the recipients; then the reloads while the job runs, when `autoRefresh`.
    void start(bool autoRefresh);
    // The detail and the recipients again, as at the start (the failed first load's retry).
    void reload();
    QCoro::Task<> loadAll();
    QCoro::Task<> loadDetail();
    void chooseStatus(const std::optional<QString> &status);
    void goToPage(int page);

    ResendDraft resendDraft(bool onlyFailed) const;
    // The server's message, or "common.success" when it sends none.
    QCoro::Task<Fetched<QString>> retry();
    QCoro::Task<std::optional<QString>> cancel();
    QCoro::Task<std::optional<QString>> remove();
    // To all recipients again, or only to those that failed.
    QCoro::Task<std::optional<QString>> resend(ResendInput input, bool onlyFailed);
    // What the last resend that went through says: its quota message, else "common.success".
    const QString &resendNote() const { return resendNote_; }

    static Json resendBody(JobKind kind, const ResendInput &input);

Q_SIGNALS:
    // The job, its counts or the failure.
    void changed();
    void recipientsChanged();
    void jobChanged();

private:
    QCoro::Task<> fetchDetail(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> loadRecipients(bool quiet);
    QCoro::Task<> tick();
    // The detail, then the recipients (quietly for a tick), then the next tick.
    QCoro::Task<> loadBoth(bool quietRecipients);
    void schedule();
    // Sends a change of the job; tells jobChanged() once taken.
    QCoro::Task<Fetched<Json>> send(QString method, QString path, std::optional<Json> body);

    JobKind kind_;
    qint64 id_;
    std::optional<SendJob> job_;
    SendJobBreakdown breakdown_;
    std::optional<QString> error_;
    std::optional<QString> statusFilter_;
    RowList<SendJobRecipient> recipients_;
    bool recipientsQuiet_ = false;
    bool autoRefresh_ = false;
    QString resendNote_;
    QTimer timer_;
    utils::LatestLoad detailLoads_;
};

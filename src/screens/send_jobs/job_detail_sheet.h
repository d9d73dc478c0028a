#pragma once
// One bulk-send job in a sheet: its text, status and id, sender, account,
// creator and creation time, the delivery progress, the recipients' queue by
// status, its error, the actions open to a manager, and the paged recipients
// with their delivery state, filterable by status. While the job runs, the
// sheet follows its reloads. After an action the sheet loads the job again;
// it closes after a delete that went through.

#include "screens/send_jobs/job_kind.h"

#include <QCoroTask>
#include <QWidget>

class QComboBox;
class PagingBar;
class QLabel;
class QVBoxLayout;
class SendJobArea;
class StatusView;

class JobDetailSheet final : public QWidget
{
    Q_OBJECT
public:
    // Shows `job`, which the jobs page lends it; the actions need `canManage`.
    JobDetailSheet(SendJobArea *job, bool canManage, QWidget *parent = nullptr);

    SendJobArea *job() const { return job_; }

private:
    QCoro::Task<> act(send_jobs::SheetAction action);

    QWidget *buildContent();
    QWidget *jobPart();
    QWidget *actionButtons();
    QWidget *recipientsPart() const;
    void present();
    void presentRecipients();

    SendJobArea *job_;
    bool canManage_;

    StatusView *status_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QWidget *jobPart_ = nullptr;
    QWidget *recipientsPart_ = nullptr;
    QLabel *recipientsTitle_ = nullptr;
    QComboBox *filter_ = nullptr;
    PagingBar *pager_ = nullptr;
};

namespace send_jobs {

// Opens the sheet of `job` in a modal over `context`; completes when it closes.
QCoro::Task<> openJobSheet(QWidget *context, SendJobArea *job, bool canManage);

} // namespace send_jobs

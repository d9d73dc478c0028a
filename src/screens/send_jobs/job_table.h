#pragma once
// The table of one channel's jobs: a card with a header row and one row per
// job (its text, campaign, sender, recipients, progress, status, creation and
// action icons), the columns sharing the width by the channel's weights; where
// that is too narrow, each row shows its cells as a card of four lines. A
// click on a row opens the job. A reader meets a table of these columns and
// rows (ui/widget_table.h).

#include "screens/send_jobs/job_kind.h"
#include "ui/tab_order.h"

#include <QList>
#include <QWidget>
#include <functional>

class QProgressBar;
class QResizeEvent;
class QVBoxLayout;

namespace send_jobs {

// The column labels (translated) and their relative widths.
struct JobColumn {
    QString label;
    int flex;
};
QList<JobColumn> columnsOf(JobKind kind);

// A bar of the job's progress in the colour of its status, `height` px high.
QProgressBar *progressBar(const SendJob &job, int height);

// Narrower than this, each job is a card of its cells on four lines.
inline constexpr int kCardsBelow = 940;

} // namespace send_jobs

class JobTable final : public QWidget
{
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const SendJob &job)> open;
        std::function<void(const SendJob &job)> resend;
        std::function<void(const SendJob &job)> remove;
    };

    JobTable(JobKind kind, Actions actions, QWidget *parent = nullptr);

    // Shows these jobs; the resend and delete icons need `canManage`.
    void setJobs(const QList<SendJob> &jobs, bool canManage);
    bool isNarrow() const { return narrow_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *headerRow();
    QWidget *dataRow(const SendJob &job, int index, bool canManage);
    QList<QWidget *> cells(const SendJob &job, bool canManage) const;
    QWidget *actionCell(const SendJob &job, bool canManage) const;

    JobKind kind_;
    Actions actions_;
    QList<send_jobs::JobColumn> columns_;
    QVBoxLayout *rows_ = nullptr;
    QList<SendJob> jobs_;
    bool canManage_ = false;
    bool narrow_ = false;
    int statusLeast_ = 0;   // the status column's least width: its widest pill
    tab_order::KeptFocus keptFocus_;
};


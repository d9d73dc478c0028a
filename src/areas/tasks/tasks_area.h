#pragma once
// The company's internal tasks in one of four views: the list loaded page by
// page (the overdue view reads every page of its scope at once and keeps the
// tasks past due), its four counters, the filters, and the changes a task
// takes (status, deletion). TaskArea is the save of one task from its form.
//
// Loads: one list request at a time. A reset asked for while one runs (a
// filter, a status chip, a refresh) is not dropped: the running reply is
// discarded and the reset runs when it ends. The counters follow the
// priority and assignee, not the status chip; of overlapping counter runs
// only the latest applies.

#include "api/request_types.h"
#include "models/task.h"
#include "services/row_list.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

enum class TaskView { all, my, overdue, completed };

class TasksArea final : public QObject
{
    Q_OBJECT
public:
    // The current time (tests pin it); none: the clock's.
    using Clock = std::function<QDateTime()>;

    explicit TasksArea(TaskView view, Clock clock = {}, QObject *parent = nullptr);

    TaskView view() const { return view_; }
    // The status chips narrow the list in these views only.
    bool hasStatusChips() const { return view_ == TaskView::all || view_ == TaskView::my; }
    const QList<TaskItem> &tasks() const { return tasks_; }
    const ListLoader &list() const { return list_.loader(); }
    bool isLoading() const { return list_.loader().isLoading(); }
    // Empty until the first counter run has ended.
    const QHash<QString, qint64> &stats() const { return stats_; }

    // The list from its first page, and the counters.
    void refreshAll();
    // The first page again (reset), or the next page.
    void fetch(bool reset = false);
    // The list only.
    void setStatus(std::optional<QString> status);
    // The list and the counters.
    void setPriority(std::optional<QString> priority);
    void setAssignee(std::optional<qint64> userId);

    QCoro::Task<std::optional<QString>> changeStatus(qint64 id, QString status);
    QCoro::Task<std::optional<QString>> remove(qint64 id);
    // The server's copy merged over the row; the row's values when it cannot be read.
    QCoro::Task<TaskDetail> detail(TaskItem row) const;

Q_SIGNALS:
    void changed();
    void statsChanged();

private:
    std::optional<qint64> myId() const;
    Query scopeQuery() const;
    Query pageQuery(int page) const;
    QCoro::Task<> loadStats(utils::LatestLoad::Ticket ticket);
    void takeRows();

    TaskView view_;
    Clock clock_;
    std::optional<QString> status_;
    std::optional<QString> priority_;
    std::optional<qint64> assignee_;
    RowList<TaskItem> list_;
    QList<TaskItem> tasks_;   // the rows the view keeps
    QHash<QString, qint64> stats_;
    utils::LatestLoad statsLoads_;
};

class TaskArea final : public QObject
{
    Q_OBJECT
public:
    explicit TaskArea(QObject *parent = nullptr);

    // POST of a new task, PUT of a stored one: the refusal, or none once saved.
    QCoro::Task<std::optional<QString>> save(TaskDraft draft);
};

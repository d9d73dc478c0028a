#pragma once
// The company's internal tasks in one of four views: four counters, a filter
// row over a week calendar of due dates, and the task list (a table when wide,
// tiles when narrow), loaded page by page. From a task the user opens the
// task form or a read-only view, changes its status or deletes it.
//
// Loads: one list request at a time. A reset asked for while one runs (a
// filter, a status chip, a refresh) is not dropped: the running reply is
// discarded and the reset runs when it ends, so the list follows the filters
// the counters already follow. The overdue view reads every page of its scope.
//
// Rights: a new task needs "tasks.create", changing one (form, status) "tasks.edit",
// deleting one "tasks.delete"; without "tasks.edit" a task opens read-only.

#include "api/api_client.h"
#include "models/task.h"
#include "services/list_loader.h"
#include "utils/latest_load.h"
#include "widgets/schedule_calendar.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>
#include <optional>

class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class TaskList;

enum class TaskView { all, my, overdue, completed };

class TasksScreen final : public QWidget
{
    Q_OBJECT
public:
    // Starts loading at once. `clock` gives the current time (tests pin it).
    explicit TasksScreen(TaskView view, QWidget *parent = nullptr, schedule_calendar::Clock clock = {});

    TaskView view() const { return view_; }
    bool isLoading() const { return loader_.isLoading(); }
    const QList<TaskItem> &tasks() const { return tasks_; }
    int page() const { return loader_.page(); }
    int pages() const { return loader_.pages(); }
    std::optional<QString> error() const { return loader_.error(); }
    // Empty until the first counter run has ended.
    const QHash<QString, qint64> &stats() const { return stats_; }

    // The list from its first page, and the counters.
    void refreshAll();
    // The first page again (reset), or the next page; see the class comment.
    void fetch(bool reset = false);

private:
    bool showStatusChips() const;
    std::optional<qint64> myId() const;
    QDateTime now() const;
    Query scopeQuery() const;
    Query pageQuery(int page) const;

    QCoro::Task<> loadStats(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> openForm(std::optional<TaskItem> task);
    QCoro::Task<> viewTask(TaskItem task);
    QCoro::Task<> setStatus(TaskItem task, QString status);
    QCoro::Task<> remove(TaskItem task);
    void openTask(const TaskItem &task);

    void buildTitleBar(QVBoxLayout *column);
    void buildStatusChips(QVBoxLayout *column);
    QWidget *buildErrorView();
    QWidget *buildContent();
    QWidget *buildFilterRow();
    void takeRows();
    void present();
    void presentStats();

    TaskView view_;
    schedule_calendar::Clock clock_;
    QList<TaskItem> tasks_;   // the loader's rows, read
    std::optional<QString> statusFilter_;
    std::optional<QString> priorityFilter_;
    std::optional<qint64> assigneeFilter_;
    QHash<QString, qint64> stats_;
    ListLoader loader_;
    utils::LatestLoad statsLoads_;

    QStackedWidget *stack_ = nullptr;
    QLabel *errorText_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *statsRow_ = nullptr;
    ScheduleCalendar *calendar_ = nullptr;
    TaskList *list_ = nullptr;
};

// Registers "tasks", "tasks-my", "tasks-overdue" and "tasks-completed" with the page map.
void registerTasksScreens();

#pragma once
// The company's internal tasks in one of four views: four counters, a filter
// row over a week calendar of due dates, and the task list (a table when wide,
// tiles when narrow), loaded page by page. From a task the user opens the
// task form or a read-only view, changes its status or deletes it. A view
// over its TasksArea (which loads, and keeps the list and the counters).
//
// Rights: a new task needs "tasks.create", changing one (form, status) "tasks.edit",
// deleting one "tasks.delete"; without "tasks.edit" a task opens read-only.

#include "areas/tasks/tasks_area.h"
#include "models/task.h"
#include "widgets/schedule_calendar.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>
#include <optional>

class QButtonGroup;
class QLabel;
class QPushButton;
class StatusView;
class QVBoxLayout;
class TaskList;

class TasksScreen final : public QWidget
{
    Q_OBJECT
public:
    // Starts loading at once. `clock` gives the current time (tests pin it).
    explicit TasksScreen(TaskView view, QWidget *parent = nullptr, schedule_calendar::Clock clock = {});

    TasksArea *area() const { return area_; }
    TaskView view() const { return area_->view(); }
    bool isLoading() const { return area_->isLoading(); }
    const QList<TaskItem> &tasks() const { return area_->tasks(); }
    int page() const { return area_->list().page(); }
    int pages() const { return area_->list().pages(); }
    std::optional<QString> error() const { return area_->list().error(); }
    // Empty until the first counter run has ended.
    const QHash<QString, qint64> &stats() const { return area_->stats(); }

    // The list from its first page, and the counters.
    void refreshAll() { area_->refreshAll(); }
    // The first page again (reset), or the next page; see TasksArea.
    void fetch(bool reset = false) { area_->fetch(reset); }

private:
    QDateTime now() const;

    QCoro::Task<> openForm(std::optional<TaskItem> task);
    QCoro::Task<> viewTask(TaskItem task);
    QCoro::Task<> setStatus(TaskItem task, QString status);
    QCoro::Task<> remove(TaskItem task);
    void openTask(const TaskItem &task);

    void buildTitleBar(QVBoxLayout *column);
    void buildStatusChips(QVBoxLayout *column);
    QWidget *buildContent();
    QWidget *buildFilterRow();
    void present();
    void presentStats();

    schedule_calendar::Clock clock_;
    TasksArea *area_;

    StatusView *body_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *statsRow_ = nullptr;
    ScheduleCalendar *calendar_ = nullptr;
    TaskList *list_ = nullptr;
};

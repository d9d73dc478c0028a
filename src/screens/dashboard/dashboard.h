#pragma once
// The start page of the signed-in window ("main"): four counters, a calendar of
// internal tasks and customer tasks, and the lists of what is overdue or due
// within seven days, from which an item opens in a sheet to change its status.

#include "models/task.h"
#include "utils/latest_load.h"
#include "widgets/schedule_calendar.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QWidget>
#include <memory>

class QStackedWidget;
class QVBoxLayout;

class DashboardScreen final : public QWidget
{
    Q_OBJECT
public:
    // Sheets and tiles hold the loaded items themselves, so a change made in
    // place (read flag, status) shows wherever the item is shown.
    using TaskPtr = std::shared_ptr<TaskItem>;
    using ActionPtr = std::shared_ptr<ScheduledAction>;

    // Starts loading at once. `clock` gives the current time (tests pin it).
    explicit DashboardScreen(QWidget *parent = nullptr, schedule_calendar::Clock clock = {});

    // Loads both lists again; when loads overlap, the newest one sets them.
    QCoro::Task<> load();
    // The refresh button: a load, then a bootstrap refresh nobody waits for.
    QCoro::Task<> refresh();

    bool isLoading() const { return loading_; }
    const QList<TaskPtr> &tasks() const { return tasks_; }
    const QList<ActionPtr> &actions() const { return actions_; }

private:
    QDateTime now() const;
    QCoro::Task<> fetchLists(utils::LatestLoad::Ticket ticket);
    void buildTitleBar(QVBoxLayout *column);
    QWidget *buildContent();
    void rebuild();
    QWidget *statCards() const;
    QList<CalEvent> events() const;
    QWidget *upcomingTasks();
    QWidget *upcomingActions();
    QWidget *taskTile(const TaskPtr &task);
    QWidget *actionTile(const ActionPtr &action);
    void onTapEvent(const CalEvent &event);
    void openTask(const TaskPtr &task);
    void openAction(const ActionPtr &action);
    QCoro::Task<> showTask(TaskPtr task);
    QCoro::Task<> showAction(ActionPtr action);
    void markActionRead(const ActionPtr &action);
    QCoro::Task<> setTaskStatus(qint64 id, QString status);
    QCoro::Task<> setActionStatus(ActionPtr action, QString status);
    // Stores a new status at `path`: false once a failure is shown or the page is gone.
    QCoro::Task<bool> putStatus(QString path, QString status);

    schedule_calendar::Clock clock_;
    QList<TaskPtr> tasks_;
    QList<ActionPtr> actions_;
    bool loading_ = true;
    utils::LatestLoad loads_;

    QStackedWidget *stack_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *stats_ = nullptr;
    ScheduleCalendar *calendar_ = nullptr;
    class UpcomingColumns;
    UpcomingColumns *upcoming_ = nullptr;
};

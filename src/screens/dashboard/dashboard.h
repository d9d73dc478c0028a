#pragma once
// The start page of the signed-in window ("main"): four counters, a calendar of
// internal tasks and customer tasks, and the lists of what is overdue or due
// within seven days, from which an item opens in a sheet to change its status.

#include "areas/dashboard/dashboard_area.h"
#include "models/task.h"
#include "widgets/schedule_calendar.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QWidget>
#include <memory>

class StatusView;
class QVBoxLayout;

class DashboardScreen final : public QWidget
{
    Q_OBJECT
public:
    // Sheets and tiles hold the loaded items themselves, so a change made in
    // place (read flag, status) shows wherever the item is shown.
    using TaskPtr = DashboardArea::TaskPtr;
    using ActionPtr = DashboardArea::ActionPtr;

    // Starts loading at once. `clock` gives the current time (tests pin it).
    explicit DashboardScreen(QWidget *parent = nullptr, schedule_calendar::Clock clock = {});

    // Loads both lists again; when loads overlap, the newest one sets them.
    QCoro::Task<> load();
    // The refresh button: a load, then a bootstrap refresh nobody waits for.
    QCoro::Task<> refresh();

    bool isLoading() const { return area_->isLoading(); }
    const QList<TaskPtr> &tasks() const { return area_->tasks(); }
    const QList<ActionPtr> &actions() const { return area_->actions(); }

private:
    QDateTime now() const;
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
    QCoro::Task<> setTaskStatus(qint64 id, QString status);
    QCoro::Task<> setActionStatus(ActionPtr action, QString status);

    schedule_calendar::Clock clock_;
    DashboardArea *area_;

    StatusView *body_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *stats_ = nullptr;
    ScheduleCalendar *calendar_ = nullptr;
    class UpcomingColumns;
    UpcomingColumns *upcoming_ = nullptr;
};

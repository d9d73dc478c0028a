#pragma once
// The start page's data: the internal tasks (for a user who may view them)
// and the customer tasks (likewise), loaded together, the newest load
// setting both; a failed list is an empty one, without a message. A task's
// new status reloads the lists; a customer task's new status and its read
// flag change the item in place, which every view of it shows.

#include "models/task.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class DashboardArea final : public QObject
{
    Q_OBJECT
public:
    // Sheets and tiles hold the loaded items themselves, so a change made in
    // place (read flag, status) shows wherever the item is shown.
    using TaskPtr = std::shared_ptr<TaskItem>;
    using ActionPtr = std::shared_ptr<ScheduledAction>;

    explicit DashboardArea(QObject *parent = nullptr);

    // Loads both lists again; when loads overlap, the newest one sets them.
    QCoro::Task<> load();
    void start();
    // True from construction until the first load has ended.
    bool isLoading() const { return loading_; }
    const QList<TaskPtr> &tasks() const { return tasks_; }
    const QList<ActionPtr> &actions() const { return actions_; }

    QCoro::Task<std::optional<QString>> setTaskStatus(qint64 id, QString status);
    QCoro::Task<std::optional<QString>> setActionStatus(ActionPtr action, QString status);
    // Marks it read at once; a failure on the server changes nothing.
    void markRead(const ActionPtr &action);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetchLists(utils::LatestLoad::Ticket ticket);

    QList<TaskPtr> tasks_;
    QList<ActionPtr> actions_;
    bool loading_ = true;
    utils::LatestLoad loads_;
};

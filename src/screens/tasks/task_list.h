#pragma once
// The list area of the task board: a table from 820 px on (painted rows, no
// widgets per task), list tiles below, a loader row while more pages exist,
// and "tasks.none" when there are no tasks.

#include "models/task.h"

#include <QDateTime>
#include <QList>
#include <QScrollArea>
#include <functional>

class QLabel;
class QVBoxLayout;
class ResponsiveTable;
template <typename Row>
struct TableColumnDef;

// What a row can ask the board to do with its task.
struct TaskRowActions {
    std::function<void(const TaskItem &)> open;                    // a tap on the row
    std::function<void(const TaskItem &)> view;
    std::function<void(const TaskItem &)> edit;
    std::function<void(const TaskItem &, const QString &)> setStatus;
    std::function<void(const TaskItem &)> remove;
};

struct TaskListBody {
    QList<TaskItem> tasks;
    bool loading = false;
    bool hasMore = false;      // a loader row ends the list
    bool failed = false;       // the last load failed: the loader row offers a retry
    bool showStatus = true;    // the tile subtitle names the status
    bool canEdit = true;       // edits and status changes are offered
    bool canDelete = true;
    QDateTime now;
};

namespace task_list {

constexpr int kTableWidth = 820;

// The subtitle of a tile: assignee, due date, days overdue, status.
QString subtitle(const TaskItem &task, const QDateTime &now, bool showStatus);
// The channels that remind of a task, in the order bell, SMS, e-mail; none
// without a reminder time.
QStringList channels(const TaskItem &task);
QColor statusColor(const QString &status);

} // namespace task_list

class TaskList final : public QScrollArea
{
    Q_OBJECT
public:
    explicit TaskList(TaskRowActions actions, QWidget *parent = nullptr);

    void present(TaskListBody body);
    bool isTable() const;
    ResponsiveTable *table() const { return table_; }

Q_SIGNALS:
    // The loader row came into view (or its retry was pressed).
    void moreWanted();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void checkLoader();
    void placeLoader();
    QList<TableColumnDef<TaskItem>> columns() const;
    QWidget *tile(const TaskItem &task) const;
    QWidget *doneBox(const TaskItem &task) const;
    QWidget *channelIcons(const TaskItem &task) const;
    QWidget *menuButton(const TaskItem &task) const;
    bool opensForViewing(const TaskItem &task) const;

    TaskRowActions actions_;
    TaskListBody body_;
    ResponsiveTable *table_ = nullptr;
    QLabel *none_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QWidget *loader_ = nullptr;
    bool checkQueued_ = false;
};

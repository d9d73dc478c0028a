#pragma once
// The read-only view of one task (TaskDetail: the server's copy of the task
// over the list row).

#include "models/task.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class QWidget;

namespace task_view_sheet {

struct Row {
    QString labelKey;
    QString value;   // "—" when empty
};

// The rows shown for a task.
QList<Row> rows(const TaskDetail &task);
// The labels of the reminder channels that are on, or "a2.notifyOff".
QString channelLabels(bool bell, bool sms, bool email);

// Shows the view over the window of `context` until it is closed.
QCoro::Task<> show(QWidget *context, TaskDetail task);

} // namespace task_view_sheet

#pragma once
// The read-only view of one task: its values from the server's copy of the
// task, or from the list row where that copy lacks them.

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

// The rows shown for a task, given the server's copy (an empty object when
// it could not be read).
QList<Row> rows(const TaskItem &task, const Json &detail);
// The labels of the reminder channels that are on, or "a2.notifyOff".
QString channelLabels(bool bell, bool sms, bool email);

// Shows the view over the window of `context` until it is closed.
QCoro::Task<> show(QWidget *context, TaskItem task, Json detail);

} // namespace task_view_sheet

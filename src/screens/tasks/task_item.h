#pragma once
// How the tasks screens read a task from the server and when it only opens for viewing.

#include "models/task.h"
#include "utils/json.h"

namespace task_item {

// A task as the server sent it, with its times in local time.
TaskItem fromServer(const Json &object);

// The statuses after which a task only opens for viewing.
bool isReadOnly(const TaskItem &task);

} // namespace task_item

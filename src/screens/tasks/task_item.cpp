#include "screens/tasks/task_item.h"

#include "models/readers.h"

namespace task_item {

TaskItem fromServer(const Json &object)
{
    TaskItem task = TaskItem::fromJson(object);
    // Times with a zone are shown and edited as the models::localTime wall-clock time.
    task.dueDate = models::localTime(task.dueDate);
    task.reminderAt = models::localTime(task.reminderAt);
    task.createdAt = models::localTime(task.createdAt);
    return task;
}

bool isReadOnly(const TaskItem &task)
{
    return task.status == u"completed" || task.status == u"cancelled" || task.status == u"rejected";
}

} // namespace task_item

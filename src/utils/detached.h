#pragma once
// Runs a coroutine that nobody awaits, so that a failure is logged instead of
// vanishing with the task.

#include <QCoroTask>

namespace utils {

QCoro::Task<> detached(QCoro::Task<> task, const char *what);

} // namespace utils

#pragma once
// Runs a coroutine that nobody awaits, so that a failure is logged instead of
// vanishing with the task.

#include <QCoroTask>
#include <QLoggingCategory>
#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcDetached)

namespace utils {

inline QCoro::Task<> detached(QCoro::Task<> task, const char *what)
{
    try {
        co_await task;
    } catch (const std::exception &e) {
        qCWarning(lcDetached) << what << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcDetached) << what << "failed";
    }
}

} // namespace utils

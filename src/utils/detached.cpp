/*
 * Awaits a task and logs whatever exception it ends with.
 */
#include "utils/detached.h"

#include <QLoggingCategory>
#include <exception>

Q_LOGGING_CATEGORY(lcDetached, "kelo.tasks", QtWarningMsg)

namespace utils {

// The frame keeps only the pointer `what`, so its text must outlive the task, as a string literal
// does.
QCoro::Task<> detached(QCoro::Task<> task, const char *what)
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

#include "utils/startup_log.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStartup, "kelo.startup", QtWarningMsg)

namespace {

QElapsedTimer &startClock()
{
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started;
}

// Started while the program's static data is set up, before main.
const bool clockStarted = (startClock(), true);

} // namespace

namespace startup_log {

void mark(const char *step)
{
    if (lcStartup().isDebugEnabled())
        qCDebug(lcStartup, "%7.1f ms %s", double(startClock().nsecsElapsed()) / 1e6, step);
}

} // namespace startup_log

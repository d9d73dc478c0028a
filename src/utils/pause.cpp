#include "utils/pause.h"

#include <QCoroSignal>
#include <QObject>
#include <QTimer>

namespace utils {
namespace {

class PauseEnd final : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void ended();
};

} // namespace

QCoro::Task<> pauseWhileAlive(const QObject *owner, std::chrono::milliseconds gap)
{
    PauseEnd end;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &end, &PauseEnd::ended);
    // Queued: the owner is half destroyed when it says so, and the caller's
    // next step is to look at it.
    QObject::connect(owner, &QObject::destroyed, &end, &PauseEnd::ended, Qt::QueuedConnection);
    timer.start(gap);
    co_await qCoro(&end, &PauseEnd::ended);
}

} // namespace utils

#include "pause.moc"

/*
 * Restarts a single-shot timer on each event that counts and reloads on its timeout, so events
 * that leave no full pause between them end in one reload.
 */
#include "services/live_reload.h"

#include "services/realtime.h"

LiveReload::LiveReload(QString path, std::chrono::milliseconds pause, Counts counts, std::function<void()> reload,
                       QObject *owner)
    : QObject(owner), path_(std::move(path)), counts_(std::move(counts)), reload_(std::move(reload))
{
    pause_.setSingleShot(true);
    pause_.setInterval(pause);
    connect(&pause_, &QTimer::timeout, this, [this] { reload_(); });
}

LiveReload::~LiveReload()
{
    pause_.stop();
    if (sse_)
        sse_->dispose();
}

SseConnection *LiveReload::open()
{
    if (sse_)
        return sse_;
    sse_ = new SseConnection(path_, this);
    connect(sse_, &SseConnection::eventReceived, this, &LiveReload::take);
    sse_->connectToServer();
    return sse_;
}

void LiveReload::take(const SseEvent &event)
{
    // With a 600 ms pause, counting events at 0, 400 and 800 ms give one reload, at 1400 ms.
    if (counts_(event))
        pause_.start();
}

#pragma once
// The live stream of a list area: an event that counts (re)starts a pause,
// and once the events pause the area reloads. The stream opens once and ends
// with its owner.

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

class SseConnection;
struct SseEvent;

class LiveReload final : public QObject
{
    Q_OBJECT
public:
    using Counts = std::function<bool(const SseEvent &)>;

    LiveReload(QString path, std::chrono::milliseconds pause, Counts counts, std::function<void()> reload,
               QObject *owner);
    ~LiveReload() override;

    // Opens the stream, once: the open one after.
    SseConnection *open();
    // None until it is opened.
    SseConnection *stream() const { return sse_; }

private:
    void take(const SseEvent &event);

    QString path_;
    Counts counts_;
    std::function<void()> reload_;
    SseConnection *sse_ = nullptr;
    QTimer pause_;
};

#pragma once
// The live telephone calls the pop-up shows: its own stream "/sse/calls"
// (opened once the user may view calls), one entry per call it hears of, each
// later event's keys merged into the entry. An update for a call it does not
// hold counts only when it looks like a real call that has not ended. Ended
// calls leave `dismiss` after the event that ended them, saved ones `afterSave`
// after the save; closed, saved and dismissed calls never come back (the last
// kMaxDismissed of them are remembered).

#include "models/call.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class SseConnection;
struct SseEvent;

struct LiveCallTimings {
    std::chrono::milliseconds dismiss{20000};
    std::chrono::milliseconds afterSave{900};
};

class LiveCallsArea final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxDismissed = 500;

    explicit LiveCallsArea(QObject *parent = nullptr, LiveCallTimings timings = LiveCallTimings());
    ~LiveCallsArea() override;

    // Opens the stream once, when the user may view calls.
    void maybeConnect();
    bool hasConnection() const { return sse_ != nullptr; }

    // The calls held, oldest first: the last is the one shown.
    QList<LiveCall> calls() const;
    int count() const { return int(entries_.size()); }
    bool isSaving(qint64 id) const;
    bool isSaved(qint64 id) const;
    // Whether any call held is still running.
    bool anyLive() const;

    // One event of the stream.
    void onEvent(const SseEvent &event);
    // The call goes and never comes back.
    void dismiss(qint64 id);
    // Stores the comment of a call (a blank one is nothing to store); once
    // stored the call knows its contact and leaves `afterSave` later.
    QCoro::Task<std::optional<QString>> saveComment(qint64 id, QString text);

Q_SIGNALS:
    void changed();

private:
    struct Entry;
    using EntryPtr = std::shared_ptr<Entry>;

    EntryPtr find(qint64 id) const;
    void scheduleRemoval(const EntryPtr &entry, std::chrono::milliseconds after);

    LiveCallTimings timings_;
    SseConnection *sse_ = nullptr;
    QList<EntryPtr> entries_;
    QList<qint64> dismissed_;   // oldest first
};

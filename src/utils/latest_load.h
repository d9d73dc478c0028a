#pragma once
// The latest reply wins, for a load a screen repeats (a list page, a detail, a
// count): one load runs at a time; a load asked for while one runs waits for
// its end, and of several that waited only the newest runs. A running load
// learns from its ticket whether a newer one was asked for meanwhile (or its
// owner is gone) and then drops its reply.

#include <QCoroTask>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace utils {

class LatestLoad final
{
public:
    struct State;

    class Ticket
    {
    public:
        // False once a newer load was asked for, the loads were cancelled or
        // their owner is gone: the reply in hand is then dropped.
        bool current() const;

    private:
        friend class LatestLoad;
        Ticket(std::shared_ptr<State> state, quint64 generation);
        std::shared_ptr<State> state_;
        quint64 generation_;
    };

    // Reads the query of the moment it runs, awaits the reply and applies it
    // only while its ticket is current.
    using Load = std::function<QCoro::Task<>(Ticket)>;

    // `settled` runs whenever the last load asked for has ended (with the owner alive).
    explicit LatestLoad(std::function<void()> settled = {});
    ~LatestLoad();
    Q_DISABLE_COPY_MOVE(LatestLoad)

    // Asks for a load. Completes when the running load and every one asked for
    // meanwhile have ended; a failure of the last load that ran (other than one
    // whose ticket was no longer current) reaches the caller.
    QCoro::Task<> run(Load load);
    // As run(), for loads nobody awaits (user actions, timers): a failure is logged.
    void start(Load load, const char *what);
    // For an owner that always loads the same way: run() and start() without
    // a load then ask for `load`, and start() logs its failure as `what`.
    void keep(Load load, const char *what);
    QCoro::Task<> run();
    void start();
    // The running load's ticket turns stale and a waiting one never runs.
    void cancel();
    bool isRunning() const;

private:
    std::shared_ptr<State> state_;
    Load kept_;
    const char *what_ = nullptr;
};

} // namespace utils

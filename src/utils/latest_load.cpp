/*
 * Runs repeated loads one after another and drops those overtaken while waiting. run() stores the
 * load as the waiting one and raises the generation; runCycle() takes waiting loads until none is
 * left, and awaitCycle() lets each caller wait for that shared end. The state is held by shared
 * pointer, so a running load can finish after its LatestLoad is gone.
 */
#include "utils/latest_load.h"

#include "utils/detached.h"

#include <QCoroSignal>
#include <QObject>
#include <exception>
#include <utility>

namespace utils {

// One run of loads, from the first one to the last one asked for while it ran.
// Everybody who asked for a load in it waits for its end. (Not file-local: the
// shared state, which has external linkage, holds it.)
class LoadCycle final : public QObject
{
    Q_OBJECT
public:
    bool done = false;
    std::exception_ptr failure;

Q_SIGNALS:
    void ended();
};

struct LatestLoad::State {
    bool alive = true;
    quint64 wanted = 0;           // the generation of the newest load asked for
    LatestLoad::Load waiting;     // asked for while another ran
    std::shared_ptr<LoadCycle> cycle;
    std::function<void()> settled;
};

LatestLoad::Ticket::Ticket(std::shared_ptr<State> state, quint64 generation)
    : state_(std::move(state)), generation_(generation)
{
}

bool LatestLoad::Ticket::current() const { return state_->alive && state_->wanted == generation_; }

namespace {

QCoro::Task<> runCycle(std::shared_ptr<LatestLoad::State> state, std::shared_ptr<LoadCycle> cycle,
                       std::function<LatestLoad::Ticket(std::shared_ptr<LatestLoad::State>, quint64)> ticketOf)
{
    while (state->alive && state->waiting) {
        // Taken out before the await, so whatever is waiting afterwards was asked for meanwhile.
        // The local copy also keeps a lambda's captures alive while its coroutine is suspended.
        const LatestLoad::Load load = std::exchange(state->waiting, {});
        const quint64 generation = state->wanted;
        cycle->failure = nullptr;
        try {
            co_await load(ticketOf(state, generation));
        } catch (...) {
            // With loads 1, 2 and 3 asked for while 1 runs, a failure of 1 is dropped, 2 never
            // starts and 3 decides the outcome.
            if (state->alive && state->wanted == generation)
                cycle->failure = std::current_exception();
        }
    }
    if (state->alive) {
        // Cleared before the callback, so a load asked for inside `settled` starts a new cycle
        // instead of joining this finished one.
        state->cycle.reset();
        if (state->settled)
            state->settled();
    }
    cycle->done = true;
    Q_EMIT cycle->ended();
}

QCoro::Task<> awaitCycle(std::shared_ptr<LoadCycle> cycle)
{
    // A cycle that has already ended emits no more, so waiting for its signal would never finish.
    if (!cycle->done)
        co_await qCoro(cycle.get(), &LoadCycle::ended);
    if (cycle->failure)
        std::rethrow_exception(cycle->failure);
}

} // namespace

LatestLoad::LatestLoad(std::function<void()> settled) : state_(std::make_shared<State>())
{
    state_->settled = std::move(settled);
}

LatestLoad::~LatestLoad()
{
    cancel();
    state_->alive = false;
}

QCoro::Task<> LatestLoad::run(Load load)
{
    state_->waiting = std::move(load);
    ++state_->wanted;
    std::shared_ptr<LoadCycle> cycle = state_->cycle;
    if (!cycle) {
        cycle = std::make_shared<LoadCycle>();
        // Stored before runCycle() starts: a load that never suspends ends the cycle within that
        // call, and storing it afterwards would leave isRunning() true.
        state_->cycle = cycle;
        runCycle(state_, cycle,
                 [](std::shared_ptr<State> state, quint64 generation) { return Ticket(std::move(state), generation); });
    }
    return awaitCycle(std::move(cycle));
}

void LatestLoad::start(Load load, const char *what) { detached(run(std::move(load)), what); }

void LatestLoad::keep(Load load, const char *what)
{
    kept_ = std::move(load);
    what_ = what;
}

QCoro::Task<> LatestLoad::run() { return run(kept_); }

void LatestLoad::start() { start(kept_, what_); }

void LatestLoad::cancel()
{
    state_->waiting = {};
    // Only makes the running load's ticket stale; the load itself goes on, and isRunning() stays
    // true until it ends.
    ++state_->wanted;
}

bool LatestLoad::isRunning() const { return state_->cycle != nullptr; }

} // namespace utils

#include "latest_load.moc"

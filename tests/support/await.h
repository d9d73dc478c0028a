#pragma once
// Awaits a coroutine from a plain test slot and hands back its result or its
// exception. (QCoro 0.8's waitFor hangs forever on a task that throws.)

#include "api/api_client.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QEvent>
#include <QEventLoop>
#include <QList>
#include <QMetaObject>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace test {

struct Unit {};

template <typename T>
struct Outcome {
    using Value = std::conditional_t<std::is_void_v<T>, Unit, T>;
    std::optional<Value> value;
    std::optional<ApiException> apiError;
    std::optional<QString> otherError;   // any other exception's text
    bool timedOut = false;

    bool ok() const { return value.has_value(); }
    // The text of whatever went wrong, for failure messages.
    QString failure() const
    {
        if (apiError) return QStringLiteral("ApiException: ") + apiError->error;
        if (otherError) return QStringLiteral("exception: ") + *otherError;
        if (timedOut) return QStringLiteral("timed out");
        return QString();
    }
};

namespace detail {

template <typename T>
struct AwaitState {
    Outcome<T> outcome;
    bool done = false;
    QEventLoop *loop = nullptr;
};

template <typename T>
QCoro::Task<> runCatching(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            state->outcome.value = Unit{};
        } else {
            state->outcome.value = co_await task;
        }
    } catch (const ApiException &e) {
        state->outcome.apiError = e;
    } catch (const std::exception &e) {
        state->outcome.otherError = QString::fromUtf8(e.what());
    } catch (...) {
        state->outcome.otherError = QStringLiteral("unknown exception");
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}

} // namespace detail

template <typename T>
Outcome<T> await(QCoro::Task<T> task, int timeoutMs = 15000)
{
    auto state = std::make_shared<detail::AwaitState<T>>();
    detail::runCatching<T>(std::move(task), state);
    if (!state->done) {
        QEventLoop loop;
        state->loop = &loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done)
        state->outcome.timedOut = true;
    return state->outcome;
}

// Checks that a task ended (no exception, no time-out) with that value.
template <typename T>
void expectValue(const Outcome<T> &outcome, const typename Outcome<T>::Value &wanted)
{
    QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
    QCOMPARE(*outcome.value, wanted);
}

namespace detail {

inline QCoro::Task<> runToEnd(QCoro::Task<> task, std::shared_ptr<bool> ended)
{
    try {
        co_await task;
    } catch (...) {
        // The test sees the end; what went wrong shows in what it checks next.
    }
    *ended = true;
}

} // namespace detail

// Starts a coroutine nobody awaits (one that waits for a dialog, say); the
// flag turns true once it has ended, so a test waits for its end, not a time.
[[nodiscard]] inline std::shared_ptr<const bool> launch(QCoro::Task<> task)
{
    auto ended = std::make_shared<bool>(false);
    detail::runToEnd(std::move(task), ended);
    return ended;
}

// Waits until the events posted before the call have been handled: work the
// code put off to "the next turn" (a queued call, a zero timer) has run.
[[nodiscard]] inline bool nextTurn(int timeoutMs = 5000)
{
    auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [reached] { *reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return *reached; }, timeoutMs);
}

// Lets a span go by exactly: the one fixed wait a test keeps, to place an
// event inside a period the code times (a key half-way into a debounce).
inline void waitOut(std::chrono::milliseconds span) { QTest::qWait(int(std::max<qint64>(span.count(), 0))); }

// How late a timer of the code may fire on a busy machine.
inline constexpr std::chrono::milliseconds kTimerSlack{150};

// Lets a period the code defines (a debounce, a poll, a message's time on
// screen) and the slack go by, to show that nothing happens within it. Name
// the period by the code's constant.
inline void waitPast(std::chrono::milliseconds period) { waitOut(period + kTimerSlack); }
inline void waitPast(int periodMs) { waitPast(std::chrono::milliseconds(periodMs)); }

// Runs what is queued already: posted events and those they post in turn,
// timers due now (zero-time ones), deferred deletes. It waits for no time to
// pass: a check after it sees what an action left for the event loop.
inline void drainEvents()
{
    for (int pass = 0; pass < 10; ++pass) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A coarse timer may fire up to 5 % early: the least time a timer of that
// period takes from its start.
inline constexpr qint64 earliestFire(int periodMs) { return periodMs - periodMs / 20 - 1; }

// Runs `steps` in order: the first at once, each next one `gapMs` after the
// one before, from a timer (typing with pauses, a burst of events). Timers fire
// in the order they fall due, so a busy machine stretches the gaps but never
// lets a timer of the code that falls due after the next step (a debounce each
// step restarts) fire in between. False when the steps did not all run in time.
[[nodiscard]] inline bool atIntervals(int gapMs, const QList<std::function<void()>> &steps, int timeoutMs = 10000)
{
    qsizetype done = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(gapMs);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        steps.at(done)();
        if (++done == steps.size())
            timer.stop();
    });
    if (steps.isEmpty())
        return true;
    steps.first()();
    if (++done < steps.size())
        timer.start();
    return QTest::qWaitFor([&] { return done == steps.size(); }, timeoutMs);
}

// Spins the event loop for a while (lets fire-and-forget work run).
inline void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace test

#pragma once
// Awaits a coroutine from a plain test slot and hands back its result or its
// exception. (QCoro 0.8's waitFor hangs forever on a task that throws.)

#include "api/api_client.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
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

// Spins the event loop for a while (lets fire-and-forget work run).
inline void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

namespace detail {

// Counts the events the application delivers while it is installed.
class EventCount final : public QObject
{
public:
    int seen = 0;

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        ++seen;
        return false;
    }
};

} // namespace detail

// Delivers the events posted so far (queued calls, zero-time timers, deferred
// deletes) and those they post in turn, until a pass delivers none: what the
// handlers left for the next turns of the event loop has run (a coroutine
// awaiting a signal resumes a turn after it). No time passes, so nothing still
// on the network is waited for.
inline void deliverPosted()
{
    detail::EventCount count;
    QCoreApplication::instance()->installEventFilter(&count);
    for (int pass = 0; pass < 100; ++pass) {
        count.seen = 0;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (count.seen == 0)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&count);
}

} // namespace test

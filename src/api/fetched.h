#pragma once
// The outcome of one read: a request's reply read into a value, or the text
// of why it could not be had (a refusal, a reply of the wrong shape).

#include "api/api_exception.h"
#include "api/request_types.h"
#include "utils/json.h"

#include <QCoroTask>
#include <exception>
#include <optional>
#include <utility>

namespace api {

template <typename T, typename Read>
QCoro::Task<Fetched<T>> fetched(QCoro::Task<Json> request, Read read)
{
    Fetched<T> outcome;
    try {
        const Json reply = co_await std::move(request);
        outcome.value = read(reply);
    } catch (const std::exception &e) {
        outcome.failure = failureText(e);
    }
    co_return outcome;
}

// The request's own value, or why it could not be had.
template <typename T>
QCoro::Task<Fetched<T>> fetched(QCoro::Task<T> request)
{
    Fetched<T> outcome;
    try {
        outcome.value = co_await std::move(request);
    } catch (const std::exception &e) {
        outcome.failure = failureText(e);
    }
    co_return outcome;
}

// The reply, or none when the request failed: for a read whose failure leaves
// what the area holds as it was.
inline QCoro::Task<std::optional<Json>> quietReply(QCoro::Task<Json> request)
{
    try {
        co_return co_await std::move(request);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

} // namespace api

#pragma once
// The read one load of a utils::LatestLoad makes, written once: the request
// (sent as the load runs), its reply read into a value, any failure (a
// refusal, a reply of the wrong shape) as its text, and the outcome handed
// on only while the load is still the newest one asked for and its owner
// is there: a superseded reply is dropped.

#include "api/fetched.h"
#include "api/request_types.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <functional>
#include <utility>

namespace api {

template <typename T>
QCoro::Task<> latestFetch(utils::LatestLoad::Ticket ticket, QCoro::Task<Json> request,
                          std::function<T(const Json &reply)> read, std::function<void(Fetched<T> outcome)> apply)
{
    Fetched<T> outcome = co_await fetched<T>(std::move(request), std::move(read));
    if (ticket.current())
        apply(std::move(outcome));
}

} // namespace api

/*
 * Turns a GET into a result that carries either a reply or a failure text, and picks the earlier
 * of two failures.
 */
#include "areas/billing/billing_calls.h"

#include "api/api_client.h"
#include "api/fetched.h"

#include <utility>

namespace billing_calls {

QCoro::Task<Got> getCatching(QString path, std::shared_ptr<quint64> ended)
{
    const auto whole = [](const Json &reply) { return reply; };
    QCoro::Task<Fetched<Json>> call = api::fetched<Json>(ApiClient::instance().get(path), whole);
    Fetched<Json> outcome = co_await std::move(call);
    Got got;
    if (outcome.ok())
        got.reply = std::move(outcome.value);
    got.failure = std::move(outcome.failure);
    // Stamped on completion, not at the start: if the second call ends first it gets 1, and
    // firstFailure() prefers its text.
    got.endedAs = ++*ended;
    co_return got;
}

std::optional<QString> firstFailure(const Got &a, const Got &b)
{
    if (a.failure && b.failure)
        return a.endedAs < b.endedAs ? a.failure : b.failure;
    return a.failure ? a.failure : b.failure;
}

} // namespace billing_calls

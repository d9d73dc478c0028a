#include "areas/billing/billing_calls.h"

#include "api/api_client.h"

#include <exception>

namespace billing_calls {

QCoro::Task<Got> getCatching(QString path, std::shared_ptr<quint64> ended)
{
    Got got;
    try {
        got.reply = co_await ApiClient::instance().get(path);
    } catch (const std::exception &e) {
        got.failure = api::failureText(e);
        got.reply = Json::object();
    }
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

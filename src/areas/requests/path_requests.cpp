/*
 * Sends one DELETE, POST or PUT to a path the caller supplies and hands an ApiException back as a
 * value, so callers branch on the result.
 */
#include "areas/requests/path_requests.h"

#include "api/api_client.h"

namespace path_requests {

QCoro::Task<std::optional<QString>> remove(QString path, std::optional<QString> reason)
{
    std::optional<Json> body;
    if (reason) {
        Json object = Json::object();
        object["reason"] = *reason;
        body = std::move(object);
    }
    QCoro::Task<Json> request = ApiClient::instance().del(path, body);
    co_return co_await api::refusalOf(std::move(request));
}

QCoro::Task<Saved> save(Verb verb, QString path, Json body)
{
    Saved saved;
    try {
        if (verb == Verb::put)
            saved.reply = co_await ApiClient::instance().put(path, body);
        else
            saved.reply = co_await ApiClient::instance().post(path, body);
    } catch (const ApiException &e) {
        // The reply keeps its default value here, so test failure before reading it.
        saved.failure = e;
    }
    co_return saved;
}

} // namespace path_requests

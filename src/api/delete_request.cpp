/*
 * Sends one DELETE through the shared client and returns an ApiException as text; any other
 * exception reaches the awaiting caller.
 */
#include "api/delete_request.h"

#include "api/api_client.h"

namespace api {

QCoro::Task<std::optional<QString>> deleteWithReason(QString path, std::optional<QString> reason)
{
    std::optional<Json> body;
    // A present but empty reason is still sent.
    if (reason) {
        Json given = Json::object();
        given["reason"] = *reason;
        body = given;
    }
    try {
        co_await ApiClient::instance().del(std::move(path), std::move(body));
    } catch (const ApiException &e) {
        co_return e.error;
    }
    co_return std::nullopt;
}

} // namespace api

/*
 * Sends a message to the AI conversation at a given address and reads back the turns kept there;
 * server failures come back as values.
 */
#include "areas/reports/ai_chat.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "models/readers.h"

namespace ai_chat {

QCoro::Task<std::optional<QString>> sendMessage(QString path, QString text)
{
    Json body = Json::object();
    body["message"] = text;
    co_return co_await api::refusalOf(ApiClient::instance().post(path, body));
}

QCoro::Task<Fetched<QList<AiTurn>>> history(QString path)
{
    // The reader turns the reply's "data" rows into turns.
    return api::fetched<QList<AiTurn>>(ApiClient::instance().get(path),
                                       [](const Json &reply) { return models::dataRows(reply, &AiTurn::fromJson); });
}

} // namespace ai_chat

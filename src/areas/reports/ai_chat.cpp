#include "areas/reports/ai_chat.h"

#include "api/api_client.h"
#include "models/readers.h"

namespace ai_chat {

QCoro::Task<std::optional<QString>> sendMessage(QString path, QString text)
{
    Json body = Json::object();
    body["message"] = text;
    try {
        co_await ApiClient::instance().post(path, body);
    } catch (const ApiException &e) {
        co_return e.error;
    }
    co_return std::nullopt;
}

QCoro::Task<Fetched<QList<AiTurn>>> history(QString path)
{
    Fetched<QList<AiTurn>> turns;
    try {
        const Json reply = co_await ApiClient::instance().get(path);
        turns.value = rowsOfData<AiTurn>(models::member(reply, "data"));
    } catch (const std::exception &e) {
        turns.failure = api::failureText(e);
    }
    co_return turns;
}

} // namespace ai_chat

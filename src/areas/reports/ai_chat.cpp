#include "areas/reports/ai_chat.h"

#include "api/api_client.h"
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

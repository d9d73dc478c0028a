/*
 * Builds a two-field JSON body, posts it to an endpoint the caller names and reads the new id from
 * the reply; the functions share no state.
 */
#include "areas/marketing/ai_generation.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "models/readers.h"

#include <exception>

namespace ai_generation {

Json body(const QString &bodyKey, const QString &selectedKey, const QString &additionalInfo)
{
    Json sent = Json::object();
    sent[bodyKey.toStdString()] = selectedKey;
    sent["additionalInfo"] = additionalInfo.trimmed();
    return sent;
}

QCoro::Task<Fetched<Json>> generate(QString endpoint, Json body)
{
    return api::fetched(ApiClient::instance().post(std::move(endpoint), std::move(body)));
}

std::optional<qint64> createdId(const Json &reply)
{
    const Json &data = models::member(reply, "data");
    // Zero stands for "no id": a "data" that is no object yields it, and zero or negative ids
    // count as none.
    const qint64 id = data.is_object() ? models::asInt(models::member(data, "id")) : 0;
    return id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace ai_generation

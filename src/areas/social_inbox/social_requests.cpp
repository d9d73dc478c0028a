/*
 * Wraps the API client's requests so that the inbox's callers get failures as values, a refusal
 * text, none or an empty list, instead of handling exceptions themselves. It also vets picture
 * addresses before they are shown.
 */
#include "areas/social_inbox/social_requests.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "models/readers.h"

namespace social_inbox {

QCoro::Task<std::optional<QString>> post(QString path, Json body)
{
    const std::optional<Json> payload = std::move(body);
    co_return co_await api::refusalOf(ApiClient::instance().post(path, payload));
}

QCoro::Task<std::optional<Json>> dataObject(QString path)
{
    const std::optional<Json> reply = co_await api::quietReply(ApiClient::instance().get(path));
    if (!reply)
        co_return std::nullopt;
    const Json &data = models::member(*reply, "data");
    // An answer whose data is no object still counts as an answer: fetchCounters() then reads its
    // counters from the empty object, whereas none makes it keep the old ones.
    co_return data.is_object() ? data : Json::object();
}

QCoro::Task<QList<SocialContact>> searchContacts(QString query)
{
    Query params;
    params.append({QStringLiteral("q"), query});
    try {
        const Json reply =
            co_await ApiClient::instance().get(QStringLiteral("/social-accounts/messages/contacts-search"), params);
        co_return dataRows(reply, &SocialContact::fromJson);
    } catch (const std::exception &) {
        co_return {};   // a failed search reads as no results
    }
}

std::optional<QUrl> pictureUrl(const QString &address, bool viaServer)
{
    if (address.trimmed().isEmpty())
        return std::nullopt;
    const QUrl url(viaServer ? ApiClient::instance().publicUrl(address) : address);
    // An address without a scheme, such as "a/b.png" taken as it is, has an empty scheme and so
    // gives none.
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return std::nullopt;
    return url;
}

} // namespace social_inbox

#include "areas/contacts/contact_requests.h"

#include "api/api_client.h"
#include "areas/requests/path_requests.h"
#include "models/readers.h"

namespace contact_requests {

namespace {

const QString kContacts = QStringLiteral("/contacts");

QCoro::Task<std::optional<QString>> post(QString path, std::optional<Json> body)
{
    try {
        co_await ApiClient::instance().post(std::move(path), std::move(body));
    } catch (const ApiException &e) {
        co_return e.error;
    }
    co_return std::nullopt;
}

} // namespace

QString contactPath(qint64 id) { return kContacts + QLatin1Char('/') + QString::number(id); }

QCoro::Task<std::optional<QString>> changeType(qint64 id, bool toCustomer)
{
    const QString path = contactPath(id) + (toCustomer ? QStringLiteral("/convert") : QStringLiteral("/revert"));
    co_return co_await post(path, std::nullopt);
}

QCoro::Task<std::optional<QString>> remove(qint64 id, std::optional<QString> reason)
{
    return path_requests::remove(contactPath(id), std::move(reason));
}

Json bulkDeleteBody(const QList<qint64> &ids, const std::optional<QString> &reason)
{
    Json body = Json::object();
    Json list = Json::array();
    for (const qint64 id : ids)
        list.push_back(id);
    body["ids"] = list;
    if (reason)
        body["reason"] = *reason;
    return body;
}

QCoro::Task<std::optional<QString>> bulkDelete(QList<qint64> ids, std::optional<QString> reason)
{
    Json body = bulkDeleteBody(ids, reason);
    co_return co_await post(kContacts + QStringLiteral("/bulk-delete"), std::move(body));
}

QCoro::Task<Json> record(Contact contact)
{
    try {
        const Json reply = co_await ApiClient::instance().get(contactPath(contact.id));
        const Json &data = models::member(reply, "data");
        if (data.is_object())
            co_return data;
    } catch (...) {
        // The summary never fails: the row's values stand in.
    }
    co_return contact.raw;
}

QCoro::Task<std::optional<QList<LeadSource>>> leadSources()
{
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(kContacts + QStringLiteral("/lead-sources"));
    } catch (const ApiException &) {
        co_return std::nullopt;
    }
    const Json &data = models::member(reply, "data");
    if (!data.is_array())
        co_return std::nullopt;
    co_return models::parseObjects(data, &LeadSource::fromJson, models::NonObjects::Skip);
}

QCoro::Task<std::optional<DuplicateCheck>> checkDuplicate(Query query)
{
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(kContacts + QStringLiteral("/check-duplicate"), std::move(query));
    } catch (const ApiException &) {
        co_return std::nullopt;
    }
    co_return DuplicateCheck::fromReply(reply);
}

QCoro::Task<ImportOutcome> importRows(Json body)
{
    ImportOutcome outcome;
    try {
        const Json reply = co_await ApiClient::instance().post(kContacts + QStringLiteral("/bulk"), std::move(body));
        const Json &message = models::member(reply, "message");
        if (message.is_string())
            outcome.message = models::asString(message);
    } catch (const ApiException &e) {
        outcome.refusal = e.error;
    }
    co_return outcome;
}

QUrl publicUrl(const QString &path) { return QUrl(ApiClient::instance().publicUrl(path)); }

} // namespace contact_requests

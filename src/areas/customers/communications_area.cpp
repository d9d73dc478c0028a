#include "areas/customers/communications_area.h"

#include "api/api_client.h"
#include "api/typed_query.h"
#include "models/readers.h"

#include <QPointer>

namespace {

const QString kLogged = QStringLiteral("/customer-interactions/communications");

} // namespace

namespace communications {

Query query(qint64 contactId, const Filters &filters)
{
    Query q{{QStringLiteral("contact_id"), QString::number(contactId)}};
    api::appendTyped(q, "search", filters.search);
    if (filters.channel)
        q.append({QStringLiteral("channel"), *filters.channel});
    if (filters.type)
        q.append({QStringLiteral("type"), *filters.type});
    if (filters.day) {
        q.append({QStringLiteral("date_from"), *filters.day});
        q.append({QStringLiteral("date_to"), *filters.day});
    }
    return q;
}

} // namespace communications

CommunicationsArea::CommunicationsArea(qint64 contactId, QObject *parent) : QObject(parent), contactId_(contactId)
{
}

QCoro::Task<> CommunicationsArea::load()
{
    return loads_.run([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); });
}

QCoro::Task<> CommunicationsArea::fetch(utils::LatestLoad::Ticket ticket)
{
    loading_ = true;
    error_.reset();
    Q_EMIT changed();
    QPointer self(this);
    const Query q = communications::query(contactId_, filters_);
    const communications::Filters filters = filters_;
    ApiClient &api = ApiClient::instance();
    // Both parts are asked for at once; the merge waits for both.
    QCoro::Task<Json> manualCall = api.get(kLogged, q);
    QCoro::Task<Json> socialCall =
        api.get(QStringLiteral("/social-accounts/messages/by-contact/") + QString::number(contactId_));
    Json manual;
    std::optional<QString> manualError;
    try {
        manual = models::member(co_await std::move(manualCall), "data");
    } catch (const ApiException &e) {
        manualError = api::failureText(e);
    } catch (const std::exception &) {
    }
    Json social;
    try {
        social = models::member(co_await std::move(socialCall), "data");
    } catch (const std::exception &) {
    }
    if (!self || !ticket.current())
        co_return;
    entries_ = communications::merge(manual, social, filters);
    error_ = entries_.isEmpty() ? manualError : std::nullopt;
    loading_ = false;
    Q_EMIT changed();
    Q_EMIT loaded();
}

QCoro::Task<std::optional<QString>> CommunicationsArea::remove(qint64 id)
{
    co_return co_await api::refusalOf(ApiClient::instance().del(kLogged + QLatin1Char('/') + QString::number(id)));
}

QString CommunicationsArea::publicUrl(const QString &path) { return ApiClient::instance().publicUrl(path); }

QCoro::Task<Fetched<RawDownload>> CommunicationsArea::download(QString path)
{
    Fetched<RawDownload> out;
    try {
        out.value = co_await ApiClient::instance().getPublicBytes(std::move(path));
    } catch (const ApiException &e) {
        out.failure = api::failureText(e);
    }
    co_return out;
}

QCoro::Task<std::optional<Contact>> CommunicationsArea::contact(qint64 id)
{
    Json data;
    try {
        data = models::member(co_await ApiClient::instance().get(QStringLiteral("/contacts/") + QString::number(id)),
                              "data");
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    if (!data.is_object())
        co_return std::nullopt;
    co_return Contact::fromJson(data);
}

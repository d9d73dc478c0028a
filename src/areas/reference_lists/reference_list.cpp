/*
 * Builds the search query and sends the deletes and saves that the reference lists share. A change
 * goes to the collection's address, and the list is reloaded once the server took it.
 */
#include "areas/reference_lists/reference_list.h"

#include "api/api_client.h"

ReferenceList::ReferenceList(QString collection, QObject *parent) : QObject(parent), collection_(std::move(collection)) {}

void ReferenceList::setSearch(const QString &text)
{
    search_ = text.trimmed();
    reload();
}

Query ReferenceList::query() const
{
    if (search_.isEmpty())
        return {};
    return {{QStringLiteral("search"), search_}};
}

QCoro::Task<std::optional<QString>> ReferenceList::remove(qint64 id)
{
    return api::reloadWhenTaken(api::refusalOf(ApiClient::instance().del(collection_ + u'/' + QString::number(id))), this, [this] { reload(); });
}

QCoro::Task<std::optional<QString>> ReferenceList::send(Json body, std::optional<qint64> id)
{
    // The id picks both address and method: on "/tags", id 7 gives PUT "/tags/7" and no id gives
    // POST "/tags".
    const QString path = id ? QString(collection_ + u'/' + QString::number(*id)) : collection_;
    return api::reloadWhenTaken(api::refusalOf(api::putOrPost(id.has_value(), path, std::move(body))), this,
                                [this] { reload(); });
}

#include "areas/reference_lists/reference_list.h"

#include "api/api_client.h"
#include "api/api_exception.h"

#include <QPointer>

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
    QPointer self(this);
    try {
        if (id)
            co_await ApiClient::instance().put(collection_ + u'/' + QString::number(*id), body);
        else
            co_await ApiClient::instance().post(collection_, body);
    } catch (const std::exception &e) {
        co_return api::failureText(e);
    }
    if (self)
        reload();
    co_return std::nullopt;
}

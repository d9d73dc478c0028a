#include "areas/customers/contacts_archive_area.h"

#include "api/api_client.h"
#include "api/typed_query.h"


ContactsArchiveArea::ContactsArchiveArea(QObject *parent)
    : QObject(parent),
      list_(QStringLiteral("/contacts/archive"), [this](int page) { return queryOf(page); }, &ArchivedContact::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

Query ContactsArchiveArea::queryOf(int page) const
{
    Query query{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QString::number(kPageSize)}};
    api::appendTyped(query, "search", search_);
    if (type_)
        query.append({QStringLiteral("contact_type"), *type_});
    return query;
}

void ContactsArchiveArea::setSearch(const QString &text)
{
    search_ = text;
    list_.start(1);
}

void ContactsArchiveArea::setType(std::optional<QString> type)
{
    type_ = std::move(type);
    list_.start(1);
}

QCoro::Task<std::optional<QString>> ContactsArchiveArea::restore(qint64 id)
{
    const QString path = QStringLiteral("/contacts/") + QString::number(id) + QStringLiteral("/restore");
    // Page 1: the restored row may have been the last of the page shown.
    return api::reloadWhenTaken(api::refusalOf(ApiClient::instance().post(path)), this, [this] { list_.start(1); });
}

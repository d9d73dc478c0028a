/*
 * Turns the list's state into an ordered series of query pairs and keeps the sort rule. Unset
 * optionals add no pair, so the server sees no key for them.
 */
#include "areas/customers/record_query.h"

#include "api/typed_query.h"
Query RecordQuery::filterPairs(const QMap<QString, QString> &values)
{
    Query query;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.append({it.key(), it.value()});
    return query;
}

Query RecordQuery::of(int page, int pageSize) const
{
    Query query;
    if (contactId)
        query.append({QStringLiteral("contact_id"), QString::number(*contactId)});
    query.append(filterPairs(filters));
    if (scheduledDate)
        query.append({QStringLiteral("scheduled_date"), *scheduledDate});
    query.append({QStringLiteral("page"), QString::number(page)});
    query.append({QStringLiteral("limit"), QString::number(pageSize)});
    api::appendTyped(query, "search", search);
    if (status)
        query.append({QStringLiteral("status"), *status});
    if (sortKey) {
        query.append({QStringLiteral("sort"), *sortKey});
        query.append({QStringLiteral("order"), ascending ? QStringLiteral("asc") : QStringLiteral("desc")});
    }
    return query;
}

void RecordQuery::sortBy(const QString &key)
{
    // This must be worked out before sortKey is replaced. With "name" descending, "name" gives
    // ascending, and "name" again gives descending. An unset key equals no key, so a first sort
    // ascends.
    ascending = sortKey != key || !ascending;
    sortKey = key;
}

#include "areas/customers/activity_log_area.h"

#include "areas/customers/record_kind.h"
#include "areas/customers/records_area.h"

ActivityLogArea::ActivityLogArea(QObject *parent)
    : QObject(parent), list_(record_kind::endpoint(RecordKind::activityLog), [this](int page) { return queryOf(page); },
                             &ActivityEntry::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

Query ActivityLogArea::queryOf(int page) const
{
    Query query = RecordsArea::filterQuery(filters_);
    query.append({QStringLiteral("page"), QString::number(page)});
    query.append({QStringLiteral("limit"), QString::number(kPageSize)});
    if (const QString text = search_.trimmed(); !text.isEmpty())
        query.append({QStringLiteral("search"), text});
    if (sortKey_) {
        query.append({QStringLiteral("sort"), *sortKey_});
        query.append({QStringLiteral("order"), ascending_ ? QStringLiteral("asc") : QStringLiteral("desc")});
    }
    return query;
}

void ActivityLogArea::setFilters(QMap<QString, QString> values)
{
    filters_ = std::move(values);
    list_.start(1);
}

void ActivityLogArea::setSearch(const QString &text)
{
    search_ = text;
    list_.start(1);
}

void ActivityLogArea::sortBy(const QString &key)
{
    ascending_ = sortKey_ != key || !ascending_;
    sortKey_ = key;
    list_.start(qMax(1, list_.loader().page()));
}

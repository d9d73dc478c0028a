#include "areas/customers/activity_log_area.h"

#include "areas/customers/record_kind.h"

ActivityLogArea::ActivityLogArea(std::optional<qint64> contactId, QObject *parent)
    : QObject(parent),
      query_{.contactId = contactId,
             .sortKey = contactId ? std::nullopt : record_kind::initialSort(RecordKind::activityLog)},
      list_(record_kind::endpoint(RecordKind::activityLog), [this](int page) { return query_.of(page, kPageSize); },
            &ActivityEntry::fromJson)
{
    list_.changed = [this] { Q_EMIT changed(); };
}

void ActivityLogArea::setFilters(QMap<QString, QString> values)
{
    query_.filters = std::move(values);
    list_.start(1);
}

void ActivityLogArea::setSearch(const QString &text)
{
    query_.search = text;
    list_.start(1);
}

void ActivityLogArea::sortBy(const QString &key)
{
    query_.sortBy(key);
    list_.start(qMax(1, list_.loader().page()));
}

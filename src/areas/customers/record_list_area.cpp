/*
 * Each setter stores its value in the one query and then starts the row list. The list's page
 * callback builds the request from that query, so the value has to be stored before the start.
 */
#include "areas/customers/record_list_area.h"

RecordListArea::RecordListArea(RecordKind kind, std::optional<qint64> contactId, QObject *parent)
    : QObject(parent), kind_(kind),
      query_{.contactId = contactId, .sortKey = contactId ? std::nullopt : record_kind::initialSort(kind)},
      list_(record_kind::endpoint(kind), [this](int page) { return query_.of(page, kPageSize); },
            [key = record_kind::numberKey(kind)](const Json &row) { return RecordRow::fromJson(row, key); })
{
    list_.changed = [this] { Q_EMIT changed(); };
}

void RecordListArea::setFilters(QMap<QString, QString> values)
{
    query_.filters = std::move(values);
    list_.start(1);
}

void RecordListArea::setScheduledDate(std::optional<QString> day)
{
    // Setting the day already in force sends no request.
    if (query_.scheduledDate == day)
        return;
    query_.scheduledDate = std::move(day);
    list_.start(1);
}

void RecordListArea::setSearch(const QString &text)
{
    query_.search = text;
    list_.start(1);
}

void RecordListArea::setStatus(std::optional<QString> status)
{
    query_.status = std::move(status);
    list_.start(1);
}

void RecordListArea::sortBy(const QString &key)
{
    query_.sortBy(key);
    // Before a page is known, the loader's number may be below 1; qMax then asks for page 1.
    list_.start(qMax(1, list_.loader().page()));
}

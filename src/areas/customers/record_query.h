#pragma once
// What a list of customer records asks for besides its page: one customer's
// records or everybody's, the filter panel's values, a scheduled day
// (deliveries), a search, a status, and the sort in force.

#include "api/request_types.h"

#include <QMap>
#include <QString>
#include <optional>

struct RecordQuery {
    std::optional<qint64> contactId{};
    QMap<QString, QString> filters{};
    std::optional<QString> scheduledDate{};   // "yyyy-MM-dd"
    QString search{};
    std::optional<QString> status{};
    std::optional<QString> sortKey{};
    bool ascending = false;

    // The filter panel's values as query pairs, in key order.
    static Query filterPairs(const QMap<QString, QString> &values);
    // The customer, the filters, the day, the page and its size, the trimmed
    // search, the status and the sort, in that order.
    Query of(int page, int pageSize) const;
    // The same key again turns the order round; a new key sorts ascending.
    void sortBy(const QString &key);
};

#pragma once
// The filters of the contacts list: their values, which live as long as the
// list (the panel may be closed while they stay in force), and the query they make.

#include "api/request_types.h"
#include "utils/json.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// One custom-field filter row: it counts once it names a field and has a value.
struct CfFilterRow {
    std::optional<QString> key;   // the field_name of the chosen definition
    QString value;
};

struct ContactFilters {
    QString name;
    QString mobile;
    QString email;
    QString company;
    std::optional<qint64> statusId;
    std::optional<qint64> leadSourceId;
    std::optional<qint64> assignedTo;    // 0: the unassigned
    std::optional<QDate> createdFrom;
    std::optional<QDate> createdTo;
    std::optional<qint64> campaignId;
    QString campaignMode = QStringLiteral("received");
    QString campaignChannel;             // "" for any channel
    QString campaignDays;
    QList<CfFilterRow> cfRows;

    // Field name to trimmed value of the rows that count; a later row on the
    // same field replaces the value of an earlier one.
    Json cfFilters() const;
    // The filters in force, for the Filters button's badge. The search text and
    // the type are not filters of the panel.
    int activeCount() const;
    // Everything back to its default.
    void clear();
};

namespace contacts_filters {

// The filter set of the list request, in query order: the search text and the
// type, then each filter in force; custom fields nested under "cf".
Json filterMap(const QString &search, const std::optional<QString> &type, const ContactFilters &filters);
// The filter set as query parameters: "cf" spread into "cf[<field>]" ones.
Query toQuery(const Json &filterMap);
// A calendar day as "yyyy-MM-dd".
QString ymd(const QDate &day);

} // namespace contacts_filters

#pragma once
// The list of one kind of customer record (requests, orders, deliveries,
// transactions): everybody's, sorted newest first where the kind has a date
// to sort by, or one customer's (its card's tab, in the server's order); 25
// to a page, by the filter panel's values, a scheduled day (deliveries), a
// search and a status, the latest reply winning. A filter loads page 1, a new
// sort the page shown.

#include "areas/customers/record_kind.h"
#include "areas/customers/record_query.h"
#include "models/records.h"
#include "services/row_list.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

class RecordListArea final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;

    explicit RecordListArea(RecordKind kind, std::optional<qint64> contactId = std::nullopt, QObject *parent = nullptr);

    RecordKind kind() const { return kind_; }
    void start() { list_.start(1); }
    const QList<RecordRow> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    const RecordQuery &query() const { return query_; }

    void setFilters(QMap<QString, QString> values);
    // Deliveries: the scheduled day ("yyyy-MM-dd"), or none.
    void setScheduledDate(std::optional<QString> day);
    void setSearch(const QString &text);
    void setStatus(std::optional<QString> status);
    void sortBy(const QString &key);
    void loadPage(int page) { list_.start(page); }
    // The page shown, read again.
    void refresh() { list_.start(qMax(1, list_.loader().page())); }
    // After a record was made, changed or deleted: page 1.
    void reload() { list_.start(1); }

Q_SIGNALS:
    void changed();

private:
    RecordKind kind_;
    RecordQuery query_;
    RowList<RecordRow> list_;
};

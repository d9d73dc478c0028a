#pragma once
// The journal of customer records: the company's, or one customer's (its
// card's tab, in the server's order); 25 entries to a page, by the journal's
// filters and a search, sorted by a column (the company's starts newest
// first), the latest reply winning. A filter or search loads page 1; a new
// sort the page shown.

#include "areas/customers/record_query.h"
#include "models/activity_entry.h"
#include "services/row_list.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

class ActivityLogArea final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;

    explicit ActivityLogArea(std::optional<qint64> contactId = std::nullopt, QObject *parent = nullptr);

    void start() { list_.start(1); }
    const QList<ActivityEntry> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }

    void setFilters(QMap<QString, QString> values);
    void setSearch(const QString &text);
    // The same key again turns the order round; a new key sorts ascending.
    void sortBy(const QString &key);
    const std::optional<QString> &sortKey() const { return query_.sortKey; }
    bool sortAscending() const { return query_.ascending; }
    void loadPage(int page) { list_.start(page); }
    void reload() { list_.start(1); }

Q_SIGNALS:
    void changed();

private:
    RecordQuery query_;
    RowList<ActivityEntry> list_;
};

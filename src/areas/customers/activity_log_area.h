#pragma once
// The company-wide journal of customer records: 25 entries to a page, by the
// journal's filters and a search, sorted by a column (newest first at the
// start), the latest reply winning. A filter or search loads page 1; a new
// sort the page shown.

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

    explicit ActivityLogArea(QObject *parent = nullptr);

    void start() { list_.start(1); }
    const QList<ActivityEntry> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }

    void setFilters(QMap<QString, QString> values);
    void setSearch(const QString &text);
    // The same key again turns the order round; a new key sorts ascending.
    void sortBy(const QString &key);
    const std::optional<QString> &sortKey() const { return sortKey_; }
    bool sortAscending() const { return ascending_; }
    void loadPage(int page) { list_.start(page); }
    void reload() { list_.start(1); }

Q_SIGNALS:
    void changed();

private:
    Query queryOf(int page) const;

    QMap<QString, QString> filters_;
    QString search_;
    std::optional<QString> sortKey_ = QStringLiteral("created_at");
    bool ascending_ = false;
    RowList<ActivityEntry> list_;
};

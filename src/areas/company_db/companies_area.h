#pragma once
// The companies of one open category of the company database, a page at a
// time, narrowed by a search text and a city; the cities the filter offers;
// and the ticked companies, kept across pages and categories, which (or, with
// none ticked, the filter of the list) are what a bulk send reaches.

#include "models/company_db.h"
#include "services/row_list.h"
#include "services/row_selection.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

class CdbCompaniesArea final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = cdb::kPageSize;

    explicit CdbCompaniesArea(QObject *parent = nullptr);

    // The companies of `category` from page 1, with no search and no city;
    // the ticked companies stay ticked.
    void open(const CdbCategory &category);
    // The search as typed and the city (none: every city), from page 1.
    void setFilters(const QString &search, std::optional<QString> city);
    // The page shown read again, else page 1.
    void reload();
    void loadPage(int page);
    // The cities of the filter; a failure leaves them as they were.
    QCoro::Task<> loadCities();

    const CdbCategory &category() const { return category_; }
    const std::optional<QString> &city() const { return city_; }
    CdbCompanyFilter filter() const { return {search_, category_.id, city_}; }
    const QList<CdbCompany> &companies() const { return list_->rows(); }
    const ListLoader &list() const { return list_->loader(); }
    const QStringList &cities() const { return cities_; }

    const RowSelection<CdbCompany> &selection() const { return selection_; }
    // Ids in the order they were ticked.
    const QList<qint64> &selectedIds() const { return selection_.ids(); }
    void setSelected(const CdbCompany &company, bool on);
    void togglePage();
    void clearSelection();
    // What the bulk message sheet gets for a send on `channel`.
    CdbBulkHandOver handOver(const QString &channel) const;
    // Where a company's picture is read from.
    static QUrl imageUrl(const QString &address);

Q_SIGNALS:
    // The list (its rows, loading, failure or pages).
    void changed();
    void selectionChanged();
    void citiesChanged();

private:
    // A list of its own per category: no rows of the former one linger.
    std::unique_ptr<RowList<CdbCompany>> makeList();

    CdbCategory category_;
    QString search_;
    std::optional<QString> city_;
    std::unique_ptr<RowList<CdbCompany>> list_;
    RowSelection<CdbCompany> selection_;
    QStringList cities_;
};

#pragma once
// The product catalogue's data: the company's products, 25 to a page, added
// page by page, searched and filtered; three headline counts (all, active,
// featured) that do not follow the filters; the categories; deleting one
// product or a selection in one request; the CSV export of the filtered list.
//
// A filter change reloads from page 1; a first page asked for while a page
// loads supersedes it and runs after it. A delete reloads the list, a bulk
// delete the list and the counts.

#include "api/request_types.h"
#include "models/product.h"
#include "services/row_list.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <optional>

// The search and filters of the catalogue.
struct ProductFilters {
    QString search;                       // as typed; sent trimmed when not blank
    std::optional<qint64> categoryId;
    std::optional<QString> active;        // "true" or "false"
    bool featured = false;
    std::optional<qint64> assignedTo;     // a user id, or 0 for nobody

    // The query of a page load.
    Query pageQuery(int page) const;
    // The query of the CSV export: the filters without the assignee and paging.
    Query exportQuery() const;
};

class ProductsArea final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;
    // All, active, featured; none until loaded or when its request failed.
    using Counts = std::array<std::optional<qint64>, 3>;

    explicit ProductsArea(QObject *parent = nullptr);

    // The first page, the counts and the categories.
    void start();

    const QList<Product> &products() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    bool isLoading() const { return list_.loader().isLoading(); }
    bool hasMore() const { return list_.loader().hasMore(); }
    std::optional<QString> error() const { return list_.loader().error(); }
    const Counts &counts() const { return counts_; }
    const QList<ProductCategory> &categories() const { return categories_; }
    const ProductFilters &filters() const { return filters_; }

    // From page 1 with the filters given.
    void setFilters(ProductFilters filters);
    // From page 1 with the filters of now.
    void reload();
    // The list, the categories and the counts again (after a save).
    void reloadAll();
    // The page after the last one, once nothing loads.
    void fetchMore();
    void loadCounts();
    void loadCategories();

    // Each: the server's refusal text, or nothing once done.
    QCoro::Task<std::optional<QString>> deleteProduct(qint64 id);
    // How many the server deleted (the ids sent when it does not say), or the refusal.
    QCoro::Task<Fetched<qint64>> bulkDelete(QList<qint64> ids);
    // The CSV of the products the filters select, or the refusal.
    QCoro::Task<Fetched<RawDownload>> exportCsv() const;

Q_SIGNALS:
    // The list (its rows, loading, failure or pages).
    void changed();
    void countsChanged();
    void categoriesChanged();

private:
    QCoro::Task<> fetchCounts(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> fetchCategories(utils::LatestLoad::Ticket ticket);

    ProductFilters filters_;
    RowList<Product> list_;
    Counts counts_{};
    QList<ProductCategory> categories_;
    utils::LatestLoad countLoads_;
    utils::LatestLoad categoryLoads_;
};

#pragma once
// The company's warehouses: the whole list (one request, no pages), the four
// figures over the stock (the latest reply winning; a failed load keeps the
// figures it had), a warehouse's save and deletion, and the seeding of a
// warehouse from the catalogue. A change the server took reads the list and
// the figures again.

#include "api/request_types.h"
#include "models/warehouse.h"
#include "services/row_list.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class WarehousesArea final : public QObject
{
    Q_OBJECT
public:
    // One product of a seeding: a quantity of none takes the catalogue's.
    struct SeedItem {
        qint64 productId = 0;
        std::optional<double> quantity;
    };

    explicit WarehousesArea(QObject *parent = nullptr);

    // The list and the figures.
    void start();
    const QList<Warehouse> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    bool isLoading() const { return list_.loader().isLoading(); }
    // None until the first figures came in.
    const std::optional<WarehouseFigures> &figures() const { return figures_; }

    void reload();
    void loadFigures();
    QCoro::Task<std::optional<QString>> save(WarehouseInput input, std::optional<qint64> id);
    QCoro::Task<std::optional<QString>> remove(qint64 id);
    QCoro::Task<Fetched<QList<SeedableProduct>>> seedable(qint64 id) const;
    QCoro::Task<Fetched<SeedResult>> seed(qint64 id, QList<SeedItem> items);
    // What a seeding sends: {"items": [{"product_id", "quantity"}, ...]}.
    static Json seedBody(const QList<SeedItem> &items);

Q_SIGNALS:
    void changed();
    void figuresChanged();

private:
    QCoro::Task<> fetchFigures(utils::LatestLoad::Ticket ticket);
    // The list and the figures again, after a change.
    void changedOnServer();

    RowList<Warehouse> list_;
    std::optional<WarehouseFigures> figures_;
    utils::LatestLoad figureLoads_;
};

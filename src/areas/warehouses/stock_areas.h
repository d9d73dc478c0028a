#pragma once
// The stock lists of the warehouse pages, 25 rows to a page, the latest
// reply winning: what each warehouse holds (narrowed by warehouse and low
// stock, and searched) with its reorder settings and the recording of a
// movement; the journal of movements (by warehouse, kind and days); and the
// transfers (by warehouse and status) with a transfer's detail, its ship or
// receive step and a new transfer. A filter's setter reloads page 1; a
// change the server took reloads the page shown.

#include "api/request_types.h"
#include "models/warehouse.h"
#include "services/row_list.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class StockItemsArea final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;

    explicit StockItemsArea(QObject *parent = nullptr);

    void start() { list_.start(1); }
    const QList<StockItem> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    bool isLoading() const { return list_.loader().isLoading(); }

    void setWarehouse(std::optional<qint64> id);
    void setLowStock(bool on);
    void setSearch(const QString &text);
    void loadPage(int page) { list_.start(page); }
    // The page shown, again.
    void reload() { list_.start(qMax(1, list_.loader().page())); }

    QCoro::Task<std::optional<QString>> saveReorder(qint64 id, ReorderInput input);
    QCoro::Task<std::optional<QString>> recordMovement(MovementInput input);

Q_SIGNALS:
    void changed();

private:
    Query queryOf(int page) const;

    std::optional<qint64> warehouse_;
    bool lowStock_ = false;
    QString search_;
    RowList<StockItem> list_;
};

class MovementsArea final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;

    explicit MovementsArea(QObject *parent = nullptr);

    void start() { list_.start(1); }
    const QList<StockMovement> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    bool isLoading() const { return list_.loader().isLoading(); }

    // Any of them none: not narrowed by it. A range the wrong way round goes as it is.
    void setFilters(std::optional<qint64> warehouse, QString kind, std::optional<QDate> from, std::optional<QDate> to);
    void loadPage(int page) { list_.start(page); }
    void reload() { list_.start(qMax(1, list_.loader().page())); }

Q_SIGNALS:
    void changed();

private:
    Query queryOf(int page) const;

    std::optional<qint64> warehouse_;
    QString kind_;
    std::optional<QDate> from_;
    std::optional<QDate> to_;
    RowList<StockMovement> list_;
};

class TransfersArea final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;

    explicit TransfersArea(QObject *parent = nullptr);

    void start() { list_.start(1); }
    const QList<StockTransfer> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    bool isLoading() const { return list_.loader().isLoading(); }

    void setWarehouse(std::optional<qint64> id);
    // None: every status.
    void setStatus(std::optional<QString> status);
    void loadPage(int page) { list_.start(page); }
    void reload() { list_.start(qMax(1, list_.loader().page())); }

    // One transfer with its lines; none when the reply holds none.
    QCoro::Task<Fetched<std::optional<StockTransfer>>> detail(qint64 id) const;
    // "ship" or "receive"; the list is read again once the server took it.
    QCoro::Task<std::optional<QString>> takeStep(qint64 id, QString step);
    QCoro::Task<std::optional<QString>> create(TransferInput input);

Q_SIGNALS:
    void changed();

private:
    Query queryOf(int page) const;

    std::optional<qint64> warehouse_;
    std::optional<QString> status_;
    RowList<StockTransfer> list_;
};

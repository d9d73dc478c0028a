#pragma once
// The stock items page: what each warehouse holds, narrowed by warehouse and
// low stock and searched, with the reorder settings of an item and the
// recording of a stock movement; a view over its StockItemsArea.

#include "screens/warehouses/warehouse_screens.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class Chip;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class StockItemsArea;

class WarehouseItemsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit WarehouseItemsScreen(QWidget *parent = nullptr);
    ~WarehouseItemsScreen() override;

    StockItemsArea *area() const { return area_; }
    ResponsiveTable *table() const { return page_.table; }
    QCoro::Task<> editReorder(StockItem item);
    QCoro::Task<> adjustStock();

private:
    QWidget *buildFilters();
    void updatePermissions();
    void present();

    StockItemsArea *area_;
    warehouse_screens::ListPage page_;
    QLineEdit *search_ = nullptr;
    WarehouseFilter *warehouse_ = nullptr;
    Chip *low_ = nullptr;
    QPushButton *adjust_ = nullptr;
};

// The reorder settings of one stock item; it saves itself.
class ReorderForm final : public WarehouseForm
{
    Q_OBJECT
public:
    ReorderForm(StockItemsArea *area, const StockItem &item, QWidget *parent = nullptr);

protected:
    bool readyToSave() override;

private:
    ReorderInput input() const;

    QLineEdit *level_;
    QLineEdit *quantity_;
    QLineEdit *bin_;
    QLineEdit *cost_;
    QPlainTextEdit *notes_;
};

// One stock movement of a product in a warehouse; it saves itself.
class AdjustmentForm final : public WarehouseForm
{
    Q_OBJECT
public:
    AdjustmentForm(StockItemsArea *area, const QList<PickOption> &warehouses, const QList<PickOption> &products,
                   QWidget *parent = nullptr);

protected:
    bool readyToSave() override;

private:
    MovementInput input() const;

    QComboBox *warehouse_;
    QComboBox *product_;
    QComboBox *kind_;
    QLineEdit *quantity_;
    QLineEdit *cost_;
    QPlainTextEdit *notes_;
};

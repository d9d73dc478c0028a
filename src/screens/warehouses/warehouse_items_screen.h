#pragma once
// The stock items page: what each warehouse holds, narrowed by warehouse and
// low stock and searched, with the reorder settings of an item and the
// recording of a stock movement.

#include "screens/warehouses/warehouse_screens.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class Chip;
class EntityListView;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace warehouse_items {

// Low when the available quantity is at most a set reorder level; without a
// level, when the server says "low_stock".
bool isLow(const Json &item);

} // namespace warehouse_items

class WarehouseItemsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit WarehouseItemsScreen(QWidget *parent = nullptr);

    EntityListView *list() const { return list_; }
    QCoro::Task<> editReorder(Json item);
    QCoro::Task<> adjustStock();

private:
    QWidget *buildFilters();
    Query extraQuery() const;
    void updatePermissions();
    void reload();

    EntityListView *list_ = nullptr;
    WarehouseFilter *warehouse_ = nullptr;
    Chip *low_ = nullptr;
    QPushButton *adjust_ = nullptr;
    bool lowStock_ = false;
};

// The reorder settings of one stock item; it saves itself.
class ReorderForm final : public WarehouseForm
{
    Q_OBJECT
public:
    explicit ReorderForm(const Json &item, QWidget *parent = nullptr);

protected:
    bool readyToSave() override;
    Json body() const override;

private:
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
    AdjustmentForm(const QList<Json> &warehouses, const QList<Json> &products, QWidget *parent = nullptr);

protected:
    bool readyToSave() override;
    Json body() const override;

private:
    QComboBox *warehouse_;
    QComboBox *product_;
    QComboBox *kind_;
    QLineEdit *quantity_;
    QLineEdit *cost_;
    QPlainTextEdit *notes_;
};

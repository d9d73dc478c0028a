#pragma once
// The warehouses page: four figures over the company's stock, the list of
// warehouses, their form, their deletion and the seeding of a warehouse's
// stock from the product catalogue; a view over its WarehousesArea.

#include "areas/warehouses/warehouses_area.h"
#include "screens/warehouses/warehouse_screens.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class BusyButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QPlainTextEdit;
class QStackedWidget;
class QVBoxLayout;
class Chip;

class WarehousesScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit WarehousesScreen(QWidget *parent = nullptr);

    WarehousesArea *area() const { return area_; }
    ResponsiveTable *table() const { return page_.table; }
    // The row menu of a warehouse, or none when the user may do nothing to it.
    QMenu *rowMenu(const Warehouse &row);

    QCoro::Task<> form(std::optional<Warehouse> row);
    QCoro::Task<> remove(Warehouse row);
    QCoro::Task<> seed(Warehouse row);

private:
    QWidget *buildHeader();
    void showStats();
    void updatePermissions();
    void present();

    WarehousesArea *area_;
    warehouse_screens::ListPage page_;
    QVBoxLayout *statsBox_ = nullptr;
    QWidget *stats_ = nullptr;
    QPushButton *add_ = nullptr;
};

// The form of a new or an edited warehouse; it saves itself.
class WarehouseFormDialog final : public WarehouseForm
{
    Q_OBJECT
public:
    WarehouseFormDialog(WarehousesArea *area, std::optional<Warehouse> row, const QList<PickOption> &locations,
                        const QList<PickOption> &users, QWidget *parent = nullptr);

protected:
    bool readyToSave() override;

private:
    WarehouseInput input() const;

    std::optional<Warehouse> row_;
    QLineEdit *name_;
    QLineEdit *code_;
    QComboBox *location_;
    QComboBox *manager_;
    QPlainTextEdit *desc_;
    QCheckBox *isDefault_;
    QCheckBox *isActive_;
    std::optional<qint64> locationId_;
    std::optional<qint64> managerId_;
    bool locationTouched_ = false;
    bool managerTouched_ = false;
};

// Picks catalogue products and their quantities to put into a warehouse.
class SeedDialog final : public QWidget
{
    Q_OBJECT
public:
    // `onSeeded` gets what the seeding did before the dialog closes.
    SeedDialog(WarehousesArea *area, qint64 warehouseId, QString warehouseName, std::function<void(const SeedResult &)> onSeeded,
               QWidget *parent = nullptr);

    QStringList categories() const;
    QList<SeedableProduct> filtered() const;
    QList<qint64> selected() const { return selected_; }
    bool isLoading() const { return loading_; }
    bool isBusy() const { return busy_; }
    // The items the confirm button would send.
    QList<WarehousesArea::SeedItem> items() const;

private:
    QCoro::Task<> load();
    QCoro::Task<> submit();
    void showRows();
    QWidget *row(const SeedableProduct &product);
    void toggleAll(bool on);
    void updateControls();
    QString quantityText(const SeedableProduct &product);

    QPointer<WarehousesArea> area_;
    qint64 warehouseId_;
    std::function<void(const SeedResult &)> onSeeded_;
    QList<SeedableProduct> products_;
    bool loading_ = true;
    bool busy_ = false;
    std::optional<QString> category_;
    bool hideExisting_ = false;
    bool hideInactive_ = false;
    QList<qint64> selected_;
    QHash<qint64, QString> quantities_;

    QStackedWidget *body_;
    QLabel *message_;
    QLineEdit *search_;
    QComboBox *categoryBox_;
    QCheckBox *all_;
    QLabel *count_;
    QVBoxLayout *rows_;
    BusyButton *confirm_;
};

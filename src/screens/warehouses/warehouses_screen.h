#pragma once
// The warehouses page: four figures over the company's stock, the list of
// warehouses, their form, their deletion and the seeding of a warehouse's
// stock from the product catalogue.

#include "screens/warehouses/warehouse_screens.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class BusyButton;
class EntityListView;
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

    EntityListView *list() const { return list_; }
    // The row menu of a warehouse, or none when the user may do nothing to it.
    QMenu *rowMenu(const Json &row);

    QCoro::Task<> loadDashboard();
    QCoro::Task<> form(std::optional<Json> row);
    QCoro::Task<> remove(Json row);
    QCoro::Task<> seed(Json row);

private:
    QWidget *buildHeader();
    void showStats();
    void updatePermissions();
    void changed();

    EntityListView *list_ = nullptr;
    QVBoxLayout *statsBox_ = nullptr;
    QWidget *stats_ = nullptr;
    QPushButton *add_ = nullptr;
    std::optional<Json> dashboard_;
};

// The form of a new or an edited warehouse; it saves itself.
class WarehouseFormDialog final : public WarehouseForm
{
    Q_OBJECT
public:
    WarehouseFormDialog(std::optional<Json> row, QList<Json> locations, QList<Json> users, QWidget *parent = nullptr);

protected:
    bool readyToSave() override;
    Json body() const override;

private:
    std::optional<Json> row_;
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
    // `onSeeded` gets the seeding reply's "data" before the dialog closes.
    SeedDialog(qint64 warehouseId, QString warehouseName, std::function<void(const Json &)> onSeeded,
               QWidget *parent = nullptr);

    QStringList categories() const;
    QList<Json> filtered() const;
    QList<qint64> selected() const { return selected_; }
    bool isLoading() const { return loading_; }
    bool isBusy() const { return busy_; }
    // The items the confirm button would send.
    Json items() const;

private:
    QCoro::Task<> load();
    QCoro::Task<> submit();
    void showRows();
    QWidget *row(const Json &product);
    void toggleAll(bool on);
    void updateControls();
    QString quantityText(const Json &product);

    qint64 warehouseId_;
    std::function<void(const Json &)> onSeeded_;
    QList<Json> products_;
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

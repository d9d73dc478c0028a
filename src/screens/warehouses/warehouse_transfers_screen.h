#pragma once
// The transfers of stock between warehouses: the list by warehouse and
// status, one transfer's detail with its ship or receive step, and the form
// of a new transfer with its lines.

#include "screens/warehouses/warehouse_screens.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class EntityListView;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

class WarehouseTransfersScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit WarehouseTransfersScreen(QWidget *parent = nullptr);

    EntityListView *list() const { return list_; }
    QCoro::Task<> open(Json row);
    QCoro::Task<> create();

private:
    Query extraQuery() const;
    void updatePermissions();
    void reload();

    EntityListView *list_ = nullptr;
    WarehouseFilter *warehouse_ = nullptr;
    QPushButton *create_ = nullptr;
};

// The detail of one transfer; closes with "ship" or "receive" when the user
// takes that step.
class TransferDetail final : public QWidget
{
    Q_OBJECT
public:
    TransferDetail(const Json &transfer, bool mayManage, QWidget *parent = nullptr);
};

// A new transfer between two warehouses; it saves itself.
class TransferForm final : public WarehouseForm
{
    Q_OBJECT
public:
    TransferForm(QList<Json> warehouses, QList<Json> products, QWidget *parent = nullptr);

    QCoro::Task<> addItem();

protected:
    bool readyToSave() override;
    Json body() const override;

private:
    struct Line {
        qint64 productId;
        QString productName;
        double quantity;
    };
    void showLines();

    QList<Json> products_;
    QList<Line> lines_;
    QComboBox *from_;
    QComboBox *to_;
    QVBoxLayout *linesBox_;
    QPlainTextEdit *notes_;
};

// The line dialog of the transfer form: a product and a quantity above 0.
class TransferLineDialog final : public QWidget
{
    Q_OBJECT
public:
    // Closes with [product id, quantity].
    explicit TransferLineDialog(const QList<Json> &products, QWidget *parent = nullptr);

private:
    void add();

    QComboBox *product_;
    QLineEdit *quantity_;
};

#pragma once
// The transfers of stock between warehouses: the list by warehouse and
// status, one transfer's detail with its ship or receive step, and the form
// of a new transfer with its lines; a view over its TransfersArea.

#include "screens/warehouses/warehouse_screens.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QButtonGroup;
class TransfersArea;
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

    TransfersArea *area() const { return area_; }
    ResponsiveTable *table() const { return page_.table; }
    QCoro::Task<> open(StockTransfer row);
    QCoro::Task<> create();

private:
    QWidget *buildFilters();
    void updatePermissions();
    void present();

    TransfersArea *area_;
    warehouse_screens::ListPage page_;
    QButtonGroup *statuses_ = nullptr;
    WarehouseFilter *warehouse_ = nullptr;
    QPushButton *create_ = nullptr;
};

// The detail of one transfer; closes with "ship" or "receive" when the user
// takes that step.
class TransferDetail final : public QWidget
{
    Q_OBJECT
public:
    TransferDetail(const StockTransfer &transfer, bool mayManage, QWidget *parent = nullptr);
};

// A new transfer between two warehouses; it saves itself.
class TransferForm final : public WarehouseForm
{
    Q_OBJECT
public:
    TransferForm(TransfersArea *area, const QList<PickOption> &warehouses, QList<PickOption> products,
                 QWidget *parent = nullptr);

    QCoro::Task<> addItem();

protected:
    bool readyToSave() override;

private:
    TransferInput input() const;
    struct Line {
        qint64 productId;
        QString productName;
        double quantity;
    };
    void showLines();

    QList<PickOption> products_;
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
    explicit TransferLineDialog(const QList<PickOption> &products, QWidget *parent = nullptr);

private:
    void add();

    QComboBox *product_;
    QLineEdit *quantity_;
};

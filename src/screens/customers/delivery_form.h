#pragma once
// The form that creates a delivery of one of the company's customer orders,
// with the units of each order line that go out in it, or edits the logistics
// of an existing delivery (its order and lines then stay as they are).

#include "models/records.h"
#include "screens/customers/record_form_parts.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QMap>
#include <optional>

class AddressFields;
class DateField;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

class DeliveryFormScreen final : public RecordForm
{
    Q_OBJECT
public:
    explicit DeliveryFormScreen(std::optional<DeliveryRecord> delivery, QWidget *parent = nullptr);

protected:
    bool readyToSave() override;
    QCoro::Task<std::optional<QString>> saveInput(std::optional<qint64> id) override;

private:
    DeliveryInput input() const;
    QWidget *buildBody();
    QWidget *buildOrder();
    void buildFields(QVBoxLayout *column);
    QCoro::Task<> loadOrders();
    QCoro::Task<> pickOrder(qint64 orderId);
    QCoro::Task<> fetchOrder(qint64 orderId, utils::LatestLoad::Ticket ticket);
    void showLines();
    void prefill(const Json &order);
    // The units typed for an order line; 0 when blank.
    double quantityOf(const OrderLine &line) const;
    // Every quantity is a number and none exceeds what remains of its line.
    bool quantitiesFit();
    // The units of each line with a positive quantity.
    QList<DeliveredLine> deliveredLines() const;
    QLineEdit *text(const char *name, const char *labelKey, QString DeliveryRecord::*value, const QString &hint = {});

    std::optional<DeliveryRecord> record_;
    std::optional<qint64> orderId_;
    QList<RecordChoice> offeredOrders_;
    QList<OrderLine> orderLines_;
    QMap<qint64, NumberField *> quantities_;
    utils::LatestLoad orderLoads_;   // the newest order picked; replies for older picks are dropped
    QString deliveryType_;

    QComboBox *orderBox_ = nullptr;
    QVBoxLayout *linesColumn_ = nullptr;
    QComboBox *typeBox_ = nullptr;
    StatusChoice *status_ = nullptr;
    QWidget *serviceTypeRow_ = nullptr;
    QLineEdit *serviceType_ = nullptr;
    DateField *scheduledDate_ = nullptr;
    QLineEdit *timeStart_ = nullptr;
    QLineEdit *timeEnd_ = nullptr;
    QLineEdit *carrier_ = nullptr;
    QLineEdit *tracking_ = nullptr;
    QLineEdit *shippingMethod_ = nullptr;
    NumberField *packages_ = nullptr;
    QLineEdit *recipient_ = nullptr;
    QLineEdit *recipientPhone_ = nullptr;
    AddressFields *address_ = nullptr;
    AssigneeChoice *assignee_ = nullptr;
    QCheckBox *signature_ = nullptr;
    QPlainTextEdit *instructions_ = nullptr;
    QPlainTextEdit *notes_ = nullptr;
};

namespace record_forms {

// Opens the form in a route up to 800 pixels wide, for a new delivery when no
// record is given; true once the server saved it.
QCoro::Task<bool> openDeliveryForm(QWidget *parent, std::optional<DeliveryRecord> delivery);

} // namespace record_forms

#pragma once
// The form that creates a customer order or edits one: customer, the request
// it fulfils, type, status, assignee, lines, discount, shipping, payment and
// delivery details. The server numbers the order and works out its totals.

#include "models/records.h"
#include "screens/customers/record_form_parts.h"

#include <QCoroTask>
#include <optional>

class AddressFields;
class DateField;
class OrderItemsEditor;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class SegmentedControl;

class OrderFormScreen final : public RecordForm
{
    Q_OBJECT
public:
    explicit OrderFormScreen(std::optional<OrderRecord> record, QWidget *parent = nullptr);
    ~OrderFormScreen() override;

protected:
    bool readyToSave() override;
    QCoro::Task<std::optional<QString>> saveInput(std::optional<qint64> id) override;

private:
    OrderInput input() const;
    // Subtotal of the lines − discount + shipping; a blank or unreadable amount counts as 0.
    double total() const;
    double amountPaid() const;
    QWidget *buildBody();
    QWidget *buildPayment();
    QWidget *buildDelivery();
    QCoro::Task<> loadRequests();
    void fillRequests();
    void showPaymentMode();
    void refreshTotal();

    std::optional<OrderRecord> record_;
    std::optional<qint64> contactId_;
    std::optional<qint64> sourceRequestId_;
    QString orderType_;
    QString currency_;
    QString paymentMode_;
    QList<OrderItem> items_;
    QList<RecordChoice> openRequests_;

    CustomerTile *customer_ = nullptr;
    QComboBox *requestLink_ = nullptr;
    QComboBox *typeBox_ = nullptr;
    StatusChoice *status_ = nullptr;
    AssigneeChoice *assignee_ = nullptr;
    OrderItemsEditor *lines_ = nullptr;
    NumberField *discount_ = nullptr;
    NumberField *shipping_ = nullptr;
    QLabel *total_ = nullptr;
    SegmentedControl *payment_ = nullptr;
    NumberField *amountPaid_ = nullptr;
    DateField *dueDate_ = nullptr;
    QCheckBox *requiresDelivery_ = nullptr;
    QWidget *delivery_ = nullptr;
    DateField *requestedDate_ = nullptr;
    DateField *promisedDate_ = nullptr;
    AddressFields *address_ = nullptr;
    QPlainTextEdit *instructions_ = nullptr;
    QPlainTextEdit *notes_ = nullptr;
    QPlainTextEdit *customerNotes_ = nullptr;
};

namespace record_forms {

// Opens the form in a route up to 800 pixels wide, for a new order when none
// is given; true once the server saved it.
QCoro::Task<bool> openOrderForm(QWidget *parent, std::optional<OrderRecord> record);

} // namespace record_forms

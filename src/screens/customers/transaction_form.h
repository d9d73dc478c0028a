#pragma once
// The form that records a money movement of a customer (a payment, a debit or
// a refund), optionally tied to one of the customer's orders, or edits one.
// While a customer is chosen it shows that customer's last payment.

#include "models/records.h"
#include "screens/customers/record_form_parts.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <optional>

class DateField;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TransactionFormScreen final : public RecordForm
{
    Q_OBJECT
public:
    explicit TransactionFormScreen(std::optional<TransactionRecord> transaction, QWidget *parent = nullptr);

protected:
    bool readyToSave() override;
    QCoro::Task<std::optional<QString>> saveInput(std::optional<qint64> id) override;

private:
    CustomerTransactionInput input() const;
    QWidget *buildBody();
    QWidget *buildFooter();
    void chooseCustomer(qint64 contactId);
    // Both loads start together for the customer chosen now.
    void loadCustomerData();
    QCoro::Task<> loadOrders(qint64 contactId, utils::LatestLoad::Ticket ticket);
    QCoro::Task<> loadLastPayment(qint64 contactId, utils::LatestLoad::Ticket ticket);
    void showOrders();
    void showLastPayment();

    std::optional<TransactionRecord> record_;
    std::optional<qint64> contactId_;
    std::optional<qint64> orderId_;
    QList<RecordChoice> orders_;
    std::optional<PaymentLine> lastPayment_;
    // For the newest customer chosen; replies for older ones are dropped.
    utils::LatestLoad orderLoads_;
    utils::LatestLoad paymentLoads_;
    QString type_;
    QString method_;
    QString currency_;

    CustomerTile *customer_ = nullptr;
    QFrame *lastPaymentBox_ = nullptr;
    QLabel *lastPaymentText_ = nullptr;
    QWidget *orderRow_ = nullptr;
    QComboBox *orderBox_ = nullptr;
    NumberField *amount_ = nullptr;
    DateField *date_ = nullptr;
    QLineEdit *reference_ = nullptr;
    QPlainTextEdit *notes_ = nullptr;
};

namespace record_forms {

// Opens the form in a route as tall as its content, for a new transaction when
// no record is given; true once the server saved it.
QCoro::Task<bool> openTransactionForm(QWidget *parent, std::optional<TransactionRecord> transaction);

} // namespace record_forms

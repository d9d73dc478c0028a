#pragma once
// Helpers the customer record forms and the records screen share.

#include <QCoroTask>
#include <QString>

class QWidget;

namespace record_forms {

// A whole number without decimals, any other value in its shortest decimal form.
QString trimNumber(double value);

// Asks for the amount (at most the payment's `amountMinor`), reason and notes
// of a refund of the payment `id` and records it. True only once the server
// has recorded the refund.
QCoro::Task<bool> showRefundDialog(QWidget *parent, qint64 id, qint64 amountMinor);

} // namespace record_forms

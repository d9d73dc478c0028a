#pragma once
// Helpers the customer record forms and the records screen share.

#include <QCoroTask>
#include <QString>

#include "utils/json.h"

class QWidget;

namespace record_forms {

// A whole number without decimals, any other value in its shortest decimal form.
QString trimNumber(double value);

// Asks for the amount, reason and notes of a refund of a payment and records it.
// True only once the server has recorded the refund.
QCoro::Task<bool> showRefundDialog(QWidget *parent, Json transaction);

} // namespace record_forms

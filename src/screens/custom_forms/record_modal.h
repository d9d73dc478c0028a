#pragma once
// The dialog of one record of a custom form: an input per active field, the
// values kept as the record stores them, sent whole as {data}. It stays open,
// with what was entered, until the server took the record.

#include "models/custom_form.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <optional>

class CustomFormRecordsArea;
class QWidget;

namespace record_modal {

// A new record (none) or a stored one; true once saved.
QCoro::Task<bool> open(QWidget *context, CustomFormRecordsArea *area, QList<CustomFormField> fields,
                       std::optional<CustomFormRecord> record, QMap<qint64, QString> relationLabels);

} // namespace record_modal

#pragma once
// The create and edit dialog of the in-place custom field manager.

#include "utils/json.h"
#include "widgets/custom_fields_inline.h"

#include <QCoroTask>
#include <optional>

class QWidget;

namespace custom_fields_inline {

// Opens the dialog for a row (none for a new field) and completes with true
// once the server has saved it; false when it was closed without saving. The
// dialog stays open, with its input, while a save fails.
QCoro::Task<bool> editField(QWidget *context, std::optional<Json> row, CustomFieldsInlineConfig config);

} // namespace custom_fields_inline

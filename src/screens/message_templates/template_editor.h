#pragma once
// The dialog in which a message template of one channel is created or changed:
// name, category, active flag, the SMS or Viber text (with its part counter)
// or the e-mail subject with a plain and an HTML body (visual, source and
// preview), the placeholder chips, and the variables as JSON. It stays open,
// with its input, until the server saved the template.

#include "utils/json.h"

#include <QCoroTask>
#include <optional>

class QWidget;

namespace message_templates {

struct TemplateKind;

// Opens the editor over `context` (no record: a new template); true once the
// server saved it.
QCoro::Task<bool> openEditor(QWidget *context, TemplateKind kind, std::optional<Json> record);

} // namespace message_templates

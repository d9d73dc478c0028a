#pragma once
// The dialog in which a message template of one channel is created or changed:
// name, category, active flag, the SMS or Viber text (with its part counter)
// or the e-mail subject with a plain and an HTML body (visual, source and
// preview), the placeholder chips, and the variables as JSON. It stays open,
// with its input, until the server saved the template through the channel's area.

#include "models/message_template.h"

#include <QCoroTask>
#include <optional>

class MessageTemplatesArea;
class QWidget;

namespace message_templates {

// Opens the editor over `context` (no record: a new template), saving through
// `area`; true once the server saved it.
QCoro::Task<bool> openEditor(QWidget *context, MessageTemplatesArea *area, std::optional<MessageTemplate> record);

} // namespace message_templates

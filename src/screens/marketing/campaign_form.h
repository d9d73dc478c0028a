#pragma once
// The create and edit dialog of a marketing campaign: name, description, type,
// status, budget, schedule, target audience and goals. Audience and goal keys
// the dialog has no field for pass through an edit unchanged.

#include "utils/json.h"

#include <QCoroTask>
#include <QStringList>
#include <optional>

class QWidget;

namespace campaign_form {

// Opens the dialog (none: a new campaign); true once the server saved it. The
// dialog stays open, with its input, while a save fails.
QCoro::Task<bool> open(QWidget *context, std::optional<Json> campaign, QStringList types, QStringList statuses);

} // namespace campaign_form

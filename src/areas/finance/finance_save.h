#pragma once
// The one way finance records are stored: POST to the collection for a new
// record, PUT to the record for a stored one.

#include "utils/json.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace finance {

// The translated refusal, or nothing once the server took it.
QCoro::Task<std::optional<QString>> saveRecord(QString collection, std::optional<qint64> id, Json body);

} // namespace finance

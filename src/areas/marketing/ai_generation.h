#pragma once
// The server's AI creating a record (a post, a campaign, a message template):
// the chosen tile's key and the user's extra text are posted to the caller's
// endpoint, whose reply holds the new record.

#include "api/request_types.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace ai_generation {

// Exactly the chosen key under `bodyKey` and the trimmed additional information (empty when blank).
Json body(const QString &bodyKey, const QString &selectedKey, const QString &additionalInfo);

// The reply object of the POST, or the refusal text.
QCoro::Task<Fetched<Json>> generate(QString endpoint, Json body);

// The new record's id in the reply; none without one.
std::optional<qint64> createdId(const Json &reply);

} // namespace ai_generation

#pragma once
// A delete the company may want a reason for.

#include <QCoroTask>
#include <QString>
#include <optional>

namespace api {

// DELETE `path`, with {"reason": ...} when a reason is given: the server's
// refusal text, or nothing once deleted.
QCoro::Task<std::optional<QString>> deleteWithReason(QString path, std::optional<QString> reason);

} // namespace api

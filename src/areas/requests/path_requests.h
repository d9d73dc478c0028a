#pragma once
// The requests of the path-based forms that screens not yet on an area object
// still use: DELETE of a record at a path (with the reason the user gave) and
// the POST or PUT of a form's body. Each ends with the refusal, not an exception.

#include "api/api_exception.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace path_requests {

// DELETE `path`, with {"reason": ...} when one is given: the server's refusal text, or nothing.
QCoro::Task<std::optional<QString>> remove(QString path, std::optional<QString> reason = std::nullopt);

// What a save by path ends with: the server's reply, or the failure in its place.
struct Saved {
    Json reply;
    std::optional<ApiException> failure;
};

enum class Verb { post, put };
QCoro::Task<Saved> save(Verb verb, QString path, Json body);

} // namespace path_requests

#pragma once
// What the inbox and the thread view both use: the load of a body.

#include "api/request_types.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace email_ui {

// The `data` of a GET, or the text of its ApiException (other failures are thrown).
struct Loaded {
    Json data;
    std::optional<QString> error;
};
QCoro::Task<Loaded> load(QString path, Query query = {});

} // namespace email_ui

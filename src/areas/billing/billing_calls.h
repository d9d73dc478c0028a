#pragma once
// The reads the billing pages start side by side: each GET caught into its
// reply or its failure's text, stamped with the order it ended in, so the
// pages can await several started together and tell which failed first.

#include "utils/json.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace billing_calls {

struct Got {
    Json reply = Json::object();
    std::optional<QString> failure;
    quint64 endedAs = 0;   // 1 for the first of its batch to end
};

// `ended` counts the calls of one batch as they end.
QCoro::Task<Got> getCatching(QString path, std::shared_ptr<quint64> ended);

// The failure of whichever of the two ended first with one.
std::optional<QString> firstFailure(const Got &a, const Got &b);

} // namespace billing_calls

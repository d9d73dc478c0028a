#pragma once
// What the posts and the campaigns ask alike: how many rows each status has,
// one stored record, and the save of one.

#include "api/request_types.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace marketing {

using StatusCounts = QList<std::optional<qint64>>;

// The "pagination" total of `path` for each status (empty: all), a count that
// could not be had none; none at all once `current` turns false between two.
QCoro::Task<std::optional<StatusCounts>> statusCounts(QString path, QStringList statuses, std::function<bool()> current);

// The "data" object at `path`, or the refusal ("common.noData" for a reply without one).
QCoro::Task<Fetched<Json>> storedObject(QString path);

// POSTs `body` to `listPath`, or PUTs it to `listPath`/id: the refusal text or nothing.
QCoro::Task<std::optional<QString>> store(QString listPath, std::optional<qint64> id, Json body);

} // namespace marketing

#pragma once
// What the warehouse areas share: the short pick lists of the warehouse
// forms and filters.

#include "api/request_types.h"
#include "models/warehouse.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace warehouse_requests {

// The rows of a list's "data" read as options; an empty list on any failure,
// as a pick list that cannot be loaded offers nothing.
QCoro::Task<QList<PickOption>> pickList(QString path, Query query, std::function<PickOption(const Json &)> read);
QCoro::Task<QList<PickOption>> warehouses();
// The first 200 products, the pick list of the stock and transfer forms.
QCoro::Task<QList<PickOption>> products();
QCoro::Task<QList<PickOption>> locations();
QCoro::Task<QList<PickOption>> users();

} // namespace warehouse_requests

#pragma once
// The product requests the catalogue, the detail sheet and the form share.

#include "models/product.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <optional>

namespace product_api {

// GET "/products/categories", in the server's order; a refusal throws.
QCoro::Task<QList<ProductCategory>> categories();
// The "data" object of GET "/products/" + id; none when it cannot be had, for any reason.
QCoro::Task<std::optional<Json>> detail(qint64 id);

} // namespace product_api

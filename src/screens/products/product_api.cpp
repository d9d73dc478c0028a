/*
 * Turns the shared client's replies into typed values, passing over category rows that are not
 * JSON objects.
 */
#include "screens/products/product_api.h"

#include "api/api_client.h"
#include "models/readers.h"

namespace product_api {

QCoro::Task<QList<ProductCategory>> categories()
{
    const Json reply = co_await ApiClient::instance().get(QStringLiteral("/products/categories"));
    QList<ProductCategory> list;
    for (const Json &row : models::optionalList(reply, "data")) {
        if (row.is_object())
            list.append(ProductCategory::fromJson(row));
    }
    co_return list;
}

QCoro::Task<std::optional<Json>> detail(qint64 id)
{
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/products/") + QString::number(id));
        // Bound by reference, so it must not outlive `reply`; co_return copies the object out
        // before the block ends. A "data" that is not an object falls through to nullopt.
        const Json &data = models::member(reply, "data");
        if (data.is_object())
            co_return data;
    } catch (const std::exception &) {
        // A missing product or a failed request: no detail.
    }
    co_return std::nullopt;
}

} // namespace product_api

#include "models/product.h"

#include "models/readers.h"

using namespace models;

Product Product::fromJson(const Json &o)
{
    const Json &salePrice = member(o, "sale_price");
    return Product{
        .id = asInt(member(o, "id")),
        .productName = asString(member(o, "product_name")),
        .sku = asStringOrNull(member(o, "sku")),
        .categoryName = asStringOrNull(member(o, "category_name")),
        .shortDescription = asStringOrNull(member(o, "short_description")),
        .fullDescription = asStringOrNull(member(o, "full_description")),
        .price = asDouble(member(o, "price")),
        .salePrice = salePrice.is_null() ? std::nullopt : std::optional(asDouble(salePrice)),
        .currency = asString(member(o, "currency"), QStringLiteral("USD")),
        .stockQuantity = asInt(member(o, "stock_quantity")),
        .stockStatus = asString(member(o, "stock_status"), QStringLiteral("in_stock")),
        .isFeatured = asBool(member(o, "is_featured")),
        .isActive = asBool(member(o, "is_active")),
        .primaryImage = asStringOrNull(member(o, "primary_image")),
        .createdByName = asStringOrNull(member(o, "created_by_name")),
        .assignedTo = asIntOrNull(member(o, "assigned_to")),
        .assignedToName = asStringOrNull(member(o, "assigned_to_name")),
        .raw = o,
    };
}

ProductCategory ProductCategory::fromJson(const Json &o)
{
    return ProductCategory{
        .id = asInt(member(o, "id")),
        .categoryName = asString(member(o, "category_name")),
        .productsCount = asInt(member(o, "products_count")),
    };
}

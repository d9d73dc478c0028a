/*
 * Reads products, categories and tags from the server's JSON. A product keeps its custom fields
 * and media as JSON instead of breaking them into structs; customValue() and imagePaths()
 * interpret them on each call, so they rely on the shape the product's reader leaves behind.
 */
#include "models/product.h"

#include "models/custom_field.h"
#include "models/readers.h"

using namespace models;

Product Product::fromJson(const Json &o)
{
    const Json &salePrice = member(o, "sale_price");
    const Json &category = member(o, "category_id");
    const Json &media = member(o, "media");
    // A null sale price or category becomes none, while a sale price of 0 stays a real value of 0.
    // Media that is no list is replaced by an empty one, so imagePaths() can loop without testing
    // it.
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
        .categoryId = category.is_null() ? std::nullopt : std::optional<qint64>(asInt(category)),
        .customFields = custom_field::readCustomFields(member(o, "custom_fields")),
        .media = media.is_array() ? media : Json::array(),
    };
}

const Json &Product::customValue(const QString &fieldName) const
{
    // The temporary UTF-8 buffer lives until this statement ends, long enough for the lookup. The
    // result is a reference, not a copy.
    return member(customFields, fieldName.toUtf8().constData());
}

QStringList Product::imagePaths() const
{
    QStringList paths;
    for (const Json &entry : media) {
        if (!entry.is_object())
            continue;
        // An entry without a type counts as an image. So a.jpg with no type, b.mp4 typed "video"
        // and an image with an empty address give just a.jpg, and the order of the media is kept.
        const QString type = asString(member(entry, "media_type"), QStringLiteral("image"));
        const QString url = textAt(entry, "media_url");
        if (type == u"image" && !url.isEmpty())
            paths.append(url);
    }
    return paths;
}

ProductCategory ProductCategory::fromJson(const Json &o)
{
    return ProductCategory{
        .id = asInt(member(o, "id")),
        .categoryName = asString(member(o, "category_name")),
        .productsCount = asInt(member(o, "products_count")),
        .parentId = asIntOrNull(member(o, "parent_id")),
        .description = textAt(o, "description"),
        .imageUrl = textAt(o, "image_url"),
        .sortOrder = asInt(member(o, "sort_order")),
        .isActive = asBool(member(o, "is_active")),
    };
}

ProductTag ProductTag::fromJson(const Json &o)
{
    // A null colour stays none, so callers can tell it from an empty text.
    const Json &color = member(o, "color");
    return ProductTag{
        .id = asInt(member(o, "id")),
        .tagName = textAt(o, "tag_name"),
        .tagSlug = textAt(o, "tag_slug"),
        .color = color.is_null() ? std::nullopt : std::optional<QString>(asString(color)),
        .description = textAt(o, "description"),
        .usageCount = asInt(member(o, "usage_count")),
        .isActive = asBool(member(o, "is_active")),
    };
}

#pragma once
// Products of the catalogue and their categories.

#include "utils/json.h"

#include <QString>
#include <QStringList>
#include <optional>

struct Product {
    qint64 id = 0;
    QString productName;
    std::optional<QString> sku;
    std::optional<QString> categoryName;
    std::optional<QString> shortDescription;
    std::optional<QString> fullDescription;
    double price = 0.0;
    std::optional<double> salePrice;
    QString currency;
    qint64 stockQuantity = 0;
    QString stockStatus;
    bool isFeatured = false;
    bool isActive = false;
    std::optional<QString> primaryImage;
    std::optional<QString> createdByName;
    std::optional<qint64> assignedTo;
    std::optional<QString> assignedToName;
    std::optional<qint64> categoryId;
    // The custom field values by field name (readCustomFields of "custom_fields").
    Json customFields = Json::object();
    // The stored "media" objects as received: the form sends back what it does not show.
    Json media = Json::array();

    static Product fromJson(const Json &object);
    // The stored value of one custom field; null when it has none.
    const Json &customValue(const QString &fieldName) const;
    // The addresses of the pictures among `media`: objects of type "image"
    // (the default) with an address, in list order, as stored (relative).
    QStringList imagePaths() const;
};

struct ProductCategory {
    qint64 id = 0;
    QString categoryName;
    qint64 productsCount = 0;
    std::optional<qint64> parentId;
    QString description;
    QString imageUrl;
    qint64 sortOrder = 0;
    bool isActive = false;

    static ProductCategory fromJson(const Json &object);
};

// A tag products are marked with.
struct ProductTag {
    qint64 id = 0;
    QString tagName;
    QString tagSlug;
    std::optional<QString> color;   // none when the tag has no colour member (or a null one)
    QString description;
    qint64 usageCount = 0;
    bool isActive = false;

    static ProductTag fromJson(const Json &object);
};

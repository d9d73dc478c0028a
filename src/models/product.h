#pragma once
// Products of the catalogue and their categories.

#include "utils/json.h"

#include <QString>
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
    Json raw = Json::object();

    static Product fromJson(const Json &object);
};

struct ProductCategory {
    qint64 id = 0;
    QString categoryName;
    qint64 productsCount = 0;

    static ProductCategory fromJson(const Json &object);
};

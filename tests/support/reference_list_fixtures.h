#pragma once
// What the reference-list tests share: the served paths and their rows.

#include "json_fixtures.h"
#include "utils/json.h"

#include <QString>

namespace test::reference_lists {

inline const QString kCategories = QStringLiteral("/api/v1/products/categories");
inline const QString kTags = QStringLiteral("/api/v1/tags");
inline const QString kStatuses = QStringLiteral("/api/v1/contacts/statuses");
inline const QString kSources = QStringLiteral("/api/v1/contacts/lead-sources");

// Bakery with three products, Deli under it (inactive), and a child of an unknown parent.
inline Json categoryRows()
{
    return j(R"([{"id": 1, "category_name": "Bakery", "products_count": 3, "sort_order": 2, "is_active": true},
        {"id": 2, "category_name": "Deli", "products_count": 0, "parent_id": 1, "description": "Cheese", "is_active": false},
        {"id": 5, "category_name": "Hidden child", "parent_id": 99}])");
}

// An active tag in red, and an inactive one with an empty colour.
inline Json tagRows()
{
    return j(R"([{"id": 4, "tag_name": "Sale", "tag_slug": "sale", "color": "#ef4444", "usage_count": 3, "is_active": true},
        {"id": 6, "tag_name": "Plain", "color": "", "is_active": false}])");
}

// The default status, one of an odd type and colour, and one with neither.
inline Json statusRows()
{
    return j(R"([{"id": 8, "status_name": "Regular", "status_type": "customer", "color": "#22C55E", "sort_order": 2, "is_default": true},
        {"id": 9, "status_name": "Odd", "status_type": "partner", "color": "teal"},
        {"id": 10, "status_name": "Untyped"}])");
}

inline const char *const kSourceRows = R"([{"id": 3, "source_name": "Expo", "description": "Fair"}])";

} // namespace test::reference_lists

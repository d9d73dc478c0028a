#pragma once
// What the product tests share: the served paths, catalogue rows, and the
// start of a case.

#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"

#include "custom_fields/cache.h"
#include "services/product_field_visibility.h"
#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace test::products {

inline const QString kProducts = QStringLiteral("/api/v1/products");
inline const QString kCategories = QStringLiteral("/api/v1/products/categories");
inline const QString kBulk = QStringLiteral("/api/v1/products/bulk-delete");
inline const QString kExport = QStringLiteral("/api/v1/products/export");
inline const QString kSettings = QStringLiteral("/api/v1/company/settings");
inline const QString kFields = QStringLiteral("/api/v1/custom-fields");
inline const QString kUpload = QStringLiteral("/api/v1/products/upload-media");
inline const QStringList kEveryRight = {QStringLiteral("products.view"), QStringLiteral("products.create"),
                                        QStringLiteral("products.edit"), QStringLiteral("products.delete")};
inline const char *const kTwoCategories = R"({"success": true, "data": [
    {"id": 3, "category_name": "Bakery", "products_count": 12},
    {"id": 4, "category_name": "Deli", "products_count": 5}]})";

// A bakery product at 1500 AMD, four in stock, featured when its id is odd.
inline Json productRow(qint64 id, const QString &name)
{
    Json p = Json::object();
    p["id"] = id;
    p["product_name"] = name;
    p["sku"] = QString(QStringLiteral("SKU-") + QString::number(id));
    p["category_name"] = "Bakery";
    p["price"] = 1500;
    p["sale_price"] = nullptr;
    p["currency"] = "AMD";
    p["stock_quantity"] = 4;
    p["is_active"] = true;
    p["is_featured"] = id % 2 == 1;
    p["created_by_name"] = "Ann Bee";
    p["custom_fields"] = j(R"({"color": "Red"})");
    return p;
}

// Products `firstId` on, named "Product <id>".
inline QList<Json> productRows(int count, qint64 firstId = 1)
{
    QList<Json> rows;
    for (int i = 0; i < count; ++i)
        rows.append(productRow(firstId + i, QStringLiteral("Product %1").arg(firstId + i)));
    return rows;
}

// The page loads among the requests to the catalogue (the counts ask for one row).
inline QList<RecordedRequest> pageLoads(const QList<RecordedRequest> &catalogueRequests)
{
    QList<RecordedRequest> loads;
    for (const RecordedRequest &r : catalogueRequests) {
        if (r.queryValue(QStringLiteral("limit")) != u"1")
            loads.append(r);
    }
    return loads;
}

// A product test's fixture.
class ProductFixture : protected ScreenFixture
{
protected:
    // Before each case: a fresh client, and neither the custom fields nor the
    // product fields' visibility an earlier case left in the process.
    void startProductCase()
    {
        startClient();
        CustomFieldsCache::clear();
        ProductFieldVisibility::reset();
    }
};

} // namespace test::products

#pragma once
// The routes and replies the supplier tests share: the module's paths below
// the API's root, the active suppliers with their price lists, preview
// replies of a chosen shape, and the pages' fixture.

#include "fake_server.h"
#include "file_fixtures.h"
#include "json_fixtures.h"
#include "replies_taken.h"
#include "screen_fixture.h"
#include "session_fixtures.h"

#include "screens/suppliers/supplier_detail_screen.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace test::suppliers {

inline const QString kSuppliers = QStringLiteral("/api/company/suppliers");
inline const QString kPreview = QStringLiteral("/api/company/suppliers/imports/preview");
inline QString priceListsOf(int supplierId)
{
    return kSuppliers + u'/' + QString::number(supplierId) + QStringLiteral("/price-lists");
}
// A supplier's share links, one of them, a price list changed without the supplier, its versions, a version.
inline QString sharesOf(int supplierId)
{
    return kSuppliers + u'/' + QString::number(supplierId) + QStringLiteral("/share-links");
}
inline QString shareOf(int supplierId, int shareId, const QString &tail = QString())
{
    return sharesOf(supplierId) + u'/' + QString::number(shareId) + tail;
}
inline QString priceListAt(int listId) { return kSuppliers + QStringLiteral("/price-lists/") + QString::number(listId); }
inline QString versionsOf(int listId) { return priceListAt(listId) + QStringLiteral("/versions"); }
inline QString versionAt(int versionId, const QString &tail = QString())
{
    return kSuppliers + QStringLiteral("/price-list-versions/") + QString::number(versionId) + tail;
}
// Supplier 7, whose detail the pages' tests open.
inline const QString kSupplier7 = kSuppliers + QStringLiteral("/7");
inline QString jobOf(const QString &batch) { return QStringLiteral("/api/company/suppliers/imports/") + batch; }
inline QString commitOf(const QString &batch) { return jobOf(batch) + QStringLiteral("/commit"); }

// Two active suppliers: 3 (AMD) with a list of its own currency in lower case
// and one without a currency, and 8 whose default currency is "usd".
inline constexpr char kSupplierRows[] = R"([
    {"id": 3, "display_name": "Ararat Build", "default_currency": "AMD"},
    {"id": 8, "display_name": "", "legal_name": "Caucasus Electric CJSC", "default_currency": "usd"},
    "not a supplier"])";
inline constexpr char kPriceListRows[] = R"([
    {"id": 11, "name": "Retail", "currency": "eur"},
    {"id": 12, "price_list_name": "Seasonal", "currency": ""}])";

inline void serveSuppliers(FakeServer &server)
{
    server.onJson(QStringLiteral("GET"), kSuppliers, envelope(j(kSupplierRows)));
    server.onJson(QStringLiteral("GET"), priceListsOf(3), envelope(j(kPriceListRows)));
    server.onJson(QStringLiteral("GET"), priceListsOf(8), envelope(j(R"([{"id": 81, "name": "Cables", "currency": "USD"}])")));
}

// The data of a preview: batch "B-1", `headers`, `rows` sample rows of cells
// "r<row>c<column>", `errors` row errors (the first a currency mismatch),
// and the server's `suggested` mapping.
inline Json previewData(const QStringList &headers, int rows, int errors, const Json &suggested = Json::object(),
                        const QString &batch = QStringLiteral("B-1"))
{
    Json data = Json::object();
    data["batch_id"] = batch;
    Json h = Json::array();
    for (const QString &header : headers)
        h.push_back(header);
    data["headers"] = h;
    Json sample = Json::array();
    for (int r = 0; r < rows; ++r) {
        Json row = Json::array();
        for (int c = 0; c < headers.size(); ++c)
            row.push_back("r" + std::to_string(r + 1) + "c" + std::to_string(c + 1));
        sample.push_back(row);
    }
    data["rows"] = sample;
    data["suggested_mapping"] = suggested;
    Json list = Json::array();
    for (int e = 0; e < errors; ++e) {
        Json error = Json::object();
        error["error_code"] = e == 0 ? "CURRENCY_MISMATCH" : "INVALID_PRICE";
        error["error_message"] = "problem " + std::to_string(e + 1);
        error["row_number"] = e + 2;
        list.push_back(error);
    }
    data["errors"] = list;
    return data;
}

// A price list 4 of supplier 7 with three versions: a draft (9), the latest
// published one (8, written with a capital) and an older published one (7).
inline constexpr char kPriceList[] = R"({"id": 4, "price_list_name": "Retail", "currency": "AMD"})";
inline constexpr char kVersions[] = R"([
    {"id": 9, "version_number": 3, "status": "draft", "label": "Summer", "items_count": 12},
    {"id": 8, "version_number": 2, "status": "Published", "effective_from": "2026-03-01", "items_count": 2},
    {"id": 7, "version_number": 1, "status": "published", "items_count": 2}])";
inline constexpr char kPriceItems[] = R"([
    {"id": 51, "item_name": "Cable", "supplier_sku": "NYM", "unit_price": 520, "availability": "in_stock"},
    {"id": 52, "catalog_item_name": "Bulb", "price": "85.5", "currency": "USD"}])";

// A CSV file to pick, in a folder that lives as long as the returned object.
struct PickedCsv {
    QTemporaryDir dir;
    QString path;

    PickedCsv() : path(writtenFile(dir, QStringLiteral("prices.csv"), "SKU,Product_Name,Price\nA-1,Cement,3900\n")) {}
};

// Picked image files in a folder of their own, gone with it.
struct PickedPictures {
    QTemporaryDir dir;

    QString add(const QString &name) { return writtenFile(dir, name, "\x89PNG\r\n\x1a\n"); }
};

// A test of the supplier pages.
class SupplierPagesFixture : protected ScreenFixture
{
protected:
    // Signs in as staff with those rights and places the detail of supplier
    // 7, once its `record` has come; null when either fails.
    SupplierDetailScreen *openSupplier(const QStringList &rights, const Json &record)
    {
        if (!signIn(QStringLiteral("staff"), rights))
            return nullptr;
        server->onJson(verbs::GET, kSupplier7, envelope(record));
        auto *screen = place(new SupplierDetailScreen(7, window.get()));
        return taken->waitFor(verbs::GET, kSupplier7, 1) ? screen : nullptr;
    }
};

} // namespace test::suppliers

// The company's products as a paged, searchable list: what the product picker
// of order and request lines searches, and what a products list pages.
#include "demo_collection.h"
#include "demo_seed.h"

#include <optional>

namespace {

struct ProductSeed {
    const char *name;
    const char *sku;
    qint64 categoryId;
    double price;
    std::optional<double> salePrice;
    qint64 stock;
    bool featured;
};

void seedProducts(DemoCollection &products)
{
    const QList<std::pair<qint64, const char *>> categories = {
        {1, "Beverages"}, {2, "Bakery"}, {3, "Dried fruit and sweets"}, {4, "Deli"}, {5, "Kitchenware and souvenirs"}};
    const ProductSeed seeds[] = {
        {"Ararat 10 years cognac, 0.5 l", "ARA-10-050", 1, 18000, 16500, 24, true},
        {"Jermuk mineral water, 0.5 l", "JRM-050", 1, 300, std::nullopt, 310, false},
        {"Pomegranate wine, 0.75 l", "PWN-075", 1, 6500, std::nullopt, 18, true},
        {"Armenian lavash, pack of 5", "LAV-05", 2, 350, std::nullopt, 120, false},
        {"Գաթա ընկույզով (gata with walnuts)", "GAT-WAL", 2, 1200, std::nullopt, 40, false},
        {"Dried apricots, 1 kg", "APR-1000", 3, 4800, 4200, 35, true},
        {"Sujukh with walnuts", "SUJ-WAL", 3, 2500, std::nullopt, 60, false},
        {"Mountain honey, 500 g", "HON-500", 3, 3900, std::nullopt, 22, false},
        {"Basturma, 200 g", "BAS-200", 4, 3200, 2900, 15, false},
        {"Lori cheese, 1 kg", "LOR-1000", 4, 3600, std::nullopt, 0, false},
        {"Copper jazve, 250 ml", "JAZ-250", 5, 7800, std::nullopt, 9, false},
        {"Handwoven cushion cover", "CUS-HW", 5, 14500, 12900, 4, true},
    };
    qint64 id = 101;
    int age = 90;
    for (const ProductSeed &s : seeds) {
        Json p = Json::object();
        p["id"] = id++;
        p["product_name"] = s.name;
        p["sku"] = s.sku;
        p["category_id"] = s.categoryId;
        for (const auto &[categoryId, categoryName] : categories) {
            if (categoryId == s.categoryId)
                p["category_name"] = categoryName;
        }
        p["short_description"] = nullptr;
        p["price"] = s.price;
        p["sale_price"] = s.salePrice ? Json(*s.salePrice) : Json();
        p["currency"] = "AMD";
        p["stock_quantity"] = s.stock;
        p["stock_status"] = s.stock > 0 ? "in_stock" : "out_of_stock";
        p["is_featured"] = s.featured;
        p["is_active"] = true;
        p["primary_image"] = nullptr;
        p["created_by_name"] = "Anna Hakobyan";
        p["created_at"] = daysAgo(age);
        age -= 7;
        products.add(p);
    }
}

bool equalsQuery(const Json &object, const char *key, const QString &wanted)
{
    if (wanted.isEmpty())
        return true;
    const auto it = object.find(key);
    if (it == object.end())
        return false;
    if (it->is_boolean())
        return (wanted == u"true") == it->get<bool>();
    if (it->is_number_integer())
        return QString::number(it->get<qint64>()) == wanted;
    return textOf(object, key) == wanted;
}

} // namespace

void registerCatalogRoutes(DemoServer &server)
{
    DemoCollection &products = server.collection(QStringLiteral("/products"), QString(), QStringLiteral("Product"),
                                                 {DemoVerb::List});
    products.keep = [](const Json &p, const DemoRequest &r) {
        return containsSearch(p, r.queryText("search"), {"product_name", "sku", "category_name"})
               && equalsQuery(p, "category_id", r.queryText("category_id"))
               && equalsQuery(p, "is_active", r.queryText("is_active"))
               && equalsQuery(p, "is_featured", r.queryText("is_featured"));
    };
    seedProducts(products);
}

// The company's catalogue: products as a paged list with search and filters
// (what the product picker of order and request lines searches too), one
// product with its pictures and custom field values, create, edit, delete one
// or many, a CSV export, picture uploads kept in memory and served back, and a
// marketplace listing page with its pictures for the import from a listing.
#include "demo_collection.h"
#include "demo_custom_fields.h"
#include "demo_seed.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <memory>
#include <optional>

namespace {

// Seeded and uploaded pictures both get paths under this prefix. The route that serves them, at
// the end of registerCatalogRoutes, spells the same prefix out in its pattern, so the two must
// change together.
const QString kUploads = QStringLiteral("/uploads/products/");

// One row of the table in seedProducts. The table fills these members by position, so a new or
// moved member means editing each row there. An empty salePrice becomes null in the product, and
// pictures is how many images are drawn for it, with 0 leaving its media list empty.
struct ProductSeed {
    const char *name;
    const char *sku;
    qint64 categoryId;
    double price;
    std::optional<double> salePrice;
    qint64 stock;
    bool featured;
    int pictures;
    const char *origin;
    double weight;
};

// Data that the handlers share. registerCatalogRoutes holds it in a shared pointer and the
// handlers capture that pointer, so it lives on after the function has returned.
struct CatalogState {
    DemoCollection *categories = nullptr;   // the reference list's, served by its own routes
    QHash<QString, std::pair<QByteArray, QByteArray>> files;   // by path: bytes and content type
    // It goes up by one with each stored upload, so two files with the same name still get
    // different paths.
    int nextUpload = 1;
};

// A product picture: a coloured ground with a lighter rounded shape on it.
QByteArray productPicture(qint64 id, int n)
{
    QImage image(320, 320, QImage::Format_RGB32);
    // The hue depends only on the id and the picture number, so a product looks the same after
    // each restart. For id 101 and n 0, 5353 % 360 gives 313; the next picture moves on by 70 to
    // 23. The shape drawn on top is 160 further round the wheel, at 113 for the first picture.
    image.fill(QColor::fromHsv(int((id * 53 + n * 70) % 360), 70, 215));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv(int((id * 53 + n * 70 + 160) % 360), 45, 250));
    // Each further picture starts 12 to the right and is 24 narrower, which keeps the shape
    // centred at 160 while telling the pictures apart: n 2 starts at 94 and is 132 wide.
    painter.drawRoundedRect(QRectF(70 + n * 12, 70, 180 - n * 24, 180), 36, 36);
    painter.end();
    return pngBytes(image);
}

// A stand-in of a marketplace listing page, for the import from a listing:
// what the reading script looks for, and three pictures (one WebP) whose
// absolute addresses the page writes from its own origin.
const char kListingPage[] = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Walnut dining table for six | Olzar</title>
<meta itemprop="priceCurrency" content="USD"></head>
<body style="font-family: sans-serif; margin: 24px">
<h1 itemprop="name">Walnut dining table for six</h1>
<div><span itemprop="price" content="450">$450</span></div>
<div class="loc"><a href="/">40.1833, 44.5126, Yerevan, Kentron</a></div>
<p>Code: AB-1042</p>
<div id="gallery"></div>
<div itemprop="description">Solid walnut with an oiled finish, made in a Dilijan workshop. Seats six; the legs come off for delivery.</div>
<div class="at2"><span class="attr-icon" style="background-image: url(/static/attributes/post/size.png)"></span><p>180×90 cm</p><p>Size</p></div>
<div class="at2"><span class="attr-icon" style="background-image: url(/static/attributes/post/material.png)"></span><p>Walnut</p><p>Material</p></div>
<div class="at2"><span class="attr-icon" style="background-image: url(/static/attributes/post/condition.png)"></span><p>New</p><p>Condition</p></div>
<script>
['room-1.jpg', 'room-2.webp', 'room-3.png'].forEach(function (name, i) {
  var img = document.createElement('img');
  img.setAttribute('data-testid', 'listing-gallery-image-' + i);
  img.setAttribute('src', location.origin + '/olzar/p/' + name);
  img.width = 160;
  document.getElementById('gallery').appendChild(img);
});
</script>
</body></html>
)HTML";

// One picture of the listing: a room-like scene in the listing's colours.
QByteArray listingPicture(int n, const char *format)
{
    QImage image(480, 360, QImage::Format_RGB32);
    // A little grain, as in a photo (a flat picture would shrink to nothing).
    QRandomGenerator grain(quint32(n + 1));
    // The generator is seeded from n and the pixels are visited in a fixed order, so a picture has
    // the same grain on each run. The brightness lies between 225 and 244, and the hue is 30, 110
    // or 190 for the three pictures.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor::fromHsv(30 + n * 80, 40, 225 + int(grain.bounded(20))));
    }
    // Painting starts only after the grain is laid, since the loop sets every pixel and would wipe
    // out whatever was drawn before it.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The darker floor band runs from y 250 down to the bottom edge at 360, in the same hue as the
    // wall.
    painter.fillRect(QRectF(0, 250, 480, 110), QColor::fromHsv(30 + n * 80, 70, 170));
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(60 + n * 40, 60, 140, 110), 10, 10);
    painter.end();
    return imageBytes(image, format);
}

// The pictures are drawn once, at registration, and kept in a map that the handler shares, so a
// request only looks them up.
void serveListing(DemoServer &server)
{
    // The number in the address is not read: each item number gets the same page.
    server.file(QStringLiteral("/item/[0-9]+"), [](const DemoRequest &) {
        return DemoReply::raw(QByteArray(kListingPage), "text/html; charset=utf-8");
    });
    // Only these three: the importer's other guesses (another extension) find nothing.
    auto pictures = std::make_shared<QHash<QString, std::pair<QByteArray, QByteArray>>>();
    // The paths must match the names that the page's script lists, and the format given to
    // listingPicture must agree with the content type beside it.
    pictures->insert(QStringLiteral("/olzar/p/room-1.jpg"), {listingPicture(0, "JPEG"), "image/jpeg"});
    pictures->insert(QStringLiteral("/olzar/p/room-2.webp"), {listingPicture(1, "WEBP"), "image/webp"});
    pictures->insert(QStringLiteral("/olzar/p/room-3.png"), {listingPicture(2, "PNG"), "image/png"});
    server.file(QStringLiteral("/olzar/p/[a-z0-9.-]+"), [pictures](const DemoRequest &r) {
        const auto it = pictures->constFind(r.path);
        if (it == pictures->constEnd())
            return DemoReply::fail(404, QStringLiteral("No such picture"));
        return DemoReply::raw(it->first, it->second);
    });
}

QString categoryName(const CatalogState &state, qint64 id)
{
    // Without a categories collection, or with an id it does not hold, the result is an empty
    // string.
    const Json *category = state.categories ? state.categories->find(id) : nullptr;
    return category ? textOf(*category, "category_name") : QString();
}

// The members a product row derives from others: names, the primary picture, the stock status.
void derive(Json &p, const CatalogState &state, const DemoData &data)
{
    // An id that reads as 0 means no category and gives a null name, while an unknown id gives the
    // empty string from categoryName.
    const qint64 category = models::asInt(models::member(p, "category_id"));
    p["category_name"] = category ? Json(categoryName(state, category)) : Json();
    const DemoUser *assignee = userById(data, models::asInt(models::member(p, "assigned_to")));
    p["assigned_to_name"] = assignee ? Json(models::joinedName(assignee->firstName, assignee->lastName)) : Json();
    Json primary;
    // The first picture with an address serves as a fallback, and one marked primary replaces it.
    // With three pictures and the mark on the second, the first address is taken, then the second,
    // and the third is passed over. If several are marked, the last one wins; without media the
    // result is null.
    for (const Json &m : models::optionalList(p, "media")) {
        if (primary.is_null() || models::asBool(models::member(m, "is_primary")))
            primary = models::member(m, "media_url");
    }
    p["primary_image"] = primary;
    if (models::member(p, "stock_status").is_null())
        p["stock_status"] = models::asInt(models::member(p, "stock_quantity")) > 0 ? "in_stock" : "out_of_stock";
}

// Fills the collection and the picture store together. The users and the categories must be there
// already, because the assignees and the derived names are looked up while each row is built.
void seedProducts(DemoCollection &products, CatalogState &state, const DemoData &data)
{
    const ProductSeed seeds[] = {
        {"Copper jazve set, 3 pieces", "KIT-JAZ-3", 1, 18000, 16500, 24, true, 3, "Armenia", 1.2},
        {"Olive-wood coaster", "KIT-CST-OW", 1, 300, std::nullopt, 310, false, 1, "Armenia", 0.05},
        {"Ceramic pomegranate jug, 1 l", "KIT-JUG-PMG", 1, 6500, std::nullopt, 18, true, 2, "Armenia", 1.3},
        {"Cotton napkin, 40×40", "TXT-NAP-40", 2, 350, std::nullopt, 120, false, 1, "Armenia", 0.04},
        {"Սրբիչ բամբակյա (cotton tea towel)", "TXT-TWL-CT", 2, 1200, std::nullopt, 40, false, 2, "Armenia", 0.1},
        {"Tufa stone candle holder", "DEC-CND-TUF", 3, 4800, 4200, 35, true, 1, "Armenia", 0.8},
        {"Beeswax candles, set of 4", "DEC-CND-BW4", 3, 2500, std::nullopt, 60, false, 0, "Georgia", 0.3},
        {"Ceramic vase, small", "DEC-VAS-S", 3, 3900, std::nullopt, 22, false, 1, "Armenia", 0.7},
        {"Wicker storage basket", "STO-BSK-W", 4, 3200, 2900, 15, false, 1, "Armenia", 0.6},
        {"Oak wall hooks, set of 3", "STO-HK-OAK3", 4, 3600, std::nullopt, 0, false, 0, "Armenia", 0.4},
        {"Espresso cups, set of 2", "GFT-ESP-2", 5, 7800, std::nullopt, 9, false, 2, "Italy", 0.35},
        {"Handwoven cushion cover", "GFT-CUS-HW", 5, 14500, 12900, 4, true, 3, "Armenia", 0.5},
    };
    QList<qint64> assignees;
    for (const DemoUser &u : data.users)
        assignees.append(u.id);
    // The ids run from 101 to 112 and the ages from 90 down to 13 days, so a higher id is also a
    // newer product.
    qint64 id = 101;
    int age = 90;
    int code = 1;
    for (const ProductSeed &s : seeds) {
        Json p = Json::object();
        p["id"] = id;
        p["product_name"] = s.name;
        p["sku"] = s.sku;
        p["category_id"] = s.categoryId;
        p["short_description"] = nullptr;
        // The outer QString turns the joined expression into a real string before it is converted
        // to Json, as Qt can be set to make such a sum a lazy builder type.
        p["full_description"] = QString(QString::fromUtf8(s.name) + QStringLiteral(", from our own suppliers. Kept in stock in Yerevan."));
        p["price"] = s.price;
        p["sale_price"] = s.salePrice ? Json(*s.salePrice) : Json();
        p["currency"] = "AMD";
        p["stock_quantity"] = s.stock;
        p["is_featured"] = s.featured;
        // Only a product that is both out of stock and not featured starts inactive; among the
        // seeds that is the oak wall hooks.
        p["is_active"] = s.stock > 0 || s.featured;
        p["created_by_name"] = "Anna Hakobyan";
        // Ids divisible by 3, such as 102 and 105, stay unassigned so that the filter for nobody
        // has something to find. The rest are spread over the users by remainder: with four users,
        // id 101 goes to index 1. The test for an empty list must come first, or the remainder
        // would divide by zero.
        p["assigned_to"] = assignees.isEmpty() || id % 3 == 0 ? Json() : Json(assignees.at(int(id % assignees.size())));
        Json fields = Json::object();
        fields["origin"] = s.origin;
        fields["weight_kg"] = s.weight;
        // Padded to four digits: the seeds get Au-0001 to Au-0012.
        fields["sku_code"] = QStringLiteral("Au-%1").arg(code++, 4, 10, QLatin1Char('0'));
        p["custom_fields"] = fields;
        Json media = Json::array();
        for (int n = 0; n < s.pictures; ++n) {
            const QString path = kUploads + QStringLiteral("seed-%1-%2.png").arg(id).arg(n);
            // The bytes are stored under the very string that goes into media_url, because the
            // serving route looks a picture up by its whole request path.
            state.files.insert(path, {productPicture(id, n), "image/png"});
            Json m = Json::object();
            m["media_type"] = "image";
            m["media_url"] = path;
            m["thumbnail_url"] = nullptr;
            m["is_primary"] = n == 0;
            m["sort_order"] = n;
            media.push_back(m);
        }
        p["media"] = media;
        p["created_at"] = daysAgo(age);
        age -= 7;
        // Must come after the category, assignee, stock and media are set, since it reads them
        // all, and before the row is handed to the collection.
        derive(p, state, data);
        products.add(p);
        ++id;
    }
}

bool equalsQuery(const Json &object, const char *key, const QString &wanted)
{
    // An empty parameter means the filter was not asked for, so the row passes.
    if (wanted.isEmpty())
        return true;
    const auto it = object.find(key);
    if (it == object.end())
        return false;
    // Only the word true asks for true; any other text that is not empty asks for false.
    if (it->is_boolean())
        return (wanted == u"true") == it->get<bool>();
    // Whole numbers are compared as decimal text, so 3 matches a stored 3 but 03 does not.
    if (it->is_number_integer())
        return QString::number(it->get<qint64>()) == wanted;
    return textOf(object, key) == wanted;
}

// "assigned_to" 0 asks for the products assigned to nobody.
bool assignedAsAsked(const Json &p, const QString &wanted)
{
    if (wanted.isEmpty())
        return true;
    const Json &assigned = models::member(p, "assigned_to");
    // Nobody is stored as null, not as 0, so the 0 in the query needs its own test and cannot go
    // through equalsQuery.
    return wanted == u"0" ? assigned.is_null() : equalsQuery(p, "assigned_to", wanted);
}

QString csvCell(QString text)
{
    // A cell is quoted only when it holds a comma, a quote or a line feed, and quotes inside it
    // are doubled. The name Copper jazve set, 3 pieces is therefore wrapped in quotes and stays
    // one column.
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')))
        text = QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return text;
}

DemoReply exportCsv(const QList<Json> &rows)
{
    QString csv = QStringLiteral("id,product_name,sku,category,price,sale_price,currency,stock_quantity,is_active\n");
    for (const Json &p : rows) {
        // The cells must keep the order of the header line above; the category column takes the
        // derived category_name.
        const QStringList cells{textOf(p, "id"), textOf(p, "product_name"), textOf(p, "sku"), textOf(p, "category_name"),
                                textOf(p, "price"), textOf(p, "sale_price"), textOf(p, "currency"),
                                textOf(p, "stock_quantity"), models::asBool(models::member(p, "is_active")) ? QStringLiteral("1")
                                                                                                    : QStringLiteral("0")};
        QStringList quoted;
        for (const QString &cell : cells)
            quoted.append(csvCell(cell));
        csv += quoted.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return DemoReply::raw(csv.toUtf8(), "text/csv; charset=utf-8", QStringLiteral("products-export.csv"));
}

} // namespace

// The handlers keep references to the server, its data and the products collection, so these must
// outlive them. The categories collection has to be registered before this call, because it is
// looked up once here and the pointer is kept.
void registerCatalogRoutes(DemoServer &server)
{
    serveListing(server);
    auto state = std::make_shared<CatalogState>();
    state->categories = server.findCollection(QStringLiteral("/products/categories"));
    DemoData &data = server.data();
    DemoCollection &products = server.collection(QStringLiteral("/products"), QString(), QStringLiteral("Product"));
    products.label = QStringLiteral("products");
    products.rights[DemoVerb::Create] = QStringLiteral("products.create");
    products.rights[DemoVerb::Update] = QStringLiteral("products.edit");
    products.rights[DemoVerb::Delete] = QStringLiteral("products.delete");
    // Shared by the list and the CSV export, so both apply the same filters. A row must pass every
    // condition. Searching by category works because derive stores category_name in the row
    // itself.
    const auto keep = [](const Json &p, const DemoRequest &r) {
        return containsSearch(p, r.queryText("search"), {"product_name", "sku", "category_name"})
               && equalsQuery(p, "category_id", r.queryText("category_id"))
               && equalsQuery(p, "is_active", r.queryText("is_active"))
               && equalsQuery(p, "is_featured", r.queryText("is_featured"))
               && assignedAsAsked(p, r.queryText("assigned_to"));
    };
    products.keep = keep;
    products.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        // A SKU of 64 characters passes and one of 65 is refused. Other verbs skip the check.
        if ((verb == DemoVerb::Create || verb == DemoVerb::Update) && textOf(r.body, "sku").size() > 64)
            return DemoReply::fail(422, QStringLiteral("The SKU is too long"), QStringLiteral("validation_error"));
        return std::nullopt;
    };
    products.write = [&server, state, &data](Json &row, const DemoRequest &r, bool) {
        // Copied before the body is merged in, because the merge overwrites custom_fields and
        // issueAutonumberCodes needs the earlier values as well as the new ones.
        const Json stored = models::member(row, "custom_fields");
        // A merge by top-level key: members missing from the body keep their stored value, while
        // custom_fields and media are replaced whole. The id is left out so that a body cannot
        // renumber a row.
        for (auto it = r.body.begin(); it != r.body.end(); ++it) {
            if (it.key() != "id")
                row[it.key()] = it.value();
        }
        if (row.contains("custom_fields")) {
            // An autonumber that fills the name (or SKU) leaves it empty in the body.
            const IssuedCodes issued = issueAutonumberCodes(server, QStringLiteral("product"), row["custom_fields"], stored);
            // A name that was typed in wins over the issued code; one made only of spaces counts
            // as empty.
            if (!issued.fillName.isEmpty() && textOf(row, "product_name").trimmed().isEmpty())
                row["product_name"] = issued.fillName;
            if (!issued.fillSku.isEmpty() && textOf(row, "sku").trimmed().isEmpty())
                row["sku"] = issued.fillSku;
        }
        // Runs last, so that names and the primary picture follow the merged values and replace
        // whatever the body sent for them.
        derive(row, *state, data);
    };
    seedProducts(products, *state, data);

    server.route(QStringLiteral("POST"), QStringLiteral("/products/bulk-delete"), [&products](const DemoRequest &r) {
        // This route is separate from the collection's own delete, so it checks the same right by
        // hand.
        if (!r.allows(QStringLiteral("products.delete")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to delete products"));
        int deleted = 0;
        for (const Json &id : models::optionalList(r.body, "ids")) {
            // Only removals that removeRow confirms are counted, so the number can be lower than
            // the count of ids sent.
            if (products.removeRow(models::asInt(id), r))
                ++deleted;
        }
        Json envelope = Json::object();
        envelope["deleted"] = deleted;
        return DemoReply::okWith(envelope);
    });

    server.route(QStringLiteral("GET"), QStringLiteral("/products/export"), [&products, keep](const DemoRequest &r) {
        return exportCsv(products.where([&r, keep](const Json &p) { return keep(p, r); }));
    });

    server.route(QStringLiteral("POST"), QStringLiteral("/products/upload-media"), [state](const DemoRequest &r) {
        Json stored = Json::array();
        for (const DemoFile &file : r.files) {
            // The text after the last dot, in lower case, so Photo.JPG gives jpg. A name without a
            // dot comes back whole and normally fails the test below.
            QString extension = file.fileName.section(QLatin1Char('.'), -1).toLower();
            if (!QStringList{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                             QStringLiteral("webp")}.contains(extension))
                return DemoReply::fail(422, QStringLiteral("Only pictures can be uploaded"));
            // The path is built from the counter and the checked extension, not from the client's
            // file name, so it fits the pattern of the serving route whatever the file was called.
            // A first upload of Photo.JPG becomes up-1.jpg.
            const QString path = kUploads + QStringLiteral("up-%1.%2").arg(state->nextUpload++).arg(extension);
            // The content type sent with the file is kept; only when it is empty is one made from
            // the extension, such as image/png.
            state->files.insert(path, {file.bytes, file.contentType.isEmpty() ? QByteArray("image/" + extension.toUtf8())
                                                                              : file.contentType});
            Json entry = Json::object();
            entry["url"] = path;
            entry["file_name"] = file.fileName;
            stored.push_back(entry);
        }
        // One entry per file, in the order sent; a request without files gets an empty array.
        return DemoReply::ok(stored);
    });

    // Serves seeded and uploaded pictures alike. The pattern only limits the characters of a name;
    // the lookup by full path decides whether the picture exists.
    server.file(QStringLiteral("/uploads/products/[A-Za-z0-9._-]+"), [state](const DemoRequest &r) {
        const auto it = state->files.constFind(r.path);
        if (it == state->files.constEnd())
            return DemoReply::fail(404, QStringLiteral("No such picture"));
        return DemoReply::raw(it->first, it->second);
    });

    // The company's choice of product fields: stock status hidden everywhere, a few columns kept out of the list.
    Json hidden = Json::array();
    hidden.push_back("stock_status");
    Json listHidden = Json::array();
    for (const char *key : {"sale_price", "currency", "stock_quantity", "featured", "short_description",
                            "full_description", "created_by"})
        listHidden.push_back(key);
    // These settings only name the fields to hide. The rows built here still carry them, and
    // derive goes on filling stock_status.
    data.companySettings["product_hidden_fields"] = hidden;
    data.companySettings["product_list_hidden_fields"] = listHidden;
}

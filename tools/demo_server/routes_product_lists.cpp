// The reference lists: product categories (with their product counts), tags,
// contact statuses and lead sources; and the AI image edit of product
// pictures, which charges a quarter credit an image until the company's small
// allowance runs out.
#include "demo_collection.h"
#include "demo_seed.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QUrl>
#include <memory>

namespace {

using namespace demo_method;
// The pattern of the file route in serveImageEdit spells out the same folder, so the two have to
// change together or the finished pictures can't be fetched.
const QString kEdits = QStringLiteral("/uploads/ai-edits/");
constexpr double kEditCost = 0.25;
// At 0.25 an image, 2.0 pays for eight edits and the ninth is refused. Both numbers are exact in
// binary, so repeated subtraction ends at exactly 0.
constexpr double kAllowance = 2.0;

// The one state behind both image routes: the POST route writes it and the file route reads it. It
// lives in memory, so a restart brings back the full allowance and drops the pictures.
struct EditState {
    double creditsLeft = kAllowance;
    QHash<QString, QByteArray> files;   // by path, PNG bytes
    int next = 1;
};

Json row(std::initializer_list<std::pair<const char *, Json>> members)
{
    Json r = Json::object();
    for (const auto &[key, value] : members)
        r[key] = value;
    return r;
}

void seedCategories(DemoCollection &categories)
{
    const std::pair<const char *, const char *> seeds[] = {
        {"Kitchenware", "Copper, ceramics and wood for the kitchen"},
        {"Textiles", "Napkins, towels and tablecloths"},
        {"Decor", "Candles, vases and tufa stone"},
        {"Storage", "Baskets, hooks and shelves"},
        {"Gifts and souvenirs", ""},
    };
    int sort = 1;
    // The order of the seeds is the order shown: sort runs from 1 for Kitchenware to 5 for the
    // gifts, and the list sorts by that field.
    for (const auto &[name, description] : seeds)
        categories.add(row({{"category_name", name}, {"parent_id", nullptr}, {"description", description},
                            {"image_url", ""}, {"sort_order", sort++}, {"is_active", true}}));
}

void seedTags(DemoCollection &tags)
{
    const std::tuple<const char *, const char *, const char *, int, bool> seeds[] = {
        {"Bestseller", "#EF4444", "Sells out every week", 7, true},
        {"New arrival", "#3B82F6", "", 3, true},
        {"Gift idea", "#8B5CF6", "Good for presents to take abroad", 5, true},
        {"Handmade", "#22C55E", "", 4, true},
        {"Seasonal", "#F59E0B", "Summer and holiday goods", 2, false},
    };
    for (const auto &[name, color, description, usage, active] : seeds) {
        // "New arrival" becomes "new-arrival". The write hook of the tags builds slugs in the same
        // way, so a change here belongs there too.
        QString slug = QString::fromUtf8(name).toLower();
        slug.replace(u' ', u'-');
        tags.add(row({{"tag_name", name}, {"tag_slug", slug}, {"color", color}, {"description", description},
                      {"usage_count", usage}, {"is_active", active}}));
    }
}

// The "edited" picture: the original (when the demo serves it) warmed and
// brightened, with a small sparkle in its corner.
QByteArray editedCopy(DemoServer &server, const QString &imageUrl)
{
    DemoRequest get;
    get.method = GET;
    // Keeping just the path drops host and query, so a full address is also answered by this
    // server and nothing is fetched over the network.
    get.path = QUrl(imageUrl).path();
    const DemoReply original = server.answer(get);
    QImage image;
    if (!original.bytes.isEmpty())
        image.loadFromData(original.bytes);
    // Reached both when the reply had no bytes and when the bytes were not a readable picture. The
    // grey square gives the edit something to paint on either way.
    if (image.isNull()) {
        image = QImage(320, 320, QImage::Format_RGB32);
        image.fill(QColor::fromRgb(0xE5E7EB));
    }
    // QPainter can't draw on palette images, so every picture is brought to 32 bits first. The
    // alpha channel of a transparent original is kept.
    image = image.convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(image.rect(), QColor(255, 170, 60, 60));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 220));
    // A tenth of the width, but at least 16 pixels. For a width of 320 the side is 32, the left
    // edge is 268.8 and the top 19.2, which leaves 19.2 pixels free on the right as well.
    const qreal side = qMax(16, image.width() / 10);
    painter.drawEllipse(QRectF(image.width() - side * 1.6, side * 0.6, side, side));
    // Painting has to be finished before the image is encoded.
    painter.end();
    return pngBytes(image);
}

void serveImageEdit(DemoServer &server)
{
    // Both handlers hold a copy of this pointer, so the state lives as long as either route does.
    // The server is captured by reference and has to outlive them.
    auto state = std::make_shared<EditState>();
    server.route(QStringLiteral("POST"), QStringLiteral("/products/image-edit"), [state, &server](const DemoRequest &r) {
        const QString imageUrl = textOf(r.body, "image_url").trimmed();
        // Checked before the credits, so an incomplete request gets 422 even when the allowance is
        // used up, and it costs nothing.
        if (imageUrl.isEmpty() || textOf(r.body, "prompt").trimmed().isEmpty())
            return DemoReply::fail(422, QStringLiteral("An image and an instruction are needed"), QStringLiteral("validation_error"));
        if (state->creditsLeft < kEditCost) {
            DemoReply refusal = DemoReply::fail(403, QStringLiteral("Your AI credits have run out"), QStringLiteral("NO_CREDITS"));
            refusal.body["reason"] = "no_credits";
            return refusal;
        }
        state->creditsLeft -= kEditCost;
        // The counter goes up with each edit and is not reset, so an earlier picture is not
        // overwritten. The first is 1.png.
        const QString path = kEdits + QString::number(state->next++) + QStringLiteral(".png");
        state->files.insert(path, editedCopy(server, imageUrl));
        Json data = Json::object();
        data["url"] = path;
        data["credits"] = kEditCost;
        return DemoReply::ok(data);
    });
    server.file(QStringLiteral("/uploads/ai-edits/[0-9]+\\.png"), [state](const DemoRequest &r) {
        // The pattern lets any digits through, but only the exact stored path is found: "01.png"
        // matches the pattern and still gets 404.
        const auto it = state->files.constFind(r.path);
        if (it == state->files.constEnd())
            return DemoReply::fail(404, QStringLiteral("No such picture"));
        return DemoReply::raw(*it, "image/png");
    });
}

// A list of its own under path + "/all", every row in one reply.
void serveAll(DemoServer &server, DemoCollection &collection)
{
    // The condition accepts every row, so the reply is built from the whole collection. The
    // collection is captured by reference and has to live as long as the route.
    server.route(GET, collection.path() + QStringLiteral("/all"),
                 [&collection](const DemoRequest &r) { return collection.listReply(r, collection.where([](const Json &) { return true; })); });
}

} // namespace

void registerProductListsRoutes(DemoServer &server)
{
    const QList<DemoVerb> changes = {DemoVerb::Create, DemoVerb::Update, DemoVerb::Delete};

    DemoCollection &categories = server.collection(QStringLiteral("/products/categories"), QString(), QStringLiteral("Category"));
    categories.paged = false;
    categories.label = QStringLiteral("categories");
    for (const DemoVerb verb : changes)
        categories.rights[verb] = QStringLiteral("products.categories.manage");
    // The request is ignored, so the list stays in sort_order, ascending, whatever sorting the
    // query asks for.
    categories.order = [](DemoCollection::Rows &rows, const DemoRequest &) { DemoCollection::sortRows(rows, QStringLiteral("sort_order"), true); };
    // The count is worked out at each listing and put on a copy, so it follows the products and is
    // not stored with the category. The products are looked up by path on each call, and without
    // that collection the count is 0.
    categories.presentListed = [&server](const Json &c, const DemoRequest &) {
        Json shown = c;
        const DemoCollection *products = server.findCollection(QStringLiteral("/products"));
        const qint64 id = models::asInt(models::member(c, "id"));
        shown["products_count"] = products ? products->where([id](const Json &p) {
            return models::asInt(models::member(p, "category_id")) == id;
        }).size() : 0;
        return shown;
    };
    seedCategories(categories);

    DemoCollection &tags = server.collection(QStringLiteral("/tags"), QString(), QStringLiteral("Tag"));
    tags.paged = false;
    tags.label = QStringLiteral("tags");
    for (const DemoVerb verb : changes)
        tags.rights[verb] = QStringLiteral("products.tags.manage");
    tags.keep = [](const Json &t, const DemoRequest &r) { return containsSearch(t, r.queryText("search"), {"tag_name", "tag_slug", "description"}); };
    // Copies the body's fields over the tag, all but the id. The slug is then rebuilt from the
    // name, so a renamed tag gets a new slug and a tag_slug in the body has no effect. For a new
    // tag the usage count and the active flag are set last and win over the body.
    tags.write = [](Json &t, const DemoRequest &r, bool creating) {
        for (auto it = r.body.begin(); it != r.body.end(); ++it) {
            if (it.key() != "id")
                t[it.key()] = it.value();
        }
        QString slug = textOf(t, "tag_name").trimmed().toLower();
        slug.replace(u' ', u'-');
        t["tag_slug"] = slug;
        if (creating) {
            t["usage_count"] = 0;
            t["is_active"] = true;
        }
    };
    seedTags(tags);

    // The verbs passed here leave List out, because serveAll answers the list under "/all". The
    // lead sources below are set up in the same way.
    DemoCollection &statuses = server.collection(QStringLiteral("/contacts/statuses"), QStringLiteral("contact_statuses"),
                                                 QStringLiteral("Status"), changes);
    statuses.paged = false;
    statuses.label = QStringLiteral("statuses");
    int sort = 1;
    // Each status is taken by value, so the added fields don't reach the server's shared data. The
    // first status, with sort_order 1, is the default one.
    for (Json s : server.data().contactStatuses) {
        s["sort_order"] = sort;
        s["is_default"] = sort == 1;
        ++sort;
        statuses.add(s);
    }
    serveAll(server, statuses);

    DemoCollection &sources = server.collection(QStringLiteral("/contacts/lead-sources"), QStringLiteral("lead_sources"),
                                                QStringLiteral("Lead source"), changes);
    sources.paged = false;
    sources.label = QStringLiteral("lead sources");
    for (const auto &[name, description] : {std::pair{"Website", "The contact form on kelo.am"}, std::pair{"Instagram", ""},
                                            std::pair{"Facebook", ""}, std::pair{"Referral", "Sent by a customer"},
                                            std::pair{"Expo Yerevan", "The spring trade fair"}, std::pair{"Phone call", ""}})
        sources.add(row({{"source_name", name}, {"description", description}}));
    serveAll(server, sources);

    serveImageEdit(server);
}

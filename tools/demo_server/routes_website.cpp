// The company's hand-built website: a home page, a published and a draft
// page, the address it is served at (a path name on this server, where the
// published pages can be opened), and a template library of two categories
// whose templates bring their pages and painted screenshots.
#include "demo_collection.h"
#include "demo_seed.h"
#include "demo_server.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <memory>
#include <optional>

// Named, not anonymous: the routes files share one unity batch.
namespace website_demo {

struct SeedPage {
    const char *title;
    const char *slug;
    bool home;
    bool published;
    int changedDaysAgo;
    const char *text;
};

const SeedPage kPages[] = {
    {"Ararat Home Goods", "home", true, true, 3,
     "Furniture, textiles and kitchenware for Armenian homes since 2009. Visit our showroom on Tigran Mets avenue."},
    {"About us", "about-us", false, true, 12,
     "A family business from Yerevan: three showrooms, our own workshop and delivery all over Armenia."},
    {"Spring sale", "spring-sale", false, false, 1,
     "Up to 30% off garden furniture and linen until the end of April."},
};

struct TemplatePageSeed {
    const char *slug;
    const char *en;
    const char *hy;
    const char *ru;
};

struct TemplateSeed {
    const char *category;
    const char *id;
    const char *en;
    const char *hy;
    const char *ru;
    const char *color;
    bool ownPicture;   // false: the card has none, the preview reads the library's picture
    QList<TemplatePageSeed> pages;
};

const TemplatePageSeed kHome{"home", "Home", "Գլխավոր", "Главная"};
const TemplatePageSeed kAbout{"about", "About", "Մեր մասին", "О нас"};
const TemplatePageSeed kContact{"contact", "Contact", "Կապ", "Контакты"};
const TemplatePageSeed kServices{"services", "Services", "Ծառայություններ", "Услуги"};
const TemplatePageSeed kCatalog{"catalog", "Catalog", "Կատալոգ", "Каталог"};
const TemplatePageSeed kDelivery{"delivery", "Delivery", "Առաքում", "Доставка"};

const QList<TemplateSeed> &templates()
{
    static const QList<TemplateSeed> seeds = {
        {"business", "consulting", "Consulting firm", "Խորհրդատվական ընկերություն", "Консалтинговая компания", "#2563EB",
         true, {kHome, kServices, kAbout, kContact}},
        {"business", "law-office", "Law office", "Փաստաբանական գրասենյակ", "Юридическая контора", "#0F766E", false,
         {kHome, kServices, kContact}},
        {"shop", "home-goods", "Home goods store", "Տնային ապրանքների խանութ", "Магазин товаров для дома", "#D97706", true,
         {kHome, kCatalog, kDelivery, kAbout, kContact}},
        {"shop", "boutique", "Boutique", "Բուտիկ", "Бутик", "#DB2777", true, {kCatalog, kAbout, kContact}},
    };
    return seeds;
}

Json categories()
{
    Json rows = Json::array();
    Json business = Json::object();
    business["id"] = "business";
    business["name_en"] = "Business";
    business["name_hy"] = "Բիզնես";
    business["name_ru"] = "Бизнес";
    business["color"] = "#2563EB";
    rows.push_back(business);
    Json shop = Json::object();
    shop["id"] = "shop";
    shop["name_en"] = "Online shop";
    shop["name_hy"] = "Առցանց խանութ";
    shop["name_ru"] = "Интернет-магазин";
    shop["color"] = "#10B981";
    rows.push_back(shop);
    return rows;
}

QString picturePath(const TemplateSeed &seed)
{
    return QStringLiteral("/website-templates/") + QLatin1String(seed.category) + u'/' + QLatin1String(seed.id)
           + QStringLiteral("/preview.jpg");
}

Json templateRow(const TemplateSeed &seed)
{
    Json row = Json::object();
    row["id"] = seed.id;
    row["category"] = seed.category;
    row["name_en"] = seed.en;
    row["name_hy"] = seed.hy;
    row["name_ru"] = seed.ru;
    row["preview_image"] = seed.ownPicture ? Json(picturePath(seed)) : Json();
    row["preview_color"] = seed.color;
    row["page_count"] = seed.pages.size();
    return row;
}

Json templateDetail(const TemplateSeed &seed)
{
    Json detail = templateRow(seed);
    Json pages = Json::array();
    for (const TemplatePageSeed &page : seed.pages) {
        Json row = Json::object();
        row["slug"] = page.slug;
        row["is_home"] = std::string(page.slug) == "home";
        row["title_en"] = page.en;
        row["title_hy"] = page.hy;
        row["title_ru"] = page.ru;
        pages.push_back(row);
    }
    detail["pages"] = pages;
    return detail;
}

const TemplateSeed *findTemplate(const QString &category, const QString &id)
{
    for (const TemplateSeed &seed : templates()) {
        if (category == QLatin1String(seed.category) && id == QLatin1String(seed.id))
            return &seed;
    }
    return nullptr;
}

// A website drawn in blocks (no text: the server has no fonts): a bar, a hero
// in the template's colour, lines of text and a row of cards, a footer.
QByteArray screenshot(const TemplateSeed &seed)
{
    const QColor color(QString::fromLatin1(seed.color));
    QImage image(900, 1500, QImage::Format_RGB32);
    image.fill(QColor(0xF8, 0xFA, 0xFC));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.fillRect(QRect(0, 0, 900, 70), Qt::white);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(40, 20, 130, 30), 8, 8);
    p.setBrush(QColor(0xCB, 0xD5, 0xE1));
    for (int i = 0; i < int(seed.pages.size()); ++i)
        p.drawRoundedRect(QRectF(480 + i * 82, 30, 64, 12), 6, 6);
    QLinearGradient hero(0, 70, 900, 520);
    hero.setColorAt(0, color);
    hero.setColorAt(1, color.darker(140));
    p.fillRect(QRect(0, 70, 900, 450), hero);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(QRectF(80, 200, 460, 44), 10, 10);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawRoundedRect(QRectF(80, 270, 380, 18), 9, 9);
    p.drawRoundedRect(QRectF(80, 300, 320, 18), 9, 9);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(80, 360, 170, 50), 25, 25);
    p.setBrush(QColor(0xCB, 0xD5, 0xE1));
    for (int line = 0; line < 5; ++line)
        p.drawRoundedRect(QRectF(80, 590 + line * 34, line == 4 ? 420 : 740, 16), 8, 8);
    for (int card = 0; card < 3; ++card) {
        const QRectF box(80 + card * 255, 820, 230, 300);
        p.setBrush(Qt::white);
        p.drawRoundedRect(box, 16, 16);
        p.setBrush(color.lighter(150));
        p.drawRoundedRect(QRectF(box.left(), box.top(), box.width(), 150), 16, 16);
        p.setBrush(QColor(0xCB, 0xD5, 0xE1));
        p.drawRoundedRect(QRectF(box.left() + 20, box.top() + 180, 150, 14), 7, 7);
        p.drawRoundedRect(QRectF(box.left() + 20, box.top() + 210, 190, 12), 6, 6);
        p.drawRoundedRect(QRectF(box.left() + 20, box.top() + 236, 120, 12), 6, 6);
    }
    p.fillRect(QRect(0, 1260, 900, 240), QColor(0x0F, 0x17, 0x2A));
    p.setBrush(QColor(0x33, 0x41, 0x55));
    for (int column = 0; column < 3; ++column) {
        for (int line = 0; line < 4; ++line)
            p.drawRoundedRect(QRectF(80 + column * 260, 1310 + line * 30, 150, 12), 6, 6);
    }
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// What the site shows of a published page: its title and text, as plain HTML.
QByteArray publicPage(const Json &page)
{
    const QString title = textOf(page, "title").toHtmlEscaped();
    const QString text = textOf(page, "content").toHtmlEscaped();
    const QString html = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                        "<body style=\"font-family: sans-serif; max-width: 720px; margin: 48px auto\">"
                                        "<h1>%1</h1><p>%2</p></body></html>")
                             .arg(title, text);
    return html.toUtf8();
}

struct SiteState {
    DemoCollection *pages = nullptr;
    Json domain = Json::object();
    QHash<QString, QByteArray> pictures;   // by path, painted on first use
};

std::optional<DemoReply> refusedAddress(const QString &domain, const QString &context)
{
    static const QRegularExpression domainPattern(QStringLiteral("^([a-z0-9-]+\\.)+[a-z]{2,}$"));
    static const QRegularExpression contextPattern(QStringLiteral("^[a-z0-9-]+$"));
    if (!domain.isEmpty() && !domainPattern.match(domain.toLower()).hasMatch())
        return DemoReply::fail(422, QStringLiteral("The domain name is not valid"), QStringLiteral("DOMAIN_INVALID"));
    if (!context.isEmpty() && !contextPattern.match(context).hasMatch())
        return DemoReply::fail(422, QStringLiteral("A context name is made of small letters, digits and dashes"));
    if (domain.endsWith(QStringLiteral("kelo.am")))
        return DemoReply::fail(422, QStringLiteral("This domain belongs to the service"), QStringLiteral("DOMAIN_RESERVED"));
    return std::nullopt;
}

} // namespace website_demo

void registerWebsiteRoutes(DemoServer &server)
{
    using namespace website_demo;
    auto state = std::make_shared<SiteState>();

    DemoCollection &pages = server.collection(QStringLiteral("/website/pages"), QStringLiteral("pages"), QStringLiteral("Page"));
    pages.paged = false;
    pages.label = QStringLiteral("pages");
    pages.write = [](Json &row, const DemoRequest &r, bool creating) {
        for (auto it = r.body.begin(); r.body.is_object() && it != r.body.end(); ++it) {
            if (it.key() != "id")
                row[it.key()] = it.value();
        }
        if (creating)
            row["created_at"] = nowText();
        row["updated_at"] = nowText();
    };
    for (const SeedPage &seed : kPages) {
        Json row = Json::object();
        row["title"] = seed.title;
        row["slug"] = seed.slug;
        row["is_home"] = seed.home;
        row["is_published"] = seed.published;
        row["content"] = seed.text;
        row["created_at"] = daysAgo(60 + seed.changedDaysAgo);
        row["updated_at"] = daysAgo(seed.changedDaysAgo);
        pages.add(row);
    }
    state->pages = &pages;
    state->domain["domain_name"] = "";
    state->domain["context_name"] = "ararat-home";
    state->domain["is_active"] = true;

    server.route(QStringLiteral("GET"), QStringLiteral("/website/domain"), [state](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("pages.view")) && !r.allows(QStringLiteral("pages.edit")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to view the website"));
        return DemoReply::ok(state->domain);
    });
    server.route(QStringLiteral("PUT"), QStringLiteral("/website/domain"), [state](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("pages.edit")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to edit the website"));
        const QString domain = textOf(r.body, "domain_name").trimmed();
        const QString context = textOf(r.body, "context_name").trimmed();
        if (const std::optional<DemoReply> refusal = refusedAddress(domain, context))
            return *refusal;
        state->domain["domain_name"] = domain;
        state->domain["context_name"] = context;
        state->domain["is_active"] = models::asBool(models::member(r.body, "is_active"));
        return DemoReply::ok(state->domain);
    });

    // ---- The template library
    server.route(QStringLiteral("GET"), QStringLiteral("/website/templates/categories"),
                 [](const DemoRequest &) { return DemoReply::ok(categories()); });
    server.route(QStringLiteral("GET"), QStringLiteral("/website/templates"), [](const DemoRequest &) {
        Json rows = Json::array();
        for (const TemplateSeed &seed : templates())
            rows.push_back(templateRow(seed));
        return DemoReply::ok(rows);
    });
    const QString one = QStringLiteral("/website/templates/([a-z-]+)/([a-z-]+)");
    server.route(QStringLiteral("GET"), one, [](const DemoRequest &r) {
        const TemplateSeed *seed = findTemplate(r.match.captured(1), r.match.captured(2));
        return seed ? DemoReply::ok(templateDetail(*seed)) : DemoReply::fail(404, QStringLiteral("No such template"));
    });
    server.route(QStringLiteral("POST"), one + QStringLiteral("/import"), [state](const DemoRequest &r) {
        const TemplateSeed *seed = findTemplate(r.match.captured(1), r.match.captured(2));
        if (!seed)
            return DemoReply::fail(404, QStringLiteral("No such template"));
        if (!r.allows(QStringLiteral("pages.create")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to create pages"));
        const bool clear = models::asBool(models::member(r.body, "clear_existing"));
        if (clear && !r.allows(QStringLiteral("pages.delete")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to delete pages"));
        if (clear) {
            QList<qint64> ids;
            for (const Json &row : state->pages->rows())
                ids.append(models::asInt(models::member(row, "id")));
            for (const qint64 id : ids)
                state->pages->removeRow(id, r);
        }
        bool haveHome = !state->pages->where([](const Json &row) { return models::asBool(models::member(row, "is_home")); }).isEmpty();
        int made = 0;
        for (const TemplatePageSeed &page : seed->pages) {
            const bool home = std::string(page.slug) == "home" && !haveHome;
            haveHome = haveHome || home;
            QString slug = QString::fromLatin1(page.slug);
            // A slug the site has already gets the template's name after it.
            if (!state->pages->where([&slug](const Json &row) { return textOf(row, "slug") == slug; }).isEmpty())
                slug += u'-' + QLatin1String(seed->id);
            Json row = Json::object();
            row["title"] = page.en;
            row["slug"] = slug;
            row["is_home"] = home;
            row["is_published"] = false;
            row["content"] = std::string(seed->en) + " — " + page.en;
            row["created_at"] = nowText();
            row["updated_at"] = nowText();
            state->pages->add(row);
            ++made;
        }
        Json result = Json::object();
        result["imported"] = made;
        return DemoReply::ok(result);
    });
    server.file(QStringLiteral("/website-templates/([a-z-]+)/([a-z-]+)/preview\\.jpg"), [state](const DemoRequest &r) {
        const TemplateSeed *seed = findTemplate(r.match.captured(1), r.match.captured(2));
        if (!seed)
            return DemoReply::fail(404, QStringLiteral("No such picture"));
        const QString path = picturePath(*seed);
        if (!state->pictures.contains(path))
            state->pictures.insert(path, screenshot(*seed));
        return DemoReply::raw(state->pictures.value(path), "image/jpeg");
    });

    // ---- The site itself, at "/<context name>" and "/<context name>/<slug>" (published pages only)
    server.file(QStringLiteral("/([a-z0-9-]+)(?:/([A-Za-z0-9-]*))?"), [state](const DemoRequest &r) {
        const QString context = textOf(state->domain, "context_name");
        const bool served = models::asBool(models::member(state->domain, "is_active"));
        if (context.isEmpty() || r.match.captured(1) != context || !served)
            return DemoReply::fail(404, QStringLiteral("Not found"));
        const QString slug = r.match.captured(2);
        const QList<Json> found = state->pages->where([&slug](const Json &row) {
            return models::asBool(models::member(row, "is_published"))
                   && (slug.isEmpty() ? models::asBool(models::member(row, "is_home")) : textOf(row, "slug") == slug);
        });
        if (found.isEmpty())
            return DemoReply::fail(404, QStringLiteral("This page is not published"));
        return DemoReply::raw(publicPage(found.first()), "text/html; charset=utf-8");
    });
}

// The company's hand-built website: a home page showing the catalogue, a
// published and a draft page, each with its code and the last version saved
// before, the company's global style, the address it is served at (a path
// name on this server, where the published pages can be opened), the public
// products widget the pages embed, the assistant that writes a page after a
// few polls, and a template library of two categories whose templates bring
// their pages and painted screenshots.
#include "demo_collection.h"
#include "demo_products_widget.h"
#include "demo_seed.h"
#include "demo_server.h"
#include "models/page_editor.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <memory>
#include <optional>

// Named, not anonymous: the routes files share one unity batch.
namespace website_demo {

// A seed is plain pointers to string literals. The registration loop below turns each one into a
// row of the pages collection and an earlier version for the history.
struct SeedPage {
    const char *title;
    const char *slug;
    bool home;
    bool published;
    // Three dates are counted from this: the last change is this many days ago, the creation 60
    // days before that, and the earlier version 4 days before the last change. With 3 the page was
    // changed 3 days ago, created 63 days ago, and its kept version was saved 7 days ago.
    int changedDaysAgo;
    const char *text;
    const char *picture;    // the library's file the page shows, by its name
    const char *html;       // "{picture}" stands for that file's address
    const char *css;
    const char *js;
    const char *products;   // the products display as stored, a JSON text; null for none
    const char *description;
    const char *keywords;
};

// The seeds go straight into the collection, past the checks of the create route, so their slugs
// have to differ from each other here and just one page should be the home page.
const SeedPage kPages[] = {
    {"Ararat Home Goods", "home", true, true, 3,
     "Furniture, textiles and kitchenware for Armenian homes since 2009. Visit our showroom on Tigran Mets avenue.",
     "store-front-abovyan.jpg",
     "<header class=\"hero\">\n  <img src=\"{picture}\" alt=\"Our store on Abovyan street\">\n"
     "  <div class=\"hero-text\">\n    <h1>Ararat Home Goods</h1>\n"
     "    <p>Furniture, textiles and kitchenware for Armenian homes since 2009.</p>\n"
     "    <a class=\"button\" href=\"#products-section\">See the catalogue</a>\n  </div>\n</header>\n"
     "<section class=\"intro\">\n  <h2>From our shelves</h2>\n"
     "  <p>Copper, ceramics, textiles and small furniture from our own workshops, delivered all over Armenia.</p>\n</section>\n"
     "<div id=\"products-section\"></div>\n<footer>Tigran Mets avenue 12, Yerevan &middot; +374 10 123456</footer>",
     ".hero { position: relative; color: white; }\n.hero img { width: 100%; height: 320px; object-fit: cover; display: block; }\n"
     ".hero-text { position: absolute; inset: auto 0 0 0; padding: 32px 40px; background: linear-gradient(transparent, rgba(0,0,0,.6)); }\n"
     ".hero h1 { margin: 0 0 8px; font-size: 40px; }\n.button { display: inline-block; margin-top: 12px; padding: 10px 20px; "
     "border-radius: 999px; background: var(--brand); color: white; text-decoration: none; }\n"
     ".intro, #products-section { max-width: 1040px; margin: 0 auto; padding: 0 24px; }\n"
     "footer { margin-top: 48px; padding: 24px; text-align: center; color: #78716c; }",
     "document.querySelectorAll('a.button').forEach(function (a) {\n  a.addEventListener('click', function (e) {\n"
     "    e.preventDefault();\n    document.getElementById('products-section').scrollIntoView({behavior: 'smooth'});\n  });\n});",
     R"({"enabled": true, "layout": "grid", "category_id": null, "limit": 8, "sort": "newest", "featured_only": false,
         "show_search": true, "show_price": true})",
     "Furniture, textiles and kitchenware in Yerevan", "home goods, yerevan, furniture"},
    {"About us", "about-us", false, true, 12,
     "A family business from Yerevan: three showrooms, our own workshop and delivery all over Armenia.",
     "team-photo-2026.png",
     "<main class=\"page\">\n  <h1>About us</h1>\n"
     "  <p>A family business from Yerevan: three showrooms, our own workshop and delivery all over Armenia.</p>\n"
     "  <img src=\"{picture}\" alt=\"The team\">\n"
     "  <p>We choose every piece ourselves and stand behind it for five years.</p>\n</main>",
     ".page { max-width: 760px; margin: 48px auto; padding: 0 24px; }\n.page img { width: 100%; border-radius: 16px; }",
     "", nullptr, "Who we are", "about, family business"},
    {"Spring sale", "spring-sale", false, false, 1, "Up to 30% off garden furniture and linen until the end of April.",
     "spring-sale-banner.jpg",
     "<section class=\"sale\">\n  <img src=\"{picture}\" alt=\"Spring sale\">\n  <h1>Spring sale</h1>\n"
     "  <p>Up to 30% off garden furniture and linen until the end of April.</p>\n</section>\n<div id=\"products-section\"></div>",
     ".sale { text-align: center; padding: 24px; }\n.sale img { max-width: 100%; border-radius: 16px; }",
     "var grid = document.getElementById('products-grid');\nif (grid) grid.innerHTML = '';",
     R"({"enabled": true, "layout": "carousel", "limit": 6, "sort": "price_desc", "featured_only": true})",
     "", "sale, spring"},
};

// A page's slug also decides whether it is a home page: the code compares it with "home" and there
// is no flag for it.
struct TemplatePageSeed {
    const char *slug;
    const char *en;
    const char *hy;
    const char *ru;
};

// Category and id together are the key a template is found by, and both become parts of its
// addresses. The routes accept small letters and dashes there, so an id with a digit could not be
// reached.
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

// The pages several templates share. Their slugs repeat between templates, which is why the import
// has to deal with slugs the site already has.
const TemplatePageSeed kHome{"home", "Home", "Գլխավոր", "Главная"};
const TemplatePageSeed kAbout{"about", "About", "Մեր մասին", "О нас"};
const TemplatePageSeed kContact{"contact", "Contact", "Կապ", "Контакты"};
const TemplatePageSeed kServices{"services", "Services", "Ծառայություններ", "Услуги"};
const TemplatePageSeed kCatalog{"catalog", "Catalog", "Կատալոգ", "Каталог"};
const TemplatePageSeed kDelivery{"delivery", "Delivery", "Առաքում", "Доставка"};

// The list is built on the first call and lives until the program ends, so references and pointers
// to its items stay valid between requests.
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

// The ids here must be the same words as the category field of the template seeds, since nothing
// else ties a template to its category.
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

// Gives for example "/website-templates/shop/boutique/preview.jpg". The same text is the address
// in the template's row and the key of the painted pictures, and it has to keep fitting the
// pattern of the picture route at the end.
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
    // A template without its own picture answers null here, not an empty text, while its colour is
    // sent either way.
    row["preview_image"] = seed.ownPicture ? Json(picturePath(seed)) : Json();
    row["preview_color"] = seed.color;
    row["page_count"] = seed.pages.size();
    return row;
}

// The detail is the list's row with the pages added, so a field added to templateRow appears in
// both answers.
Json templateDetail(const TemplateSeed &seed)
{
    Json detail = templateRow(seed);
    Json pages = Json::array();
    for (const TemplatePageSeed &page : seed.pages) {
        Json row = Json::object();
        row["slug"] = page.slug;
        // The slug is a char pointer, and a bare == would compare addresses. Making a std::string
        // of it compares the letters.
        row["is_home"] = std::string(page.slug) == "home";
        row["title_en"] = page.en;
        row["title_hy"] = page.hy;
        row["title_ru"] = page.ru;
        pages.push_back(row);
    }
    detail["pages"] = pages;
    return detail;
}

// Both parts must match. The pointer leads into the static list, so callers may keep it but do not
// own it; null means there is no such template, and each caller turns that into a 404.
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
    // A new QImage holds undefined pixels, so the whole sheet is filled with the page's background
    // before anything is drawn.
    QImage image(900, 1500, QImage::Format_RGB32);
    image.fill(QColor(0xF8, 0xFA, 0xFC));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Without this the rounded blocks would get an outline from the default pen. The fillRect
    // calls take their own colour and use neither pen nor brush.
    p.setPen(Qt::NoPen);
    p.fillRect(QRect(0, 0, 900, 70), Qt::white);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(40, 20, 130, 30), 8, 8);
    p.setBrush(QColor(0xCB, 0xD5, 0xE1));
    // One menu block for each page of the template, 64 wide at a step of 82. Five pages end at 480
    // + 4 * 82 + 64 = 872, inside the 900 of the image; a sixth would run over the edge.
    for (int i = 0; i < int(seed.pages.size()); ++i)
        p.drawRoundedRect(QRectF(480 + i * 82, 30, 64, 12), 6, 6);
    // The gradient runs from the hero's top left corner to its bottom right one: the hero starts
    // at 70 and is 450 high, hence 520. Moving the hero means changing both places.
    QLinearGradient hero(0, 70, 900, 520);
    hero.setColorAt(0, color);
    hero.setColorAt(1, color.darker(140));
    p.fillRect(QRect(0, 70, 900, 450), hero);
    // Partly transparent white lets the hero's colour through, so the heading looks stronger than
    // the two lines under it.
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(QRectF(80, 200, 460, 44), 10, 10);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawRoundedRect(QRectF(80, 270, 380, 18), 9, 9);
    p.drawRoundedRect(QRectF(80, 300, 320, 18), 9, 9);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(80, 360, 170, 50), 25, 25);
    p.setBrush(QColor(0xCB, 0xD5, 0xE1));
    // The fifth line is shorter, as the end of a paragraph would be. The lines start at 590, 624,
    // 658, 692 and 726.
    for (int line = 0; line < 5; ++line)
        p.drawRoundedRect(QRectF(80, 590 + line * 34, line == 4 ? 420 : 740, 16), 8, 8);
    for (int card = 0; card < 3; ++card) {
        // Cards 230 wide at a step of 255 start at 80, 335 and 590, and the last ends at 820, the
        // same right edge as the long text lines (80 + 740).
        const QRectF box(80 + card * 255, 820, 230, 300);
        p.setBrush(Qt::white);
        p.drawRoundedRect(box, 16, 16);
        p.setBrush(color.lighter(150));
        // The card's picture covers its upper 150 of 300, drawn over the white box with the same
        // corner radius so that the top corners coincide.
        p.drawRoundedRect(QRectF(box.left(), box.top(), box.width(), 150), 16, 16);
        p.setBrush(QColor(0xCB, 0xD5, 0xE1));
        p.drawRoundedRect(QRectF(box.left() + 20, box.top() + 180, 150, 14), 7, 7);
        p.drawRoundedRect(QRectF(box.left() + 20, box.top() + 210, 190, 12), 6, 6);
        p.drawRoundedRect(QRectF(box.left() + 20, box.top() + 236, 120, 12), 6, 6);
    }
    // The footer fills the sheet to its end: 1260 + 240 is the image's height of 1500.
    p.fillRect(QRect(0, 1260, 900, 240), QColor(0x0F, 0x17, 0x2A));
    p.setBrush(QColor(0x33, 0x41, 0x55));
    for (int column = 0; column < 3; ++column) {
        for (int line = 0; line < 4; ++line)
            p.drawRoundedRect(QRectF(80 + column * 260, 1310 + line * 30, 150, 12), 6, 6);
    }
    // The painting is closed before the image is encoded, so no active painter is left on it when
    // it is read.
    p.end();
    return imageBytes(image, "JPG", 85);
}

// What the website remembers between requests, all of it in memory. One instance is shared by the
// handlers of registerWebsiteRoutes, and a change made through one route is seen by the others at
// the next request.
struct SiteState {
    // Not owned, and null until the registration sets it. The handlers use it without a check, so
    // it has to be set before the first request comes.
    DemoCollection *pages = nullptr;
    Json domain = Json::object();
    Json style = Json::object();
    QHash<qint64, Json> versions;   // the last version saved before, by page
    // A finished job is not taken out, so asking again after the end gives the same result.
    QHash<QString, std::pair<Json, int>> jobs;   // the assistant's result by job, with its queries so far
    // Grows with each job and is never reused, which keeps the job names apart: job-1, job-2 and
    // so on.
    int nextJob = 1;
    // A picture depends on its template seed alone and the seeds do not change while the server
    // runs, so an entry never goes stale.
    QHash<QString, QByteArray> pictures;   // by path, painted on first use
};

// What the site shows of a published page: its own code in the company's
// style, or for a page without code its title and text, as plain HTML.
QByteArray publicPage(const SiteState &state, const Json &page)
{
    const PageDetail detail = PageDetail::fromJson(page);
    // Code of nothing but spaces counts as none. Pages imported from a template have no code at
    // first and take the plain way below.
    if (!detail.htmlCode.trimmed().isEmpty()) {
        website::PreviewParts parts;
        parts.style = GlobalStyle::fromJson(state.style);
        parts.css = detail.cssCode;
        parts.html = detail.htmlCode;
        parts.js = detail.jsCode;
        // The parts get product settings only when the page has some; otherwise the value stays
        // empty, as for a page stored with null.
        parts.productSettings = detail.products ? website::productSettingsBody(*detail.products) : std::nullopt;
        parts.companySlug = textOf(state.domain, "context_name");
        return website::buildPreviewDoc(parts).toUtf8();
    }
    // Title and text are typed by users and land inside markup, so both are escaped. Without that,
    // a "<" in a title would be read as a tag.
    const QString title = textOf(page, "title").toHtmlEscaped();
    const QString text = textOf(page, "content").toHtmlEscaped();
    // Both values go into one arg call, which replaces the marks in a single pass: a title holding
    // "%2" stays as it is and is not filled with the text. The first mark is used twice, for the
    // window title and the heading.
    const QString html = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                        "<body style=\"font-family: sans-serif; max-width: 720px; margin: 48px auto\">"
                                        "<h1>%1</h1><p>%2</p></body></html>")
                             .arg(title, text);
    return html.toUtf8();
}

// The last version of a page as the history answers it: when and by whom it was saved, and the page then.
Json versionOf(const Json &page, const QString &savedAt, const QString &firstName, const QString &lastName)
{
    // The page is kept whole under "page". The restore route reads it from there, and the history
    // route removes it from its answer, so the key must stay the same in all three places.
    Json version = Json::object();
    version["saved_at"] = savedAt;
    version["saved_by_first_name"] = firstName;
    version["saved_by_last_name"] = lastName;
    version["page"] = page;
    return version;
}

// What the assistant writes: for a new page a hero of the instruction, the
// chosen pictures and the catalogue, with a style of its own; for a page with
// code a banner of the instruction over the code it had.
Json assistantResult(const Json &job)
{
    const QString prompt = textOf(job, "user_prompt").trimmed();
    const QString summary = textOf(job, "media_summary");
    const QString shown = (prompt.isEmpty() ? QStringLiteral("Our new page") : prompt).toHtmlEscaped();
    // Reads one picture from each line of the summary, as in "- /files/a.jpg (a (1).jpg)": the
    // address is "/files/a.jpg" and the name "a (1).jpg", because the greedy group runs to the
    // last bracket of the line. The multiline option makes ^ and $ hold at every line; lines of
    // another shape are skipped.
    static const QRegularExpression fileLine(QStringLiteral("^- (\\S+) \\((.*)\\)$"), QRegularExpression::MultilineOption);
    QString gallery;
    for (auto it = fileLine.globalMatch(summary); it.hasNext();) {
        const QRegularExpressionMatch line = it.next();
        gallery += QStringLiteral("    <img src=\"%1\" alt=\"%2\">\n").arg(line.captured(1).toHtmlEscaped(), line.captured(2).toHtmlEscaped());
    }
    const Json &current = models::member(job, "current_code");
    Json result = Json::object();
    // A change works on the code sent with the request, not on the stored page. It puts the banner
    // first and its rule last, leaves the script alone and brings no global style, so a second
    // change adds a second banner above the first.
    if (textOf(job, "mode") == u"modify") {
        result["html"] = QString(QStringLiteral("<section class=\"ai-note\"><p>%1</p></section>\n").arg(shown) + textOf(current, "html"));
        result["css"] = QString(textOf(current, "css") + QStringLiteral("\n.ai-note { padding: 16px 24px; background: #ecfeff; color: #155e75; }"));
        result["js"] = textOf(current, "js");
        return result;
    }
    // Any other mode builds a new page. The gallery's wrapper is written only when at least one
    // picture was found, so an empty summary leaves no empty box.
    result["html"] = QString(QStringLiteral("<section class=\"ai-hero\">\n  <h1>%1</h1>\n  <p>Made with the KELO assistant.</p>\n</section>\n")
                         .arg(shown)
                     + (gallery.isEmpty() ? QString() : QStringLiteral("<div class=\"ai-gallery\">\n") + gallery + QStringLiteral("</div>\n"))
                     + QStringLiteral("<div id=\"products-section\"></div>"));
    result["css"] = ".ai-hero { padding: 64px 24px; text-align: center; background: var(--brand); color: white; }\n"
                    ".ai-gallery { display: grid; grid-template-columns: repeat(auto-fill, minmax(220px, 1fr)); gap: 12px; "
                    "padding: 24px; }\n.ai-gallery img { width: 100%; border-radius: 12px; }\n"
                    "#products-section { max-width: 1040px; margin: 0 auto; padding: 0 24px; }";
    // The style is only proposed in the result: the company's own style stays as it was until it
    // is saved through its own route. It defines the --brand colour that the hero's rule above
    // uses.
    Json style = Json::object();
    style["fonts_import"] = "";
    style["variables"] = ":root { --brand: #0F766E; --ink: #134E4A; --paper: #F0FDFA; }";
    style["css_code"] = "body { margin: 0; font-family: 'Noto Sans', Arial, sans-serif; color: var(--ink); background: var(--paper); }";
    result["global_style"] = style;
    return result;
}

// Gives the refusal to answer with, or nothing when the address may be stored. An empty domain or
// context name passes, and the checks go from the shape of the names to who holds the domain.
std::optional<DemoReply> refusedAddress(const QString &domain, const QString &context)
{
    // One or more parts each ending in a dot, then at least two letters: "shop.example.am" fits,
    // "example" and "example.a1" do not. The domain is compared in small letters, so capitals are
    // accepted there, while a context name with capitals is refused.
    static const QRegularExpression domainPattern(QStringLiteral("^([a-z0-9-]+\\.)+[a-z]{2,}$"));
    static const QRegularExpression contextPattern(QStringLiteral("^[a-z0-9-]+$"));
    if (!domain.isEmpty() && !domainPattern.match(domain.toLower()).hasMatch())
        return DemoReply::fail(422, QStringLiteral("The domain name is not valid"), QStringLiteral("DOMAIN_INVALID"));
    if (!context.isEmpty() && !contextPattern.match(context).hasMatch())
        return DemoReply::fail(422, QStringLiteral("A context name is made of small letters, digits and dashes"));
    const QString lower = domain.toLower();
    // The service's own names are refused together with everything under them. The dot put in
    // front matters: a longer name that merely ends in the same letters is not a subdomain and
    // passes.
    for (const QString &own : {QStringLiteral("kelo.am"), QStringLiteral("kelo.example")}) {
        if (lower == own || lower.endsWith(u'.' + own))
            return DemoReply::fail(422, QStringLiteral("This domain belongs to the service"), QStringLiteral("DOMAIN_RESERVED"));
    }
    // Sites of other companies on the service.
    for (const QString &other : {QStringLiteral("yerevan-rugs.am"), QStringLiteral("shop.am")}) {
        // Unlike the names above, these are compared whole, so a subdomain of one of them is not
        // refused here.
        if (lower == other)
            return DemoReply::fail(409, QStringLiteral("This domain is used by another company"), QStringLiteral("DOMAIN_TAKEN"));
    }
    return std::nullopt;
}

} // namespace website_demo

// Called once the media files, products and users are in place: picture addresses and the authors
// of earlier versions are read here, and the products collection is looked up here. Where one is
// lacking, the pages get empty picture addresses, the versions no author and the widget an empty
// catalogue.
void registerWebsiteRoutes(DemoServer &server)
{
    using namespace website_demo;
    // The handlers hold copies of this pointer, so the state lives on after this function returns,
    // for as long as the handlers do.
    auto state = std::make_shared<SiteState>();

    // Before the collection's own: a new page's id comes at the top of the reply too.
    server.route(QStringLiteral("POST"), QStringLiteral("/website/pages"), [state](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("pages.create")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to create pages"));
        if (textOf(r.body, "title").trimmed().isEmpty())
            return DemoReply::fail(422, QStringLiteral("A page needs a title"));
        const QString slug = textOf(r.body, "slug").trimmed();
        // The slug is the page's public address, so two pages may not share one. The comparison is
        // exact, so capitals make a different slug.
        if (!state->pages->where([&slug](const Json &row) { return textOf(row, "slug") == slug; }).isEmpty())
            return DemoReply::fail(422, QStringLiteral("Another page has this address"), QStringLiteral("SLUG_TAKEN"));
        const DemoReply stored = state->pages->store(r, nullptr);
        Json envelope = Json::object();
        envelope["id"] = stored.body["data"]["id"];
        envelope["data"] = stored.body["data"];
        return DemoReply::okWith(envelope);
    });
    DemoCollection &pages = server.collection(QStringLiteral("/website/pages"), QStringLiteral("pages"), QStringLiteral("Page"));
    pages.paged = false;
    pages.label = QStringLiteral("pages");
    // Runs for a new row and for a change to an old one. The version has to be taken before the
    // loop below writes into the row, or the history would hold the new page. A save without
    // "html_code", such as one that only publishes the page, leaves the kept version alone.
    pages.write = [state](Json &row, const DemoRequest &r, bool creating) {
        // A save of the page's code keeps the version it replaces.
        if (!creating && r.body.is_object() && r.body.contains("html_code"))
            state->versions.insert(models::asInt(models::member(row, "id")),
                                   versionOf(row, nowText(), r.user ? r.user->firstName : QString(),
                                             r.user ? r.user->lastName : QString()));
        // Only the fields sent are written and the others keep their values. The id is passed
        // over, so a body cannot turn the row into another page.
        for (auto it = r.body.begin(); r.body.is_object() && it != r.body.end(); ++it) {
            if (it.key() != "id")
                row[it.key()] = it.value();
        }
        // The dates are set after the body's fields, so a date sent by the client does not
        // survive.
        if (creating)
            row["created_at"] = nowText();
        row["updated_at"] = nowText();
    };
    const DemoCollection *library = server.findCollection(QStringLiteral("/media"));
    // An unknown name or a server without a media library gives an empty address; the page is
    // still seeded, with an empty picture source.
    const auto pictureUrl = [library](const char *name) {
        const DemoCollection::Rows found = library ? library->where([name](const Json &m) {
            return textOf(m, "original_name") == QLatin1String(name);
        }) : DemoCollection::Rows();
        return found.isEmpty() ? QString() : textOf(found.first(), "file_url");
    };
    for (const SeedPage &seed : kPages) {
        Json row = Json::object();
        row["title"] = seed.title;
        row["slug"] = seed.slug;
        row["is_home"] = seed.home;
        row["is_published"] = seed.published;
        row["content"] = seed.text;
        row["meta_description"] = seed.description;
        row["meta_keywords"] = seed.keywords;
        row["html_code"] = QString::fromUtf8(seed.html).replace(QStringLiteral("{picture}"), pictureUrl(seed.picture));
        row["css_code"] = seed.css;
        row["js_code"] = seed.js;
        // The settings are stored as a JSON text, not as an object, and null where the seed has
        // none.
        row["product_settings"] = seed.products ? Json(seed.products) : Json();
        row["created_at"] = daysAgo(60 + seed.changedDaysAgo);
        row["updated_at"] = daysAgo(seed.changedDaysAgo);
        // The row is read back from the collection because the id, needed below as the key of the
        // version, is given there.
        const Json stored = pages.add(row);
        // The version before the last change: another title, no catalogue yet.
        Json before = stored;
        // The earlier version is a copy of the stored page with two fields changed. Restoring
        // "About us", which has no product settings anyway, therefore changes only its title to
        // "About us (draft)".
        before["title"] = QString(QString::fromUtf8(seed.title) + QStringLiteral(" (draft)"));
        before["product_settings"] = Json();
        // The first user stands as the author of the earlier versions; with no users the names
        // stay empty.
        const DemoUser *author = server.data().users.isEmpty() ? nullptr : &server.data().users.first();
        state->versions.insert(models::asInt(models::member(stored, "id")),
                               versionOf(before, daysAgo(seed.changedDaysAgo + 4), author ? author->firstName : QString(),
                                         author ? author->lastName : QString()));
    }
    // From here on the handlers can reach the pages, including the create route registered above,
    // which reads this pointer only when a request comes. It relies on the collection keeping its
    // place in the server.
    state->pages = &pages;
    // No domain of its own at first: the site is served at "/ararat-home", and its second page at
    // "/ararat-home/about-us".
    state->domain["domain_name"] = "";
    state->domain["context_name"] = "ararat-home";
    state->domain["is_active"] = true;
    state->style["fonts_import"] = "";
    state->style["variables"] = ":root { --brand: #B45309; --ink: #1C1917; --paper: #FFFBEB; }";
    state->style["css_code"] = "body { margin: 0; font-family: 'Noto Sans', Arial, sans-serif; color: var(--ink); "
                               "background: var(--paper); }\na { color: var(--brand); }";

    // ---- The editor: the global style, the last version, the assistant
    server.route(QStringLiteral("GET"), QStringLiteral("/website/style"),
                 [state](const DemoRequest &) { return DemoReply::ok(state->style); });
    server.route(QStringLiteral("PUT"), QStringLiteral("/website/style"), [state](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("pages.edit")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to edit the website"));
        // All three fields are written on each save, so a client has to send the whole style, not
        // just the part it changed. Other keys in the body are ignored.
        for (const char *key : {"fonts_import", "variables", "css_code"})
            state->style[key] = textOf(r.body, key);
        return DemoReply::ok(state->style);
    });
    // The first group is the page's id. Routes that add a group of their own find it as the second
    // one.
    const QString onePage = QStringLiteral("/website/pages/(\\d+)");
    server.route(QStringLiteral("GET"), onePage + QStringLiteral("/history"), [state](const DemoRequest &r) {
        const auto found = state->versions.constFind(r.capturedId());
        // A page without an earlier version is a normal case here and answers null; only the
        // restore treats it as an error.
        if (found == state->versions.constEnd())
            return DemoReply::ok(Json());
        // A copy, because the page is cut out of the answer while the stored version must keep it
        // for a restore.
        Json shown = *found;
        shown.erase("page");
        return DemoReply::ok(shown);
    });
    server.route(QStringLiteral("POST"), onePage + QStringLiteral("/history/restore"), [state](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("pages.edit")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to edit pages"));
        Json *page = state->pages->find(r.capturedId());
        const auto found = state->versions.constFind(r.capturedId());
        // Both have to be there. Versions are kept apart from the pages, so one can remain after
        // its page has been deleted, for example by an import that clears the site.
        if (!page || found == state->versions.constEnd())
            return DemoReply::fail(404, QStringLiteral("This page has no earlier version"));
        const Json &before = (*found)["page"];
        // Neither "is_published" nor "content" is among these, so a restore does not put a page
        // online or take it off. It writes into the row directly, not through the write function
        // above, so the kept version stays and a second restore brings back the same one.
        for (const char *key : {"title", "slug", "meta_description", "meta_keywords", "html_code", "css_code", "js_code",
                                "is_home", "product_settings"}) {
            // A field the version does not have keeps its present value on the page.
            if (before.contains(key))
                (*page)[key] = before[key];
        }
        (*page)["updated_at"] = nowText();
        return DemoReply::ok(*page);
    });
    server.route(QStringLiteral("POST"), onePage + QStringLiteral("/ai-generate"), [state](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("pages.edit")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to edit pages"));
        if (!state->pages->find(r.capturedId()))
            return DemoReply::fail(404, QStringLiteral("No such page"));
        const QString job = QStringLiteral("job-%1").arg(state->nextJob++);
        // The result is worked out at once from the request and only held back by the count of
        // queries. The page itself is not touched: the editor gets the code and has to save it.
        state->jobs.insert(job, {assistantResult(r.body), 0});
        Json envelope = Json::object();
        envelope["job_id"] = job;
        envelope["status"] = "queued";
        return DemoReply::okWith(envelope);
    });
    // The job is done at its third query; before that it says how long it has run.
    server.route(QStringLiteral("GET"), onePage + QStringLiteral("/ai-generate/([A-Za-z0-9-]+)"), [state](const DemoRequest &r) {
        // The job's name is the second group, after the page's id. The iterator is a changing one
        // because the count is raised in place.
        const auto found = state->jobs.find(r.match.captured(2));
        if (found == state->jobs.end())
            return DemoReply::fail(404, QStringLiteral("No such job"));
        // The first query answers 2 seconds, the second 4, and the third and later ones bring the
        // result.
        const int polls = ++found->second;
        Json envelope = Json::object();
        if (polls < 3) {
            envelope["status"] = "running";
            envelope["elapsed_seconds"] = polls * 2;
        } else {
            envelope["status"] = "done";
            envelope["data"] = found->first;
        }
        return DemoReply::okWith(envelope);
    });

    // ---- The products widget the pages embed, drawing the catalogue
    server.file(QStringLiteral("/widgets/products\\.css"),
                [](const DemoRequest &) { return DemoReply::raw(products_widget::style(), "text/css; charset=utf-8"); });
    // May be null when there are no products; the script is then built over an empty list. The
    // rows are read at each request, so a changed product shows the next time the script is
    // loaded.
    const DemoCollection *catalogue = server.findCollection(QStringLiteral("/products"));
    server.file(QStringLiteral("/widgets/products\\.js"), [catalogue](const DemoRequest &) {
        return DemoReply::raw(products_widget::script(catalogue ? catalogue->rows() : Json::array()),
                              "text/javascript; charset=utf-8");
    });

    server.route(QStringLiteral("GET"), QStringLiteral("/website/domain"), [state](const DemoRequest &r) {
        // Any one of the four rights is enough, to view or to edit either kind of site; the
        // refusal comes only when all are missing.
        if (!r.allows(QStringLiteral("pages.view")) && !r.allows(QStringLiteral("pages.edit"))
            && !r.allows(QStringLiteral("dynamic_website.view")) && !r.allows(QStringLiteral("dynamic_website.edit")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to view the website"));
        return DemoReply::ok(state->domain);
    });
    server.route(QStringLiteral("PUT"), QStringLiteral("/website/domain"), [state](const DemoRequest &r) {
        // The ready-made site's editor keeps the same address.
        if (!r.allows(QStringLiteral("pages.edit")) && !r.allows(QStringLiteral("dynamic_website.edit")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to edit the website"));
        const QString domain = textOf(r.body, "domain_name").trimmed();
        const QString context = textOf(r.body, "context_name").trimmed();
        // The check stands before the first write, so a refused address leaves the old one fully
        // in place. It gets the trimmed names, the same ones that are stored.
        if (const std::optional<DemoReply> refusal = refusedAddress(domain, context))
            return *refusal;
        state->domain["domain_name"] = domain;
        // The public pages compare with this name at each request, so the site moves at once and
        // its former address answers 404. An empty name takes the site off altogether.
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
    // Category and id as two parts of the path, so the one-part "categories" address above does
    // not fit this pattern.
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
        // Clearing needs the right to delete on top of the right to create. Both are checked
        // before anything is removed, so a refused import changes nothing.
        if (clear && !r.allows(QStringLiteral("pages.delete")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to delete pages"));
        if (clear) {
            // The ids are gathered first because removing a row changes the very list the loop
            // would be walking through.
            QList<qint64> ids;
            for (const Json &row : state->pages->rows())
                ids.append(models::asInt(models::member(row, "id")));
            for (const qint64 id : ids)
                state->pages->removeRow(id, r);
        }
        // Looked up after the clearing, so a cleared site counts as having no home page and can
        // take the template's.
        bool haveHome = !state->pages->where([](const Json &row) { return models::asBool(models::member(row, "is_home")); }).isEmpty();
        int made = 0;
        for (const TemplatePageSeed &page : seed->pages) {
            // The template's home page becomes the site's only where there is none. Importing
            // "consulting" into the seeded site gives a page "home-consulting" that is not the
            // home page; after clearing, the same page is "home" and is the home page.
            const bool home = std::string(page.slug) == "home" && !haveHome;
            haveHome = haveHome || home;
            QString slug = QString::fromLatin1(page.slug);
            // A slug the site has already gets the template's name after it.
            if (!state->pages->where([&slug](const Json &row) { return textOf(row, "slug") == slug; }).isEmpty())
                slug += u'-' + QLatin1String(seed->id);
            // The row gets the English title and a short text but no code. The history has nothing
            // for it until its code is first saved.
            Json row = Json::object();
            row["title"] = page.en;
            row["slug"] = slug;
            row["is_home"] = home;
            // Imported pages start as drafts and stay out of the public site until someone
            // publishes them.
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
        // Painted at the first request and kept. A template whose row names no picture still gets
        // one here when its address is asked for.
        if (!state->pictures.contains(path))
            state->pictures.insert(path, screenshot(*seed));
        return DemoReply::raw(state->pictures.value(path), "image/jpeg");
    });

    // ---- The site itself, at "/<context name>" and "/<context name>/<slug>" (published pages only)
    server.file(QStringLiteral("/([a-z0-9-]+)(?:/([A-Za-z0-9-]*))?"), [state](const DemoRequest &r) {
        // Address and switch are read anew for each request. The pattern fits many short paths, so
        // a first part other than the company's context name is answered with 404 here.
        const QString context = textOf(state->domain, "context_name");
        const bool served = models::asBool(models::member(state->domain, "is_active"));
        if (context.isEmpty() || r.match.captured(1) != context || !served)
            return DemoReply::fail(404, QStringLiteral("Not found"));
        // Empty for both "/ararat-home" and "/ararat-home/", and the home page is then looked up
        // by its flag. With a slug the page is found by that, so the seeded home page also opens
        // at "/ararat-home/home".
        const QString slug = r.match.captured(2);
        const QList<Json> found = state->pages->where([&slug](const Json &row) {
            return models::asBool(models::member(row, "is_published"))
                   && (slug.isEmpty() ? models::asBool(models::member(row, "is_home")) : textOf(row, "slug") == slug);
        });
        // A draft and a slug that does not exist get the same answer: "spring-sale" is refused
        // like an unknown page until it is published.
        if (found.isEmpty())
            return DemoReply::fail(404, QStringLiteral("This page is not published"));
        return DemoReply::raw(publicPage(*state, found.first()), "text/html; charset=utf-8");
    });
}

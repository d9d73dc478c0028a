// The company's ready-made website: its settings (in Armenian and English,
// every section filled, the address read from the hand-built site's own
// route), four themes, the free images (painted, served under /stock/), the
// icons of the "why choose us" cards, and each page rendered from what is
// stored with the theme and colours the editor asks for.
#include "demo_collection.h"
#include "demo_pictures.h"
#include "demo_seed.h"

#include "utils/json.h"

#include <QHash>
#include <QUrl>
#include <memory>

using namespace models;

// Named, not anonymous: the folder compiles as one unit.
namespace dynamic_site_demo {

// Builds the website's state once, at registration, by parsing two JSON texts and painting the
// pictures, then answers the routes from memory. The handlers share that state through shared
// pointers, so what PUT stores is what the next settings request and the next preview read. A
// preview goes through renderPage, which lets the query override theme and colours for that one
// answer without storing anything. Pictures are kept under the same path that the settings and the
// image list hand out, so a request's path is the lookup key.
struct SiteState {
    Json settings = Json::object();
    QHash<QString, QByteArray> images;   // by path
};

// Parsed at registration, so it has to stay valid JSON. Texts shown to visitors are objects keyed
// by language code, the shape inLanguage() reads. "theme" must be an id from kThemes, and the
// /stock/ paths must exist in kStock, or the preview loses its colours and the pictures answer
// 404.
const char *const kSettings = R"({
  "is_enabled": true, "theme": "aurora", "primary_color": null, "accent_color": "#f59e0b",
  "logo_url": "/stock/logo.png",
  "config": {
    "languages": ["hy", "en"], "default_language": "hy",
    "favicon_url": "/stock/logo.png", "seo_og_image": "/stock/storefront.jpg", "hero_image_url": "/stock/storefront.jpg",
    "animations": true,
    "layout": {"width": "boxed", "content_width": 1140, "hero_style": "split", "hero_height": "normal", "corners": "theme"},
    "products": {"limit": 12, "inquiry_mode": "order", "show_search": true, "show_price": true, "featured_only": false},
    "popup": {"enabled": true, "button_url": "/ararat-home/products", "delay": 5, "frequency": "once",
              "title": {"hy": "Գարնանային զեղչեր", "en": "Spring sale"},
              "text": {"hy": "Բոլոր գորգերը՝ 20% զեղչով մինչև ապրիլի 30-ը։", "en": "Every rug 20% off until April 30."},
              "button_label": {"hy": "Դիտել", "en": "Shop now"}},
    "contact": {"phone": "+374 10 555 123", "email": "hello@ararat-home.am",
                "map_embed": "https://www.google.com/maps/embed?pb=!1m14!1m8!1m3!1d3048.4!2d44.5126!3d40.1792"},
    "analytics": {"ga_id": "G-4KX7Q2M9PL", "fb_pixel": ""},
    "social": {"facebook": "https://facebook.com/ararathome", "instagram": "https://instagram.com/ararat.home",
               "telegram": "https://t.me/ararathome"},
    "content": {
      "site_name": {"hy": "Արարատ Տնային Ապրանքներ", "en": "Ararat Home Goods"},
      "tagline": {"hy": "Ձեռագործ գորգեր և տնային իրեր Երևանից", "en": "Handmade rugs and homeware from Yerevan"},
      "hero_title": {"hy": "Ջերմություն ձեր տան համար", "en": "Warmth for your home"},
      "hero_subtitle": {"hy": "Ավանդական արհեստ, ժամանակակից ձևավորում", "en": "Traditional craft, modern design"},
      "about": {"hy": "2009 թվականից մենք աշխատում ենք հայ վարպետների հետ։", "en": "Since 2009 we have worked with Armenian makers."},
      "contact_intro": {"hy": "Գրեք կամ զանգահարեք մեզ", "en": "Write or call us"},
      "address": {"hy": "Երևան, Աբովյան 12", "en": "12 Abovyan St, Yerevan"},
      "footer_text": {"hy": "© Արարատ Տնային Ապրանքներ", "en": "© Ararat Home Goods"}},
    "custom_labels": {"products_nav": {"en": "Shop"}, "services_title": {"en": "Why Ararat"}},
    "features": {"products": true, "about": true, "contact": true, "auth": false, "services": true, "stats": true,
                 "gallery": true, "faq": true, "inquiries": true, "newsletter": true, "callback": false,
                 "favorites": false, "cart": true},
    "links": [{"label": {"hy": "Բլոգ", "en": "Blog"}, "url": "https://blog.ararat-home.am"}],
    "services": [
      {"icon": "truck", "title": {"hy": "Առաքում", "en": "Delivery"}, "text": {"hy": "Երևանում՝ նույն օրը", "en": "Same day in Yerevan"}},
      {"icon": "shield", "title": {"hy": "Երաշխիք", "en": "Warranty"}, "text": {"hy": "Երկու տարի", "en": "Two years on every rug"}},
      {"icon": "heart", "title": {"hy": "Ձեռագործ", "en": "Handmade"}, "text": {"hy": "Տեղական վարպետներ", "en": "By local makers"}}],
    "stats": [
      {"value": 15, "suffix": "+", "label": {"hy": "տարի", "en": "years"}},
      {"value": 4800, "suffix": "", "label": {"hy": "հաճախորդ", "en": "customers"}},
      {"value": 36, "suffix": "", "label": {"hy": "վարպետ", "en": "makers"}}],
    "gallery_images": ["/stock/storefront.jpg", "/stock/workshop.jpg", "/stock/living-room.jpg"],
    "faqs": [
      {"q": {"hy": "Առաքում ունե՞ք", "en": "Do you deliver?"}, "a": {"hy": "Այո, ամբողջ Հայաստանում։", "en": "Yes, across Armenia."}},
      {"q": {"hy": "Կարո՞ղ եմ վերադարձնել", "en": "Can I return a rug?"}, "a": {"hy": "14 օրվա ընթացքում։", "en": "Within 14 days."}}]
  }
})";

// The ids are what "theme" in the settings and in the preview query refer to. renderPage takes
// only "primary" and "accent" from "colors"; the whole list goes to the editor as it is.
const char *const kThemes = R"([
  {"id": "aurora", "name_en": "Aurora", "name_hy": "Ավրորա", "name_ru": "Аврора",
   "colors": {"primary": "#2563eb", "accent": "#0ea5e9", "bg": "#ffffff", "text": "#0f172a"}},
  {"id": "noir", "name_en": "Noir", "name_hy": "Նուար", "name_ru": "Нуар",
   "colors": {"primary": "#111827", "accent": "#f97316", "bg": "#0b0f19", "text": "#f9fafb"}},
  {"id": "meadow", "name_en": "Meadow", "name_hy": "Մարգագետին", "name_ru": "Луг",
   "colors": {"primary": "#15803d", "accent": "#84cc16", "bg": "#f7fee7", "text": "#14532d"}},
  {"id": "coral", "name_en": "Coral", "name_hy": "Մարջան", "name_ru": "Коралл",
   "colors": {"primary": "#e11d48", "accent": "#f59e0b", "bg": "#fff7ed", "text": "#3f1d1d"}}
])";

// The path serves as public address and as key in the image map, and its ending decides both the
// encoding and the content type sent later.
struct StockPicture {
    const char *path;
    const char *label;
    int hue;
};

// A path has to fit the pattern of the file route: lower-case letters and hyphens, then .jpg or
// .png. "living-room.jpg" fits; a name with a digit, such as "room2.jpg", would be listed for the
// editor but never found.
const StockPicture kStock[] = {
    {"/stock/storefront.jpg", "Storefront", 30},   {"/stock/workshop.jpg", "Workshop", 200},
    {"/stock/living-room.jpg", "Living room", 120}, {"/stock/rugs.jpg", "Rugs", 340},
    {"/stock/kitchen.jpg", "Kitchen", 60},         {"/stock/logo.png", "Logo", 260},
};

// The "icon" values of the services in kSettings come from this list, so removing an id here means
// changing the cards that use it.
const char *const kIcons[] = {"star", "truck", "shield", "heart", "clock", "gift", "leaf", "phone", "tag", "award"};

// An unknown theme id gives an empty string. The colour then ends up empty in the style sheet, and
// browsers drop such a declaration instead of failing on the page.
QString themeColour(const Json &themes, const QString &id, const char *key)
{
    for (const Json &theme : themes) {
        if (textOf(theme, "id") == id)
            return textOf(member(theme, "colors"), key);
    }
    return QString();
}

// Stored and queried texts go through this before they enter the markup, so "<b>" in a title shows
// as typed instead of becoming a tag.
QString escaped(const QString &text) { return text.toHtmlEscaped(); }

// A per-language text in `lang`, else in the site's first language.
QString inLanguage(const Json &texts, const QString &lang, const QString &fallback)
{
    // An empty translation counts as a missing one: with lang "ru", site_name has no own text and
    // the default "hy" one is used. The temporary byte array lives until the end of the full
    // expression, so the pointer passed to textOf stays valid during the call.
    const QString own = textOf(texts, lang.toUtf8().constData());
    return own.isEmpty() ? textOf(texts, fallback.toUtf8().constData()) : own;
}

// Builds the body for the page first and then sets it into a common shell with header, style and
// footer. The settings are only read, so one stored state can be previewed in many languages and
// colours.
QString renderPage(const Json &settings, const Json &themes, const QString &page, const DemoRequest &r)
{
    const Json &config = member(settings, "config");
    const QString fallback = textOf(config, "default_language");
    const QString lang = r.queryText("lang");
    // The query wins over the stored theme, which lets the editor show a theme before saving it.
    const QString theme = r.queryText("theme").isEmpty() ? textOf(settings, "theme") : r.queryText("theme");
    // A colour in the query comes first, then the one of the theme chosen above. With theme=noir
    // and no colours in the query, primary becomes #111827 and accent #f97316.
    QString primary = r.queryText("primary_color");
    if (primary.isEmpty())
        primary = themeColour(themes, theme, "primary");
    QString accent = r.queryText("accent_color");
    if (accent.isEmpty())
        accent = themeColour(themes, theme, "accent");
    const Json &content = member(config, "content");
    // Looks up, picks the language and escapes in one step. Callers insert the result directly;
    // escaping it again would show "&" as "&amp;" on the page.
    const auto text = [&](const char *key) { return escaped(inLanguage(member(content, key), lang, fallback)); };
    QString body;
    if (page == u"home") {
        // Passing all texts to one arg() call fills the places in a single pass, so a "%2" inside
        // a title stays text. Chained calls would replace it.
        body += QStringLiteral("<section class=hero><h1>%1</h1><p>%2</p></section>").arg(text("hero_title"), text("hero_subtitle"));
        QString cards;
        for (const Json &service : member(config, "services"))
            cards += QStringLiteral("<div class=card><h3>%1</h3><p>%2</p></div>")
                         .arg(escaped(inLanguage(member(service, "title"), lang, fallback)),
                              escaped(inLanguage(member(service, "text"), lang, fallback)));
        body += QStringLiteral("<section class=cards>%1</section>").arg(cards);
        QString stats;
        // Value and suffix stand together without a space: 15 and "+" give "15+" in bold, followed
        // by the label. An empty suffix leaves the bare number.
        for (const Json &stat : member(config, "stats"))
            stats += QStringLiteral("<div class=stat><b>%1%2</b> %3</div>")
                         .arg(QString::number(asInt(member(stat, "value"))), escaped(textOf(stat, "suffix")),
                              escaped(inLanguage(member(stat, "label"), lang, fallback)));
        body += QStringLiteral("<section class=stats>%1</section>").arg(stats);
    } else if (page == u"about") {
        body += QStringLiteral("<h1>%1</h1><p>%2</p>").arg(text("site_name"), text("about"));
    } else if (page == u"contact") {
        body += QStringLiteral("<h1>%1</h1><p>%2</p><p>%3</p>")
                    .arg(text("contact_intro"), text("address"), escaped(textOf(member(config, "contact"), "phone")));
    } else if (page == u"products") {
        body += QStringLiteral("<h1>%1</h1><p>Rugs · Ceramics · Textiles</p>").arg(text("site_name"));
    } else {
        // Every page name not handled above ends here. Only "login" gets the heading "Log in";
        // "register" or an unknown name gets the sign-up form.
        body += QStringLiteral("<form class=card><h2>%1</h2><input placeholder=E-mail><input type=password></form>")
                    .arg(page == u"login" ? QStringLiteral("Log in") : QStringLiteral("Sign up"));
    }
    // %2 and %3 are used more than once, so the numbers must keep matching the argument order
    // below. The body goes in unescaped because it is markup whose texts were escaped while it was
    // built. A percent sign directly before a digit in the style sheet would be taken for a place
    // marker.
    return QStringLiteral("<!doctype html><html lang=\"%1\"><head><meta charset=\"utf-8\"><title>%2</title><style>"
                          "body{font-family:sans-serif;margin:0;color:#0f172a} header{background:%3;color:#fff;padding:16px 24px}"
                          ".hero{padding:48px 24px;background:linear-gradient(120deg,%3,%4);color:#fff}"
                          ".cards,.stats{display:flex;gap:12px;padding:24px}.card,.stat{border:1px solid #e2e8f0;"
                          "border-radius:12px;padding:16px;flex:1}</style></head><body><header><b>%2</b> — %5</header>%6"
                          "<footer style=\"padding:24px\">%7</footer></body></html>")
        .arg(escaped(lang), text("site_name"), escaped(primary), escaped(accent), text("tagline"), body, text("footer_text"));
}

} // namespace dynamic_site_demo

// The handlers hold copies of the shared pointers, so state and themes outlive this function. The
// settings handler also keeps a reference to the server, which therefore has to outlive its
// routes.
void registerDynamicWebsiteRoutes(DemoServer &server)
{
    using namespace dynamic_site_demo;
    auto state = std::make_shared<SiteState>();
    state->settings = json::parse(kSettings);
    const auto themes = std::make_shared<Json>(json::parse(kThemes));
    int variant = 0;
    // Each picture passes its position as the variant, from 0 for the storefront to 5 for the
    // logo, so reordering kStock changes the arguments the pictures are painted with.
    for (const StockPicture &picture : kStock) {
        const QString path = QString::fromLatin1(picture.path);
        // Painting and encoding happen once here, so a request only has to hand out stored bytes.
        // Whatever does not end in .png is encoded as JPG, the same split the file route uses for
        // its content type.
        state->images.insert(path, media_demo::encoded(media_demo::painting(picture.hue, variant++),
                                                       path.endsWith(u".png") ? "PNG" : "JPG"));
    }
    // The edit permission is enough to view, so an editor does not need both.
    const auto canView = [](const DemoRequest &r) {
        return r.allows(QStringLiteral("dynamic_website.view")) || r.allows(QStringLiteral("dynamic_website.edit"));
    };
    const auto refused = [] { return DemoReply::fail(403, QStringLiteral("You do not have permission to view the website")); };

    server.route(QStringLiteral("GET"), QStringLiteral("/dynamic-website/settings"), [state, canView, refused, &server](const DemoRequest &r) {
        if (!canView(r))
            return refused();
        // A copy, because domain and classic_pages_count are added for this answer only. Written
        // into the state, they would go stale there and come back in the answer to PUT.
        Json settings = state->settings;
        // The address belongs to the hand-built site's route; the count to its pages.
        DemoRequest ask = r;
        // The inner request starts as a copy of the caller's, so everything except method, path
        // and body is passed on as it came. The path is the full one with /api/v1, unlike the
        // patterns given to route().
        ask.method = QStringLiteral("GET");
        ask.path = QStringLiteral("/api/v1/website/domain");
        ask.body = Json();
        const DemoReply address = server.answer(ask);
        // If the other route refuses or fails, the settings still load, with an empty object as
        // domain.
        settings["domain"] = address.status == 200 ? member(address.body, "data") : Json::object();
        // Looked up on each request, so the count follows pages added or removed meanwhile, and
        // this function does not depend on that collection being registered first. Without the
        // collection the count is 0.
        const DemoCollection *pages = server.findCollection(QStringLiteral("/website/pages"));
        settings["classic_pages_count"] = pages ? pages->rows().size() : 0;
        return DemoReply::ok(settings);
    });
    server.route(QStringLiteral("PUT"), QStringLiteral("/dynamic-website/settings"), [state](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("dynamic_website.edit")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to edit the website"));
        // Checked before anything is stored, so an incomplete body cannot leave the settings half
        // replaced. The preview takes its languages and texts from config, hence the demand for an
        // object.
        if (!r.body.is_object() || !member(r.body, "config").is_object())
            return DemoReply::fail(422, QStringLiteral("The settings are not complete"));
        // These keys are replaced, not merged: a key left out of the body loses its old value, and
        // config is exchanged whole. Other keys are ignored, so domain and classic_pages_count may
        // be sent back by an editor without being stored.
        for (const char *key : {"is_enabled", "theme", "primary_color", "accent_color", "logo_url", "config"})
            state->settings[key] = member(r.body, key);
        return DemoReply::ok(state->settings);
    });
    server.route(QStringLiteral("GET"), QStringLiteral("/dynamic-website/themes"), [themes, canView, refused](const DemoRequest &r) {
        return canView(r) ? DemoReply::ok(*themes) : refused();
    });
    server.route(QStringLiteral("GET"), QStringLiteral("/dynamic-website/images"), [canView, refused](const DemoRequest &r) {
        if (!canView(r))
            return refused();
        Json images = Json::array();
        // The list is built from the same table as the image map, so each address offered here can
        // be fetched from the file route below.
        for (const StockPicture &picture : kStock) {
            Json image = Json::object();
            image["url"] = picture.path;
            image["label"] = picture.label;
            images.push_back(image);
        }
        return DemoReply::ok(images);
    });
    server.route(QStringLiteral("GET"), QStringLiteral("/dynamic-website/icons"), [canView, refused](const DemoRequest &r) {
        if (!canView(r))
            return refused();
        Json icons = Json::array();
        for (const char *id : kIcons) {
            Json icon = Json::object();
            icon["id"] = id;
            icons.push_back(icon);
        }
        return DemoReply::ok(icons);
    });
    server.route(QStringLiteral("GET"), QStringLiteral("/dynamic-website/preview/([a-z]+)"),
                 [state, themes, canView, refused](const DemoRequest &r) {
                     if (!canView(r))
                         return refused();
                     Json reply = Json::object();
                     // The request is passed on whole because language, theme and colours are read
                     // from its query; only the page name comes from the path.
                     reply["html"] = renderPage(state->settings, *themes, r.match.captured(1), r);
                     return DemoReply::okWith(reply);
                 });
    // A name can fit the pattern and still have no picture: /stock/garden.jpg passes the route and
    // is answered with 404 from the map lookup.
    server.file(QStringLiteral("/stock/[a-z-]+\\.(jpg|png)"), [state](const DemoRequest &r) {
        const auto it = state->images.constFind(r.path);
        if (it == state->images.constEnd())
            return DemoReply::fail(404, QStringLiteral("No such picture"));
        return DemoReply::raw(*it, r.path.endsWith(u".png") ? QByteArray("image/png") : QByteArray("image/jpeg"));
    });
}

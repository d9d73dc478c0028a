// The company's employee business cards: four cards of Ararat Home Goods'
// staff written in the client's template style (one of them switched off),
// each served as a public page under "/c/" that counts its views; a preview
// of typed code rendered as a page of its own; pictures uploaded for cards and
// served back. A save refuses a taken, reserved or malformed slug and code
// past the size limit, with the codes the client turns into words.
#include "demo_collection.h"
#include "demo_server.h"
#include "models/business_card.h"
#include "models/readers.h"

#include <QHash>
#include <memory>

// Named, not anonymous: the routes files share one unity batch.
namespace business_cards_demo {

// Public pages and previews both hang under this prefix, and the list reply hands it to the client
// as base_url. The file routes below spell the same prefix out in their patterns, so a change here
// has to be made there too.
const QString kBase = QStringLiteral("/c/");
// Applied separately to the html, css and js of a save, in QString characters rather than bytes.
// Exactly 500000 still passes.
constexpr int kMaxCode = 500000;

// The plain values a seeded card is built from. Title, slug, state and views go into the row as
// they are; the name, role, phone, mail and colour only feed the generated markup, style and
// photo.
struct SeedCard {
    const char *title;
    const char *slug;
    bool active;
    int views;
    const char *name;
    const char *role;
    const char *phone;
    const char *mail;
    const char *colour;
};

// The slugs must differ even when case is ignored, because the public page looks cards up that
// way. The last card is switched off, so its page answers 404 until it is activated, and its empty
// title shows how an untitled card looks.
const SeedCard kCards[] = {
    {"Anahit Sargsyan", "anahit", true, 214, "Anahit Sargsyan", "Founder · Ararat Home Goods", "+37491123456",
     "demo@kelo.am", "#b91c1c"},
    {"Aram Petrosyan", "aram", true, 87, "Aram Petrosyan", "Sales manager · Ararat Home Goods", "+37477234567",
     "aram@kelo.am", "#1d4ed8"},
    {"Lilit Hakobyan", "lilit-support", true, 31, "Lilit Hakobyan", "Customer support · Ararat Home Goods",
     "+37494345678", "lilit@kelo.am", "#047857"},
    {"", "showroom-2025", false, 0, "Ararat Home Goods showroom", "Tigran Mets 12, Yerevan", "+37410456789",
     "showroom@kelo.am", "#7c3aed"},
};

// Names and roles are read as UTF-8 because the roles contain a middle dot, which a Latin-1
// reading would garble; slug, phone and mail are plain ASCII. The image address must match the
// file name under which the seeding loop stores the photo, so "anahit" needs "anahit.svg".
QString html(const SeedCard &card)
{
    const QString phone = QString::fromLatin1(card.phone);
    // The WhatsApp link drops the leading plus with mid(1), as that service takes the number as
    // digits alone, while the tel: link keeps it.
    return QStringList{
        QStringLiteral("<div class=\"vcard\">"),
        QStringLiteral("  <div class=\"vcard-photo\"><img src=\"/uploads/cards/%1.svg\" alt=\"%2\"></div>")
            .arg(QString::fromLatin1(card.slug), QString::fromUtf8(card.name)),
        QStringLiteral("  <h1 class=\"vcard-name\">%1</h1>").arg(QString::fromUtf8(card.name)),
        QStringLiteral("  <p class=\"vcard-role\">%1</p>").arg(QString::fromUtf8(card.role)),
        QStringLiteral("  <div class=\"vcard-links\">"),
        QStringLiteral("    <a href=\"tel:%1\">📞 Call</a>").arg(phone),
        QStringLiteral("    <a href=\"https://wa.me/%1\">💬 WhatsApp</a>").arg(phone.mid(1)),
        QStringLiteral("    <a href=\"mailto:%1\">✉️ E-mail</a>").arg(QString::fromLatin1(card.mail)),
        QStringLiteral("  </div>"),
        QStringLiteral("</div>"),
    }.join(u'\n');
}

// The card's colour takes the place of the accent in the default style. This works by exact text,
// so a default style without that colour value would leave the cards looking alike.
QString css(const SeedCard &card)
{
    return business_cards::defaultCss().replace(QStringLiteral("#b91c1c"), QString::fromLatin1(card.colour));
}

// The round photo of a card: the initials on the card's colour.
QByteArray photo(const SeedCard &card)
{
    // Two initials come from the first two words: "Anahit Sargsyan" gives AS and the four-word
    // showroom name gives AH. value() returns an empty string past the end, so a one-word name
    // gives one letter instead of failing.
    const QStringList words = QString::fromUtf8(card.name).split(u' ');
    const QString initials = words.value(0).left(1) + words.value(1).left(1);
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" height=\"240\">"
                          "<rect width=\"240\" height=\"240\" fill=\"%1\"/>"
                          "<text x=\"120\" y=\"150\" font-size=\"96\" font-family=\"sans-serif\" fill=\"#fff\""
                          " text-anchor=\"middle\">%2</text></svg>")
        .arg(QString::fromLatin1(card.colour), initials)
        .toUtf8();
}

// A card's code as a whole page; a whole document is served as written.
QByteArray page(const Json &card)
{
    // For a whole document the title, css and js fields are left out of the page; they are used
    // only when the markup is a fragment that needs a shell.
    const QString markup = models::textAt(card, "html");
    if (business_cards::isWholeDocument(markup))
        return markup.toUtf8();
    // The title is escaped because it is plain text, while the markup, style and script go in as
    // typed, since they are the card's code. The script stands after the markup, so the elements
    // it looks for already exist when it runs.
    return (QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>")
            + models::textAt(card, "title").toHtmlEscaped() + QStringLiteral("</title><style>")
            + models::textAt(card, "css") + QStringLiteral("</style></head><body>") + markup
            + QStringLiteral("<script>") + models::textAt(card, "js") + QStringLiteral("</script></body></html>"))
        .toUtf8();
}

// One instance is shared through a shared_ptr by the handlers and the collection's refuse hook, so
// it lives as long as any of them does.
struct State {
    // Points at the collection the server hands out, not owned here, and set before the hooks and
    // routes that use it are installed.
    DemoCollection *cards = nullptr;
    QHash<QString, QByteArray> previews;   // rendered pages by their token
    QHash<QString, DemoFile> pictures;     // uploaded pictures by their file name
    int nextPreview = 1;
};

// Renders at once and stores the result, so later edits of the card do not change a preview
// already opened. The returned address ends in the token that the preview route looks up.
QString previewOf(State &state, const Json &card)
{
    const QString token = QStringLiteral("p%1").arg(state.nextPreview++);
    state.previews.insert(token, page(card));
    // Keeps the newest 200 previews. Tokens run without gaps, so one removal per insert is enough:
    // after p201 is added nextPreview is 202, and 202 - 201 removes p1.
    if (state.previews.size() > 200)
        state.previews.remove(QStringLiteral("p%1").arg(state.nextPreview - 201));
    return kBase + QStringLiteral("preview/") + token;
}

// A save's refusal: the slug's form, its owner, and the code's size.
std::optional<DemoReply> refusal(State &state, const DemoRequest &r, const Json *row)
{
    // The checks run from cheap to costly and the first failure decides the code: missing,
    // malformed, reserved, taken, too large. The slug is checked for form before it is compared
    // with other cards.
    const QString slug = models::textAt(r.body, "slug");
    if (slug.isEmpty())
        return DemoReply::fail(422, QStringLiteral("The address is required"), QStringLiteral("SLUG_REQUIRED"));
    if (!business_cards::isValidSlug(slug))
        return DemoReply::fail(422, QStringLiteral("The address is not valid"), QStringLiteral("SLUG_INVALID"));
    // "preview" is kept free because preview pages live under that word. Case is ignored here as
    // in the page lookup, so "Preview" is refused too.
    if (slug.compare(QStringLiteral("preview"), Qt::CaseInsensitive) == 0 || slug.compare(QStringLiteral("admin"), Qt::CaseInsensitive) == 0)
        return DemoReply::fail(422, QStringLiteral("The address is reserved"), QStringLiteral("SLUG_RESERVED"));
    // On an update the card's own id is left out of the search, so saving without changing the
    // slug is not a clash with itself. On a create there is no row, and -1 stands for no card.
    const qint64 own = row ? models::asInt(models::member(*row, "id")) : -1;
    const DemoCollection::Rows same = state.cards->where([&](const Json &card) {
        return models::asInt(models::member(card, "id")) != own && models::textAt(card, "slug").compare(slug, Qt::CaseInsensitive) == 0;
    });
    if (!same.isEmpty())
        return DemoReply::fail(409, QStringLiteral("The address is taken"), QStringLiteral("SLUG_TAKEN"));
    for (const char *part : {"html", "css", "js"}) {
        if (models::textAt(r.body, part).size() > kMaxCode)
            return DemoReply::fail(413, QStringLiteral("The code is too large"), QStringLiteral("CODE_TOO_LARGE"));
    }
    return std::nullopt;
}

} // namespace business_cards_demo

void registerBusinessCardsRoutes(DemoServer &server)
{
    using namespace business_cards_demo;
    auto state = std::make_shared<State>();
    DemoCollection &cards = server.collection(QStringLiteral("/business-cards"), QStringLiteral("business_cards"),
                                              QStringLiteral("Card"),
                                              {DemoVerb::Get, DemoVerb::Create, DemoVerb::Update, DemoVerb::Delete});
    state->cards = &cards;
    cards.label = QStringLiteral("business cards");
    cards.rights = {{DemoVerb::List, QStringLiteral("business_cards.view")},
                    {DemoVerb::Get, QStringLiteral("business_cards.view")},
                    {DemoVerb::Create, QStringLiteral("business_cards.manage")},
                    {DemoVerb::Update, QStringLiteral("business_cards.manage")},
                    {DemoVerb::Delete, QStringLiteral("business_cards.manage")}};
    // Only a create or an update is examined; for other verbs the hook returns nullopt and leaves
    // the decision to the collection.
    cards.refuse = [state](const DemoRequest &r, DemoVerb verb, const Json *row) -> std::optional<DemoReply> {
        if (verb != DemoVerb::Create && verb != DemoVerb::Update)
            return std::nullopt;
        return refusal(*state, r, row);
    };
    // A save writes the full set of text fields rather than merging those that were sent. The view
    // count is set only on creation, so editing a card keeps the views it has gathered, and a
    // count sent by the client is not taken over.
    cards.write = [](Json &row, const DemoRequest &r, bool creating) {
        for (const char *key : {"title", "slug", "html", "css", "js"})
            row[key] = models::textAt(r.body, key);
        row["is_active"] = models::asBool(models::member(r.body, "is_active"));
        if (creating)
            row["views"] = 0;
    };
    for (const SeedCard &seed : kCards) {
        Json card = Json::object();
        card["title"] = seed.title;
        card["slug"] = seed.slug;
        card["html"] = html(seed);
        card["css"] = css(seed);
        card["js"] = "";
        card["is_active"] = seed.active;
        card["views"] = seed.views;
        cards.add(std::move(card));
        // The photo goes under slug plus ".svg", the name html() wrote into the card's markup.
        // These entries also count towards the number given to the next upload.
        DemoFile picture{QStringLiteral("file"), QString::fromLatin1(seed.slug) + QStringLiteral(".svg"), "image/svg+xml", photo(seed)};
        state->pictures.insert(picture.fileName, picture);
    }

    // The list carries the base address of the public pages beside the cards (without their code).
    server.route(QStringLiteral("GET"), QStringLiteral("/business-cards"), [state](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("business_cards.view")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to view business cards"));
        Json rows = Json::array();
        for (const Json &card : state->cards->where([](const Json &) { return true; })) {
            // The code fields are erased from a copy, so the stored card keeps them for the
            // single-card route and the public page.
            Json shown = card;
            for (const char *key : {"html", "css", "js"})
                shown.erase(key);
            rows.push_back(shown);
        }
        Json envelope = Json::object();
        envelope["data"] = rows;
        envelope["base_url"] = kBase;
        return DemoReply::okWith(envelope);
    });
    // Renders what was typed without touching the stored cards, so unsaved code can be viewed. A
    // body that is not an object is treated as an empty card.
    server.route(QStringLiteral("POST"), QStringLiteral("/business-cards/preview"), [state](const DemoRequest &r) {
        Json envelope = Json::object();
        envelope["url"] = previewOf(*state, r.body.is_object() ? r.body : Json::object());
        return DemoReply::okWith(envelope);
    });
    server.route(QStringLiteral("POST"), QStringLiteral("/business-cards/(\\d+)/preview"), [state](const DemoRequest &r) {
        const Json *card = state->cards->find(r.capturedId());
        if (!card)
            return DemoReply::fail(404, QStringLiteral("Card not found"));
        Json envelope = Json::object();
        envelope["url"] = previewOf(*state, *card);
        return DemoReply::okWith(envelope);
    });
    server.route(QStringLiteral("POST"), QStringLiteral("/business-cards/upload-image"), [state](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("business_cards.manage")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to upload pictures"));
        // The declared content type decides, and only the first file is looked at; further files
        // in the same request are ignored.
        if (r.files.isEmpty() || !r.files.first().contentType.startsWith("image/"))
            return DemoReply::fail(422, QStringLiteral("Only pictures can be uploaded"));
        DemoFile file = r.files.first();
        // Folder parts are cut at both kinds of slash, then characters outside the pattern of the
        // picture route become underscores, so the stored name can be requested again.
        QString name = file.fileName.section(u'/', -1).section(u'\\', -1);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
        // The number keeps equal names apart, because pictures are added but not removed. With the
        // four seeded photos in place, a first upload of "my photo.png" is stored as
        // "u5-my_photo.png".
        name = QStringLiteral("u%1-").arg(state->pictures.size() + 1) + name;
        file.fileName = name;
        state->pictures.insert(name, file);
        Json envelope = Json::object();
        envelope["url"] = QString(QStringLiteral("/uploads/cards/") + name);
        return DemoReply::okWith(envelope);
    });
    server.file(QStringLiteral("/uploads/cards/([A-Za-z0-9._-]+)"), [state](const DemoRequest &r) {
        const auto picture = state->pictures.constFind(r.match.captured(1));
        if (picture == state->pictures.constEnd())
            return DemoReply::fail(404, QStringLiteral("Not found"));
        return DemoReply::raw(picture->bytes, picture->contentType);
    });
    // The token has to be one previewOf gave out and still among the newest 200; an older one gets
    // the expiry message rather than a page.
    server.file(QStringLiteral("/c/preview/(p\\d+)"), [state](const DemoRequest &r) {
        const auto rendered = state->previews.constFind(r.match.captured(1));
        if (rendered == state->previews.constEnd())
            return DemoReply::fail(404, QStringLiteral("This preview has expired"));
        return DemoReply::raw(*rendered, "text/html; charset=utf-8");
    });
    // The public page of an active card, counting its views.
    server.file(QStringLiteral("/c/([A-Za-z0-9_-]+)"), [state](const DemoRequest &r) {
        const QString slug = r.match.captured(1);
        Json *found = nullptr;
        // changeEach passes the rows by mutable reference, which the view count needs. The pointer
        // is used within this handler only and is not kept.
        state->cards->changeEach([&](Json &card) {
            if (models::textAt(card, "slug").compare(slug, Qt::CaseInsensitive) == 0 && models::asBool(models::member(card, "is_active")))
                found = &card;
        });
        // A switched-off card gets the same reply as an unknown slug, and neither changes a view
        // count.
        if (!found)
            return DemoReply::fail(404, QStringLiteral("Card not found"));
        (*found)["views"] = models::asInt(models::member(*found, "views")) + 1;
        return DemoReply::raw(page(*found), "text/html; charset=utf-8");
    });
}

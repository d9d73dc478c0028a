/*
 * Moves a website's settings between the server's record with its nested `config` tree and the
 * flat SiteForm and SiteChoices an editor works on. readForm and readChoices fill these, with the
 * translated texts taken for one language at a time; before fillContent loads another language,
 * stashContent has to put the current texts back into `config`, or they are overwritten. collect
 * does that stash itself, writes the other inputs into the same tree and returns the body to save.
 * The public address takes its own route through normalizeDomain, addressChanged and addressBody.
 * The fixed key lists drive both reading and writing, so the two directions stay in step.
 */
#include "models/dynamic_website.h"

#include "models/readers.h"

#include <QRegularExpression>
#include <QUrl>

// The service's own domains, comma-separated; the build sets them.
#ifndef KELO_RESERVED_DOMAINS
#define KELO_RESERVED_DOMAINS "kelo.am,kelo.example"
#endif

namespace {

const QString kHy = QStringLiteral("hy");

// Splits at each single space, so a doubled space in a list would add an empty word. The text is
// read as Latin-1.
QStringList words(const char *spaced) { return QString::fromLatin1(spaced).split(u' '); }

const Json &objectOrEmpty(const Json &value)
{
    // Static so that the reference stays good after the call. Otherwise the result is `value`
    // itself and lives no longer than it does.
    static const Json empty = Json::object();
    return value.is_object() ? value : empty;
}

// The entry of `lang` in the per-language text under `key` of `map`.
QString languageText(const Json &map, const QString &key, const QString &lang)
{
    // Looks up two levels, key and then language: with {"about": {"en": "Hi"}}, "about" and "en"
    // give "Hi". The UTF-8 buffer of the key lasts only for this statement.
    const Json &texts = models::member(map, key.toUtf8().constData());
    return models::asString(models::member(texts, lang.toUtf8().constData()));
}

void setLanguageText(Json &map, const QString &key, const QString &lang, const QString &text)
{
    // Other languages under the key are kept: writing "ru" beside an existing "en" leaves both. A
    // plain text found in place of the language object is replaced by an object first.
    Json &texts = dynamic_website::objectAt(map, key.toUtf8().constData());
    texts[lang.toStdString()] = text;
}

// Needed for colours above all: "#2563eb" becomes "%232563eb", where a bare "#" would end the
// query and start a fragment.
std::string encoded(const QString &text) { return QUrl::toPercentEncoding(text).toStdString(); }

} // namespace

namespace dynamic_website {

// The same words are keys in SiteForm and in `config`; fillContent and stashContent both loop over
// this list, so a key added here is read and written without further code.
const QStringList &contentKeys()
{
    static const QStringList keys =
        words("site_name tagline hero_title hero_subtitle about contact_intro address footer_text");
    return keys;
}

const QStringList &labelKeys()
{
    static const QStringList keys =
        words("products_nav products_title products_all inq_btn services_title gallery_title faq_title");
    return keys;
}

const QStringList &socialKeys()
{
    static const QStringList keys = words("facebook instagram telegram whatsapp viber linkedin youtube tiktok x");
    return keys;
}

const QStringList &featureKeys()
{
    static const QStringList keys = words(
        "products about contact auth services stats gallery faq inquiries newsletter callback favorites cart");
    return keys;
}

const QStringList &languages()
{
    static const QStringList codes = words("hy ru en es fr");
    return codes;
}

// Each entry joins two layout settings in one text. readForm builds the same form to check a
// stored width, and collect takes it apart by the six characters of "boxed:".
const QStringList &widthChoices()
{
    static const QStringList widths = words("boxed:960 boxed:1140 boxed:1320 full");
    return widths;
}

const QStringList &previewPages()
{
    static const QStringList pages = words("home products about contact login register");
    return pages;
}

// Pairs are needed because the names can differ: "gallery" keeps its rows under "gallery_images"
// and "faq" under "faqs".
const QList<std::pair<QString, QString>> &listFeatures()
{
    static const QList<std::pair<QString, QString>> features = {
        {QStringLiteral("services"), QStringLiteral("services")},
        {QStringLiteral("stats"), QStringLiteral("stats")},
        {QStringLiteral("gallery"), QStringLiteral("gallery_images")},
        {QStringLiteral("faq"), QStringLiteral("faqs")},
    };
    return features;
}

const QStringList &presetColours()
{
    // The first literal ends in a space on purpose; without it the colours on either side of the
    // line break would merge into one entry.
    static const QStringList colours =
        words("#2563eb #0ea5e9 #06b6d4 #10b981 #22c55e #84cc16 #eab308 #f59e0b #f97316 #ef4444 #ec4899 #d946ef "
              "#a855f7 #8b5cf6 #6366f1 #0f172a #334155 #64748b");
    return colours;
}

const QStringList &reservedDomains()
{
    // Empty parts are skipped, so a trailing comma adds no entry. Entries are not trimmed or
    // lowered, while isReservedDomain compares them with a lower-case domain, so the setting must
    // be written in lower case without spaces.
    static const QStringList domains = QString::fromLatin1(KELO_RESERVED_DOMAINS).split(u',', Qt::SkipEmptyParts);
    return domains;
}

Json &objectAt(Json &parent, const char *key)
{
    // Indexing adds a null member when the key is absent, which the check then turns into an
    // object. The parent must be an object or null, as indexing any other kind by key throws. Json
    // keeps an object's members in one vector, so adding another key to `parent` can move them and
    // leave the returned reference dangling: finish with one section before opening the next.
    Json &value = parent[key];
    if (!value.is_object())
        value = Json::object();
    return value;
}

// The reference has the same short life as that of objectAt.
Json &listAt(Json &parent, const char *key)
{
    Json &value = parent[key];
    if (!value.is_array())
        value = Json::array();
    return value;
}

QStringList siteLangs(const Json &config)
{
    QStringList langs;
    const Json &list = models::member(config, "languages");
    if (list.is_array()) {
        for (const Json &entry : list) {
            const QString code = models::textForm(entry);
            // Unknown codes are dropped and the stored order is kept: "ru", "de", "en" gives "ru",
            // "en". A code listed twice stays twice.
            if (languages().contains(code))
                langs.append(code);
        }
    }
    // Guarantees a non-empty result, on which startLanguage relies when it takes the first entry.
    if (langs.isEmpty())
        langs.append(kHy);
    return langs;
}

QString startLanguage(const Json &config)
{
    const QStringList langs = siteLangs(config);
    const QString wanted = models::textAt(config, "default_language");
    // With the site languages "ru" and "en", a stored default of "hy" gives "ru".
    return langs.contains(wanted) ? wanted : langs.first();
}

SiteChoices readChoices(const Json &record)
{
    SiteChoices choices;
    choices.enabled = models::asBool(models::member(record, "is_enabled"));
    choices.theme = models::asString(models::member(record, "theme"), QStringLiteral("aurora"));
    // Colours stay optional so that an unset one can be told from a chosen one: collect then sends
    // null, and previewPath leaves the parameter out.
    choices.primaryColor = models::asStringOrNull(models::member(record, "primary_color"));
    choices.accentColor = models::asStringOrNull(models::member(record, "accent_color"));
    return choices;
}

SiteForm readForm(const Json &record, const Json &config, const QString &lang)
{
    SiteForm form;
    // The address is a nested object of the record, not part of `config`. Without one, the texts
    // are read from an empty object and the active flag counts as on.
    const Json &address = objectOrEmpty(models::member(record, "domain"));
    form.domain = models::textAt(address, "domain_name");
    form.context = models::textAt(address, "context_name");
    form.domainActive = models::asBoolOrTrue(models::member(address, "is_active"));
    form.logo = models::textAt(record, "logo_url");
    form.favicon = models::textAt(config, "favicon_url");
    const Json &contact = models::member(config, "contact");
    form.phone = models::textAt(contact, "phone");
    form.email = models::textAt(contact, "email");
    form.mapEmbed = models::textAt(contact, "map_embed");
    const Json &analytics = models::member(config, "analytics");
    form.gaId = models::textAt(analytics, "ga_id");
    form.pixel = models::textAt(analytics, "fb_pixel");
    form.ogImage = models::textAt(config, "seo_og_image");
    form.heroImage = models::textAt(config, "hero_image_url");

    const Json &layout = models::member(config, "layout");
    // Any width other than "full" is treated as boxed. The pixel width must then be among the
    // offered ones: 960 gives "boxed:960", but 1200 is not offered and falls back to "boxed:1140",
    // which the next collect writes to `config`.
    if (models::asString(models::member(layout, "width"), QStringLiteral("boxed")) == u"full") {
        form.width = QStringLiteral("full");
    } else {
        const QString width =
            QStringLiteral("boxed:") + QString::number(models::asInt(models::member(layout, "content_width"), 1140));
        form.width = widthChoices().contains(width) ? width : QStringLiteral("boxed:1140");
    }
    form.heroStyle = models::asString(models::member(layout, "hero_style"), QStringLiteral("gradient"));
    form.heroHeight = models::asString(models::member(layout, "hero_height"), QStringLiteral("normal"));
    form.corners = models::asString(models::member(layout, "corners"), QStringLiteral("theme"));
    form.animations = models::asBoolOrTrue(models::member(config, "animations"));

    const Json &products = models::member(config, "products");
    // Numbers become text because the form holds what is typed; collect parses them again.
    form.productsLimit = QString::number(models::asInt(models::member(products, "limit"), 12));
    form.inquiryMode = models::asString(models::member(products, "inquiry_mode"), QStringLiteral("order"));

    const Json &popup = models::member(config, "popup");
    form.popupEnabled = models::asBool(models::member(popup, "enabled"));
    form.popupUrl = models::textAt(popup, "button_url");
    form.popupDelay = QString::number(models::asInt(models::member(popup, "delay"), 0));
    form.popupFrequency = models::asString(models::member(popup, "frequency"), QStringLiteral("once"));

    const Json &social = models::member(config, "social");
    // Each known network gets an entry, blank when nothing is stored.
    for (const QString &network : socialKeys())
        form.social.insert(network, models::textAt(social, network.toUtf8().constData()));
    fillContent(form, config, lang);
    return form;
}

void fillContent(SiteForm &form, const Json &config, const QString &lang)
{
    const Json &content = models::member(config, "content");
    // Replaces each text in the form, including with a blank when the language has none, so
    // nothing of the previous language is left showing.
    for (const QString &key : contentKeys())
        form.content.insert(key, languageText(content, key, lang));
    const Json &labels = models::member(config, "custom_labels");
    for (const QString &key : labelKeys())
        form.labels.insert(key, languageText(labels, key, lang));
    const Json &popup = models::member(config, "popup");
    form.popupTitle = languageText(popup, QStringLiteral("title"), lang);
    form.popupText = languageText(popup, QStringLiteral("text"), lang);
    form.popupButton = languageText(popup, QStringLiteral("button_label"), lang);
}

void stashContent(Json &config, const SiteForm &form, const QString &lang)
{
    // Each section is finished before the next is opened, because objectAt may add a key to
    // `config` and so invalidate the earlier reference.
    Json &content = objectAt(config, "content");
    // A key missing from the form is written as an empty text over the stored one, so pass a form
    // that readForm or fillContent has filled. Content texts keep their outer spaces; labels are
    // trimmed.
    for (const QString &key : contentKeys())
        setLanguageText(content, key, lang, form.content.value(key));
    Json &labels = objectAt(config, "custom_labels");
    for (const QString &key : labelKeys())
        setLanguageText(labels, key, lang, form.labels.value(key).trimmed());
    Json &popup = objectAt(config, "popup");
    setLanguageText(popup, QStringLiteral("title"), lang, form.popupTitle);
    setLanguageText(popup, QStringLiteral("text"), lang, form.popupText);
    setLanguageText(popup, QStringLiteral("button_label"), lang, form.popupButton);
}

std::optional<qint64> wholeNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    // At most 18 digits are allowed, which always fits in 64 bits, so the conversion below cannot
    // overflow. "-5" gives -5; "12.5" and a 19-digit number give none.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    if (!digits.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed.toLongLong();
}

Json collect(Json &config, const SiteForm &form, const SiteChoices &choices, const QString &lang)
{
    // `lang` must be the language the form's texts were loaded for, otherwise they overwrite those
    // of another one.
    stashContent(config, form, lang);
    // A stored default that is not a site language is replaced here, so the saved pair agrees.
    config["default_language"] = startLanguage(config);

    Json analytics = Json::object();
    analytics["ga_id"] = form.gaId.trimmed();
    analytics["fb_pixel"] = form.pixel.trimmed();
    config["analytics"] = std::move(analytics);
    config["seo_og_image"] = form.ogImage.trimmed();

    Json &products = objectAt(config, "products");
    // Blank is handled apart because wholeNumber reads it as 0, while an empty limit should mean
    // the usual 12. So "" and "abc" both give 12, and a typed "0" stays 0.
    const std::optional<qint64> limit =
        form.productsLimit.trimmed().isEmpty() ? std::nullopt : wholeNumber(form.productsLimit);
    products["limit"] = limit.value_or(12);
    products["inquiry_mode"] = form.inquiryMode;

    Json &contact = objectAt(config, "contact");
    contact["phone"] = form.phone.trimmed();
    contact["email"] = form.email.trimmed();
    contact["map_embed"] = form.mapEmbed.trimmed();
    config["hero_image_url"] = form.heroImage.trimmed();
    config["favicon_url"] = form.favicon.trimmed();

    // Built anew and not merged, so a network whose address was cleared drops out of `config`
    // instead of staying as an empty text.
    Json social = Json::object();
    for (const QString &network : socialKeys()) {
        const QString address = form.social.value(network).trimmed();
        if (!address.isEmpty())
            social[network.toStdString()] = address;
    }
    config["social"] = std::move(social);

    Json layout = Json::object();
    const bool boxed = form.width.startsWith(u"boxed:");
    layout["width"] = form.width == u"full" ? "full" : "boxed";
    // Cutting six characters turns "boxed:960" into 960. Full width has no number of its own and
    // stores 1140.
    layout["content_width"] = boxed ? form.width.mid(6).toLongLong() : 1140;
    layout["hero_style"] = form.heroStyle;
    layout["hero_height"] = form.heroHeight;
    layout["corners"] = form.corners;
    config["layout"] = std::move(layout);
    config["animations"] = form.animations;

    Json &popup = objectAt(config, "popup");
    popup["enabled"] = form.popupEnabled;
    popup["button_url"] = form.popupUrl.trimmed();
    // Here blank and unreadable text both end as 0, so no separate check is needed as for the
    // product limit.
    popup["delay"] = wholeNumber(form.popupDelay).value_or(0);
    popup["frequency"] = form.popupFrequency;

    // Rows without an address are left out and the others are copied whole. They go into a
    // separate list because the one in `config` is being walked; it is replaced after the loop.
    Json links = Json::array();
    for (const Json &row : listAt(config, "links")) {
        if (!models::textAt(objectOrEmpty(row), "url").trimmed().isEmpty())
            links.push_back(row);
    }
    config["links"] = std::move(links);

    Json body = Json::object();
    body["is_enabled"] = choices.enabled;
    body["theme"] = choices.theme;
    body["primary_color"] = models::orNull(choices.primaryColor);
    body["accent_color"] = models::orNull(choices.accentColor);
    // The logo belongs to the record and not to `config`, and a blank one is sent as null.
    body["logo_url"] = models::trimmedOrNull(form.logo);
    // A copy, so the caller's tree stays usable and already holds the values sent.
    body["config"] = config;
    return body;
}

QString normalizeDomain(const QString &typed)
{
    // No address comes near this; a longer paste is cut before it is read.
    constexpr qsizetype kMaxTyped = 2048;
    QString domain = typed.left(kMaxTyped).trimmed().toLower();
    // The scheme has to go before the cut at ":" below, which would otherwise leave only the
    // scheme's name.
    static const QRegularExpression scheme(QStringLiteral("^[a-z][a-z0-9+.-]*://"));
    if (const QRegularExpressionMatch match = scheme.match(domain); match.hasMatch())
        domain = domain.mid(match.capturedLength());
    for (const QChar stop : {u'/', u'?', u':'}) {
        const qsizetype at = domain.indexOf(stop);
        if (at >= 0)
            domain.truncate(at);
    }
    if (domain.endsWith(u'.'))
        domain.chop(1);
    if (domain.startsWith(u"www."))
        domain = domain.mid(4);
    // Trims again, since a space before a cut mark, as in "shop.test /a", only now stands at the
    // end.
    return domain.trimmed();
}

bool isReservedDomain(const QString &typed, const QStringList &reserved)
{
    const QString domain = normalizeDomain(typed);
    if (domain.isEmpty())
        return false;
    for (const QString &own : reserved) {
        // The added dot keeps the match to whole labels: with "own.test" reserved, "a.own.test"
        // matches and "myown.test" does not.
        if (domain == own || domain.endsWith(u'.' + own))
            return true;
    }
    return false;
}

bool addressChanged(const Json &address, const SiteForm &form)
{
    // The typed domain is not normalised here, so "Shop.test" differs from a stored "shop.test"
    // although addressBody would send the same text.
    return form.domain.trimmed() != models::textAt(address, "domain_name")
           || form.context.trimmed() != models::textAt(address, "context_name")
           || form.domainActive != models::asBoolOrTrue(models::member(address, "is_active"));
}

Json addressBody(const SiteForm &form)
{
    Json body = Json::object();
    const QString domain = normalizeDomain(form.domain);
    const QString context = form.context.trimmed().toLower();
    // A blank name is sent as null and not as an empty text. The domain is normalised and the
    // context only trimmed and lowered.
    body["domain_name"] = domain.isEmpty() ? Json() : Json(domain);
    body["context_name"] = context.isEmpty() ? Json() : Json(context);
    body["is_active"] = form.domainActive;
    return body;
}

QString siteUrl(const Json &record, const QString &origin)
{
    const Json &address = models::member(record, "domain");
    const QString domain = models::textAt(address, "domain_name");
    // A domain takes precedence over a context. `origin` is joined with a slash, so it should come
    // without one at its end.
    if (!domain.isEmpty())
        return QStringLiteral("https://") + domain + u'/';
    const QString context = models::textAt(address, "context_name");
    if (!context.isEmpty())
        return origin + u'/' + context + u'/';
    return QString();
}

std::optional<QString> colourText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^#?([0-9a-fA-F]{6})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // The group leaves out the "#", so "2563EB" and "#2563EB" both give "#2563EB". The short form
    // "#fff" is refused.
    return u'#' + match.captured(1);
}

QString previewPath(const QString &page, const QString &lang, const SiteChoices &choices)
{
    // Page "home" in "en" with theme "aurora" ends in "home?lang=en&theme=aurora". An unset colour
    // adds no parameter, which differs from sending an empty one.
    std::string path = "/dynamic-website/preview/" + encoded(page) + "?lang=" + encoded(lang) + "&theme="
                       + encoded(choices.theme);
    if (choices.primaryColor)
        path += "&primary_color=" + encoded(*choices.primaryColor);
    if (choices.accentColor)
        path += "&accent_color=" + encoded(*choices.accentColor);
    return QString::fromStdString(path);
}

} // namespace dynamic_website

SiteTheme SiteTheme::fromJson(const Json &object)
{
    SiteTheme theme;
    theme.id = models::textAt(object, "id");
    const Json &colors = models::member(object, "colors");
    theme.primary = models::textAt(colors, "primary");
    theme.accent = models::textAt(colors, "accent");
    theme.background = models::textAt(colors, "bg");
    theme.text = models::textAt(colors, "text");
    for (const QString &lang : dynamic_website::languages()) {
        const QString key = QStringLiteral("name_") + lang;
        const Json &name = models::member(object, key.toUtf8().constData());
        // A null name is left out so that displayName can fall back. An empty text is kept and
        // would be shown as it is.
        if (!name.is_null())
            theme.names.insert(key, models::textForm(name));
    }
    return theme;
}

QString SiteTheme::displayName(const QString &lang) const
{
    // With only "name_en" present, "fr" gives the English name; with no names at all the id is
    // shown.
    if (const auto it = names.constFind(QStringLiteral("name_") + lang); it != names.cend())
        return *it;
    if (const auto it = names.constFind(QStringLiteral("name_en")); it != names.cend())
        return *it;
    return id;
}

StockImage StockImage::fromJson(const Json &object)
{
    // Filled by position: both members are texts, so swapping their declarations would exchange
    // them without a compile error.
    return StockImage{models::textAt(object, "url"), models::textAt(object, "label")};
}

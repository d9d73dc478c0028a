/*
 * Reads pages, styles and AI results of the website editor from server JSON, and builds the
 * request bodies, the preview document and the texts derived from them. Product settings make a
 * round trip: readProductSettings turns the stored value into a ProductsDisplay,
 * productSettingsBody writes it back under the same keys, and productsConfig renames those keys
 * for the widget in the preview. The functions share no changing state; the tables and patterns
 * they keep are constant and built on first use.
 */
#include "models/page_editor.h"

#include "models/html_scan.h"
#include "models/media.h"
#include "models/readers.h"

#include <QRegularExpression>

using namespace models;

namespace {

constexpr qint64 kDefaultProductLimit = 12;

// Every <tag ...>...</tag> block (letters in any case) taken out: a block runs
// from "<tag" to the first "</tag>" after it. Once an opening has no closing
// after it, none of the later ones has, so the text is read once.
QString withoutBlocks(const QString &html, const QString &tag)
{
    const QString opening = u'<' + tag;
    ForwardFinder openings(html, opening, Qt::CaseInsensitive);
    ForwardFinder closings(html, QStringLiteral("</") + tag + u'>', Qt::CaseInsensitive);
    QString out;
    qsizetype copied = 0;
    while (true) {
        // copied only moves forward, to just behind the last removed block, which keeps the search
        // starts from decreasing. Nothing is put in the block's place: "a<style>x</style>b" gives
        // "ab".
        const qsizetype open = openings.at(copied);
        if (open < 0)
            break;
        const qsizetype close = closings.at(open + opening.size());
        if (close < 0)
            break;
        out += QStringView(html).sliced(copied, open - copied);
        copied = close + closings.length();
    }
    if (copied == 0)
        return html;
    out += QStringView(html).sliced(copied);
    return out;
}

// Plain ASCII ranges rather than QChar::isLetter, which would also let accented and non-Latin
// letters into a slug.
bool isSlugLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); }

void putText(Json &object, const char *key, const QString &text) { object[key] = text; }

} // namespace

GlobalStyle GlobalStyle::fromJson(const Json &o)
{
    return GlobalStyle{
        .fontsImport = textAt(o, "fonts_import"),
        .variables = textAt(o, "variables"),
        .cssCode = textAt(o, "css_code"),
    };
}

Json GlobalStyle::toJson() const
{
    Json body = Json::object();
    putText(body, "fonts_import", fontsImport);
    putText(body, "variables", variables);
    putText(body, "css_code", cssCode);
    return body;
}

ProductCategoryChoice ProductCategoryChoice::fromJson(const Json &o)
{
    const QString own = textAt(o, "category_name");
    return ProductCategoryChoice{
        .id = asInt(member(o, "id")),
        .label = own.isEmpty() ? textAt(o, "name") : own,
    };
}

PageDetail PageDetail::fromJson(const Json &o)
{
    return PageDetail{
        .title = textAt(o, "title"),
        .slug = textAt(o, "slug"),
        .metaDescription = textAt(o, "meta_description"),
        .metaKeywords = textAt(o, "meta_keywords"),
        .htmlCode = textAt(o, "html_code"),
        .cssCode = textAt(o, "css_code"),
        .jsCode = textAt(o, "js_code"),
        .isHome = asBool(member(o, "is_home")),
        .isPublished = asBool(member(o, "is_published")),
        .products = website::readProductSettings(member(o, "product_settings")),
    };
}

AiResult AiResult::fromJson(const Json &data)
{
    // A result that is no object is refused with an exception; read on, it could pass for a page
    // with empty code.
    if (!data.is_object())
        throw FormatError("the result is not an object");
    AiResult result{
        .html = textAt(data, "html"),
        .css = textAt(data, "css"),
        .js = textAt(data, "js"),
        .globalStyle = std::nullopt,
    };
    if (const Json &style = member(data, "global_style"); style.is_object())
        result.globalStyle = GlobalStyle::fromJson(style);
    return result;
}

AiJobState AiJobState::fromReply(const Json &reply)
{
    return AiJobState{
        .status = textAt(reply, "status"),
        .data = member(reply, "data"),
        .error = textAt(reply, "error"),
        .elapsedSeconds = asInt(member(reply, "elapsed_seconds")),
    };
}

namespace website {

// The first of a pair is the value stored in the settings, the second a "wp." key. The list is
// static, so the returned reference stays valid after the call.
const QList<std::pair<QString, const char *>> &productLayouts()
{
    static const QList<std::pair<QString, const char *>> layouts{
        {QStringLiteral("grid"), "wp.layoutGrid"},
        {QStringLiteral("list"), "wp.layoutList"},
        {QStringLiteral("carousel"), "wp.layoutCarousel"},
        {QStringLiteral("featured-strip"), "wp.layoutFeatured"},
    };
    return layouts;
}

const QList<std::pair<QString, const char *>> &productSorts()
{
    static const QList<std::pair<QString, const char *>> sorts{
        {QStringLiteral("newest"), "wp.sortNewest"},
        {QStringLiteral("price_asc"), "wp.sortPriceAsc"},
        {QStringLiteral("price_desc"), "wp.sortPriceDesc"},
        {QStringLiteral("name"), "wp.sortName"},
    };
    return sorts;
}

QString slugify(const QString &title)
{
    // Dropping the other characters and joining the runs happen in one pass:
    // a blank or dash after a dash adds nothing, whatever was dropped between.
    const QString text = title.toLower().trimmed();
    QString slug;
    slug.reserve(text.size());
    // For "A & B" the first blank adds a dash, "&" is dropped and the second blank meets that
    // dash, giving "a-b". A dash at an end can remain, as "& new" gives "-new", and a title
    // without usable characters gives an empty text, so aiPageNames checks the result.
    for (const QChar c : text) {
        if (isSlugLetter(c))
            slug += c;
        else if ((c.isSpace() || c == u'-') && !slug.endsWith(u'-'))
            slug += u'-';
    }
    return slug;
}

std::optional<QString> pageProblem(const QString &title, const QString &slug)
{
    // The first problem found is returned as a message key, title before slug. Both are trimmed as
    // pageBody trims them, so what is checked is what is sent.
    if (title.trimmed().isEmpty())
        return QStringLiteral("wp.titleRequired");
    const QString trimmedSlug = slug.trimmed();
    if (trimmedSlug.isEmpty())
        return QStringLiteral("wp.slugRequired");
    if (!isValidSlug(trimmedSlug))
        return QStringLiteral("wp.slugInvalid");
    return std::nullopt;
}

std::pair<QString, QString> aiPageNames(const QString &title, const QString &slug)
{
    const QString name = title.trimmed().isEmpty() ? QStringLiteral("AI Page") : title;
    if (!slug.trimmed().isEmpty())
        return {name, slug};
    // Reached only without a slug. A blank title has become "AI Page" and gives "ai-page"; a title
    // that yields no valid slug gets the same fallback.
    const QString made = slugify(name);
    return {name, isValidSlug(made) ? made : QStringLiteral("ai-page")};
}

// The settings come as an object or as a text holding one. Blank or unparsable text and other
// shapes give no settings at all, which a caller can tell from settings that are switched off.
std::optional<ProductsDisplay> readProductSettings(const Json &value)
{
    Json parsed;
    if (value.is_string()) {
        const QString text = textForm(value);
        if (text.trimmed().isEmpty())
            return std::nullopt;
        parsed = json::parse(text.toUtf8());
    }
    // parsed is declared outside the branch because this reference may point to it until the
    // return.
    const Json &o = value.is_string() ? parsed : value;
    if (!o.is_object())
        return std::nullopt;
    const Json &category = member(o, "category_id");
    return ProductsDisplay{
        .enabled = asBool(member(o, "enabled")),
        .layout = asString(member(o, "layout"), QStringLiteral("grid")),
        .categoryId = category.is_null() ? std::nullopt : std::optional<qint64>(asInt(category)),
        .count = asString(member(o, "limit"), QStringLiteral("12")),
        .sort = asString(member(o, "sort"), QStringLiteral("newest")),
        .featuredOnly = asBool(member(o, "featured_only")),
        .showSearch = asBool(member(o, "show_search")),
        .showPrice = o.contains("show_price") ? asBool(member(o, "show_price")) : true,
    };
}

// " 8 " gives 8; an empty text or "abc" gives 12.
qint64 productLimit(const QString &count) { return parseIntLiteral(count.trimmed()).value_or(kDefaultProductLimit); }

std::optional<Json> productSettingsBody(const ProductsDisplay &display)
{
    // A switched-off display gives no settings, which pageBody writes as null, so its layout,
    // limit and other choices are not sent.
    if (!display.enabled)
        return std::nullopt;
    Json body = Json::object();
    body["enabled"] = true;
    putText(body, "layout", display.layout);
    body["category_id"] = display.categoryId ? Json(*display.categoryId) : Json();
    body["limit"] = productLimit(display.count);
    putText(body, "sort", display.sort);
    body["featured_only"] = display.featuredOnly;
    body["show_search"] = display.showSearch;
    body["show_price"] = display.showPrice;
    return body;
}

Json pageBody(const PageInput &input, const std::optional<std::pair<QString, QString>> &aiNote)
{
    Json body = Json::object();
    putText(body, "title", input.title.trimmed());
    putText(body, "slug", input.slug.trimmed());
    putText(body, "meta_description", input.metaDescription);
    putText(body, "meta_keywords", input.metaKeywords);
    putText(body, "html_code", input.htmlCode);
    putText(body, "css_code", input.cssCode);
    putText(body, "js_code", input.jsCode);
    body["is_home"] = input.isHome;
    body["is_published"] = input.isPublished;
    body["product_settings"] = productSettingsBody(input.products).value_or(Json());
    // The note is the prompt and the media summary, in that order; without a note neither key is
    // in the body.
    if (aiNote) {
        putText(body, "ai_prompt", aiNote->first.trimmed());
        putText(body, "ai_media_summary", aiNote->second);
    }
    return body;
}

Json aiPageBody(const PageInput &input)
{
    Json body = Json::object();
    putText(body, "title", input.title.trimmed());
    putText(body, "slug", input.slug.trimmed());
    putText(body, "html_code", input.htmlCode);
    putText(body, "css_code", input.cssCode);
    putText(body, "js_code", input.jsCode);
    // Fixed to false whatever the input says, so an AI page is sent as unpublished. Meta texts,
    // the home flag and the product settings are not part of this body.
    body["is_published"] = false;
    return body;
}

Json aiJobBody(const QString &prompt, const QString &mediaSummary, const PageInput &input)
{
    Json code = Json::object();
    putText(code, "html", input.htmlCode);
    putText(code, "css", input.cssCode);
    putText(code, "js", input.jsCode);
    Json body = Json::object();
    putText(body, "user_prompt", prompt.trimmed());
    putText(body, "media_summary", mediaSummary);
    // The HTML alone decides: with blank HTML the mode is "generate" even if CSS or JS is filled,
    // and that code is still sent.
    body["mode"] = input.htmlCode.trimmed().isEmpty() ? "generate" : "modify";
    body["current_code"] = code;
    return body;
}

std::optional<QString> versionLabel(const Json &data)
{
    if (!data.is_object())
        return std::nullopt;
    const QString name = personName(data, "saved_by_first_name", "saved_by_last_name");
    const std::optional<QDateTime> savedAt = localTime(asDate(member(data, "saved_at")));
    // Null is returned only for a value that is no object; without a saving time the label is the
    // bare name.
    if (!savedAt)
        return name;
    const QString day = savedAt->date().toString(QStringLiteral("yyyy.MM.dd"));
    return QString(day + u' ' + name).trimmed();
}

// Both overloads print the id in decimal, so a raw file object and a MediaFile with the same id
// share one key: 42 gives "42".
QString mediaKey(const Json &file) { return QString::number(asInt(member(file, "id"))); }

QString mediaKey(const MediaFile &file) { return QString::number(file.id); }

QString mediaSummary(const Json &selected, const Json &prompts)
{
    const bool anyFile = selected.is_object() && !selected.empty();
    const bool anyPrompt = prompts.is_object() && !prompts.empty();
    if (!anyFile && !anyPrompt)
        return QString();
    QString summary;
    if (anyFile) {
        summary += QStringLiteral("Media files:\n");
        for (const Json &file : selected)
            summary += QStringLiteral("- ") + textAt(file, "file_url") + QStringLiteral(" (") + textAt(file, "original_name")
                       + QStringLiteral(")\n");
    }
    if (anyPrompt) {
        for (auto it = prompts.begin(); it != prompts.end(); ++it) {
            // Blank prompts are skipped, so prompts without any real text and no files end in an
            // empty summary.
            const QString text = asString(it.value());
            if (!text.trimmed().isEmpty())
                summary += QStringLiteral("Instruction [") + QString::fromStdString(it.key()) + QStringLiteral("]: ") + text
                           + u'\n';
        }
    }
    return summary.trimmed();
}

QString sanitizeProductsJs(const QString &js)
{
    static const QRegularExpression byId(
        QStringLiteral(R"re(document\.getElementById\(\s*['"]products-grid['"]\s*\))re"));
    static const QRegularExpression bySelector(
        QStringLiteral(R"re(document\.querySelector\(\s*['"]#products-grid['"]\s*\))re"));
    QString out = js;
    // The lookup is wrapped so that a missing grid element yields a dummy object with innerHTML
    // and remove(). A page script that fills or removes the grid then carries on instead of
    // throwing on null.
    out.replace(byId, QStringLiteral(R"js((document.getElementById("products-grid")||{innerHTML:"",remove:function(){}}))js"))
        .replace(bySelector,
                 QStringLiteral(R"js((document.querySelector("#products-grid")||{innerHTML:"",remove:function(){}}))js"));
    return out;
}

QString productsConfig(const Json &settings, const QString &companySlug)
{
    Json config = Json::object();
    putText(config, "companySlug", companySlug);
    config["target"] = "#products-section";
    config["layout"] = member(settings, "layout");
    config["limit"] = member(settings, "limit");
    config["categoryId"] = member(settings, "category_id");
    config["sort"] = member(settings, "sort");
    const Json &featured = member(settings, "featured_only");
    const Json &search = member(settings, "show_search");
    const Json &price = member(settings, "show_price");
    // The type is tested first because get<bool>() throws on other types. Missing or non-boolean
    // flags take defaults: featured and search false, price true. For a null show_price the inner
    // test is false, and its negation gives true.
    config["featuredOnly"] = featured.is_boolean() && featured.get<bool>();
    config["showSearch"] = search.is_boolean() && search.get<bool>();
    config["showPrice"] = !(price.is_boolean() && !price.get<bool>());
    // Inside a script element "</" could end it early; "<\/" reads the same in JSON.
    return QString::fromUtf8(json::dump(config)).replace(QStringLiteral("</"), QStringLiteral("<\\/"));
}

QString buildPreviewDoc(const PreviewParts &parts)
{
    const bool products = parts.productSettings && !parts.companySlug.isEmpty();
    QString doc = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"UTF-8\">\n");
    // Fonts get a style element of their own, first in line, because CSS honours @import only
    // ahead of other rules.
    if (!parts.style.fontsImport.trimmed().isEmpty())
        doc += QStringLiteral("<style>") + parts.style.fontsImport + QStringLiteral("</style>");
    doc += QStringLiteral("\n<style>") + parts.style.variables + u'\n' + parts.style.cssCode + QStringLiteral("</style>\n");
    // Coming after the global style, the page's own rules win at equal specificity.
    doc += QStringLiteral("<style>") + parts.css + QStringLiteral("</style>\n");
    if (products)
        doc += QStringLiteral("<link rel=\"stylesheet\" href=\"") + parts.origin + QStringLiteral("/widgets/products.css\">");
    doc += QStringLiteral("\n</head><body>");
    doc += parts.html;
    doc += QStringLiteral("<script>") + (products ? sanitizeProductsJs(parts.js) : parts.js) + QStringLiteral("</script>\n");
    // The config is assigned in an inline script ahead of the widget, whose deferred script runs
    // after the document is parsed and so finds it set.
    if (products)
        doc += QStringLiteral("<script>window.MS_PRODUCTS_CONFIG = ") + productsConfig(*parts.productSettings, parts.companySlug)
               + QStringLiteral(";</script><script src=\"") + parts.origin
               + QStringLiteral("/widgets/products.js\" defer></script>");
    doc += QStringLiteral("\n</body></html>");
    return doc;
}

QString stripHtmlToText(const QString &html)
{
    using RE = QRegularExpression;
    static const RE lineBreak(QStringLiteral(R"(<br\s*/?>)"), RE::CaseInsensitiveOption);
    static const RE blockEnd(QStringLiteral("</(p|div|h[1-6]|li|tr|section|header|footer)>"), RE::CaseInsensitiveOption);
    static const RE tag(QStringLiteral("<[^>]+>"));
    static const RE blankLines(QStringLiteral("\n{3,}"));

    // Whole blocks go first, since the tag pattern would remove only the tags and leave CSS and
    // script code as text.
    QString text = withoutBlocks(withoutBlocks(html, QStringLiteral("style")), QStringLiteral("script"));
    // Line breaks and block ends must become newlines before the tag pattern removes them.
    // Decoding waits until after it, so "&lt;b&gt;" ends as a visible "<b>".
    text.replace(lineBreak, QStringLiteral("\n")).replace(blockEnd, QStringLiteral("\n")).replace(tag, QString());
    // "&amp;" goes first, so "&amp;lt;" ends as "<".
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#039;"), QStringLiteral("'"));
    // "x</p></div></section>y" has three newlines between x and y here, reduced to two.
    return text.replace(blankLines, QStringLiteral("\n\n")).trimmed();
}

} // namespace website

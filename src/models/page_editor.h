#pragma once
// The page editor's data: one hand-coded page of the company website with its
// SEO texts and code, the company's global style, the page's products display,
// the last saved version, the AI job that writes a page, and the pieces of the
// live preview (the document handed to the web view, the page's JS as the
// products script needs it, and the page's text for a view without a web
// engine). Every reader here is pure and linear in what it reads, so the fuzz
// entry feeds them anything.

#include "models/website.h"
#include "utils/json.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

struct MediaFile;

// The company's one style for all its pages ("/website/style").
struct GlobalStyle {
    QString fontsImport;
    QString variables;
    QString cssCode;

    static GlobalStyle fromJson(const Json &object);
    Json toJson() const;
};

// How the server's products script shows the company's products on a page.
struct ProductsDisplay {
    bool enabled = false;
    QString layout = QStringLiteral("grid");
    std::optional<qint64> categoryId;    // none: every category
    QString count = QStringLiteral("12");  // as typed into the count field
    QString sort = QStringLiteral("newest");
    bool featuredOnly = false;
    bool showSearch = false;
    bool showPrice = true;

    bool operator==(const ProductsDisplay &) const = default;
};

// A product category the display can be limited to.
struct ProductCategoryChoice {
    qint64 id = 0;
    QString label;   // `category_name`, else `name`, else ""

    static ProductCategoryChoice fromJson(const Json &object);
};

// A page as the server gives it.
struct PageDetail {
    QString title;
    QString slug;
    QString metaDescription;
    QString metaKeywords;
    QString htmlCode;
    QString cssCode;
    QString jsCode;
    bool isHome = false;
    bool isPublished = false;
    // None when `product_settings` cannot be read: the display stays as it was.
    std::optional<ProductsDisplay> products;

    static PageDetail fromJson(const Json &object);
};

// What the editor's fields hold, for a save, a creation or the preview.
struct PageInput {
    QString title;
    QString slug;
    QString metaDescription;
    QString metaKeywords;
    QString htmlCode;
    QString cssCode;
    QString jsCode;
    bool isHome = false;
    bool isPublished = false;
    ProductsDisplay products;
    QString aiPrompt;   // the assistant's instruction as typed
};

// What an AI job gave: the page's code, and the global style when it wrote one.
struct AiResult {
    QString html;
    QString css;
    QString js;
    std::optional<GlobalStyle> globalStyle;

    // A result that is no object is a format error.
    static AiResult fromJson(const Json &data);
};

// One state of an AI job, read from the top level of its reply.
struct AiJobState {
    QString status;        // "done", "error", or anything else while it runs
    Json data;             // with "done": the result
    QString error;         // with "error": the text to show, "" when none
    qint64 elapsedSeconds = 0;

    static AiJobState fromReply(const Json &reply);
    bool isDone() const { return status == u"done"; }
    bool isError() const { return status == u"error"; }
};

namespace website {

// The parts of the preview document.
struct PreviewParts {
    GlobalStyle style;
    QString css;
    QString html;
    QString js;
    // The settings object of productSettingsBody, none while the display is off.
    std::optional<Json> productSettings;
    QString companySlug;
    QString origin;   // the server's, before "/widgets/..."
};

// The layouts and sorts of the products display: (value, label key), in the order offered.
const QList<std::pair<QString, const char *>> &productLayouts();
const QList<std::pair<QString, const char *>> &productSorts();

// A slug from a title: lower case, trimmed, only a-z, digits, blanks and "-"
// kept, each run of blanks and dashes one "-". Leading and trailing dashes stay.
QString slugify(const QString &title);

// The first warning a save gives ("wp.titleRequired", "wp.slugRequired",
// "wp.slugInvalid"), on the trimmed title and slug; none when it may go.
std::optional<QString> pageProblem(const QString &title, const QString &slug);

// The title and slug a page made for the assistant gets: "AI Page" for a blank
// title, the title's slug for a blank slug, "ai-page" when that slug is empty or invalid.
std::pair<QString, QString> aiPageNames(const QString &title, const QString &slug);

// `product_settings` as a JSON object or a text of one; none for anything
// else (missing, null, blank, not JSON, another kind of value).
std::optional<ProductsDisplay> readProductSettings(const Json &value);
// The count field as the settings send it: the trimmed text as an integer, 12 when it is none.
qint64 productLimit(const QString &count);
// The settings object a page save sends; none while the display is off.
std::optional<Json> productSettingsBody(const ProductsDisplay &display);

// The body of a page save (or of the creation of a new page). `aiNote`, the
// prompt and media summary, goes only with an AI result not yet saved.
Json pageBody(const PageInput &input, const std::optional<std::pair<QString, QString>> &aiNote);
// The body that creates a page for the assistant: unpublished, its code as typed.
Json aiPageBody(const PageInput &input);
// The body that starts an AI job: "modify" a page that has HTML, else "generate".
Json aiJobBody(const QString &prompt, const QString &mediaSummary, const PageInput &input);

// The label of the last saved version: its local day (year.MM.dd) and who
// saved it, either alone when the other is missing; none when `data` is no object.
std::optional<QString> versionLabel(const Json &data);

// The key of a file in the chosen media: its `id` as a decimal integer.
QString mediaKey(const Json &file);
QString mediaKey(const MediaFile &file);
// The text the assistant gets about the chosen media: the files, in the order
// chosen, then each non-blank instruction with its key; "" when both are empty.
QString mediaSummary(const Json &selected, const Json &prompts);

// The page's JS with lookups of the products-grid element made safe while the
// products script owns that area.
QString sanitizeProductsJs(const QString &js);
// The document the preview shows: the global style, the page's code and, with
// a products display and a company slug, the products stylesheet, its
// configuration (no value of which can end its script) and the products script.
QString buildPreviewDoc(const PreviewParts &parts);
// The products configuration of the preview, as compact JSON.
QString productsConfig(const Json &settings, const QString &companySlug);

// An HTML text as plain text: no style or script blocks, line breaks for <br>
// and the ends of blocks, no tags, six entities decoded, at most two line
// breaks in a row, trimmed.
QString stripHtmlToText(const QString &html);

} // namespace website

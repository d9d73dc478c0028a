// Website readers, any bytes: a colour text, a slug, the page and address
// records with the page's public address, the template library's
// categories, templates and detail with their names in every UI language;
// and the page editor's: a title's slug, a page's products settings (as an
// object or a text of one), its plain text, its JS made safe for the
// products script, the preview document, the last version's label, an AI
// job's state and result, and the media summary.
#include "models/media.h"
#include "models/page_editor.h"
#include "models/readers.h"
#include "models/website.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    // Six digits are always opaque; anything unread is the fallback blue.
    const QColor color = website::hexColor(text);
    if (!color.isValid())
        __builtin_trap();
    const QString digits = QString(text).remove(u'#').trimmed();
    if (text.size() <= website::kMaxColorText && digits.size() == 6 && color.alpha() != 255)
        __builtin_trap();
    if (website::isValidSlug(text) && (text.contains(u'/') || text.contains(u'\n') || text.isEmpty()))
        __builtin_trap();

    // A slug is only letters, digits and dashes; what the assistant's page gets is always a valid one.
    const QString slug = website::slugify(text);
    if (!slug.isEmpty() && !website::isValidSlug(slug))
        __builtin_trap();
    if (!website::isValidSlug(website::aiPageNames(text, QString()).second))
        __builtin_trap();
    (void)website::pageProblem(text, text);
    (void)website::productLimit(text);
    // Plain text never keeps a tag that the bytes did not bring as text.
    const QString plain = website::stripHtmlToText(text);
    if (plain.size() > text.size())
        __builtin_trap();
    (void)website::sanitizeProductsJs(text);
    // No value of the products configuration can end its script.
    const std::optional<ProductsDisplay> fromText = website::readProductSettings(Json(text.toStdString()));
    website::PreviewParts parts;
    parts.html = text;
    parts.js = text;
    parts.companySlug = text;
    ProductsDisplay shown;
    shown.enabled = true;
    parts.productSettings = website::productSettingsBody(fromText.value_or(shown));
    // A display read as off has no settings object (the preview leaves its script out).
    if (parts.productSettings && website::productsConfig(*parts.productSettings, text).contains(QStringLiteral("</")))
        __builtin_trap();
    (void)website::buildPreviewDoc(parts);

    const Json reply = json::parse(bytes);
    if (reply.is_discarded())
        return 0;
    const Json &stored = models::member(reply, "data");
    const PageDetail detail = PageDetail::fromJson(stored);
    (void)website::readProductSettings(models::member(stored, "product_settings"));
    (void)website::versionLabel(stored);
    (void)website::mediaSummary(models::member(reply, "selected"), models::member(reply, "prompts"));
    (void)website::mediaKey(MediaFile::fromJson(stored));
    const AiJobState job = AiJobState::fromReply(reply);
    try {
        if (job.isDone())
            (void)AiResult::fromJson(job.data);
    } catch (const models::FormatError &) {
        // A result that is no object is refused.
    }
    PageInput input;
    input.title = detail.title;
    input.slug = detail.slug;
    input.htmlCode = detail.htmlCode;
    input.products = detail.products.value_or(ProductsDisplay());
    (void)website::pageBody(input, std::pair(detail.title, detail.slug));
    const Json &record = models::member(reply, "data").is_object() ? models::member(reply, "data") : reply;
    const WebsitePage page = WebsitePage::fromJson(record);
    const WebsiteAddress address = WebsiteAddress::fromJson(record);
    if (const std::optional<QString> url = website::buildPageUrl(page, address, QStringLiteral("https://crm.example.com"))) {
        if (!url->startsWith(QStringLiteral("http")))
            __builtin_trap();
        (void)website::isOpenableAddress(*url);
    }
    for (const char *lang : {"hy", "ru", "en", "es", "fr"}) {
        (void)website::localized(record, "name", QString::fromLatin1(lang));
        try {
            if (website::readCategories(reply, QString::fromLatin1(lang)).size() > website::kMaxTemplateCategories)
                __builtin_trap();
            const QList<WebsiteTemplate> templates = website::readTemplates(reply, QString::fromLatin1(lang));
            if (templates.size() > website::kMaxTemplates)
                __builtin_trap();
            for (const WebsiteTemplate &row : templates) {
                (void)website::hexColor(row.previewColor);
                (void)website::screenshotPath(row.category, row.key, row.previewImage);
            }
            (void)website::templatesIn(templates, website::kAllTemplates);
            const TemplateDetail detail = website::readTemplateDetail(reply, QString::fromLatin1(lang));
            if (detail.pages.size() > website::kMaxTemplatePages || (detail.pages.isEmpty() && detail.firstSlug()))
                __builtin_trap();
        } catch (const models::FormatError &) {
            // A list or object of another kind is refused.
        }
    }
    return 0;
}

// Website readers, any bytes: a colour text, a slug, the page and address
// records with the page's public address, and the template library's
// categories, templates and detail with their names in every UI language.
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

    const Json reply = json::parse(bytes);
    if (reply.is_discarded())
        return 0;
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

/*
 * Reads the JSON replies about a company's site and its template library into plain value records,
 * and derives from them what a screen needs: page addresses, colours, localized names and picture
 * paths. The fromJson readers take one object each; the read functions near the end unwrap a
 * reply's "data" and hand its rows, or its single object, to them with a cap on the count. Texts
 * that exist in several languages go through localized, so the language is passed down the whole
 * chain. Nothing here keeps state between calls except the compiled slug pattern.
 */
#include "models/website.h"

#include "i18n/dash.h"
#include "models/readers.h"

#include <QUrl>

using namespace models;

namespace {

const QColor kFallbackBlue = QColor::fromRgba(0xFF2563EB);

// The object elements of a list, at most `limit` of them.
bool isHexDigits(const QString &text)
{
    // The check runs before the number conversion in hexColor because toULongLong in base 16 would
    // also take a sign or a "0x" prefix.
    for (const QChar c : text) {
        if (!c.isDigit() && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F'))
            return false;
    }
    return !text.isEmpty();
}

} // namespace

WebsitePage WebsitePage::fromJson(const Json &o)
{
    return WebsitePage{
        .id = asInt(member(o, "id")),
        .title = asString(member(o, "title"), i18n::kDash),
        .slug = asString(member(o, "slug")),
        .isHome = asBool(member(o, "is_home")),
        .isPublished = asBool(member(o, "is_published")),
        .updatedAt = asDate(member(o, "updated_at")),
        .createdAt = asDate(member(o, "created_at")),
    };
}

WebsiteAddress WebsiteAddress::fromJson(const Json &o)
{
    return WebsiteAddress{
        .domainName = asString(member(o, "domain_name")),
        .contextName = asString(member(o, "context_name")),
        .isActive = asBool(member(o, "is_active")),
    };
}

TemplateCategory TemplateCategory::fromJson(const Json &o, const QString &lang)
{
    return TemplateCategory{
        .key = asString(member(o, "id")),
        .name = website::localized(o, "name", lang),
        .color = asString(member(o, "color")),
    };
}

WebsiteTemplate WebsiteTemplate::fromJson(const Json &o, const QString &lang)
{
    return WebsiteTemplate{
        .key = asString(member(o, "id")),
        .category = asString(member(o, "category")),
        .name = website::localized(o, "name", lang),
        .previewImage = asString(member(o, "preview_image")),
        .previewColor = asString(member(o, "preview_color")),
        .pageCount = asInt(member(o, "page_count")),
    };
}

TemplateDetail TemplateDetail::fromJson(const Json &o, const QString &lang)
{
    TemplateDetail detail;
    detail.name = website::localized(o, "name", lang);
    // The lambda holds lang by reference, which is enough because objectRows returns the finished
    // rows before lang goes out of scope.
    detail.pages = objectRows(
        optionalList(o, "pages"),
        [&lang](const Json &page) {
            return TemplatePage{
                .slug = asString(member(page, "slug")),
                .isHome = asBool(member(page, "is_home")),
                .title = website::localized(page, "title", lang),
            };
        },
        website::kMaxTemplatePages);
    return detail;
}

std::optional<QString> TemplateDetail::firstSlug() const
{
    for (const TemplatePage &page : pages) {
        if (page.isHome)
            return page.slug;
    }
    // The emptiness test has to come first, as first() must not be called on an empty list. No
    // pages gives no value, which differs from a first page whose slug is "".
    return pages.isEmpty() ? std::nullopt : std::optional<QString>(pages.first().slug);
}

namespace website {

std::optional<QString> buildPageUrl(const WebsitePage &page, const std::optional<WebsiteAddress> &address,
                                    const QString &origin)
{
    if (!address)
        return std::nullopt;
    // A home page's own slug is ignored here. With context name "acme" and slug "about" the result
    // is the origin, then "/acme", then "/about", so origin must come without a trailing slash.
    const QString path = page.isHome ? QString() : QString(u'/' + page.slug);
    // The path name wins when both names are set; the domain is used only without it.
    if (!address->contextName.isEmpty())
        return QString(origin + u'/' + address->contextName + path);
    if (!address->domainName.isEmpty())
        return QString(QStringLiteral("http://") + address->domainName + path);
    return std::nullopt;
}

bool isOpenableAddress(const QString &address)
{
    // Strict mode rejects malformed text instead of repairing it. A bare path parses, but has no
    // scheme and is refused below.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

const QRegularExpression &slugPattern()
{
    // anchoredPattern ties the match to the very start and end of the text, where a plain "$"
    // would let a final line break through. The pattern is compiled once, on the first call.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9-]+")),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

bool isValidSlug(const QString &slug) { return slugPattern().match(slug).hasMatch(); }

QString localized(const Json &record, const char *field, const QString &lang)
{
    const std::string base = std::string(field) + '_';
    const QString own = asString(member(record, (base + lang.toStdString()).c_str()));
    if (!own.isEmpty())
        return own;
    // The test is for null, not for empty: with lang "hy" and an empty name_hy the loop returns
    // that empty text, even if name_en is filled.
    for (const char *fallback : {"hy", "en", "ru"}) {
        const Json &text = member(record, (base + fallback).c_str());
        if (!text.is_null())
            return asString(text);
    }
    return QString();
}

QColor hexColor(const QString &text)
{
    // Checked on the raw text, so a huge input is dropped before any copy of it is made.
    if (text.size() > kMaxColorText)
        return kFallbackBlue;
    QString digits = QString(text).remove(u'#').trimmed();
    // Each digit is doubled and the alpha added next: "#f80" becomes "f80", "ff8800", then
    // "FFff8800", an opaque orange.
    if (digits.size() == 3) {
        QString doubled;
        for (const QChar c : digits)
            doubled += QString(2, c);
        digits = doubled;
    }
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    bool ok = false;
    // Text with a non-hex character skips the conversion and leaves ok false, as does a number too
    // large for 64 bits; both end in the fallback blue.
    const qulonglong value = isHexDigits(digits) ? digits.toULongLong(&ok, 16) : 0;
    if (!ok)
        return kFallbackBlue;
    return QColor::fromRgba(QRgb(value & 0xFFFFFFFFu));
}

QList<TemplateCategory> readCategories(const Json &reply, const QString &lang)
{
    return objectRows(
        optionalList(reply, "data"), [&lang](const Json &o) { return TemplateCategory::fromJson(o, lang); },
        kMaxTemplateCategories);
}

QList<WebsiteTemplate> readTemplates(const Json &reply, const QString &lang)
{
    return objectRows(
        optionalList(reply, "data"), [&lang](const Json &o) { return WebsiteTemplate::fromJson(o, lang); }, kMaxTemplates);
}

TemplateDetail readTemplateDetail(const Json &reply, const QString &lang)
{
    return TemplateDetail::fromJson(optionalObject(reply, "data"), lang);
}

QList<WebsiteTemplate> templatesIn(const QList<WebsiteTemplate> &templates, const QString &category)
{
    if (category == kAllTemplates)
        return templates;
    QList<WebsiteTemplate> shown;
    // Categories are compared exactly, upper and lower case included.
    for (const WebsiteTemplate &row : templates) {
        if (row.category == category)
            shown.append(row);
    }
    return shown;
}

QString screenshotPath(const QString &category, const QString &key, const QString &previewImage)
{
    if (!previewImage.isEmpty())
        return previewImage;
    return QStringLiteral("/website-templates/") + category + u'/' + key + QStringLiteral("/preview.jpg");
}

} // namespace website

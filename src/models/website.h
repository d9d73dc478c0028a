#pragma once
// The company's hand-built website: its pages, the address it is served at,
// and the ready-made templates a site can start from. Every reader here is
// pure and bounded (a template list is read up to a count, a colour text up
// to a length), so the fuzz entry feeds them anything.

#include "utils/json.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <optional>

// One page of the site, as the pages list shows it.
struct WebsitePage {
    qint64 id = 0;
    QString title;          // "—" when the server has none
    QString slug;           // the page's path segment, "" when missing
    bool isHome = false;
    bool isPublished = false;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> createdAt;

    static WebsitePage fromJson(const Json &object);
    // The date a card shows: the last change, else the creation.
    std::optional<QDateTime> shownDate() const { return updatedAt ? updatedAt : createdAt; }
};

// Where the site is served: its own domain, or a path name on the service's origin.
struct WebsiteAddress {
    QString domainName;
    QString contextName;
    bool isActive = false;

    static WebsiteAddress fromJson(const Json &object);
};

// What the address dialog sends.
struct DomainInput {
    QString domainName;
    QString contextName;
    bool isActive = true;
};

// A category of the template library; its key is the text form of its id.
struct TemplateCategory {
    QString key;
    QString name;     // in the UI language (see website::localized)
    QString color;    // a colour text for website::hexColor

    static TemplateCategory fromJson(const Json &object, const QString &lang);
};

// A template of the library, as its card shows it.
struct WebsiteTemplate {
    QString key;
    QString category;
    QString name;
    QString previewImage;   // a path or a whole address, "" when none
    QString previewColor;
    qint64 pageCount = 0;

    static WebsiteTemplate fromJson(const Json &object, const QString &lang);
};

// One page a template brings.
struct TemplatePage {
    QString slug;
    bool isHome = false;
    QString title;
};

// A template's detail: its name and pages.
struct TemplateDetail {
    QString name;
    QList<TemplatePage> pages;

    static TemplateDetail fromJson(const Json &object, const QString &lang);
    // The slug first highlighted: the first home page's, else the first page's; none without pages.
    std::optional<QString> firstSlug() const;
};

namespace website {

// The most of each list a reply is read for; the rest is left out.
inline constexpr int kMaxTemplateCategories = 200;
inline constexpr int kMaxTemplates = 2000;
inline constexpr int kMaxTemplatePages = 200;
// A colour text longer than this is no colour.
inline constexpr int kMaxColorText = 32;

// The key of the library entry that shows every template.
inline const QString kAllTemplates = QStringLiteral("__all__");

// The public address of a page: the path name on `origin` (the server's) when
// one is set, else "http://" and the company's domain; the home page's path is
// empty, any other's "/" + its slug. None without an address record or names.
std::optional<QString> buildPageUrl(const WebsitePage &page, const std::optional<WebsiteAddress> &address,
                                    const QString &origin);
// Whether `address` may go to the default browser: an http or https address with a host.
bool isOpenableAddress(const QString &address);

// A page slug: letters, digits and dashes, upper case allowed, nothing else
// (not even a trailing line break).
const QRegularExpression &slugPattern();
bool isValidSlug(const QString &slug);

// `field` in `lang` ("name_en" for "name" in English) when it is a non-empty
// text; else the first of the Armenian, English and Russian texts that the
// record holds at all (an empty one included); else "". The bare field is
// never read.
QString localized(const Json &record, const char *field, const QString &lang);

// A colour from a text: "#" signs dropped and blanks trimmed; three digits
// stand for six ("FFF" is white); six digits are opaque; eight are alpha
// first. Anything else is blue 0xFF2563EB.
QColor hexColor(const QString &text);

// The categories, templates and detail of the library's replies, in `lang`.
QList<TemplateCategory> readCategories(const Json &reply, const QString &lang);
QList<WebsiteTemplate> readTemplates(const Json &reply, const QString &lang);
TemplateDetail readTemplateDetail(const Json &reply, const QString &lang);

// The templates of a category ("__all__": all of them), in their order.
QList<WebsiteTemplate> templatesIn(const QList<WebsiteTemplate> &templates, const QString &category);
// The path of a template's screenshot: its own picture, else the library's
// "/website-templates/<category>/<key>/preview.jpg".
QString screenshotPath(const QString &category, const QString &key, const QString &previewImage);

} // namespace website

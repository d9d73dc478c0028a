#pragma once
// The ready-made website's settings, without widgets or server calls: the
// offer lists (themes, stock images), the editor's inputs as read from the
// settings record and its `config` tree, the tree written back from them
// (every key the client does not know kept where it was), the public
// address with its normalisation and the service's own domains, and the
// preview's path.

#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace dynamic_website {

// The fixed key lists, each in the order the editor shows and writes them.
const QStringList &contentKeys();
const QStringList &labelKeys();
const QStringList &socialKeys();
const QStringList &featureKeys();
const QStringList &languages();
const QStringList &widthChoices();
const QStringList &previewPages();
// The features backed by a row list, with that list's key in `config`.
const QList<std::pair<QString, QString>> &listFeatures();
// The picker's preset colours, in lower case.
const QStringList &presetColours();

// The service's own domains (a build setting), which no site may use or sit under.
const QStringList &reservedDomains();

} // namespace dynamic_website

// One theme the server offers.
struct SiteTheme {
    QString id;
    QString primary;
    QString accent;
    QString background;
    QString text;
    QHash<QString, QString> names;   // "name_" + code -> name, only the ones present and not null

    static SiteTheme fromJson(const Json &object);
    // The name in `lang`, else the English one, else the id.
    QString displayName(const QString &lang) const;
};

// One stock image of the site's free collection.
struct StockImage {
    QString url;
    QString label;

    static StockImage fromJson(const Json &object);
};

// What the editor's inputs hold. The per-language texts are those of the
// content language; the numbers are kept as typed.
struct SiteForm {
    QString domain;
    QString context;
    bool domainActive = true;
    QString logo;
    QString favicon;
    QString phone;
    QString email;
    QString mapEmbed;
    QString gaId;
    QString pixel;
    QString ogImage;
    QString heroImage;
    QString productsLimit = QStringLiteral("12");
    QString inquiryMode = QStringLiteral("order");
    bool popupEnabled = false;
    QString popupUrl;
    QString popupDelay = QStringLiteral("0");
    QString popupFrequency = QStringLiteral("once");
    QString popupTitle;
    QString popupText;
    QString popupButton;
    QString width = QStringLiteral("boxed:1140");
    QString heroStyle = QStringLiteral("gradient");
    QString heroHeight = QStringLiteral("normal");
    QString corners = QStringLiteral("theme");
    bool animations = true;
    QHash<QString, QString> content;   // content key -> text
    QHash<QString, QString> labels;    // label key -> text
    QHash<QString, QString> social;    // network -> address
};

// The choices beside `config` that the settings save sends.
struct SiteChoices {
    bool enabled = false;
    QString theme = QStringLiteral("aurora");
    std::optional<QString> primaryColor;
    std::optional<QString> accentColor;
};

namespace dynamic_website {

// The value under `key` as an object; anything else is first replaced by an empty one.
Json &objectAt(Json &parent, const char *key);
// The value under `key` as a list, made one in the same way.
Json &listAt(Json &parent, const char *key);

// The site's languages: the entries of "languages" among the five, in order; ["hy"] when none.
QStringList siteLangs(const Json &config);
// "default_language" when it is a site language, else the first one.
QString startLanguage(const Json &config);

// The inputs as the record and its config give them, for `lang`.
SiteForm readForm(const Json &record, const Json &config, const QString &lang);
// The choices of the record.
SiteChoices readChoices(const Json &record);
// The per-language inputs from `config` for `lang`, and back.
void fillContent(SiteForm &form, const Json &config, const QString &lang);
void stashContent(Json &config, const SiteForm &form, const QString &lang);

// A whole number as typed: blank gives 0, anything but optional sign and digits none.
std::optional<qint64> wholeNumber(const QString &text);
// Writes the inputs (their per-language texts under `lang`) into `config` in
// place and gives the settings body, which carries `config` whole.
Json collect(Json &config, const SiteForm &form, const SiteChoices &choices, const QString &lang);

// A typed domain as the address record keeps it: lower case, without scheme,
// path, query, port, trailing dot or leading "www.".
QString normalizeDomain(const QString &typed);
// The domain, or a parent of it, is one of `reserved`.
bool isReservedDomain(const QString &typed, const QStringList &reserved = reservedDomains());
// The address record's values differ from the inputs (trimmed, as typed).
bool addressChanged(const Json &address, const SiteForm &form);
// The body of the address save.
Json addressBody(const SiteForm &form);
// The site's public address from the saved record, "" when it has none.
QString siteUrl(const Json &record, const QString &origin);

// "#" and six hexadecimal digits in the case typed, when the trimmed text is
// six digits with or without "#"; else none.
std::optional<QString> colourText(const QString &text);

// The path of one rendered page with the language, theme and colours in its query.
QString previewPath(const QString &page, const QString &lang, const SiteChoices &choices);

} // namespace dynamic_website

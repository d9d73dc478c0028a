/*
 * Reads and writes employee business cards and works out their public addresses. A card's input
 * passes through CardPayload::typed, which cleans the slug, and body() turns it into the JSON to
 * send. CardList::fromReply supplies the cards and the optional base address, from which cardUrl
 * builds the full address and slugBaseText the part shown before the input. For a copy, takenSlugs
 * and freeSlug work as a pair, since both compare in lower case. The last functions edit or supply
 * the card's code.
 */
#include "models/business_card.h"

#include "i18n/i18n.h"
#include "models/card_fields.h"
#include "models/readers.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

using namespace models;

namespace {

bool activeOf(const Json &value) { return value.is_boolean() ? value.get<bool>() : asInt(value) == 1; }

} // namespace

BusinessCard BusinessCard::fromJson(const Json &o)
{
    return BusinessCard{
        .id = asInt(member(o, "id")),
        .title = textAt(o, "title"),
        .slug = textAt(o, "slug"),
        .isActive = activeOf(member(o, "is_active")),
        .views = asInt(member(o, "views")),
    };
}

CardPayload CardPayload::typed(const QString &title, const QString &slug, QString html, QString css, QString js,
                               bool isActive)
{
    // The values follow the order in which CardPayload declares its fields. Four neighbours are
    // plain strings, so a swap would still compile. The slug is cleaned but not validated, so it
    // may still break the rule of isValidSlug().
    return CardPayload{title.trimmed(), business_cards::cleanSlug(slug), std::move(html), std::move(css),
                       std::move(js), isActive};
}

CardPayload CardPayload::fromJson(const Json &o)
{
    return CardPayload{textAt(o, "title"), textAt(o, "slug"), textAt(o, "html"), textAt(o, "css"), textAt(o, "js"),
                       activeOf(member(o, "is_active"))};
}

Json CardPayload::body() const
{
    // These are the same six keys that fromJson() reads, so a new field has to be added in both
    // places.
    Json body = Json::object();
    body["title"] = title;
    body["slug"] = slug;
    body["html"] = html;
    body["css"] = css;
    body["js"] = js;
    body["is_active"] = isActive;
    return body;
}

CardList CardList::fromReply(const Json &reply)
{
    CardList list;
    const Json &data = member(reply, "data");
    // A missing or null "data" gives an empty list, but any other form, such as a text or an
    // object, is refused rather than shown as no cards.
    if (!data.is_null() && !data.is_array())
        throw FormatError("\"data\" is not a list");
    if (data.is_array())
        list.cards = parseObjects(data, &BusinessCard::fromJson, NonObjects::Fail);
    const Json &base = member(reply, "base_url");
    if (!base.is_null())
        list.baseUrl = asString(base);
    return list;
}

namespace business_cards {

bool isValidSlug(const QString &slug)
{
    if (slug.isEmpty() || slug.size() > kMaxSlug)
        return false;
    for (const QChar c : slug) {
        // The ranges are spelled out because QChar's own letter test would also accept letters
        // outside Latin a to z, such as Armenian ones.
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_'))
            return false;
    }
    return true;
}

QString cleanSlug(const QString &slug)
{
    QString s = slug.trimmed();
    qsizetype from = 0;
    while (from < s.size() && s[from] == u'/')
        ++from;
    qsizetype to = s.size();
    // The check against `from` stops the second loop on a slug made only of slashes: for "///"
    // both ends meet at 3 and the result is empty. "/anna/" gives "anna", while an inner slash, as
    // in "a/b", stays.
    while (to > from && s[to - 1] == u'/')
        --to;
    return s.mid(from, to - from);
}

QString cardUrl(const std::optional<QString> &baseUrl, const QString &slug, const QString &origin)
{
    // No slash is added when a base is present, so the base has to bring its own: "/c/" with
    // "anna" ends in "/c/anna", but "/c" would end in "/canna". An empty base counts as none.
    if (!baseUrl || baseUrl->isEmpty())
        return origin + u'/' + slug;
    if (baseUrl->startsWith(QStringLiteral("http")))
        return *baseUrl + slug;
    return origin + *baseUrl + slug;
}

QString slugBaseText(const std::optional<QString> &baseUrl, const QString &origin)
{
    const QUrl parsed(origin);
    // Only the host is kept, so a port in the origin is not shown here, though cardUrl() keeps it.
    // An origin that cannot be parsed leaves the host empty.
    const QString host = parsed.isValid() ? parsed.host() : QString();
    if (!baseUrl || baseUrl->isEmpty())
        return host + u'/';
    if (baseUrl->startsWith(QStringLiteral("http"))) {
        static const QRegularExpression kScheme(QStringLiteral("^https?://"));
        // remove() changes the string in place, hence the copy of the const base.
        return QString(*baseUrl).remove(kScheme);
    }
    return host + *baseUrl;
}

QString slugPreviewText(const std::optional<QString> &baseUrl, const QString &slugText, const QString &origin)
{
    const QString slug = slugText.trimmed();
    // Comes before the validity check, which refuses an empty slug too and would show the rule
    // before anything is typed.
    if (slug.isEmpty())
        return QString();
    return isValidSlug(slug) ? cardUrl(baseUrl, slug, origin) : i18n::tr("pages.employee_cards.slug_invalid");
}

std::optional<QString> slugMessage(const std::optional<QString> &code)
{
    if (!code)
        return std::nullopt;
    if (*code == u"SLUG_TAKEN")
        return i18n::tr("pages.employee_cards.slug_taken");
    if (*code == u"SLUG_RESERVED")
        return i18n::tr("pages.employee_cards.slug_reserved");
    if (*code == u"SLUG_INVALID" || *code == u"SLUG_REQUIRED")
        return i18n::tr("pages.employee_cards.slug_invalid");
    if (*code == u"CODE_TOO_LARGE")
        return i18n::tr("pages.employee_cards.code_too_large");
    // An unknown code gives no text, so the caller can tell it from a known refusal.
    return std::nullopt;
}

QString freeSlug(const QString &slug, const QSet<QString> &taken, qint64 nowMs)
{
    static const QRegularExpression kNumbered(QStringLiteral("-[0-9]+$"));
    QString base = slug.isEmpty() ? QStringLiteral("card") : slug;
    // Dropping an old number keeps copies of copies short: "anna-2" becomes "anna", and the next
    // free slug may be "anna-3" instead of "anna-2-2".
    base.remove(kNumbered);
    // Leaves room for the number: 110 characters, "-" and up to three digits make at most 114,
    // under the limit of 120.
    base.truncate(110);
    for (int n = 2; n <= 999; ++n) {
        const QString candidate = base + u'-' + QString::number(n);
        // Only the lookup is lower-cased; the returned slug keeps its case. If "anna-2" is taken,
        // "Anna-2" is passed over and "Anna-3" is tried.
        if (!taken.contains(candidate.toLower()))
            return candidate;
    }
    return base + u'-' + QString::number(nowMs);
}

QSet<QString> takenSlugs(const QList<BusinessCard> &cards)
{
    QSet<QString> taken;
    for (const BusinessCard &card : cards)
        taken.insert(card.slug.toLower());
    return taken;
}

bool isWholeDocument(const QString &html)
{
    // Only the very start counts after trimming, so HTML that opens with a comment before its
    // doctype is not seen as a whole document.
    const QString start = html.trimmed().toLower();
    return start.startsWith(QStringLiteral("<!doctype")) || start.startsWith(QStringLiteral("<html"));
}

QString withImage(const QString &html, qsizetype at, const QString &url, qsizetype *cursorAfter)
{
    // A negative place or one past the end means the end of the text: -1 in a text of 10 gives 10.
    // The cursor, when asked for, lands right behind the inserted tag, including its closing line
    // break.
    const qsizetype place = at < 0 || at > html.size() ? html.size() : at;
    const QString tag = QStringLiteral("\n<img src=\"") + card_fields::Subst::escAttr(url) + QStringLiteral("\" alt=\"\">\n");
    if (cursorAfter)
        *cursorAfter = place + tag.size();
    return html.left(place) + tag + html.mid(place);
}

QString defaultHtml()
{
    // This is a fragment without a doctype or html tag, so isWholeDocument() is false for it. Its
    // class names are the ones defaultCss() styles, so rename them in both.
    return QStringList{
        QStringLiteral("<div class=\"vcard\">"),
        QStringLiteral("  <div class=\"vcard-photo\"><img src=\"\" alt=\"\"></div>"),
        QStringLiteral("  <h1 class=\"vcard-name\">Անուն Ազգանուն</h1>"),
        QStringLiteral("  <p class=\"vcard-role\">Պաշտոն · Ընկերություն</p>"),
        QStringLiteral("  <div class=\"vcard-links\">"),
        QStringLiteral("    <a href=\"tel:+37400000000\">📞 Զանգահարել</a>"),
        QStringLiteral("    <a href=\"https://wa.me/37400000000\">💬 WhatsApp</a>"),
        QStringLiteral("  </div>"),
        QStringLiteral("</div>"),
    }.join(u'\n');
}

QString defaultCss()
{
    return QStringList{
        QStringLiteral("body { margin: 0; font-family: system-ui, sans-serif; background: #f5f5f7; display: flex; "
                       "min-height: 100vh; align-items: center; justify-content: center; }"),
        QStringLiteral(".vcard { background: #fff; border-radius: 20px; padding: 36px 28px; max-width: 360px; width: 90%; "
                       "text-align: center; box-shadow: 0 20px 50px rgba(0,0,0,.1); }"),
        QStringLiteral(".vcard-photo img { width: 120px; height: 120px; border-radius: 50%; object-fit: cover; "
                       "background: #eee; }"),
        QStringLiteral(".vcard-name { margin: 18px 0 4px; font-size: 24px; }"),
        QStringLiteral(".vcard-role { margin: 0 0 22px; color: #666; }"),
        QStringLiteral(".vcard-links { display: flex; flex-direction: column; gap: 10px; }"),
        QStringLiteral(".vcard-links a { padding: 12px; border-radius: 10px; background: #b91c1c; color: #fff; "
                       "text-decoration: none; font-weight: 600; }"),
    }.join(u'\n');
}

} // namespace business_cards

/*
 * Turns what a user typed and what a page script returned into the data of a new product.
 * normalizeUrl gives the item address; decodeScriptResult unwraps the script's answer,
 * listingFromMap reads it into an OnlineListing, mapAttributes sorts its tiles into custom field
 * values and leftover lines, and buildPrefill joins these with the media entries. candidates and
 * toPng serve the picture download. hosts() reads its settings anew at each call, so a change
 * counts from the next one.
 */
#include "services/olzar_import.h"

#include "models/readers.h"
#include "utils/json_index.h"
#include "utils/key_value_store.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <stdexcept>

// The pure half of the listing import (no requests): addresses, the script
// result, the listing, the attribute mapping and the prefill.

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxDecodes = 3;

struct Synonyms {
    const char *key;
    QStringList words;
};

// A key is a tile's icon name in lower case without its ending, as mapAttributes looks it up. The
// words are searched inside lower-cased field labels, so a new one must be lower case too.
const QList<Synonyms> &synonymTable()
{
    static const QList<Synonyms> table = {
        {"floor_area", {u"ընդհանուր մակերես"_s, u"մակերես"_s, u"общая площадь"_s, u"площадь"_s, u"area"_s}},
        {"land_area", {u"հողի մակերես"_s, u"площадь участка"_s, u"участок"_s, u"land"_s}},
        {"floor", {u"հարկ"_s, u"этаж"_s, u"floor"_s}},
        {"floors_in_building", {u"հարկերի քանակ"_s, u"հարկայնություն"_s, u"этажей"_s, u"этажность"_s, u"floors"_s}},
        {"number_of_rooms", {u"սենյակների քանակ"_s, u"սենյակ"_s, u"комнат"_s, u"rooms"_s}},
        {"number_of_bathrooms", {u"սանհանգույց"_s, u"санузл"_s, u"bathroom"_s}},
        {"ceiling_height", {u"առաստաղի բարձրություն"_s, u"առաստաղ"_s, u"потолк"_s, u"ceiling"_s}},
        {"building_type", {u"շինության տիպ"_s, u"շինության"_s, u"тип здания"_s, u"тип строения"_s, u"тип дома"_s,
                           u"building type"_s}},
        {"new_construction", {u"նորակառույց"_s, u"новостройка"_s, u"new construction"_s}},
        {"renovation", {u"վերանորոգում"_s, u"ремонт"_s, u"renovation"_s}},
        {"balcony", {u"պատշգամբ"_s, u"балкон"_s, u"balcony"_s}},
        {"furniture", {u"կահույք"_s, u"мебель"_s, u"furniture"_s}},
        {"elevator", {u"վերելակ"_s, u"лифт"_s, u"elevator"_s}},
        {"parking", {u"կայանատեղի"_s, u"ավտոկայանատեղի"_s, u"парковка"_s, u"паркинг"_s, u"parking"_s}},
        {"utilities", {u"կոմունալ"_s, u"коммунал"_s, u"utilities"_s}},
        {"appliances", {u"տեխնիկա"_s, u"техника"_s, u"appliances"_s}},
    };
    return table;
}

QStringList synonymsOf(const QString &key)
{
    for (const Synonyms &s : synonymTable()) {
        if (key == QLatin1String(s.key))
            return s.words;
    }
    return {};
}

const QStringList kYesWords = {u"այո"_s, u"առկա է"_s, u"да"_s, u"есть"_s, u"yes"_s};
const QStringList kNoWords = {u"ոչ"_s, u"առկա չէ"_s, u"нет"_s, u"no"_s};

bool containsAny(const QString &text, const QStringList &words)
{
    return std::any_of(words.begin(), words.end(), [&text](const QString &w) { return text.contains(w); });
}

QString hostSetting(const char *key, const char *fallback)
{
    const QString value = KeyValueStore::instance().getString(QLatin1String(key)).value_or(QString()).trimmed();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

QString textOf(const Json &map, const char *key) { return models::asString(models::member(map, key)); }

// The key without its "_0"/"_1" ending.
QString baseKey(const QString &key)
{
    static const QRegularExpression ending(QStringLiteral("_[01]$"));
    QString base = key;
    return base.remove(ending);
}

std::optional<double> parseReal(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The list under `key`: empty when missing or null; anything else but a list is malformed.
const Json &listAt(const Json &map, const char *key)
{
    static const Json empty = Json::array();
    const Json &value = models::member(map, key);
    if (value.is_null())
        return empty;
    if (!value.is_array())
        throw models::FormatError(std::string("listing member is not a list: ") + key);
    return value;
}

// A number run as written on a listing: a comma before one or two final digits
// is the decimal mark (12,5), before groups of three it separates thousands (1,250).
QString plainNumber(QString run)
{
    static const QRegularExpression decimalComma(QStringLiteral(",(\\d{1,2})$"));
    const QRegularExpressionMatch m = decimalComma.match(run);
    // Rewrites "12,5" to "12.5". In "1,250" three digits follow the comma, so nothing matches and
    // the comma is removed below, giving "1250". A run that already has a dot keeps it as the
    // decimal mark: "1,250.5" becomes "1250.5".
    if (m.hasMatch() && !run.contains(QLatin1Char('.'))) {
        run.replace(m.capturedStart(), m.capturedLength(), QLatin1Char('.') + m.captured(1));
    }
    return run.remove(QLatin1Char(','));
}

std::optional<double> numberIn(const QString &value)
{
    // Takes the first run of digits, dots and commas: "85,5 m²" gives "85,5", which plainNumber
    // makes 85.5. A run that is a lone dot gives none.
    static const QRegularExpression run(QStringLiteral("[\\d.,]+"));
    const QRegularExpressionMatch m = run.match(value);
    return m.hasMatch() ? parseReal(plainNumber(m.captured(0))) : std::nullopt;
}

QString leftoverLine(const ListingAttr &attr)
{
    QString line;
    if (!attr.label.isEmpty() && !attr.value.isEmpty())
        line = attr.label + QStringLiteral(": ") + attr.value;
    else
        line = attr.label.isEmpty() ? attr.value : attr.label;
    return line.trimmed();
}

QString withImageHost(QString url)
{
    const OlzarImport::Hosts h = OlzarImport::hosts();
    // The slashes on both sides make the match cover a whole host name, not a part of a longer
    // one. When both hosts are equal the address comes back unchanged, and candidates drops it as
    // a duplicate.
    const QString from = QStringLiteral("//") + h.staticImages + QLatin1Char('/');
    const qsizetype at = url.indexOf(from);
    if (at >= 0)
        url.replace(at, from.size(), QStringLiteral("//") + h.images + QLatin1Char('/'));
    return url;
}

QString withExtension(const QString &url, const char *extension)
{
    static const QRegularExpression imageExtension(QStringLiteral("\\.(jpe?g|png|webp|gif)$"),
                                                   QRegularExpression::CaseInsensitiveOption);
    QString out = url;
    const QRegularExpressionMatch m = imageExtension.match(out);
    if (m.hasMatch())
        out.replace(m.capturedStart(), m.capturedLength(), QLatin1String(extension));
    return out;
}

} // namespace

OlzarImport::Hosts OlzarImport::hosts()
{
    // A local stand-in serves every part of the marketplace (the demo run's).
    const QUrl local(qEnvironmentVariable("KELO_OLZAR_ORIGIN").trimmed(), QUrl::StrictMode);
    // A malformed origin, one of another scheme or one without a host is passed over, and the
    // settings below apply. port() is -1 when the address names none, so the host then stands
    // without a colon.
    if (local.isValid() && (local.scheme() == u"http" || local.scheme() == u"https") && !local.host().isEmpty()) {
        const QString host = local.port() > 0 ? local.host() + u':' + QString::number(local.port()) : local.host();
        return {local.scheme(), host, host, host, hostSetting("olzar.adHost", "ad.olzar.am")};
    }
    return {u"https"_s, hostSetting("olzar.wwwHost", "www.olzar.am"), hostSetting("olzar.staticHost", "s.olzar.am"),
            hostSetting("olzar.imageHost", "i.olzar.am"), hostSetting("olzar.adHost", "ad.olzar.am")};
}

QString OlzarImport::homePage()
{
    const Hosts h = hosts();
    return h.scheme + QStringLiteral("://") + h.www + QLatin1Char('/');
}

std::optional<QString> OlzarImport::normalizeUrl(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QString home = homePage();
    const QString www = hosts().www;
    const auto itemPage = [&home](const QString &number) -> QString { return home + QStringLiteral("item/") + number; };
    static const QRegularExpression bareNumber(QStringLiteral("^[0-9]{4,12}$"));
    if (bareNumber.match(text).hasMatch())
        return itemPage(text);
    QString host = www;
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(4);
    // Built on each call because the host comes from the settings; escape() keeps its dots
    // literal. With no end anchor, whatever follows the number is dropped: a path
    // "/en/item/12345?x=1" on the host gives 12345. The result is rebuilt on homePage(), whichever
    // scheme was typed.
    const QRegularExpression itemAddress(QStringLiteral("^(?:https?://)?(?:www\\.)?") + QRegularExpression::escape(host)
                                         + QStringLiteral("(?:/[A-Za-z0-9_]{2})?/item/([0-9]+)"));
    const QRegularExpressionMatch m = itemAddress.match(text);
    if (m.hasMatch())
        return itemPage(m.captured(1));
    return std::nullopt;
}

std::optional<Json> OlzarImport::decodeScriptResult(const Json &raw)
{
    Json value = raw;
    // Each round strips one layer of JSON text: an object encoded twice decodes to a string and
    // then to the object, two of the three rounds. A value that is still a string after the third
    // fails the object check below.
    for (int decodes = 0; value.is_string() && decodes < kMaxDecodes; ++decodes) {
        const std::string &text = value.get_ref<const std::string &>();
        if (qsizetype(text.size()) > kMaxScriptResultBytes)
            return std::nullopt;
        // fromStdString copies the bytes, and the parse is complete before the assignment replaces
        // the string that text refers to; text must not be used after this line.
        value = json::parse(QByteArray::fromStdString(text));
        if (value.is_discarded())
            return std::nullopt;
    }
    if (value.is_object())
        return value;
    return std::nullopt;
}

std::optional<OnlineListing> OlzarImport::listingFromMap(const Json &map)
{
    const Json &ready = models::member(map, "ready");
    // A missing flag, the text "true" or the number 1 counts as not ready: the caller gets none
    // until the script returns a boolean true.
    if (!ready.is_boolean() || !ready.get<bool>())
        return std::nullopt;
    OnlineListing listing;
    listing.title = textOf(map, "title").trimmed();
    if (listing.title.isEmpty())
        return std::nullopt;
    listing.price = parseReal(textOf(map, "price"));
    listing.currency = textOf(map, "currency").toUpper();
    const QString raw = textOf(map, "priceRaw");
    if (listing.currency.isEmpty() && !raw.isEmpty()) {
        if (raw.contains(QLatin1Char('$')))
            listing.currency = QStringLiteral("USD");
        else if (raw.contains(QChar(0x058F)))
            listing.currency = QStringLiteral("AMD");
        else if (raw.contains(QChar(0x20AC)))
            listing.currency = QStringLiteral("EUR");
        else if (raw.contains(QChar(0x20BD)))
            listing.currency = QStringLiteral("RUB");
    }
    if (listing.currency.isEmpty())
        listing.currency = QStringLiteral("AMD");
    if (!listing.price && !raw.isEmpty()) {
        // Without a usable "price", the digits and dots of the raw text are joined: "$ 85 000"
        // gives "85000". If that does not parse either, the price stays none and the listing is
        // still returned.
        static const QRegularExpression notNumber(QStringLiteral("[^\\d.]"));
        listing.price = parseReal(QString(raw).remove(notNumber));
    }
    utils::UniqueTexts images;
    for (const Json &image : listAt(map, "images")) {
        const QString url = models::asString(image);
        if (url.startsWith(QLatin1String("http")))
            images.add(url);
    }
    listing.images = images.list();
    for (const Json &tile : listAt(map, "attrs")) {
        if (!tile.is_object())
            continue;
        ListingAttr attr{textOf(tile, "key"), textOf(tile, "label").trimmed(), textOf(tile, "value").trimmed()};
        const QString base = baseKey(attr.key);
        // These two tiles carry caption and value the other way round.
        if (base == u"lease_type" || base == u"min_rental_period")
            std::swap(attr.label, attr.value);
        if (!attr.label.isEmpty() || !attr.value.isEmpty())
            listing.attrs.append(attr);
    }
    listing.description = textOf(map, "description").trimmed();
    listing.location = textOf(map, "location").trimmed();
    listing.code = textOf(map, "code").trimmed();
    return listing;
}

std::optional<Json> OlzarImport::convertFor(const CustomFieldDef &def, const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return std::nullopt;
    switch (def.fieldType) {
    case CfType::text:
    case CfType::textarea:
        return Json(v);
    case CfType::number: {
        const std::optional<double> n = numberIn(v);
        if (!n)
            return std::nullopt;
        // A whole number is stored as a JSON integer, so "3" gives 3 and not 3.0. The bound lies
        // below 2^53 (about 9.007e15), up to which a double holds each integer exactly, so the
        // cast loses nothing.
        if (std::floor(*n) == *n && std::fabs(*n) < 9.0e15)
            return Json(qint64(*n));
        return Json(*n);
    }
    case CfType::decimal: {
        const std::optional<double> n = numberIn(v);
        return n ? std::optional<Json>(Json(*n)) : std::nullopt;
    }
    case CfType::select: {
        const QString wanted = norm(v);
        // A partial match in either direction is enough: the value "brick" takes the option "Brick
        // house". The first option that fits wins, so their order counts, and it is returned in
        // its own spelling.
        for (const QString &option : def.options) {
            const QString o = norm(option);
            if (o == wanted || o.contains(wanted) || wanted.contains(o))
                return Json(option);
        }
        return std::nullopt;
    }
    // Text with neither a yes word nor a no word gives none, not false, so mapAttributes keeps the
    // tile as a leftover line.
    case CfType::checkbox: {
        const QString wanted = norm(v);
        if (containsAny(wanted, kYesWords))
            return Json(true);
        if (containsAny(wanted, kNoWords))
            return Json(false);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

OlzarImport::AttrMapping OlzarImport::mapAttributes(const QList<ListingAttr> &attrs, const QList<CustomFieldDef> &defs)
{
    AttrMapping out;
    json::ObjectBuilder values;
    // The ids of fields already filled: a field takes one tile at most, and a later tile has to
    // find another field or go to the leftovers.
    QSet<qint64> used;
    for (const ListingAttr &attr : attrs) {
        const QStringList syn = synonymsOf(baseKey(attr.key).toLower());
        const QString lab = norm(attr.label);
        const CustomFieldDef *best = nullptr;
        int bestScore = 0;
        for (const CustomFieldDef &def : defs) {
            const QString fl = norm(def.fieldLabel);
            // A field without a label would match every caption.
            if (used.contains(def.id) || def.isReadonly || fl.isEmpty())
                continue;
            // A caption match (3) beats a synonym match (2). The comparison below is strict, so
            // the first field in defs wins among equals: with scores 2, 3, 3 the second is taken.
            int score = 0;
            if (!lab.isEmpty() && (fl == lab || fl.contains(lab) || lab.contains(fl)))
                score = 3;
            else if (containsAny(fl, syn))
                score = 2;
            if (score > bestScore) {
                best = &def;
                bestScore = score;
            }
        }
        // Only the best field is tried. If it cannot take the value, the tile becomes a leftover
        // line and the field stays free for a later tile.
        const std::optional<Json> converted = best ? convertFor(*best, attr.value) : std::nullopt;
        if (best && converted) {
            values[best->fieldName.toStdString()] = *converted;
            used.insert(best->id);
            continue;
        }
        const QString line = leftoverLine(attr);
        if (!line.isEmpty())
            out.leftover.append(line);
    }
    out.values = values.take();
    return out;
}

ProductPrefill OlzarImport::buildPrefill(const OnlineListing &listing, QList<Json> media, Json customFields,
                                         const QStringList &leftover)
{
    QString description = listing.description;
    if (!leftover.isEmpty()) {
        const QString lines = leftover.join(QLatin1Char('\n'));
        description = description.isEmpty() ? lines : description + QStringLiteral("\n\n") + lines;
    }
    // The values follow the order of ProductPrefill's members. Several neighbours are QStrings, so
    // reordering the struct would still compile and put texts into the wrong members.
    return {listing.title, listing.code, listing.price, listing.currency, listing.location, description,
            std::move(media), std::move(customFields)};
}

QStringList OlzarImport::candidates(const QString &url)
{
    const QString jpg = withExtension(url, ".jpg");
    const QString webp = withExtension(url, ".webp");
    QStringList out;
    // This is the order of the requests: JPEG, the address as given, then WebP, each followed by
    // its form on the full-size image host. For a ".webp" address on the static host the second
    // and third pairs are equal, so four of the six remain.
    for (const QString &c : {jpg, withImageHost(jpg), url, withImageHost(url), webp, withImageHost(webp)}) {
        if (!out.contains(c))
            out.append(c);
    }
    return out;
}

QByteArray OlzarImport::toPng(const QByteArray &bytes)
{
    QImage image = QImage::fromData(bytes);
    // Null covers broken bytes as well as a format that no installed Qt image plugin reads.
    // fetchCandidate catches the throw, and downloadImage goes on to the next address.
    if (image.isNull())
        throw std::runtime_error("image decode failed");
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    if (png.isEmpty())
        throw std::runtime_error("png encode failed");
    return png;
}

/*
 * Reads the logo stamp settings leniently, edits them and computes the preview geometry.
 * Settings::fromMap sends each stored value through its own reader, so a bad value falls back
 * alone and the rest of the map survives. The lists from positions() and backdrops() serve as
 * whitelist and as display order at once, and freePositions() rests on the former for everything
 * that adds or moves an extra. Only place() and the small sizing functions deal in pixels; they
 * take plain values and no Settings.
 */
#include "models/logo_stamp.h"

#include "models/company_settings.h"
#include "models/readers.h"

#include <QByteArray>

#include <QtGlobal>
#include <cmath>

namespace logo_stamp {

namespace {

const char *const kLogoEnabled = "product_image_logo_enabled";
const char *const kLogoPosition = "product_image_logo_position";
const char *const kLogoSize = "product_image_logo_size";
const char *const kLogoOpacity = "product_image_logo_opacity";
const char *const kLogoBackdrop = "product_image_logo_backdrop";
const char *const kLogoExtra = "product_image_logo_extra";

// The match is exact and case-sensitive, so "Top-Left" or a text with a trailing blank gives the
// fallback.
QString stampChoice(const Json &value, const QStringList &choices, const QString &fallback)
{
    const QString text = models::asString(value);
    return choices.contains(text) ? text : fallback;
}

// A backdrop outside the list counts as no plate, so place() copes with unread text as well.
bool hasPlate(const QString &backdrop) { return backdrop != u"none" && backdrops().contains(backdrop); }

} // namespace

const QStringList &positions()
{
    static const QStringList all{QStringLiteral("top-left"), QStringLiteral("top-right"), QStringLiteral("center"),
                                 QStringLiteral("bottom-left"), QStringLiteral("bottom-right")};
    return all;
}

const QStringList &backdrops()
{
    static const QStringList all{QStringLiteral("none"), QStringLiteral("blur"), QStringLiteral("light"),
                                 QStringLiteral("dark")};
    return all;
}

QString positionLabelKey(const QString &position)
{
    // replace() edits in place, hence the copy of the const argument. "top-left" gives
    // "cset.image_logo_pos_top_left".
    return QStringLiteral("cset.image_logo_pos_") + QString(position).replace(u'-', u'_');
}

QString backdropLabelKey(const QString &backdrop) { return QStringLiteral("cset.image_logo_backdrop_") + backdrop; }

const QList<SizePreset> &sizePresets()
{
    // Each preset lies within kMinSize and kMaxSize, so clampInt keeps a saved preset unchanged;
    // "medium" equals kDefaultSize.
    static const QList<SizePreset> all{{"small", 12}, {"medium", 18}, {"large", 25}, {"xlarge", 35}};
    return all;
}

int clampInt(const Json &value, int min, int max, int fallback)
{
    if (value.is_number()) {
        // Truncation goes toward zero: 12.9 gives 12. NaN has to be caught before the bounds, as
        // it compares false with both of them.
        const double n = std::trunc(value.get<double>());
        if (std::isnan(n))
            return fallback;
        // Bounding happens while the value is still a double, because converting one outside the
        // int range is undefined. With 8 to 40, 1e20 gives 40 and 3 gives 8.
        return int(qBound(double(min), n, double(max)));
    }
    const std::optional<qint64> n = models::parseIntLiteral(models::asString(value));
    if (!n)
        return fallback;
    // Bounded as qint64 for the same reason: a large text number must not wrap when narrowed to
    // int.
    return int(qBound(qint64(min), qint64(*n), qint64(max)));
}

QString positionOf(const Json &value) { return stampChoice(value, positions(), QStringLiteral("bottom-right")); }

QString backdropOf(const Json &value) { return stampChoice(value, backdrops(), QStringLiteral("none")); }

Json Stamp::toJson() const
{
    Json object = Json::object();
    object["position"] = position;
    object["size"] = size;
    object["opacity"] = opacity;
    object["backdrop"] = backdrop;
    return object;
}

QList<Stamp> parseExtras(const Json &value)
{
    // get_ref needs an actual string, which is_string() has just established. Whatever the text
    // decodes to, anything but an array ends as an empty list below.
    const Json list = value.is_string() ? json::parse(QByteArray::fromStdString(value.get_ref<const std::string &>())) : value;
    QList<Stamp> extras;
    if (!list.is_array())
        return extras;
    for (const Json &element : list) {
        if (!element.is_object())
            continue;
        const QString position = models::asString(models::member(element, "position"));
        // An extra with an unknown position is dropped, while the main stamp falls back to
        // "bottom-right"; a fallback here would pile bad entries onto one corner.
        if (!positions().contains(position))
            continue;
        extras.append({position, clampInt(models::member(element, "size"), kMinSize, kMaxSize, kDefaultSize),
                       clampInt(models::member(element, "opacity"), kMinOpacity, kMaxOpacity, kMaxOpacity),
                       backdropOf(models::member(element, "backdrop"))});
        // Checked after the append, so skipped elements don't use up the limit: two bad entries
        // followed by four good ones still give four stamps.
        if (extras.size() == kMaxExtras)
            break;
    }
    return extras;
}

Json extrasJson(const QList<Stamp> &extras)
{
    Json list = Json::array();
    for (const Stamp &stamp : extras)
        list.push_back(stamp.toJson());
    return list;
}

// Positions are not compared with each other here, so an extra read from the map may share the
// main stamp's place; freePositions() and choicesOf() cope with that.
Settings Settings::fromMap(const Json &map)
{
    Settings read;
    read.enabled = company_settings::settingBool(models::member(map, kLogoEnabled));
    read.main.position = positionOf(models::member(map, kLogoPosition));
    read.main.size = clampInt(models::member(map, kLogoSize), kMinSize, kMaxSize, kDefaultSize);
    read.main.opacity = clampInt(models::member(map, kLogoOpacity), kMinOpacity, kMaxOpacity, kMaxOpacity);
    read.main.backdrop = backdropOf(models::member(map, kLogoBackdrop));
    read.extras = parseExtras(models::member(map, kLogoExtra));
    return read;
}

QStringList Settings::freePositions(int exceptIdx) const
{
    QStringList taken{main.position};
    for (int i = 0; i < extras.size(); ++i) {
        // The default of -1 equals no index, so then every extra counts as taken. With main at
        // "bottom-right" and extras at "top-left" and "center", "top-right" and "bottom-left" stay
        // free.
        if (i != exceptIdx)
            taken.append(extras.at(i).position);
    }
    QStringList free;
    for (const QString &position : positions()) {
        if (!taken.contains(position))
            free.append(position);
    }
    return free;
}

QStringList Settings::choicesOf(int index) const
{
    const QStringList free = freePositions(index);
    // An index outside the list leaves `own` empty, which matches no position, so the result is
    // just the free ones.
    const QString own = index >= 0 && index < extras.size() ? extras.at(index).position : QString();
    QStringList choices;
    for (const QString &position : positions()) {
        // The extra's own place is added even if the main stamp or another extra holds it too, so
        // its current value is always among the choices when it is a known position.
        if (free.contains(position) || position == own)
            choices.append(position);
    }
    return choices;
}

// Fewer than four extras plus the main stamp take at most four of the five positions, so the count
// is the limit that bites. The second test guards constFirst() in addExtra(), which needs a
// non-empty list.
bool Settings::canAddExtra() const { return extras.size() < kMaxExtras && !freePositions().isEmpty(); }

bool Settings::addExtra()
{
    if (!canAddExtra())
        return false;
    // Only the position is given; size, opacity and backdrop come from Stamp's defaults.
    extras.append(Stamp{freePositions().constFirst()});
    return true;
}

bool Settings::placeMain(const QString &position)
{
    main.position = position;
    // Removes every extra at that position, not just the first, since lists that were read may
    // hold repeats. The place the main stamp leaves becomes free by itself, as freePositions() is
    // computed anew on each call.
    return extras.removeIf([&position](const Stamp &stamp) { return stamp.position == position; }) > 0;
}

qreal edgeMargin(qreal width) { return 2.5 * width / 100.0; }

// Width 300, "bottom-right", size 18, "light" and aspect 1/3 give height 200, margin 7.5, a logo
// of 54 × 18, inset 3 and a plate of 60 × 24 at (235.5, 171.5). The logo then starts at (238.5,
// 174.5) and ends at 292.5, exactly one margin from the right edge.
Placement place(qreal width, const QString &position, int size, const QString &backdrop, qreal aspect)
{
    const qreal height = width / 1.5;
    const qreal c = edgeMargin(width);
    const qreal w = size * width / 100.0;
    const qreal h = w * aspect;
    const bool plate = hasPlate(backdrop);
    const qreal inset = plate ? 0.4 * c : 0.0;
    // The plate grows into the margin by the inset, so the logo itself stays at distance c from
    // the edge with or without a plate. Turning the backdrop on therefore doesn't shift a logo in
    // a corner.
    const qreal d = c - inset;
    const QSizeF outer(w + 2 * inset, h + 2 * inset);
    QPointF at;
    if (position == u"top-left")
        at = {d, d};
    else if (position == u"top-right")
        at = {width - d - outer.width(), d};
    else if (position == u"bottom-left")
        at = {d, height - d - outer.height()};
    else if (position == u"center")
        at = {(width - outer.width()) / 2, (height - outer.height()) / 2};
    else
        at = {width - d - outer.width(), height - d - outer.height()};
    Placement placed;
    placed.logo = QRectF(at + QPointF(inset, inset), QSizeF(w, h));
    if (plate) {
        placed.plate = QRectF(at, outer);
        // The radius follows the logo's width within 4 to 14: a logo 54 wide would get 3.24 and so
        // takes 4.
        placed.radius = qBound(4.0, w * 0.06, 14.0);
    }
    return placed;
}

// The bounds take over below a logo width of 37.5 and above 112.5.
qreal placeholderFontSize(qreal logoWidth) { return qBound(6.0, 0.16 * logoWidth, 18.0); }

qreal placeholderLetterSpacing(qreal logoWidth) { return 0.02 * logoWidth; }

} // namespace logo_stamp

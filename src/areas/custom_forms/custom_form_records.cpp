/*
 * Turns the JSON values of form records into what is shown and sent: filters, cell texts, record
 * labels, map pictures and links, and the values of the record dialog. Absent data is handled by a
 * few shared helpers at the top, and lists joined to one text stop at kMaxJoined entries with an
 * ellipsis for the rest. Map addresses are built from the points through mapFrame(), on an origin
 * read anew for each call. In the dialog, initialValues() gives the starting object and setValue()
 * changes it, so that blank values are absent rather than stored as null or "".
 */
#include "areas/custom_forms/custom_form_records.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "utils/key_value_store.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>

using models::asInt;
using models::asString;
using models::member;
using models::objectRows;
using models::textForm;

namespace custom_form_records {

namespace {

const QString kEllipsis = QStringLiteral("…");

// Just null and "" count as empty; false and 0 are real values and pass. The text is looked at by
// reference, without a copy.
bool isEmptyMember(const Json &value) { return value.is_null() || (value.is_string() && value.get_ref<const std::string &>().empty()); }

QString sixDecimals(double value) { return QString::number(value, 'f', 6); }

// QString::number writes a decimal point whatever the language is, so the comma here can only be
// the separator between the two values.
QString pair6(const GeoPoint &point) { return sixDecimals(point.lat) + u',' + sixDecimals(point.lng); }

// A local stand-in (the demo run's) serves both maps; else the setting, else the public service.
QString originSetting(const char *key, const char *fallback)
{
    const QString local = qEnvironmentVariable("KELO_MAP_ORIGIN").trimmed();
    const std::optional<QString> stored = KeyValueStore::instance().getString(QString::fromLatin1(key));
    QString origin = !local.isEmpty() ? local
                     : stored && !stored->trimmed().isEmpty() ? stored->trimmed()
                                                              : QString::fromLatin1(fallback);
    // Callers append a path that starts with a slash; a setting that ends in one or several would
    // otherwise give a double slash.
    while (origin.endsWith(u'/'))
        origin.chop(1);
    return origin;
}

QString joinCapped(const QList<Json> &items, bool more, const std::function<QString(const Json &)> &text)
{
    QStringList parts;
    for (const Json &item : items)
        parts.append(text(item));
    QString joined = parts.join(QStringLiteral(", "));
    // The items were already cut to the cap, so they cannot tell whether some are missing; the
    // caller finds that out from the uncut value with longerThanCap().
    if (more)
        joined += QStringLiteral(", ") + kEllipsis;
    return joined;
}

bool longerThanCap(const Json &value) { return value.is_array() && value.size() > size_t(kMaxJoined); }

} // namespace

const Json &valueAt(const Json &data, const QString &key)
{
    // A reference is returned, so the null value has to outlive the call.
    static const Json none;
    if (!data.is_object())
        return none;
    // Looked up with find(), because [] on a const object must not be used with a key it lacks.
    const auto found = data.find(key.toStdString());
    return found == data.end() ? none : *found;
}

// ---- Filters ----------------------------------------------------------------------

const QStringList &filterableTypes()
{
    static const QStringList types = QString::fromLatin1(
        "select multiselect radio checkbox relation rating number decimal money date datetime text email phone url")
        .split(u' ');
    return types;
}

QList<CustomFormField> filterableFields(const QList<CustomFormField> &fields)
{
    QList<CustomFormField> out;
    for (const CustomFormField &field : fields) {
        if (filterableTypes().contains(field.fieldType))
            out.append(field);
    }
    return out;
}

Json activeFilters(const Json &filters)
{
    Json out = Json::object();
    if (!filters.is_object())
        return out;
    for (auto it = filters.begin(); it != filters.end(); ++it) {
        const Json &value = it.value();
        if (value.is_object()) {
            // A range counts when one end is set, and is then kept whole: {"min": "", "max": 5}
            // stays as it is, while {"min": "", "max": ""} and {} are dropped.
            if (std::any_of(value.begin(), value.end(), [](const Json &m) { return !isEmptyMember(m); }))
                out[it.key()] = value;
        } else if (!isEmptyMember(value)) {
            out[it.key()] = value;
        }
    }
    return out;
}

// ---- Cells ------------------------------------------------------------------------

bool isBlank(const Json &value)
{
    // An unticked box (false) and a zero are not blank, which setValue() relies on to keep them.
    return isEmptyMember(value) || (value.is_array() && value.empty());
}

QString textareaText(const QString &text)
{
    // A text of exactly 80 stays whole; one of 81 shows its first 80 and the ellipsis.
    return text.size() > 80 ? text.left(80) + kEllipsis : text;
}

int starCount(const Json &options)
{
    const qint64 max = asInt(member(options, "max"), 5);
    // A maximum of 3 gives 3 stars, 0 or less gives 5, and 50 gives 10. The limit is applied in 64
    // bits before the cast, so a huge number cannot wrap round.
    return max < 1 ? 5 : int(std::min<qint64>(max, 10));
}

QList<Json> listOf(const Json &value)
{
    QList<Json> items;
    // Null means no items, while any other single value becomes a list of one, so fields with one
    // value and with several share the same code.
    if (value.is_null())
        return items;
    if (!value.is_array()) {
        items.append(value);
        return items;
    }
    for (const Json &item : value) {
        if (items.size() == kMaxJoined)
            break;
        items.append(item);
    }
    return items;
}

QString choiceText(const CustomFormField &field, const Json &value)
{
    // Each item is put into its text form before choiceLabel() looks it up, so the number 2 and
    // the text "2" ask for the same choice.
    return joinCapped(listOf(value), longerThanCap(value),
                      [&field](const Json &item) { return textForm(field.choiceLabel(Json(textForm(item)))); });
}

QString relationLabel(const QMap<qint64, QString> &labels, const Json &value)
{
    const qint64 id = asInt(value);
    // An id without a known label still shows as a reference, 12 as "#12".
    return labels.value(id, u'#' + QString::number(id));
}

QString relationText(const QMap<qint64, QString> &labels, const Json &value)
{
    return joinCapped(listOf(value), longerThanCap(value),
                      [&labels](const Json &item) { return relationLabel(labels, item); });
}

QList<CustomFormField> listFields(const QList<CustomFormField> &fields)
{
    QList<CustomFormField> shown;
    for (const CustomFormField &field : fields) {
        if (field.showInList)
            shown.append(field);
    }
    // A form with no field marked for the list would have an empty table, so its first four fields
    // stand in, or all of them when there are fewer.
    return shown.isEmpty() ? fields.mid(0, 4) : shown;
}

QString recordLabel(const CustomFormRecordsPage &page, const CustomFormRecord &record)
{
    static const QStringList titleTypes = {QStringLiteral("text"), QStringLiteral("email"), QStringLiteral("phone"),
                                           QStringLiteral("url"), QStringLiteral("select")};
    const std::optional<qint64> titleId = models::asIntOrNull(member(page.form, "title_field_id"));
    const auto &fields = page.fields;
    auto found = std::find_if(fields.cbegin(), fields.cend(),
                              [titleId](const CustomFormField &f) { return titleId && f.id == *titleId; });
    // Reached when the form names no title field or names one that is not on the page; the first
    // field of a text-like type serves then.
    if (found == fields.cend())
        found = std::find_if(fields.cbegin(), fields.cend(),
                             [](const CustomFormField &f) { return titleTypes.contains(f.fieldType); });
    if (found != fields.cend()) {
        const Json &value = record.at(found->fieldKey);
        // A chosen field that is empty in this record leads straight to the number; no other field
        // is tried, so the labels of one page come from the same field.
        if (!value.is_null()) {
            const QString text = textForm(value);
            if (!text.isEmpty())
                return text;
        }
    }
    return u'#' + QString::number(record.id);
}

QString recordName(const QString &label, qint64 id)
{
    const QString number = u'#' + QString::number(id);
    // recordLabel() may already have fallen back to the number, and "#12 · #12" would say it
    // twice.
    return label == number ? label : label + QStringLiteral(" · ") + number;
}

GalleryCell galleryCell(const Json &value)
{
    GalleryCell cell;
    int objects = 0;
    const QList<Json> items = value.is_array() ? QList<Json>(value.begin(), value.end()) : QList<Json>{value};
    for (const Json &item : items) {
        if (!item.is_object())
            continue;
        // Only objects are counted, so stray nulls or texts neither give the picture nor raise the
        // number. Three pictures show the first and 2 more.
        if (objects++ == 0)
            cell.firstUrl = asString(member(item, "url"));
    }
    // With no object at all the difference would be -1.
    cell.more = std::max(0, objects - 1);
    return cell;
}

std::optional<FileRef> fileOf(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const QString url = asString(member(value, "url"));
    // Without a URL there is nothing to open, so the value is no file; a missing name is allowed.
    if (url.isEmpty())
        return std::nullopt;
    return FileRef{url, models::asStringOrNull(member(value, "name"))};
}

std::optional<GeoPoint> gpsOf(const Json &value)
{
    if (!value.is_object() || !value.contains("lat"))
        return std::nullopt;
    return GeoPoint{models::asDouble(member(value, "lat")), models::asDouble(member(value, "lng"))};
}

QString gpsText(const GeoPoint &point)
{
    return QString::number(point.lat, 'f', 5) + QStringLiteral(", ") + QString::number(point.lng, 'f', 5);
}

std::optional<QColor> parseColor(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u'#'))
        return std::nullopt;
    QString hex = trimmed.mid(1);
    // The short form doubles each digit: "abc" becomes "aabbcc" and then takes the six-digit path.
    if (hex.size() == 3)
        hex = QString(hex[0]) + hex[0] + hex[1] + hex[1] + hex[2] + hex[2];
    // QColor::fromRgba() expects the alpha in front, so a colour without one gets full opacity
    // there.
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("ff"));
    if (hex.size() != 8)
        return std::nullopt;
    // Eight typed digits have their alpha last, so it is moved to the front: "#11223344" becomes
    // "44112233". The length of the typed text, 9 with its sign, tells this case from the one
    // padded above.
    if (trimmed.size() == 9)
        hex = hex.right(2) + hex.left(6);
    bool ok = false;
    const uint argb = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgba(argb);
}

QString formatNumber(double number)
{
    if (!std::isfinite(number))
        return QString::number(number);
    const QLocale locale = i18n::localeOf(L10n::currentLang());
    QString text = locale.toString(number, 'f', 3);
    const QString point = locale.decimalPoint();
    // 1234.500 loses two zeros; 1200.000 loses three and then the point. The loop stops at the
    // point, so the zeros of the whole part stay, and the point is the one of the language in use.
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

QString hm(QTime time)
{
    return QStringLiteral("%1:%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

// ---- Map ------------------------------------------------------------------------

QString staticMapOrigin() { return originSetting("customForms.staticMapOrigin", "https://staticmap.openstreetmap.de"); }

QString webMapOrigin() { return originSetting("customForms.webMapOrigin", "https://www.openstreetmap.org"); }

QString webMapLink(const GeoPoint &point)
{
    return webMapOrigin() + QStringLiteral("/?mlat=") + textForm(Json(point.lat)) + QStringLiteral("&mlon=")
           + textForm(Json(point.lng)) + QStringLiteral("&zoom=15");
}

MapFrame mapFrame(const QList<CustomFormMapPoint> &points, double width)
{
    // The bounds below start from the first point, so an empty list must leave before them, with a
    // fixed centre and zoom.
    if (points.isEmpty())
        return MapFrame{GeoPoint{40.1811, 44.5136}, 11};
    double minLat = points.first().lat, maxLat = minLat, minLng = points.first().lng, maxLng = minLng;
    for (const CustomFormMapPoint &p : points) {
        minLat = std::min(minLat, p.lat);
        maxLat = std::max(maxLat, p.lat);
        minLng = std::min(minLng, p.lng);
        maxLng = std::max(maxLng, p.lng);
    }
    MapFrame frame{GeoPoint{(minLat + maxLat) / 2, (minLng + maxLng) / 2}, 15};
    // Away from the equator a degree of longitude covers less ground than one of latitude, hence
    // the factor 0.7 on the width.
    const double span = std::max(maxLat - minLat, 0.7 * (maxLng - minLng));
    // Points in one spot would make the division below run to infinity. Written as a negation so
    // that a NaN span, which fails every comparison, also ends here at zoom 15.
    if (points.size() == 1 || !(span >= 0.0005))
        return frame;
    // Each zoom level halves the span shown. A span of 0.36 at width 640 gives 360 / 0.36 = 1000,
    // whose base-two logarithm 9.97 is floored to 9, and less one for a margin leaves 8. Half the
    // width gives 7.
    const double zoom = std::floor(std::log((360.0 / span) * (width / 640.0)) / std::log(2.0)) - 1;
    // Clamped as a double, before the cast, so the conversion to int stays in range.
    frame.zoom = int(std::clamp(zoom, 3.0, 16.0));
    return frame;
}

QString staticMapUrl(const QList<CustomFormMapPoint> &points, double width)
{
    const double w = std::clamp(width, double(kMapMinWidth), double(kMapMaxWidth));
    // Gets the clamped width, the one the picture is requested with, so that zoom and size match.
    const MapFrame frame = mapFrame(points, w);
    QStringList markers;
    // The frame takes in every point, but just the first kMaxMarkers are marked, which bounds the
    // length of the URL.
    for (const CustomFormMapPoint &p : points.mid(0, kMaxMarkers))
        markers.append(pair6(GeoPoint{p.lat, p.lng}) + QStringLiteral(",red-pushpin"));
    QString url = staticMapOrigin() + QStringLiteral("/staticmap.php?center=") + pair6(frame.center)
                  + QStringLiteral("&zoom=") + QString::number(frame.zoom) + QStringLiteral("&size=")
                  + QString::number(qRound(w)) + u'x' + QString::number(kMapHeight) + QStringLiteral("&maptype=mapnik");
    if (!markers.isEmpty())
        url += QStringLiteral("&markers=") + markers.join(u'|');
    return url;
}

QString pointPreviewUrl(const GeoPoint &point)
{
    return staticMapOrigin() + QStringLiteral("/staticmap.php?center=") + pair6(point)
           + QStringLiteral("&zoom=14&size=640x180&maptype=mapnik&markers=") + pair6(point) + QStringLiteral(",red-pushpin");
}

QString pointTooltip(const CustomFormMapPoint &point)
{
    QStringList rows;
    for (const CustomFormMapPoint::Info &info : point.info)
        rows.append(info.label + QStringLiteral(": ") + info.value);
    return rows.join(u'\n');
}

// ---- Record dialog ----------------------------------------------------------------

Json initialValues(const QList<CustomFormField> &fields, const std::optional<CustomFormRecord> &record)
{
    // A stored record is taken as it is: defaults are not filled in, so a field emptied earlier
    // does not get its default back.
    if (record)
        return record->data.is_object() ? record->data : Json::object();
    static const QStringList withDefaults = QString::fromLatin1(
        "text textarea number decimal money email phone url select radio color").split(u' ');
    Json values = Json::object();
    for (const CustomFormField &field : fields) {
        // Fields of other types start without a value even when they have a default. The default
        // goes in as text, for number fields too.
        if (field.defaultValue && !field.defaultValue->isEmpty() && withDefaults.contains(field.fieldType))
            values[field.fieldKey.toStdString()] = *field.defaultValue;
    }
    return values;
}

void setValue(Json &values, const QString &key, Json value)
{
    // erase() by key throws on a value that is not an object, so a null start is turned into one
    // first.
    if (!values.is_object())
        values = Json::object();
    // Clearing a field removes its key, so null, "" and an empty list all look the same
    // afterwards; false and 0 are stored.
    if (isBlank(value))
        values.erase(key.toStdString());
    else
        values[key.toStdString()] = std::move(value);
}

QString decimalText(const QString &typed)
{
    // Copied first because replace() changes the text in place. "1,5" becomes "1.5", as the number
    // readers take no comma.
    QString text = typed;
    return text.replace(u',', u'.');
}

// Tapping the star already set takes the rating away: 3 on 3 gives 0, while 4 on 3 gives 4.
int ratingAfterTap(int current, int star) { return star == current ? 0 : star; }

std::pair<QString, QString> dateTimeParts(const QString &text)
{
    // The character at position 10 is skipped unread, so "YYYY-MM-DD HH:MM" and the form with a T
    // between split alike, and seconds are dropped. A date alone gives an empty time.
    return {text.size() >= 10 ? text.left(10) : QString(), text.size() >= 16 ? text.mid(11, 5) : QString()};
}

QString dateTimeValue(const QString &date, const QString &time)
{
    // A time without a date is no value at all; a date without a time means midnight.
    if (date.isEmpty())
        return QString();
    return date + u' ' + (time.isEmpty() ? QStringLiteral("00:00") : time);
}

QTime pickerStart(const QString &text)
{
    const QStringList parts = text.split(u':');
    // A text without a colon, the empty one included, opens the picker at the present time.
    if (parts.size() < 2)
        return QTime::currentTime();
    const int hour = parts[0].toInt();
    const int minute = parts[1].toInt();
    const QTime time(hour, minute);
    // "9:75" is no valid time and starts at 00:00. A part that is no number reads as 0, so "x:30"
    // starts at 00:30.
    return time.isValid() ? time : QTime(0, 0);
}

QList<qint64> selectedIds(const Json &value)
{
    QList<qint64> ids;
    for (const Json &item : value.is_array() ? listOf(value) : QList<Json>{value}) {
        const qint64 id = asInt(item);
        // Repeated ids and those not above zero are dropped, the order kept: [3, 0, 3, 8] gives 3
        // and 8.
        if (id > 0 && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

const QStringList &colorPresets()
{
    static const QStringList presets = QString::fromLatin1(
        "#2d5ee5 #6366f1 #8b5cf6 #ec4899 #ef4444 #f97316 #f59e0b #22c55e #10b981 #14b8a6 #06b6d4 #64748b #000000 #ffffff")
        .split(u' ');
    return presets;
}

Json gpsValue(const QString &lat, const QString &lng)
{
    const std::optional<double> a = models::parseDoubleLiteral(lat.trimmed());
    const std::optional<double> b = models::parseDoubleLiteral(lng.trimmed());
    // Half a pair is no point. The null returned counts as blank for setValue(), which then
    // removes the field's value.
    if (!a || !b)
        return Json();
    Json point = Json::object();
    point["lat"] = *a;
    point["lng"] = *b;
    return point;
}

// ---- Delete -------------------------------------------------------------------------

QString referencedBy(const Json &body)
{
    // Builds texts such as "Orders (3), Visits (1)" from the reply to a refused deletion, with at
    // most kMaxJoined entries.
    const QStringList parts = objectRows(
        member(body, "referenced_by"),
        [](const Json &entry) -> QString {
            return asString(member(entry, "form")) + QStringLiteral(" (") + QString::number(asInt(member(entry, "count"))) + u')';
        },
        kMaxJoined);
    return parts.join(QStringLiteral(", "));
}

} // namespace custom_form_records

namespace custom_form_records {

QList<RelationOption> relationOptionsOf(const Json &reply)
{
    return models::dataRows(reply, [](const Json &o) {
        return RelationOption{asInt(member(o, "id")), asString(member(o, "label"))};
    });
}

QList<CustomFormMapPoint> mapPointsOf(const Json &reply)
{
    const Json &points = member(member(reply, "data"), "points");
    // A reply without a list of points gives an empty map rather than an error, and mapFrame() has
    // a frame for that case.
    if (!points.is_array())
        return {};
    return models::parseObjects(points, &CustomFormMapPoint::fromJson, models::NonObjects::Skip);
}

} // namespace custom_form_records

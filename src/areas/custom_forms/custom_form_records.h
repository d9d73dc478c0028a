#pragma once
// What the records of a custom form are shown and edited by, without widgets:
// the filters a query sends, the text of each cell, the name of a record, the
// colour, number and time texts, the map's frame and picture address, and the
// stored form of the record dialog's values. Every reader here takes any
// value the server sent and stays within its caps.

#include "models/custom_form.h"
#include "utils/json.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>
#include <utility>

namespace custom_form_records {

// Lists joined into one cell stop here; past it the text ends with "…".
inline constexpr int kMaxJoined = 50;
// Markers on the static map; further points still frame it.
inline constexpr int kMaxMarkers = 80;
// The widest map picture asked for, and the narrowest.
inline constexpr int kMapMinWidth = 200;
inline constexpr int kMapMaxWidth = 1280;
inline constexpr int kMapHeight = 260;

// The value a record holds under a field key; null when absent.
const Json &valueAt(const Json &data, const QString &key);

// ---- Filters ----------------------------------------------------------------

// The types a filter exists for, in this order.
const QStringList &filterableTypes();
QList<CustomFormField> filterableFields(const QList<CustomFormField> &fields);
// The filters that are sent: set texts, and ranges with one bound set (whole).
Json activeFilters(const Json &filters);

// ---- Cells --------------------------------------------------------------------

// A value that shows as the dash: null, "" or an empty list.
bool isBlank(const Json &value);
// A long text's first 80 characters and "…".
QString textareaText(const QString &text);
// The stars of a rating: the option "max", 5 when missing or below 1, at most 10.
int starCount(const Json &options);
// A single value as a list of one; null as none; capped at kMaxJoined.
QList<Json> listOf(const Json &value);
// The choices' labels of a select, radio or multiselect value, joined by ", ".
QString choiceText(const CustomFormField &field, const Json &value);
// The label of one related record: the page's, or "#" and its id.
QString relationLabel(const QMap<qint64, QString> &labels, const Json &value);
QString relationText(const QMap<qint64, QString> &labels, const Json &value);
// The list fields: those shown in the list, else the first four.
QList<CustomFormField> listFields(const QList<CustomFormField> &fields);
// The text that names a record: its title field's text, else "#" and its id.
QString recordLabel(const CustomFormRecordsPage &page, const CustomFormRecord &record);
// What tells a record from others of the same label: the label and "#" with the id.
QString recordName(const QString &label, qint64 id);

struct GalleryCell {
    QString firstUrl;   // empty when no element is a file object
    int more = 0;       // the elements after the first
};
GalleryCell galleryCell(const Json &value);

struct FileRef {
    QString url;
    std::optional<QString> name;
};
// A file object with a url; none otherwise.
std::optional<FileRef> fileOf(const Json &value);

struct GeoPoint {
    double lat = 0.0;
    double lng = 0.0;
};
// A value {lat, lng} with both numbers; none otherwise.
std::optional<GeoPoint> gpsOf(const Json &value);
// The cell's text of a point: both to five decimals.
QString gpsText(const GeoPoint &point);

// "#rgb", "#rrggbb" or "#rrggbbaa"; none for any other text.
std::optional<QColor> parseColor(const QString &text);
// The number in the UI language's decimal format (at most three decimals).
QString formatNumber(double number);
// "HH:MM".
QString hm(QTime time);

// ---- Map ----------------------------------------------------------------------

// The addresses of the outside map services (settings, the public ones when unset).
QString staticMapOrigin();
QString webMapOrigin();
// The web map at a point: "?mlat=..&mlon=..&zoom=15".
QString webMapLink(const GeoPoint &point);

struct MapFrame {
    GeoPoint center;
    int zoom = 11;
};
MapFrame mapFrame(const QList<CustomFormMapPoint> &points, double width);
// The picture of the points at `width` (clamped to 200..1280), 260 high.
QString staticMapUrl(const QList<CustomFormMapPoint> &points, double width);
// The record dialog's preview of one point.
QString pointPreviewUrl(const GeoPoint &point);
// A marker's tooltip: its info rows as "label: value", one a line.
QString pointTooltip(const CustomFormMapPoint &point);

// ---- Record dialog ------------------------------------------------------------

// A new record's values from the defaults of eleven types; an edit's, a copy of its data.
Json initialValues(const QList<CustomFormField> &fields, const std::optional<CustomFormRecord> &record);
// `values` with the key set, or removed for null, "" or an empty list.
void setValue(Json &values, const QString &key, Json value);
// A decimal as stored: every "," a ".".
QString decimalText(const QString &typed);
// A rating after a tap on star `star`: the current star clears it.
int ratingAfterTap(int current, int star);
// The two parts of a stored date and time.
std::pair<QString, QString> dateTimeParts(const QString &text);
// The stored date and time; "" when there is no date; no time is "00:00".
QString dateTimeValue(const QString &date, const QString &time);
// The time an input's picker starts at: "HH:MM" read, now when it does not split.
QTime pickerStart(const QString &text);
// The record ids a relation value holds, above 0, in order.
QList<qint64> selectedIds(const Json &value);
// The colour presets, the first the default shown.
const QStringList &colorPresets();
// The gps value of two typed texts: none unless both read as numbers.
Json gpsValue(const QString &lat, const QString &lng);

// ---- Delete ---------------------------------------------------------------------

// The forms still pointing to a record, from a refusal's body: "Deals (3), ...".
QString referencedBy(const Json &body);

} // namespace custom_form_records

namespace custom_form_records {

// A record of a related form, as a filter or the relation picker offers it.
struct RelationOption {
    qint64 id = 0;
    QString label;

    bool operator==(const RelationOption &) const = default;
};
// The object rows of a "forRelation" reply's `data`, in reply order.
QList<RelationOption> relationOptionsOf(const Json &reply);
// The markers of a "forMap" reply: `data.points`' objects, in reply order.
QList<CustomFormMapPoint> mapPointsOf(const Json &reply);

} // namespace custom_form_records

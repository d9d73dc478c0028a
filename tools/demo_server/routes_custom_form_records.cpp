// The records of the company's own forms: the list with its search, typed
// filters and pages, the markers of its map, the records a relation offers,
// one record, its saves and its delete (refused while other records point to
// it, unless forced), the uploads with the files they serve, a few dozen
// seeded properties with pictures and plans, and a painted static map.
#include "demo_collection.h"
#include "demo_seed.h"

#include "models/readers.h"
#include "utils/json.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>
#include <memory>

using namespace models;

namespace custom_form_records_demo {
namespace {

// Stored files are keyed by their full path under this prefix. It has to agree with the pattern of
// the file route at the end, or the links handed out lead nowhere.
const QString kUploads = QStringLiteral("/uploads/custom-forms/");

struct RecordsStore {
    // Holds uploads and seeded plans. Seeded pictures are not kept here but drawn when asked for.
    QHash<QString, std::pair<QByteArray, QByteArray>> files;   // path -> bytes, type
    // Opens the name of each upload, so two files of the same name get different paths.
    int nextUpload = 1;
};

// A seeded photo: a sky, a house front in its own colour, windows.
QByteArray housePicture(int id, int n)
{
    // The picture follows from the two numbers alone, so the same link gives the same image each
    // time. The roof's hue depends on the id only and is shared by all pictures of one property,
    // while the sky and the front also change with n. For id 1 and n 0 the sky has hue 190, and
    // front and roof both have 47.
    QImage image(480, 320, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((190 + n * 12) % 360, 60, 235));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv(int((id * 47 + n * 31) % 360), 80, 200));
    p.drawRect(110, 120, 260, 170);
    p.setBrush(QColor::fromHsv(int((id * 47) % 360), 90, 130));
    p.drawPolygon(QPolygonF({QPointF(90, 125), QPointF(240, 40), QPointF(390, 125)}));
    p.setBrush(QColor(255, 250, 220));
    for (int x = 0; x < 3; ++x)
        p.drawRect(135 + x * 80, 150 + (n % 2) * 10, 50, 45);
    p.setBrush(QColor(90, 70, 50));
    p.drawRect(215, 220, 50, 70);
    // The painter has to let go of the image before it is encoded.
    p.end();
    return pngBytes(image);
}

// A one-page PDF saying what the plan is of.
QByteArray planPdf(const QString &title)
{
    // Round brackets delimit a text in PDF, so those in the title become spaces. The conversion to
    // Latin-1 cannot carry letters outside that set, Armenian ones among them.
    const QByteArray text = title.toLatin1().replace('(', ' ').replace(')', ' ');
    const QByteArray stream = "BT /F1 18 Tf 60 760 Td (" + text + ") Tj ET";
    // The stream's length is taken from the finished stream, so it stays right for a title of any
    // length.
    QByteArray pdf = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                     "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Contents 4 0 R/Resources<</Font<</F1 5 0 R>>>>>>endobj\n"
                     "4 0 obj<</Length " + QByteArray::number(stream.size()) + ">>stream\n" + stream + "\nendstream endobj\n"
                     "5 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
    return pdf;
}

// The painted stand-in of the static map service: a street grid, a river and
// a pin at every marker, placed by the centre and zoom asked.
QByteArray staticMap(const QUrlQuery &query)
{
    const QStringList size = query.queryItemValue(QStringLiteral("size")).split(u'x');
    // A size that is missing or unreadable reads as 0 and is raised to 100, so the image has an
    // area to paint on; the upper bounds limit the memory it takes.
    const int w = std::clamp(size.value(0).toInt(), 100, 1280);
    const int h = std::clamp(size.value(1).toInt(), 100, 640);
    const QStringList center = query.queryItemValue(QStringLiteral("center")).split(u',');
    const double lat0 = center.value(0).toDouble();
    const double lng0 = center.value(1).toDouble();
    const int zoom = std::clamp(query.queryItemValue(QStringLiteral("zoom")).toInt(), 1, 18);
    // The world is 256 pixels wide at zoom 0 and doubles with each step. At zoom 12 that gives 256
    // * 4096 / 360, about 2913 pixels per degree.
    const double scale = 256.0 * std::pow(2.0, zoom) / 360.0;   // pixels per degree of longitude
    // The Mercator stretch of a latitude, again in degrees, so that one scale serves both axes.
    // The equator stays at 0; near 40 degrees a degree of latitude takes about 1.3 times the
    // pixels of a degree of longitude.
    const auto y = [](double lat) { return std::log(std::tan(M_PI / 4 + lat * M_PI / 360)) * 180 / M_PI; };
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(242, 239, 233));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255), 6));
    // The streets lean 60 pixels to the right on their way down, so the first starts left of the
    // image to cover the lower left corner.
    for (int x = -40; x < w; x += 90)
        p.drawLine(x, 0, x + 60, h);
    for (int row = 30; row < h; row += 70)
        p.drawLine(0, row, w, row - 20);
    p.setPen(QPen(QColor(170, 211, 223), 14));
    p.drawLine(0, h * 3 / 4, w, h / 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 225, 190));
    p.drawEllipse(QPointF(w * 0.7, h * 0.3), 50, 34);
    // Markers come as "lat,lng" pairs parted by bars. Empty ones are dropped, and anything after
    // the second comma is ignored.
    for (const QString &marker : query.queryItemValue(QStringLiteral("markers")).split(u'|', Qt::SkipEmptyParts)) {
        const QStringList parts = marker.split(u',');
        // The distance from the centre in degrees becomes pixels from the middle of the image. At
        // zoom 12 and width 600, a marker 0.05 degrees east lands at about 300 + 146 = 446.
        const double mx = w / 2.0 + (parts.value(1).toDouble() - lng0) * scale;
        // Image rows grow downwards while latitude grows upwards, hence the minus. Both latitudes
        // go through the stretch before they are subtracted.
        const double my = h / 2.0 - (y(parts.value(0).toDouble()) - y(lat0)) * scale;
        p.setBrush(QColor(239, 68, 68));
        p.setPen(QPen(Qt::white, 2));
        p.drawEllipse(QPointF(mx, my - 10), 7, 7);
        p.drawLine(QPointF(mx, my - 3), QPointF(mx, my + 4));
    }
    p.end();
    return pngBytes(image);
}

const Json &valueAt(const Json &data, const QString &key)
{
    // A static null lets the function return a reference even when the key is absent. Otherwise
    // the result points into data and must not outlive it.
    static const Json none;
    const auto found = data.is_object() ? data.find(key.toStdString()) : data.end();
    return data.is_object() && found != data.end() ? *found : none;
}

// Either right is enough to save or delete records.
bool canData(const DemoRequest &r)
{
    return r.allows(QStringLiteral("custom_forms.data.manage")) || r.allows(QStringLiteral("custom_forms.manage"));
}

// Search, filters, validation, relation labels and the map go by these fields. recordLabel() and
// the two reference functions look at all fields, so a relation switched off still counts when a
// record is deleted.
QList<Json> activeFields(const Json &form)
{
    QList<Json> fields;
    for (const Json &f : member(form, "fields"))
        if (asBoolOrTrue(member(f, "is_active")))
            fields.append(f);
    return fields;
}

QString recordLabel(const Json &form, const Json &record)
{
    const qint64 titleId = asInt(member(form, "title_field_id"));
    for (const Json &f : member(form, "fields")) {
        if (asInt(member(f, "id")) == titleId) {
            // A title field that is absent or holds nothing leads to the id instead: record 7
            // without a title is shown as "#7". The text "null" is treated as nothing too.
            const QString text = textForm(valueAt(member(record, "data"), textOf(f, "field_key")));
            if (!text.isEmpty() && text != u"null")
                return text;
        }
    }
    return u'#' + QString::number(asInt(member(record, "id")));
}

// Both bounds are inclusive and an empty one is open: min "50" with an empty max lets 50 and all
// above it through.
bool inRange(double value, const Json &range, const char *low, const char *high)
{
    const QString from = asString(member(range, low));
    const QString to = asString(member(range, high));
    return (from.isEmpty() || value >= from.toDouble()) && (to.isEmpty() || value <= to.toDouble());
}

bool passes(const Json &field, const Json &value, const Json &wanted)
{
    const QString type = textOf(field, "field_type");
    // An object asks for a range, by from and to for dates and by min and max for numbers. Any
    // other filter is compared as text, in the way the field's type calls for.
    if (wanted.is_object()) {
        if (type == u"date" || type == u"datetime") {
            // The first ten characters are the day, and days written year first sort correctly as
            // text. Cutting the time off lets a datetime on the closing day pass whatever its
            // hour.
            const QString day = asString(value).left(10);
            const QString from = asString(member(wanted, "from"));
            const QString to = asString(member(wanted, "to"));
            return !day.isEmpty() && (from.isEmpty() || day >= from) && (to.isEmpty() || day <= to);
        }
        // A record without a value fails a range filter even when both bounds are open.
        return !value.is_null() && inRange(asDouble(value), wanted, "min", "max");
    }
    const QString text = asString(wanted);
    // "1" asks for ticked boxes; any other text asks for unticked ones.
    if (type == u"checkbox")
        return asBool(value) == (text == u"1");
    if (type == u"multiselect" || type == u"relation") {
        // A single value is wrapped in an array so that both shapes go through one loop; one
        // matching item is enough.
        for (const Json &item : value.is_array() ? value : Json::array({value}))
            if (textForm(item) == text)
                return true;
        return false;
    }
    // Choices have to match in full, so that one option whose text is part of another does not
    // bring both.
    if (type == u"select" || type == u"radio")
        return textForm(value) == text;
    return textForm(value).contains(text, Qt::CaseInsensitive);
}

QList<Json> matching(const Json &form, const DemoRequest &r)
{
    const QString search = r.queryText("search");
    // Anything that does not parse to an object leaves the list unfiltered.
    const Json filters = json::parse(r.queryText("filters").toUtf8());
    QList<Json> out;
    const QList<Json> fields = activeFields(form);
    for (const Json &record : member(form, "records")) {
        const Json &data = member(record, "data");
        // An empty search keeps the record from the start. Otherwise one hit in a field of the
        // searched types is needed, and the filters are then tried on what is left.
        bool keep = search.isEmpty();
        for (const Json &f : fields) {
            const QString type = textOf(f, "field_type");
            if (!keep && (type == u"text" || type == u"textarea" || type == u"email" || type == u"phone" || type == u"select")
                && textForm(valueAt(data, textOf(f, "field_key"))).contains(search, Qt::CaseInsensitive))
                keep = true;
        }
        if (keep && filters.is_object()) {
            // All filters have to pass, and the loop stops at the first that fails. A key that
            // names no active field changes nothing.
            for (auto it = filters.begin(); it != filters.end() && keep; ++it) {
                for (const Json &f : fields)
                    if (textOf(f, "field_key") == QString::fromStdString(it.key()))
                        keep = passes(f, valueAt(data, textOf(f, "field_key")), it.value());
            }
        }
        // New records are appended to the store, so putting each match in front gives the newest
        // first.
        if (keep)
            out.prepend(record);
    }
    return out;
}

// The labels of the records the page's relation values point to.
Json relationLabels(DemoCollection &forms, const Json &form, const QList<Json> &records)
{
    Json labels = Json::object();
    for (const Json &f : activeFields(form)) {
        if (textOf(f, "field_type") != u"relation")
            continue;
        // A relation whose form no longer exists is passed over, and its values get no label.
        const Json *target = forms.find(asInt(member(f, "relation_form_id")));
        if (!target)
            continue;
        for (const Json &record : records) {
            const Json &value = valueAt(member(record, "data"), textOf(f, "field_key"));
            // A relation holds one id or a list of them. The test for a positive id below leaves
            // out empty values, and an id without a record gets no entry.
            for (const Json &id : value.is_array() ? value : Json::array({value})) {
                for (const Json &other : member(*target, "records"))
                    if (asInt(member(other, "id")) == asInt(id) && asInt(id) > 0)
                        labels[QString::number(asInt(id)).toStdString()] = recordLabel(*target, other);
            }
        }
    }
    return labels;
}

Json mapPoints(const Json &form, const QList<Json> &records)
{
    const qint64 mapField = asInt(member(member(member(form, "settings"), "map"), "field_id"));
    QString gpsKey;
    QList<Json> shown;
    for (const Json &f : activeFields(form)) {
        const QString type = textOf(f, "field_type");
        // The first active gps field is taken until the one named in the map settings turns up.
        // With gps fields 4 and 9 and setting 9, the key is first that of 4 and then that of 9;
        // with setting 4, or none, field 9 does not replace it.
        if (type == u"gps" && (gpsKey.isEmpty() || asInt(member(f, "id")) == mapField))
            gpsKey = textOf(f, "field_key");
        else if (asBool(member(f, "show_in_list")) && type != u"gps" && type != u"image" && shown.size() < 3)
            shown.append(f);
    }
    Json points = Json::array();
    for (const Json &record : records) {
        const Json &at = valueAt(member(record, "data"), gpsKey);
        // A record without coordinates gets no marker. Without a gps field the key stays empty, no
        // value is found under it, and the list of points is empty.
        if (!at.is_object() || !at.contains("lat"))
            continue;
        Json point = Json::object();
        point["id"] = member(record, "id");
        point["label"] = recordLabel(form, record);
        point["lat"] = member(at, "lat");
        point["lng"] = member(at, "lng");
        Json info = Json::array();
        // At most three fields were gathered above, in the form's order, and those without a value
        // are left out of the marker's lines.
        for (const Json &f : shown) {
            const Json &value = valueAt(member(record, "data"), textOf(f, "field_key"));
            if (!value.is_null())
                info.push_back(Json::object({{"label", member(f, "label")}, {"value", textForm(value)}}));
        }
        point["info"] = info;
        points.push_back(point);
    }
    Json data = Json::object();
    data["points"] = points;
    return data;
}

// The first required field a record leaves empty, or a bound it breaks.
std::optional<DemoReply> invalid(const Json &form, const Json &data)
{
    // Fields are checked in the form's order and the first failure ends the check, so a reply
    // names one field even when several are wrong. The field's key goes along with the message.
    for (const Json &f : activeFields(form)) {
        const Json &value = valueAt(data, textOf(f, "field_key"));
        // Null, blank text and an empty list count as empty. False and 0 do not, so an unticked
        // required checkbox that is sent as false passes.
        const bool empty = value.is_null() || (value.is_string() && asString(value).trimmed().isEmpty())
                           || (value.is_array() && value.empty());
        Json refusal = Json::object();
        refusal["success"] = false;
        refusal["field"] = member(f, "field_key");
        if (asBool(member(f, "is_required")) && empty) {
            refusal["error"] = QString(textOf(f, "label") + QStringLiteral(": պարտադիր դաշտ"));
            return DemoReply{422, refusal, {}, {}, {}};
        }
        const Json &min = member(member(f, "options"), "min");
        // The bound is inclusive: with min 1, 0 is refused and 1 passes. An optional field left
        // empty is not held to it, and objects such as coordinates have no number to compare.
        if (!empty && min.is_number() && !value.is_object() && asDouble(value) < asDouble(min)) {
            refusal["error"] = QString(textOf(f, "label") + QStringLiteral(": ") + textForm(min) + QStringLiteral("-ից փոքր չի կարող լինել"));
            return DemoReply{422, refusal, {}, {}, {}};
        }
    }
    return std::nullopt;
}

// The other forms' records that point to a record, counted by form.
Json referencesTo(DemoCollection &forms, qint64 formId, qint64 recordId)
{
    Json by = Json::array();
    // The record's own form is among these rows, so a relation from a form to itself counts as
    // well.
    for (const Json &other : forms.rows()) {
        int count = 0;
        for (const Json &f : member(other, "fields")) {
            if (textOf(f, "field_type") != u"relation" || asInt(member(f, "relation_form_id")) != formId)
                continue;
            for (const Json &record : member(other, "records")) {
                const Json &value = valueAt(member(record, "data"), textOf(f, "field_key"));
                // References are counted, not records: a record that names the target in two
                // relation fields adds 2.
                for (const Json &id : value.is_array() ? value : Json::array({value}))
                    count += asInt(id) == recordId ? 1 : 0;
            }
        }
        if (count > 0)
            by.push_back(Json::object({{"form", member(other, "name")}, {"count", count}}));
    }
    return by;
}

// Takes the id out of the relations referencesTo() counts, by the same test of type and target
// form, so that no record is left pointing to a deleted one. A list loses that id alone, so [1, 2,
// 3] without 2 becomes [1, 3]; a single value goes with its key.
void clearReferences(DemoCollection &forms, qint64 formId, qint64 recordId)
{
    forms.changeEach([formId, recordId](Json &other) {
        for (const Json &f : member(other, "fields")) {
            if (textOf(f, "field_type") != u"relation" || asInt(member(f, "relation_form_id")) != formId)
                continue;
            const std::string key = textOf(f, "field_key").toStdString();
            for (Json &record : other["records"]) {
                Json &data = record["data"];
                // Tested first because indexing a missing key would add it with a null.
                if (!data.contains(key))
                    continue;
                if (data[key].is_array()) {
                    Json kept = Json::array();
                    for (const Json &id : data[key])
                        if (asInt(id) != recordId)
                            kept.push_back(id);
                    data[key] = kept;
                } else if (asInt(data[key]) == recordId) {
                    data.erase(key);
                }
            }
        }
    });
}

Json fileEntry(const QString &url, const QString &name, qint64 size, const char *mime)
{
    return Json::object({{"url", url}, {"name", name}, {"size", size}, {"mime", mime}});
}

// Three dozen more properties around Yerevan, with photos, galleries and plans.
void seedProperties(Json &form, RecordsStore &store)
{
    static const char *const streets[] = {"Աբովյան", "Թումանյան", "Մաշտոցի", "Բաղրամյան", "Սայաթ-Նովա", "Կոմիտասի",
                                          "Արշակունյաց", "Բաբաջանյան", "Ազատության", "Դավիթ Անհաղթի", "Հալաբյան", "Շիրազի"};
    static const char *const kinds[] = {"Բնակարան", "Առանձնատուն", "Գրասենյակ"};
    static const char *const deals[] = {"Վաճառք", "Վարձակալություն"};
    static const char *const colours[] = {"#f59e0b", "#64748b", "#ec4899", "#22c55e", "#ffffff", "#8b5cf6"};
    Json &records = form["records"];
    // Records already in the form get a photo link alone. Its picture is drawn by the file route
    // from the two numbers in the name, so nothing is stored.
    for (Json &record : records) {
        const int id = int(asInt(member(record, "id")));
        const QString photo = kUploads + QStringLiteral("seed-%1-0.png").arg(id);
        record["data"]["photo"] = fileEntry(photo, QStringLiteral("photo-%1.png").arg(id), 48000, "image/png");
    }
    for (int n = 0; n < 36; ++n) {
        // The id follows the number of records, which grows with each round. This relies on the
        // records already there being numbered from 1 without gaps; otherwise an id could come up
        // twice.
        const int id = int(records.size()) + 1;
        Json data = Json::object();
        const char *kind = kinds[n % 3];
        data["title"] = QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(kind), QString::fromUtf8(streets[n % 12])).arg(3 + n * 2);
        data["kind"] = kind;
        // The deal changes after every three records while the kind changes with each, so each
        // kind appears with both deals.
        data["deal"] = deals[(n / 3) % 2];
        data["rooms"] = 1 + (n * 7) % 6;
        data["area_sqm"] = 38.5 + (n * 13) % 180;
        // Runs from 38.5 upwards and stays below 218.5; for n = 2 it is 64.5.
        data["price"] = (n % 2 ? 45'000'000 : 72'000'000) + n * 3'250'000;
        // 37 and 53 share no factor with 100, so the 36 records get 36 different places, all
        // within about a tenth of a degree.
        data["location"] = Json::object({{"lat", 40.155 + (n * 37 % 100) * 0.0009}, {"lng", 44.47 + (n * 53 % 100) * 0.0011}});
        data["builder"] = 1 + n % 3;
        data["listed_on"] = daysAgo(n * 2 + 1).left(10);
        data["condition"] = 1 + n % 5;
        data["parking"] = n % 3 == 0;
        if (n % 4 == 0)
            data["features"] = Json::array({"Պատշգամբ", "Վերելակ"});
        data["facade_colour"] = colours[n % 6];
        // The number stays at seven digits throughout, as the largest added is 35 * 7919 = 277165.
        data["agent_phone"] = QStringLiteral("+3749%1").arg(1000000 + n * 7919);
        data["photo"] = fileEntry(kUploads + QStringLiteral("seed-%1-0.png").arg(id), QStringLiteral("photo-%1.png").arg(id), 52000,
                                  "image/png");
        if (n % 3 == 0) {
            Json gallery = Json::array();
            // Gallery pictures count from 1, as number 0 is the property's main photo.
            for (int g = 1; g <= 3; ++g)
                gallery.push_back(fileEntry(kUploads + QStringLiteral("seed-%1-%2.png").arg(id).arg(g),
                                            QStringLiteral("room-%1.png").arg(g), 41000, "image/png"));
            data["gallery"] = gallery;
        }
        if (n % 5 == 0) {
            const QString plan = kUploads + QStringLiteral("plan-%1.pdf").arg(id);
            // Plans are stored, unlike the pictures, because the file route has no rule to make
            // them from their name. The sizes in the seeded entries are fixed figures, not
            // measured.
            store.files.insert(plan, {planPdf(QStringLiteral("Floor plan %1").arg(id)), "application/pdf"});
            data["floor_plan"] = fileEntry(plan, QStringLiteral("plan-%1.pdf").arg(id), 900, "application/pdf");
        }
        records.push_back(Json::object({{"id", id}, {"data", data}, {"created_at", daysAgo(n + 1, 9 + n % 8)}}));
    }
}

// The first number in the path is the form's id, the second, where there is one, the record's.
Json *formOf(DemoCollection &forms, const DemoRequest &r) { return forms.find(r.capturedId(1)); }

DemoReply formMissing() { return DemoReply::fail(404, QStringLiteral("Form not found")); }
DemoReply recordsDenied() { return DemoReply::fail(403, QStringLiteral("You may not change the records of this form")); }

// The form and the data a save sends, or the reply refusing it.
struct RecordSave {
    Json *form = nullptr;
    Json data;
    std::optional<DemoReply> refusal;
};

RecordSave recordSave(DemoCollection &forms, const DemoRequest &r)
{
    RecordSave save;
    save.form = formOf(forms, r);
    // Missing data counts as an empty object, so a form with required fields refuses it in the
    // usual way.
    save.data = member(r.body, "data").is_object() ? member(r.body, "data") : Json::object();
    // The right is checked first, then the form, then the data. The last step reads through the
    // form's pointer and so has to follow the test for it.
    if (!canData(r))
        save.refusal = recordsDenied();
    else if (!save.form)
        save.refusal = formMissing();
    else
        save.refusal = invalid(*save.form, save.data);
    return save;
}

} // namespace

void registerRoutes(DemoServer &server)
{
    using namespace demo_method;
    // The forms collection has to be registered before this runs. Without it none of these routes
    // is added, the uploads and the static map included.
    DemoCollection *found = server.findCollection(QStringLiteral("/custom-forms"));
    if (!found)
        return;
    DemoCollection &forms = *found;
    // The upload and file handlers each hold a share of the store, so files live as long as the
    // routes.
    const auto store = std::make_shared<RecordsStore>();
    forms.changeEach([&store](Json &form) {
        if (textOf(form, "form_key") == u"properties")
            seedProperties(form, *store);
    });
    const auto missing = formMissing;
    const auto denied = recordsDenied;

    server.route(GET, QStringLiteral("/custom-forms/(\\d+)/records"), [&forms, missing](const DemoRequest &r) {
        const Json *form = formOf(forms, r);
        if (!form)
            return missing();
        const QList<Json> rows = matching(*form, r);
        // A relation's picker gets all matching records, unpaged and cut down to id and label, so
        // this comes before the page is taken.
        if (r.queryText("forRelation") == u"1") {
            Json options = Json::array();
            for (const Json &record : rows)
                options.push_back(Json::object({{"id", member(record, "id")}, {"label", recordLabel(*form, record)}}));
            return DemoReply::ok(options);
        }
        const int limit = std::clamp(r.queryText("limit").toInt(), 1, 100);
        const int page = std::max(1, r.queryText("page").toInt());
        // Page 3 with a limit of 20 takes the rows from index 40 to 59. A page past the end gives
        // an empty list. The map is cut to the same page.
        const QList<Json> shown = rows.mid((page - 1) * limit, limit);
        if (r.queryText("forMap") == u"1")
            return DemoReply::ok(mapPoints(*form, shown));
        // The form's header is a copy, so erasing from it leaves the stored form whole. Without
        // the erase each answer would carry all records beside the page.
        Json header = *form;
        header.erase("records");
        header.erase("fields");
        Json data = Json::object();
        data["form"] = header;
        data["fields"] = member(*form, "fields");
        Json records = Json::array();
        for (const Json &record : shown)
            records.push_back(record);
        data["records"] = records;
        data["relation_labels"] = relationLabels(forms, *form, shown);
        // Counts the matches before paging, from which the client can work out the number of
        // pages.
        data["total"] = rows.size();
        return DemoReply::ok(data);
    });

    server.route(GET, QStringLiteral("/custom-forms/(\\d+)/records/(\\d+)"), [&forms, missing](const DemoRequest &r) {
        const Json *form = formOf(forms, r);
        if (!form)
            return missing();
        for (const Json &record : member(*form, "records")) {
            if (asInt(member(record, "id")) == r.capturedId(2)) {
                Json data = Json::object();
                data["record"] = record;
                data["relation_labels"] = relationLabels(forms, *form, {record});
                return DemoReply::ok(data);
            }
        }
        return DemoReply::fail(404, QStringLiteral("Record not found"));
    });

    server.route(POST, QStringLiteral("/custom-forms/(\\d+)/records"), [&forms](const DemoRequest &r) {
        const RecordSave save = recordSave(forms, r);
        if (save.refusal)
            return *save.refusal;
        Json *form = save.form;
        const Json &data = save.data;
        // One past the highest id, not the count, because deletes leave gaps: 1, 2 and 5 give 6.
        // The id of a deleted last record is given again, which is one reason the delete clears
        // what points to it.
        qint64 next = 1;
        for (const Json &record : member(*form, "records"))
            next = std::max(next, asInt(member(record, "id")) + 1);
        Json record = Json::object({{"id", next}, {"data", data}, {"created_at", nowText()}});
        (*form)["records"].push_back(record);
        return DemoReply::ok(record);
    });

    server.route(PUT, QStringLiteral("/custom-forms/(\\d+)/records/(\\d+)"), [&forms](const DemoRequest &r) {
        const RecordSave save = recordSave(forms, r);
        if (save.refusal)
            return *save.refusal;
        const Json &data = save.data;
        for (Json &record : (*save.form)["records"]) {
            if (asInt(member(record, "id")) == r.capturedId(2)) {
                // The data is replaced as a whole, so a value the client does not send is gone.
                // The id and creation time stay.
                record["data"] = data;
                return DemoReply::ok(record);
            }
        }
        return DemoReply::fail(404, QStringLiteral("Record not found"));
    });

    server.route(DEL, QStringLiteral("/custom-forms/(\\d+)/records/(\\d+)"), [&forms, missing, denied](const DemoRequest &r) {
        if (!canData(r))
            return denied();
        Json *form = formOf(forms, r);
        if (!form)
            return missing();
        const qint64 formId = r.capturedId(1);
        const qint64 recordId = r.capturedId(2);
        // Gathered before anything changes, so a refused delete leaves all records as they were.
        // The reply lists the forms and counts for the client to show; the same request with
        // force=1 goes through.
        const Json references = referencesTo(forms, formId, recordId);
        if (!references.empty() && r.queryText("force") != u"1") {
            Json refusal = Json::object({{"success", false},
                                         {"error", "Գրառումն օգտագործվում է այլ ձևերում"},
                                         {"code", "RECORD_REFERENCED"},
                                         {"referenced_by", references}});
            return DemoReply{409, refusal, {}, {}, {}};
        }
        // This comes before the remaining records are copied. They may point to the deleted one
        // themselves, and a copy made earlier would bring those references back.
        clearReferences(forms, formId, recordId);
        // The form is looked up again rather than keeping a pointer across a change to the
        // collection.
        form = formOf(forms, r);
        // An id no record has leaves the list as it was and is still answered with success.
        Json kept = Json::array();
        for (const Json &record : member(*form, "records"))
            if (asInt(member(record, "id")) != recordId)
                kept.push_back(record);
        (*form)["records"] = kept;
        return DemoReply::ok();
    });

    server.route(POST, QStringLiteral("/custom-forms/upload"), [store](const DemoRequest &r) {
        if (r.files.isEmpty())
            return DemoReply::fail(422, QStringLiteral("No file was sent"));
        const DemoFile &file = r.files.first();
        // Keeps what follows the last slash or backslash, as some clients send a whole path.
        QString name = file.fileName.section(u'/', -1).section(u'\\', -1);
        // The characters kept are those the file route's pattern accepts, so each stored name can
        // be fetched. "floor plan.pdf" as the first upload is stored as 1-floor_plan.pdf, while
        // the reply keeps the name as sent.
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
        // Happens when the name sent is empty or ends in a separator.
        if (name.isEmpty())
            name = QStringLiteral("file");
        const QString path = kUploads + QString::number(store->nextUpload++) + u'-' + name;
        const QByteArray type = file.contentType.isEmpty() ? QByteArray("application/octet-stream") : file.contentType;
        store->files.insert(path, {file.bytes, type});
        return DemoReply::ok(fileEntry(path, file.fileName, file.bytes.size(), type.constData()));
    });

    server.file(QStringLiteral("/uploads/custom-forms/[A-Za-z0-9._-]+"), [store](const DemoRequest &r) {
        static const QRegularExpression seeded(QStringLiteral("/seed-(\\d+)-(\\d+)\\.png$"));
        // Stored files come first, then the seeded pictures. An upload called seed-1-0.png is
        // stored with its number in front, so it cannot be mistaken for a drawn one, whose name
        // has to start right after the slash.
        const auto it = store->files.constFind(r.path);
        if (it != store->files.constEnd())
            return DemoReply::raw(it->first, it->second);
        const QRegularExpressionMatch m = seeded.match(r.path);
        if (m.hasMatch())
            return DemoReply::raw(housePicture(m.captured(1).toInt(), m.captured(2).toInt()), "image/png");
        return DemoReply::fail(404, QStringLiteral("No such file"));
    });

    // The dot is escaped because the path is a pattern. The map is painted anew from the query on
    // each request.
    server.file(QStringLiteral("/staticmap\\.php"), [](const DemoRequest &r) { return DemoReply::raw(staticMap(r.query), "image/png"); });
}

} // namespace custom_form_records_demo

void registerCustomFormRecordsRoutes(DemoServer &server) { custom_form_records_demo::registerRoutes(server); }

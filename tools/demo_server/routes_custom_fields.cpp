// Custom fields of customers and products: their definitions and order, and
// the counters of autonumber fields with the next code of each series.
#include "demo_collection.h"
#include "demo_seed.h"

#include "models/readers.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <memory>

using namespace models;

namespace {

// "<field id>/<series key>" to the next number of an autonumber series.
using NextNumbers = QHash<QString, qint64>;

// The company keeps its labels in Armenian and English: a client asking in any
// other language than Armenian gets the English ones, stored under this key
// until a label is written anew.
constexpr const char *kEnglish = "_en";

// The row as the client's language words it, without the stored English.
Json worded(Json row, const DemoRequest &r)
{
    Json english = member(row, kEnglish);
    row.erase(kEnglish);
    if (!r.wantsArmenian() && english.is_object())
        row.update(english);
    return row;
}

// A field definition after those stored; its id comes when it is added.
Json field(const DemoCollection &fields, const char *entity, const char *name, const char *label, const char *type,
           Json options = nullptr)
{
    Json f = Json::object();
    f["entity_type"] = entity;
    f["field_name"] = name;
    f["field_label"] = label;
    f["field_type"] = type;
    f["options"] = std::move(options);
    f["default_value"] = nullptr;
    f["placeholder"] = nullptr;
    f["is_required"] = false;
    f["is_searchable"] = true;
    f["show_in_list"] = false;
    f["is_readonly"] = false;
    f["sort_order"] = int(fields.rows().size()) + 1;
    f["is_active"] = true;
    return f;
}

// The same with its English label (and placeholder).
Json field(const DemoCollection &fields, const char *entity, const char *name, std::pair<const char *, const char *> label,
           const char *type, Json options = nullptr)
{
    Json f = field(fields, entity, name, label.first, type, std::move(options));
    f[kEnglish] = Json::object({{"field_label", label.second}});
    return f;
}

Json texts(std::initializer_list<const char *> items)
{
    Json list = Json::array();
    for (const char *item : items)
        list.push_back(item);
    return list;
}

Json series(const char *key, const char *prefix, const char *label, int pad)
{
    Json s = Json::object();
    s["key"] = key;
    s["prefix"] = prefix;
    s["label"] = label;
    s["pad"] = pad;
    s["start"] = 1;
    return s;
}

Json autonumberOptions(Json list, bool fill)
{
    Json o = Json::object();
    o["series"] = std::move(list);
    o["yearly"] = false;
    o["fill_name"] = fill;
    o["fill_sku"] = fill;
    return o;
}

void seedCustomFields(DemoCollection &s, NextNumbers &next)
{
    Json birth = field(s, "customer", "birth_date", {"Ծննդյան ամսաթիվ", "Date of birth"}, "date");
    birth["show_in_list"] = true;
    s.add(birth);
    Json language = field(s, "customer", "preferred_language", {"Նախընտրած լեզու", "Preferred language"}, "select",
                          texts({"Հայերեն", "Русский", "English"}));
    language["placeholder"] = "Ընտրեք լեզուն";
    language[kEnglish]["placeholder"] = "Choose the language";
    language["show_in_list"] = true;
    s.add(language);
    s.add(field(s, "customer", "interests", {"Հետաքրքրություններ", "Interests"}, "multiselect",
                texts({"Գինու տուրեր", "Խոհարարական դասեր", "Արշավ Դիլիջանում", "Ուղևորություն Սևան"})));
    s.add(field(s, "customer", "vip", {"VIP հաճախորդ", "VIP customer"}, "checkbox"));
    Json cards = Json::array();
    cards.push_back(series("LC", "LC-", "Հավատարմության քարտ", 5));
    cards.push_back(series("VIP", "VIP-", "VIP քարտ", 3));
    const Json &card = s.add(field(s, "customer", "loyalty_card", {"Հավատարմության քարտ №", "Loyalty card No."},
                                   "autonumber", autonumberOptions(cards, false)));
    const qint64 cardId = asInt(member(card, "id"));
    Json discount = field(s, "customer", "discount_pct", {"Զեղչ, %", "Discount, %"}, "decimal");
    discount["placeholder"] = "օր.՝ 5.5";
    discount[kEnglish]["placeholder"] = "e.g. 5.5";
    s.add(discount);
    Json instagram = field(s, "customer", "instagram", "Instagram", "url");
    instagram["placeholder"] = "https://instagram.com/...";
    s.add(instagram);
    Json visit = field(s, "customer", "last_visit", {"Վերջին այցը խանութ", "Last visit to the shop"}, "datetime");
    visit["is_active"] = false;
    s.add(visit);

    s.add(field(s, "product", "weight_kg", {"Քաշ, կգ", "Weight, kg"}, "decimal"));
    s.add(field(s, "product", "warranty_months", {"Երաշխիք, ամիս", "Warranty, months"}, "number"));
    Json lines = Json::array();
    lines.push_back(series("Au", "Au", "Aura", 4));
    lines.push_back(series("Ra", "Ra", "Ararat", 4));
    Json code = field(s, "product", "sku_code", {"Ապրանքի կոդ", "Product code"}, "autonumber", autonumberOptions(lines, true));
    code["show_in_list"] = true;
    const qint64 codeId = asInt(member(s.add(code), "id"));
    s.add(field(s, "product", "origin", {"Ծագման երկիր", "Country of origin"}, "select", texts({"Armenia", "Georgia", "Italy"})));
    s.add(field(s, "product", "colour", {"Գույն", "Colour"}, "color"));

    next.insert(QStringLiteral("%1/LC").arg(cardId), 128);
    next.insert(QStringLiteral("%1/VIP").arg(cardId), 14);
    next.insert(QStringLiteral("%1/Au").arg(codeId), 37);
    next.insert(QStringLiteral("%1/Ra").arg(codeId), 5);
}

void bySortOrder(DemoCollection::Rows &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
        return asInt(member(a, "sort_order")) < asInt(member(b, "sort_order"));
    });
}

QList<Json> seriesOf(const Json &f)
{
    QList<Json> list;
    const Json &s = member(member(f, "options"), "series");
    for (const Json &entry : s.is_array() ? s : Json::array())
        list.append(entry);
    return list;
}

QString codeFor(const Json &f, const Json &series, qint64 number)
{
    const bool yearly = asBool(member(member(f, "options"), "yearly"));
    const QString year = yearly ? QString::number(QDate::currentDate().year()) + u'-' : QString();
    const int pad = int(asInt(member(series, "pad"), 4));
    return asString(member(series, "prefix")) + year + QStringLiteral("%1").arg(number, pad, 10, QLatin1Char('0'));
}

qint64 nextNumber(const NextNumbers &next, const Json &f, const Json &series)
{
    const QString key = QStringLiteral("%1/%2").arg(asInt(member(f, "id"))).arg(asString(member(series, "key")));
    return next.value(key, asInt(member(series, "start"), 1));
}

} // namespace

void registerCustomFieldsRoutes(DemoServer &server)
{
    const QString GET = QStringLiteral("GET");
    const QString POST = QStringLiteral("POST");
    DemoCollection &fields = server.collection(QStringLiteral("/custom-fields"), QString(), QStringLiteral("Field"));
    const auto numbers = std::make_shared<NextNumbers>();
    seedCustomFields(fields, *numbers);
    fields.paged = false;
    const auto ofEntity = [](const Json &f, const DemoRequest &r) {
        return asString(member(f, "entity_type")) == r.query.queryItemValue(QStringLiteral("entity_type"));
    };
    // The forms ask for the active fields; the settings page for all of them.
    fields.keep = [ofEntity](const Json &f, const DemoRequest &r) {
        return ofEntity(f, r) && asBool(member(f, "is_active"));
    };
    fields.order = [](DemoCollection::Rows &rows, const DemoRequest &) { bySortOrder(rows); };
    fields.present = &worded;
    fields.presentListed = &worded;
    fields.refuse = [&fields](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        if (verb == DemoVerb::Update && !r.body.is_object())
            return DemoReply::fail(400, QStringLiteral("A JSON object is expected"));
        if (verb != DemoVerb::Create)
            return std::nullopt;
        const QString entity = asString(member(r.body, "entity_type"));
        const QString name = asString(member(r.body, "field_name"));
        if (asString(member(r.body, "field_label")).trimmed().isEmpty() || name.isEmpty())
            return DemoReply::fail(400, QStringLiteral("Label and key are required"));
        const bool taken = !fields.where([&](const Json &f) {
            return asString(member(f, "entity_type")) == entity && asString(member(f, "field_name")) == name;
        }).isEmpty();
        if (taken)
            return DemoReply::fail(409, QStringLiteral("A field with this key already exists"));
        return std::nullopt;
    };
    fields.write = [&fields](Json &f, const DemoRequest &r, bool creating) {
        if (creating) {
            const Json id = f["id"];
            f = field(fields, "", "", "", "text");
            f["id"] = id;
        }
        for (const auto &[key, value] : r.body.items()) {
            if (key != "id" && (creating || (key != "entity_type" && key != "field_name")))
                f[key] = value;
        }
        // A label written anew stands in every language.
        if (r.body.contains("field_label") || r.body.contains("placeholder"))
            f.erase(kEnglish);
        if (creating)
            f["is_active"] = true;
    };

    server.route(GET, QStringLiteral("/custom-fields/all"), [&fields, ofEntity](const DemoRequest &r) {
        DemoCollection::Rows rows = fields.where([&](const Json &f) { return ofEntity(f, r); });
        bySortOrder(rows);
        for (Json &row : rows)
            row = worded(row, r);
        return fields.listReply(r, rows);
    });

    server.route(POST, QStringLiteral("/custom-fields/reorder"), [&fields](const DemoRequest &r) {
        const Json &items = member(r.body, "items");
        for (const Json &item : items.is_array() ? items : Json::array()) {
            if (Json *f = fields.find(asInt(member(item, "id"))))
                (*f)["sort_order"] = asInt(member(item, "sort_order"));
        }
        return DemoReply::ok();
    });

    server.route(GET, QStringLiteral("/custom-fields/(\\d+)/autonumber/peek"), [&fields, numbers](const DemoRequest &r) {
        const Json *f = fields.find(r.capturedId());
        const QList<Json> list = f ? seriesOf(*f) : QList<Json>();
        if (list.isEmpty())
            return DemoReply::fail(404, QStringLiteral("No series"));
        const QString wanted = r.query.queryItemValue(QStringLiteral("series"));
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&wanted](const Json &s) { return asString(member(s, "key")) == wanted; });
        const Json &chosen = found == list.end() ? list.first() : *found;
        Json data = Json::object();
        data["code"] = codeFor(*f, chosen, nextNumber(*numbers, *f, chosen));
        return DemoReply::ok(data);
    });

    server.route(GET, QStringLiteral("/custom-fields/(\\d+)/autonumber/counters"), [&fields, numbers](const DemoRequest &r) {
        const Json *f = fields.find(r.capturedId());
        if (!f)
            return DemoReply::fail(404, QStringLiteral("Field not found"));
        Json list = Json::array();
        for (const Json &s : seriesOf(*f)) {
            Json counter = Json::object();
            counter["key"] = member(s, "key");
            counter["prefix"] = member(s, "prefix");
            counter["next_code"] = codeFor(*f, s, nextNumber(*numbers, *f, s));
            list.push_back(counter);
        }
        return DemoReply::ok(list);
    });

    // The demo keeps no records with codes, so the counters are already in step.
    server.route(POST, QStringLiteral("/custom-fields/(\\d+)/autonumber/sync"), [&fields](const DemoRequest &r) {
        if (!fields.find(r.capturedId()))
            return DemoReply::fail(404, QStringLiteral("Field not found"));
        return DemoReply::ok();
    });
}

// Custom fields of customers and products: their definitions and order, and
// the counters of autonumber fields with the next code of each series.
#include "demo_collection.h"
#include "demo_custom_fields.h"
#include "demo_seed.h"

#include "models/readers.h"

#include <QDate>
#include <algorithm>

using namespace models;

namespace {

// The company keeps its labels in Armenian and English: a client asking in any
// other language than Armenian gets the English ones, stored under this key
// until a label is written anew.
constexpr const char *kEnglish = "_en";
// An autonumber field keeps the next number of each series under this key, by the series' key.
constexpr const char *kNext = "_next";

// The row as the client's language words it, without the stored English or counters.
Json worded(Json row, const DemoRequest &r)
{
    // The English texts are copied out before their key is erased, since they are laid over the
    // row afterwards.
    Json english = member(row, kEnglish);
    row.erase(kEnglish);
    row.erase(kNext);
    // The update overwrites just the keys the English object holds. A row without stored English
    // keeps its one wording for each language.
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
    // The position is taken from the number of stored rows, so a field has to be added before the
    // next one is built; otherwise both get the same position.
    f["sort_order"] = int(fields.rows().size()) + 1;
    f["is_active"] = true;
    return f;
}

// The same with its English label (and placeholder).
Json field(const DemoCollection &fields, const char *entity, const char *name, std::pair<const char *, const char *> label,
           const char *type, Json options = nullptr)
{
    Json f = field(fields, entity, name, label.first, type, std::move(options));
    // The English label waits under its own key until worded() lays it over field_label. A label
    // given as a pair reaches this overload, a single string the one above.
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

// The key names the series in a pending value and in the counters, the prefix opens each code, pad
// is the least number of digits, and start is the first number of a series that has no counter
// yet.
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

// One flag sets both fill_name and fill_sku; issueAutonumberCodes reads them to hand the code back
// for the record's name and SKU.
Json autonumberOptions(Json list, bool fill)
{
    Json o = Json::object();
    o["series"] = std::move(list);
    o["yearly"] = false;
    o["fill_name"] = fill;
    o["fill_sku"] = fill;
    return o;
}

// The numbers are those to be issued next, not the last ones issued.
Json nextNumbers(std::initializer_list<std::pair<const char *, qint64>> numbers)
{
    Json next = Json::object();
    for (const auto &[key, number] : numbers)
        next[key] = number;
    return next;
}

// The order of the add calls gives the fields their positions, starting at 1 in an empty
// collection. Customer and product fields share that one run of numbers, which does no harm as
// they are listed by entity.
void seedCustomFields(DemoCollection &s)
{
    Json birth = field(s, "customer", "birth_date", {"Ծննդյան ամսաթիվ", "Date of birth"}, "date");
    birth["show_in_list"] = true;
    s.add(birth);
    Json language = field(s, "customer", "preferred_language", {"Նախընտրած լեզու", "Preferred language"}, "select",
                          texts({"Հայերեն", "Русский", "English"}));
    language["placeholder"] = "Ընտրեք լեզուն";
    // The English object was made by the two-label field(), so the placeholder joins the label
    // there and worded() replaces both texts together.
    language[kEnglish]["placeholder"] = "Choose the language";
    language["show_in_list"] = true;
    s.add(language);
    s.add(field(s, "customer", "interests", {"Հետաքրքրություններ", "Interests"}, "multiselect",
                texts({"Գինու տուրեր", "Խոհարարական դասեր", "Արշավ Դիլիջանում", "Ուղևորություն Սևան"})));
    s.add(field(s, "customer", "vip", {"VIP հաճախորդ", "VIP customer"}, "checkbox"));
    Json cards = Json::array();
    cards.push_back(series("LC", "LC-", "Հավատարմության քարտ", 5));
    cards.push_back(series("VIP", "VIP-", "VIP քարտ", 3));
    Json card = field(s, "customer", "loyalty_card", {"Հավատարմության քարտ №", "Loyalty card No."}, "autonumber",
                      autonumberOptions(cards, false));
    // The first codes issued from these counters are LC-00128 and VIP-014.
    card[kNext] = nextNumbers({{"LC", 128}, {"VIP", 14}});
    s.add(card);
    Json discount = field(s, "customer", "discount_pct", {"Զեղչ, %", "Discount, %"}, "decimal");
    discount["placeholder"] = "օր.՝ 5.5";
    discount[kEnglish]["placeholder"] = "e.g. 5.5";
    s.add(discount);
    // A single label serves both languages here, so no English object is stored.
    Json instagram = field(s, "customer", "instagram", "Instagram", "url");
    instagram["placeholder"] = "https://instagram.com/...";
    s.add(instagram);
    Json visit = field(s, "customer", "last_visit", {"Վերջին այցը խանութ", "Last visit to the shop"}, "datetime");
    // An inactive field is left out by the keep filter but still comes with /custom-fields/all.
    visit["is_active"] = false;
    s.add(visit);

    s.add(field(s, "product", "weight_kg", {"Քաշ, կգ", "Weight, kg"}, "decimal"));
    s.add(field(s, "product", "warranty_months", {"Երաշխիք, ամիս", "Warranty, months"}, "number"));
    Json lines = Json::array();
    lines.push_back(series("Au", "Au", "Aura", 4));
    lines.push_back(series("Ra", "Ra", "Ararat", 4));
    // The true flag makes a code of this field also serve as the product's name and SKU. The next
    // Aura code is Au0037.
    Json code = field(s, "product", "sku_code", {"Ապրանքի կոդ", "Product code"}, "autonumber", autonumberOptions(lines, true));
    code["show_in_list"] = true;
    code[kNext] = nextNumbers({{"Au", 37}, {"Ra", 5}});
    s.add(code);
    s.add(field(s, "product", "origin", {"Ծագման երկիր", "Country of origin"}, "select", texts({"Armenia", "Georgia", "Italy"})));
    s.add(field(s, "product", "colour", {"Գույն", "Colour"}, "color"));
}

// The sort is stable, so fields with equal positions, as a reorder may leave them, keep the order
// they came in.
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
    // The conditional gives a temporary copy, which the loop keeps alive until it ends. Anything
    // but an array yields no series.
    for (const Json &entry : s.is_array() ? s : Json::array())
        list.append(entry);
    return list;
}

// The code is the prefix, the year and a dash when the field is yearly, then the number filled
// with zeros. Prefix "LC-", pad 5 and number 128 give LC-00128. The pad is a minimum: 100000 keeps
// its six digits. It falls back to 4 when the series names none.
QString codeFor(const Json &f, const Json &series, qint64 number)
{
    const bool yearly = asBool(member(member(f, "options"), "yearly"));
    const QString year = yearly ? QString::number(QDate::currentDate().year()) + u'-' : QString();
    const int pad = int(asInt(member(series, "pad"), 4));
    return asString(member(series, "prefix")) + year + QStringLiteral("%1").arg(number, pad, 10, QLatin1Char('0'));
}

// Reads the counter without moving it, which lets the peek and counters routes share it with
// issue(). A stored counter wins over the series' start; the start counts until the first code is
// issued.
qint64 nextNumber(const Json &f, const Json &series)
{
    const Json &next = member(member(f, kNext), asString(member(series, "key")).toStdString().c_str());
    return next.is_number() ? asInt(next) : asInt(member(series, "start"), 1);
}

// The series a pending value names, the first when it names none of them; null without series.
Json seriesNamed(const Json &f, const QString &key)
{
    const QList<Json> list = seriesOf(f);
    // A null result is the sign for "no series", which callers have to test before they build a
    // code.
    if (list.isEmpty())
        return nullptr;
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&key](const Json &s) { return asString(member(s, "key")) == key; });
    return found == list.end() ? list.first() : *found;
}

// The next code of the series, its counter moved past it.
QString issue(Json &f, const Json &series)
{
    // The number is read before the counter moves, and the code is built from that number. With LC
    // at 128 the counter becomes 129 and the code is LC-00128.
    const qint64 number = nextNumber(f, series);
    // Indexing adds a null entry when the field has no counters yet; it is made an object before a
    // series' key is written into it.
    if (!f[kNext].is_object())
        f[kNext] = Json::object();
    f[kNext][asString(member(series, "key")).toStdString()] = number + 1;
    return codeFor(f, series, number);
}

} // namespace

void registerCustomFieldsRoutes(DemoServer &server)
{
    using namespace demo_method;
    // The hooks and routes below capture this reference, so the collection has to stay in place
    // for as long as they can be called.
    DemoCollection &fields = server.collection(QStringLiteral("/custom-fields"), QString(), QStringLiteral("Field"));
    seedCustomFields(fields);
    fields.paged = false;
    // A request that names no entity type compares with an empty text and so matches none of the
    // seeded fields.
    const auto ofEntity = [](const Json &f, const DemoRequest &r) {
        return asString(member(f, "entity_type")) == r.query.queryItemValue(QStringLiteral("entity_type"));
    };
    // The forms ask for the active fields; the settings page for all of them.
    fields.keep = [ofEntity](const Json &f, const DemoRequest &r) {
        return ofEntity(f, r) && asBool(member(f, "is_active"));
    };
    fields.order = [](DemoCollection::Rows &rows, const DemoRequest &) { bySortOrder(rows); };
    // Both hooks go through worded(), which keeps the counters and the stored English out of the
    // rows sent to the client.
    fields.present = &worded;
    fields.presentListed = &worded;
    fields.refuse = [&fields](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        // The write hook walks the body's items, so an update has to bring an object. The checks
        // after the next one concern creation alone.
        if (verb == DemoVerb::Update && !r.body.is_object())
            return DemoReply::fail(400, QStringLiteral("A JSON object is expected"));
        if (verb != DemoVerb::Create)
            return std::nullopt;
        const QString entity = asString(member(r.body, "entity_type"));
        const QString name = asString(member(r.body, "field_name"));
        if (asString(member(r.body, "field_label")).trimmed().isEmpty() || name.isEmpty())
            return DemoReply::fail(400, QStringLiteral("Label and key are required"));
        // A key is unique within its entity type, not across all: a second "vip" for customers
        // gets 409, while "vip" for products passes. Inactive fields count too, as the test does
        // not look at is_active.
        const bool taken = !fields.where([&](const Json &f) {
            return asString(member(f, "entity_type")) == entity && asString(member(f, "field_name")) == name;
        }).isEmpty();
        if (taken)
            return DemoReply::fail(409, QStringLiteral("A field with this key already exists"));
        return std::nullopt;
    };
    fields.write = [&fields](Json &f, const DemoRequest &r, bool creating) {
        if (creating) {
            // The id is saved first because the defaults replace the whole object and carry no id.
            // The empty entity, key and label are then filled from the body, which the refuse hook
            // has checked for a label and a key.
            const Json id = f["id"];
            f = field(fields, "", "", "", "text");
            f["id"] = id;
        }
        for (const auto &[key, value] : r.body.items()) {
            // The id never comes from the body. The entity type and key are fixed at creation,
            // since a record's values are looked up by them; changing the key would part the field
            // from values already saved.
            if (key != "id" && (creating || (key != "entity_type" && key != "field_name")))
                f[key] = value;
        }
        // A label written anew stands in every language.
        if (r.body.contains("field_label") || r.body.contains("placeholder"))
            f.erase(kEnglish);
        // Set after the body is copied, so a new field starts active even when the body says
        // otherwise.
        if (creating)
            f["is_active"] = true;
    };

    server.route(GET, QStringLiteral("/custom-fields/all"), [&fields, ofEntity](const DemoRequest &r) {
        // The filter takes the entity alone, so inactive fields are included. Sorting and wording
        // are done here on the local list, and the stored rows keep their English and counters.
        DemoCollection::Rows rows = fields.where([&](const Json &f) { return ofEntity(f, r); });
        bySortOrder(rows);
        for (Json &row : rows)
            row = worded(row, r);
        return fields.listReply(r, rows);
    });

    server.route(POST, QStringLiteral("/custom-fields/reorder"), [&fields](const DemoRequest &r) {
        // An item whose id is unknown is passed over, and fields not named keep their position. A
        // body without an items array changes nothing and is still answered with success.
        const Json &items = member(r.body, "items");
        for (const Json &item : items.is_array() ? items : Json::array()) {
            if (Json *f = fields.find(asInt(member(item, "id"))))
                (*f)["sort_order"] = asInt(member(item, "sort_order"));
        }
        return DemoReply::ok();
    });

    server.route(GET, QStringLiteral("/custom-fields/(\\d+)/autonumber/peek"), [&fields](const DemoRequest &r) {
        // A peek shows the code without using it up: it never calls issue(), so two peeks in a row
        // give the same code. A missing field and a field without series both end as null and get
        // 404, so f is set wherever it is read below.
        const Json *f = fields.find(r.capturedId());
        const Json chosen = f ? seriesNamed(*f, r.query.queryItemValue(QStringLiteral("series"))) : Json();
        if (chosen.is_null())
            return DemoReply::fail(404, QStringLiteral("No series"));
        Json data = Json::object();
        data["code"] = codeFor(*f, chosen, nextNumber(*f, chosen));
        return DemoReply::ok(data);
    });

    server.route(GET, QStringLiteral("/custom-fields/(\\d+)/autonumber/counters"), [&fields](const DemoRequest &r) {
        const Json *f = fields.find(r.capturedId());
        if (!f)
            return DemoReply::fail(404, QStringLiteral("Field not found"));
        // A field without series answers with an empty list, not with an error.
        Json list = Json::array();
        for (const Json &s : seriesOf(*f)) {
            Json counter = Json::object();
            counter["key"] = member(s, "key");
            counter["prefix"] = member(s, "prefix");
            counter["next_code"] = codeFor(*f, s, nextNumber(*f, s));
            list.push_back(counter);
        }
        return DemoReply::ok(list);
    });

    // The codes are only issued by saves, so the counters are already in step.
    server.route(POST, QStringLiteral("/custom-fields/(\\d+)/autonumber/sync"), [&fields](const DemoRequest &r) {
        if (!fields.find(r.capturedId()))
            return DemoReply::fail(404, QStringLiteral("Field not found"));
        return DemoReply::ok();
    });
}

// Replaces pending values in place and returns the codes meant for the record's name and SKU. With
// VIP at 14 and no code stored, loyalty_card "series:VIP" becomes "VIP-014" and the counter moves
// to 15. Values without the "series:" start are left as they came.
IssuedCodes issueAutonumberCodes(DemoServer &server, const QString &entityType, Json &values, const Json &stored)
{
    IssuedCodes issued;
    DemoCollection *fields = server.findCollection(QStringLiteral("/custom-fields"));
    // Without the collection, or with values that are no object, nothing is issued and both fill
    // texts stay empty.
    if (!fields || !values.is_object())
        return issued;
    static const QString pending = QStringLiteral("series:");
    fields->changeEach([&](Json &f) {
        if (asString(member(f, "entity_type")) != entityType || asString(member(f, "field_type")) != u"autonumber")
            return;
        const std::string name = asString(member(f, "field_name")).toStdString();
        const Json &value = member(values, name.c_str());
        // A value that is not a string turns into an empty text and so is never taken as pending.
        const QString text = value.is_string() ? asString(value).trimmed() : QString();
        if (!text.startsWith(pending))
            return;
        // A code once issued stays the record's.
        const Json &before = member(stored, name.c_str());
        QString code = before.is_string() ? asString(before).trimmed() : QString();
        // A code already stored is put back without touching the counter, so saving again uses up
        // no number. A stored text that is itself still pending counts as no code.
        if (code.isEmpty() || code.startsWith(pending)) {
            // What follows the colon is the series' key. A bare "series:" names none, and
            // seriesNamed() then takes the first.
            const Json series = seriesNamed(f, text.mid(pending.size()));
            if (series.is_null())
                return;
            code = issue(f, series);
        }
        values[name] = code;
        const Json &options = member(f, "options");
        // The first field that fills the name wins, and the SKU below follows the same rule; later
        // fields still get their own codes.
        if (asBool(member(options, "fill_name")) && issued.fillName.isEmpty())
            issued.fillName = code;
        if (asBool(member(options, "fill_sku")) && issued.fillSku.isEmpty())
            issued.fillSku = code;
    });
    return issued;
}

// Custom fields of customers and products: their definitions and order, and
// the counters of autonumber fields with the next code of each series.
#include "demo_server.h"
#include "demo_seed.h"

#include "models/models.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <memory>

using namespace models;

namespace {

struct CustomFieldsState {
    Json fields = Json::array();
    qint64 nextId = 1;
    QHash<QString, qint64> next;   // "<field id>/<series key>" to the next number
};

Json field(CustomFieldsState &state, const char *entity, const char *name, const char *label, const char *type,
           Json options = nullptr)
{
    Json f = Json::object();
    f["id"] = state.nextId++;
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
    f["sort_order"] = int(state.fields.size()) + 1;
    f["is_active"] = true;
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

std::shared_ptr<CustomFieldsState> seedCustomFields()
{
    auto state = std::make_shared<CustomFieldsState>();
    CustomFieldsState &s = *state;
    Json &f = s.fields;
    Json birth = field(s, "customer", "birth_date", "Birth date", "date");
    birth["show_in_list"] = true;
    f.push_back(birth);
    Json language = field(s, "customer", "preferred_language", "Preferred language", "select",
                          texts({"Հայերեն", "Русский", "English"}));
    language["placeholder"] = "Choose a language";
    language["show_in_list"] = true;
    f.push_back(language);
    f.push_back(field(s, "customer", "interests", "Interests", "multiselect",
                      texts({"Wine tours", "Cooking classes", "Hiking in Dilijan", "Lake Sevan trips"})));
    f.push_back(field(s, "customer", "vip", "VIP customer", "checkbox"));
    Json cards = Json::array();
    cards.push_back(series("LC", "LC-", "Loyalty card", 5));
    cards.push_back(series("VIP", "VIP-", "VIP card", 3));
    f.push_back(field(s, "customer", "loyalty_card", "Loyalty card №", "autonumber", autonumberOptions(cards, false)));
    Json discount = field(s, "customer", "discount_pct", "Discount, %", "decimal");
    discount["placeholder"] = "e.g. 5.5";
    f.push_back(discount);
    Json instagram = field(s, "customer", "instagram", "Instagram", "url");
    instagram["placeholder"] = "https://instagram.com/...";
    f.push_back(instagram);
    Json visit = field(s, "customer", "last_visit", "Last visit to the shop", "datetime");
    visit["is_active"] = false;
    f.push_back(visit);

    f.push_back(field(s, "product", "weight_kg", "Weight, kg", "decimal"));
    f.push_back(field(s, "product", "warranty_months", "Warranty, months", "number"));
    Json lines = Json::array();
    lines.push_back(series("Au", "Au", "Aura", 4));
    lines.push_back(series("Ra", "Ra", "Ararat", 4));
    Json code = field(s, "product", "sku_code", "Product code", "autonumber", autonumberOptions(lines, true));
    code["show_in_list"] = true;
    f.push_back(code);
    f.push_back(field(s, "product", "origin", "Country of origin", "select", texts({"Armenia", "Georgia", "Italy"})));
    f.push_back(field(s, "product", "colour", "Colour", "color"));

    s.next.insert(QStringLiteral("%1/LC").arg(asInt(f[4]["id"])), 128);
    s.next.insert(QStringLiteral("%1/VIP").arg(asInt(f[4]["id"])), 14);
    s.next.insert(QStringLiteral("%1/Au").arg(asInt(code["id"])), 37);
    s.next.insert(QStringLiteral("%1/Ra").arg(asInt(code["id"])), 5);
    return state;
}

Json *fieldById(CustomFieldsState &state, qint64 id)
{
    for (Json &f : state.fields) {
        if (asInt(f["id"]) == id)
            return &f;
    }
    return nullptr;
}

Json fieldsOf(const CustomFieldsState &state, const QString &entity, bool activeOnly)
{
    Json list = Json::array();
    for (const Json &f : state.fields) {
        if (asString(member(f, "entity_type")) == entity && (!activeOnly || asBool(member(f, "is_active"))))
            list.push_back(f);
    }
    std::stable_sort(list.begin(), list.end(), [](const Json &a, const Json &b) {
        return asInt(member(a, "sort_order")) < asInt(member(b, "sort_order"));
    });
    return list;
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

qint64 nextNumber(CustomFieldsState &state, const Json &f, const Json &series)
{
    const QString key = QStringLiteral("%1/%2").arg(asInt(member(f, "id"))).arg(asString(member(series, "key")));
    return state.next.value(key, asInt(member(series, "start"), 1));
}

} // namespace

void registerCustomFieldsRoutes(DemoServer &server)
{
    const std::shared_ptr<CustomFieldsState> state = seedCustomFields();
    const QString GET = QStringLiteral("GET");
    const QString POST = QStringLiteral("POST");
    const QString PUT = QStringLiteral("PUT");
    const QString DELETE = QStringLiteral("DELETE");
    const auto entityOf = [](const DemoRequest &r) { return r.query.queryItemValue(QStringLiteral("entity_type")); };

    server.route(GET, QStringLiteral("/custom-fields"), [state, entityOf](const DemoRequest &r) {
        return DemoReply::ok(fieldsOf(*state, entityOf(r), true));
    });

    server.route(GET, QStringLiteral("/custom-fields/all"), [state, entityOf](const DemoRequest &r) {
        return DemoReply::ok(fieldsOf(*state, entityOf(r), false));
    });

    server.route(POST, QStringLiteral("/custom-fields"), [state](const DemoRequest &r) {
        const QString entity = asString(member(r.body, "entity_type"));
        const QString name = asString(member(r.body, "field_name"));
        if (asString(member(r.body, "field_label")).trimmed().isEmpty() || name.isEmpty())
            return DemoReply::fail(400, QStringLiteral("Label and key are required"));
        for (const Json &f : state->fields) {
            if (asString(member(f, "entity_type")) == entity && asString(member(f, "field_name")) == name)
                return DemoReply::fail(409, QStringLiteral("A field with this key already exists"));
        }
        Json f = field(*state, "", "", "", "text");
        for (const auto &[key, value] : r.body.items())
            f[key] = value;
        f["is_active"] = true;
        state->fields.push_back(f);
        return DemoReply::ok(f);
    });

    server.route(PUT, QStringLiteral("/custom-fields/(\\d+)"), [state](const DemoRequest &r) {
        Json *f = fieldById(*state, r.match.captured(1).toLongLong());
        if (!f)
            return DemoReply::fail(404, QStringLiteral("Field not found"));
        if (!r.body.is_object())
            return DemoReply::fail(400, QStringLiteral("A JSON object is expected"));
        for (const auto &[key, value] : r.body.items()) {
            if (key != "id" && key != "entity_type" && key != "field_name")
                (*f)[key] = value;
        }
        return DemoReply::ok(*f);
    });

    server.route(DELETE, QStringLiteral("/custom-fields/(\\d+)"), [state](const DemoRequest &r) {
        const qint64 id = r.match.captured(1).toLongLong();
        Json &fields = state->fields;
        const auto gone = std::remove_if(fields.begin(), fields.end(), [id](const Json &f) { return asInt(f["id"]) == id; });
        if (gone == fields.end())
            return DemoReply::fail(404, QStringLiteral("Field not found"));
        fields.erase(gone, fields.end());
        return DemoReply::ok();
    });

    server.route(POST, QStringLiteral("/custom-fields/reorder"), [state](const DemoRequest &r) {
        const Json &items = member(r.body, "items");
        for (const Json &item : items.is_array() ? items : Json::array()) {
            if (Json *f = fieldById(*state, asInt(member(item, "id"))))
                (*f)["sort_order"] = asInt(member(item, "sort_order"));
        }
        return DemoReply::ok();
    });

    server.route(GET, QStringLiteral("/custom-fields/(\\d+)/autonumber/peek"), [state](const DemoRequest &r) {
        const Json *f = fieldById(*state, r.match.captured(1).toLongLong());
        const QList<Json> list = f ? seriesOf(*f) : QList<Json>();
        if (list.isEmpty())
            return DemoReply::fail(404, QStringLiteral("No series"));
        const QString wanted = r.query.queryItemValue(QStringLiteral("series"));
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&wanted](const Json &s) { return asString(member(s, "key")) == wanted; });
        const Json &chosen = found == list.end() ? list.first() : *found;
        Json data = Json::object();
        data["code"] = codeFor(*f, chosen, nextNumber(*state, *f, chosen));
        return DemoReply::ok(data);
    });

    server.route(GET, QStringLiteral("/custom-fields/(\\d+)/autonumber/counters"), [state](const DemoRequest &r) {
        const Json *f = fieldById(*state, r.match.captured(1).toLongLong());
        if (!f)
            return DemoReply::fail(404, QStringLiteral("Field not found"));
        Json list = Json::array();
        for (const Json &s : seriesOf(*f)) {
            Json counter = Json::object();
            counter["key"] = member(s, "key");
            counter["prefix"] = member(s, "prefix");
            counter["next_code"] = codeFor(*f, s, nextNumber(*state, *f, s));
            list.push_back(counter);
        }
        return DemoReply::ok(list);
    });

    // The demo keeps no records with codes, so the counters are already in step.
    server.route(POST, QStringLiteral("/custom-fields/(\\d+)/autonumber/sync"), [state](const DemoRequest &r) {
        if (!fieldById(*state, r.match.captured(1).toLongLong()))
            return DemoReply::fail(404, QStringLiteral("Field not found"));
        return DemoReply::ok();
    });
}

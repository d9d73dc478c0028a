// The company's own forms: their fields and order, texts per language, the
// AI translation and builder (canned answers), the records each form keeps,
// and the sidebar menu that follows the forms.
#include "demo_collection.h"
#include "demo_seed.h"

#include "models/readers.h"

#include <QRegularExpression>
#include <memory>

using namespace models;

// Inside a namespace of its own: the routes files compile together, and their
// file-local helpers share names.
namespace custom_forms_demo {
namespace {

// What the forms share beyond their rows: the next field id.
struct FormsStore {
    // Ids are numbered across all forms, not per form, and start at 1. That leaves 0 free to mean
    // "no such field", which fieldIdOf returns and newFieldKey tests as false.
    qint64 nextFieldId = 1;
};

// The order matters: machineTranslated pairs these codes by index with the members of CannedText,
// and its loop is fixed at five. A new language needs a member there, an entry in the index array
// and a new loop bound.
const char *const kLanguages[] = {"hy", "ru", "en", "es", "fr"};

// Turns string literals into a JSON array of choices.
Json list(std::initializer_list<const char *> items)
{
    // Starting from an explicit array makes an empty list come out as [] rather than null, so the
    // is_array() tests in translate still hold.
    Json out = Json::array();
    for (const char *item : items)
        out.push_back(item);
    return out;
}

// The texts of one language: a form's {name, description} or a field's {label, ...}.
Json texts(std::initializer_list<std::pair<const char *, Json>> members)
{
    // Values are Json, so one call can mix a plain label with a choices array. A key given twice
    // keeps its last value.
    Json out = Json::object();
    for (const auto &[key, value] : members)
        out[key] = value;
    return out;
}

// Builds a complete field with every property present, so callers change just what differs from
// the defaults. Each call uses up an id, even when the caller later replaces it. The options and
// i18n members start as objects so that callers can index into them directly.
Json field(FormsStore &store, const char *key, const char *label, const char *type, Json options = Json::object())
{
    Json f = Json::object();
    f["id"] = store.nextFieldId++;
    f["field_key"] = key;
    f["label"] = label;
    f["field_type"] = type;
    f["options"] = std::move(options);
    f["placeholder"] = nullptr;
    f["help_text"] = nullptr;
    f["default_value"] = nullptr;
    f["relation_form_id"] = nullptr;
    f["is_required"] = false;
    f["show_in_list"] = true;
    f["is_searchable"] = true;
    f["is_active"] = true;
    f["width"] = "full";
    f["i18n"] = Json::object();
    return f;
}

// The options of select, radio and multiselect fields. The strings are in the form's base
// language; a translation is a parallel list under i18n, matched by position, so the two lists
// need the same length and order.
Json choices(std::initializer_list<const char *> items)
{
    Json o = Json::object();
    o["choices"] = list(items);
    return o;
}

// The options of numeric fields. Without a maximum the "max" key is left out rather than set to
// null: bounds(1, 20) gives both keys, bounds(10) gives just "min".
Json bounds(double min, std::optional<double> max = std::nullopt)
{
    Json o = Json::object();
    o["min"] = min;
    if (max)
        o["max"] = *max;
    return o;
}

// Builds the skeleton of a form. It has no id, fields or records yet: buildForm reads the id from
// what the collection's add returns. No color is set either, so forms that want one set it
// themselves. writeForm also uses this skeleton as its source of defaults for a new form.
Json form(const char *key, const char *name, const char *description, const char *icon, const char *parent)
{
    Json f = Json::object();
    f["form_key"] = key;
    f["name"] = name;
    f["description"] = textOrNull(description);
    f["icon"] = icon;
    f["show_in_menu"] = true;
    f["is_active"] = true;
    f["title_field_id"] = nullptr;
    Json settings = Json::object();
    // The menu parent lives inside settings, not beside show_in_menu, so a request that replaces
    // settings replaces the parent too. menuOf reads it back from here.
    settings["menu_parent"] = parent;
    f["settings"] = std::move(settings);
    f["i18n"] = Json::object();
    f["fields"] = Json::array();
    f["records"] = Json::array();
    f["created_at"] = daysAgo(60);
    return f;
}

// The value of a gps field. Both arguments are doubles, so the compiler can't catch a swap:
// latitude comes first, as in point(40.19034, 44.51573) for Yerevan.
Json point(double lat, double lng)
{
    Json p = Json::object();
    p["lat"] = lat;
    p["lng"] = lng;
    return p;
}

// The data object is keyed by field_key, not by field id. Record ids are chosen by the caller and
// are local to their form: builders and properties both have records 1 to 3.
Json record(qint64 id, int days, Json data)
{
    Json r = Json::object();
    r["id"] = id;
    r["data"] = std::move(data);
    r["created_at"] = daysAgo(days);
    return r;
}

// Finds a field's id by an exact match on its key and returns 0 if the form has none. It looks in
// the form's own array, so the fields must have been pushed before a seed asks for its title
// field.
qint64 fieldIdOf(const Json &form, const char *key)
{
    for (const Json &f : member(form, "fields"))
        if (textOf(f, "field_key") == QLatin1String(key))
            return asInt(member(f, "id"));
    return 0;
}

void seedBuilders(DemoCollection &forms, FormsStore &store)
{
    // Base texts here are Armenian, with English and Russian added under i18n. Spanish and French
    // are left out, so translate has something to fill in.
    Json f = form("builders", "Շինարարներ", "Կապալառուներ և շինարարական ընկերություններ", "fa-helmet-safety", "company");
    Json name = field(store, "company_name", "Ընկերության անվանում", "text");
    name["is_required"] = true;
    name["i18n"]["en"] = texts({{"label", "Company name"}});
    name["i18n"]["ru"] = texts({{"label", "Название компании"}});
    Json speciality = field(store, "speciality", "Մասնագիտացում", "select", choices({"Բնակելի", "Կոմերցիոն", "Վերանորոգում"}));
    speciality["i18n"]["en"] = texts({{"label", "Speciality"}, {"choices", list({"Residential", "Commercial", "Renovation"})}});
    speciality["i18n"]["ru"] = texts({{"label", "Специализация"}, {"choices", list({"Жилое", "Коммерческое", "Ремонт"})}});
    Json phone = field(store, "phone", "Հեռախոս", "phone");
    phone["placeholder"] = "+374 ..";
    Json email = field(store, "email", "Էլ. փոստ", "email");
    email["show_in_list"] = false;
    Json rating = field(store, "rating", "Գնահատական", "rating");
    // The order of this list is the order of the fields in the form. Each local is moved from, so
    // it must not be used afterwards; later steps have to go through f["fields"].
    for (Json *each : {&name, &speciality, &phone, &email, &rating})
        f["fields"].push_back(std::move(*each));
    f["i18n"]["en"] = texts({{"name", "Builders"}, {"description", "Contractors and construction companies"}});
    f["i18n"]["ru"] = texts({{"name", "Строители"}, {"description", "Подрядчики и строительные компании"}});
    f["title_field_id"] = fieldIdOf(f, "company_name");
    // The keys must match the field keys above, and the kind must be one of the base-language
    // choices, because records hold the Armenian text and not a translation. The email field has
    // no value in these records.
    const auto builder = [](const char *company, const char *kind, const char *tel, int stars) {
        Json d = Json::object();
        d["company_name"] = company;
        d["speciality"] = kind;
        d["phone"] = tel;
        d["rating"] = stars;
        return d;
    };
    f["records"].push_back(record(1, 40, builder("Արարատ Շին ՍՊԸ", "Բնակելի", "+37410520011", 5)));
    f["records"].push_back(record(2, 31, builder("Դիլիջան Բիլդ", "Վերանորոգում", "+37493445566", 4)));
    f["records"].push_back(record(3, 12, builder("Սևան Կոնստրակշն", "Կոմերցիոն", "+37477112233", 4)));
    forms.add(std::move(f));
}

// A form that uses nearly every type, with its map on.
void seedProperties(DemoCollection &forms, FormsStore &store, qint64 buildersId)
{
    // Fields are declared in the same order as they are pushed below, so ids and positions rise
    // together in the seeded form.
    Json f = form("properties", "Անշարժ գույք", "Վաճառվող և վարձով տրվող օբյեկտներ Երևանում", "fa-building", "forms");
    Json title = field(store, "title", "Վերնագիր", "text");
    title["is_required"] = true;
    title["i18n"]["en"] = texts({{"label", "Title"}});
    title["i18n"]["ru"] = texts({{"label", "Заголовок"}});
    Json kind = field(store, "kind", "Տեսակ", "select", choices({"Բնակարան", "Առանձնատուն", "Գրասենյակ"}));
    kind["i18n"]["en"] = texts({{"label", "Kind"}, {"choices", list({"Apartment", "House", "Office"})}});
    kind["i18n"]["ru"] = texts({{"label", "Тип"}, {"choices", list({"Квартира", "", "Офис"})}});
    kind["width"] = "half";
    Json deal = field(store, "deal", "Գործարք", "radio", choices({"Վաճառք", "Վարձակալություն"}));
    deal["width"] = "half";
    Json rooms = field(store, "rooms", "Սենյակներ", "number", bounds(1, 20));
    rooms["width"] = "half";
    Json area = field(store, "area_sqm", "Մակերես, մ²", "decimal", bounds(10));
    area["width"] = "half";
    Json price = field(store, "price", "Գին", "money", bounds(0));
    price["help_text"] = "Դրամով, առանց ԱԱՀ-ի";
    Json features = field(store, "features", "Հարմարություններ", "multiselect",
                          choices({"Պատշգամբ", "Վերելակ", "Կայանատեղի", "Կահույք", "Կոնդիցիոներ"}));
    features["show_in_list"] = false;
    Json parking = field(store, "parking", "Ավտոկայանատեղի", "checkbox");
    parking["show_in_list"] = false;
    Json listed = field(store, "listed_on", "Հրապարակման ամսաթիվ", "date");
    Json viewing = field(store, "open_house", "Բաց դռների օր", "datetime");
    viewing["show_in_list"] = false;
    Json hours = field(store, "call_from", "Զանգել սկսած", "time");
    hours["show_in_list"] = false;
    Json location = field(store, "location", "Տեղադրություն", "gps");
    location["help_text"] = "Սեղմեք քարտեզին՝ կետը նշելու համար";
    Json agentMail = field(store, "agent_email", "Գործակալի էլ. փոստ", "email");
    agentMail["show_in_list"] = false;
    Json agentPhone = field(store, "agent_phone", "Գործակալի հեռախոս", "phone");
    agentPhone["show_in_list"] = false;
    Json link = field(store, "listing_url", "Հայտարարության հղում", "url");
    link["placeholder"] = "https://";
    link["show_in_list"] = false;
    Json builder = field(store, "builder", "Կառուցապատող", "relation");
    // The relation names its target by form id, so the builders form must already be in the
    // collection when this runs.
    builder["relation_form_id"] = buildersId;
    // With multiple off, a record holds one record id of the target form rather than a list, as
    // the property lambda below does.
    builder["options"]["multiple"] = false;
    Json photo = field(store, "photo", "Լուսանկար", "image");
    photo["show_in_list"] = false;
    Json gallery = field(store, "gallery", "Պատկերասրահ", "gallery");
    gallery["show_in_list"] = false;
    Json plan = field(store, "floor_plan", "Հատակագիծ", "file");
    plan["show_in_list"] = false;
    Json condition = field(store, "condition", "Վիճակ", "rating");
    Json colour = field(store, "facade_colour", "Ճակատի գույն", "color");
    colour["show_in_list"] = false;
    Json notes = field(store, "notes", "Նշումներ", "textarea");
    notes["show_in_list"] = false;
    // An inactive field stays in the form's array, so presented still returns it and counts it in
    // field_count.
    notes["is_active"] = false;
    for (Json *each : {&title, &kind, &deal, &rooms, &area, &price, &features, &parking, &listed, &viewing, &hours,
                       &location, &agentMail, &agentPhone, &link, &builder, &photo, &gallery, &plan, &condition,
                       &colour, &notes})
        f["fields"].push_back(std::move(*each));
    // Indexing creates the map object inside settings and leaves menu_parent beside it. The field
    // id can be looked up only now, after the fields were pushed.
    f["settings"]["map"]["enabled"] = true;
    f["settings"]["map"]["field_id"] = fieldIdOf(f, "location");
    f["title_field_id"] = fieldIdOf(f, "title");
    f["i18n"]["en"] = texts({{"name", "Real estate"}, {"description", "Properties for sale and rent in Yerevan"}});
    f["i18n"]["ru"] = texts({{"name", "Недвижимость"}, {"description", "Объекты на продажу и в аренду в Ереване"}});
    // The last argument is a record id within the builders form, not a form id: 1, 3 and 2 below
    // pick the first, third and second builder. Deal, listing date and condition are the same for
    // all three properties.
    const auto property = [](const char *name, const char *type, int rooms, double sqm, int price, Json at, qint64 by) {
        Json d = Json::object();
        d["title"] = name;
        d["kind"] = type;
        d["deal"] = "Վաճառք";
        d["rooms"] = rooms;
        d["area_sqm"] = sqm;
        d["price"] = price;
        d["location"] = std::move(at);
        d["builder"] = by;
        // The first ten characters are kept because this is a date field, while created_at keeps
        // the full text of daysAgo.
        d["listed_on"] = daysAgo(9).left(10);
        d["condition"] = 4;
        return d;
    };
    f["records"].push_back(record(1, 20, property("Բնակարան Կասկադի մոտ", "Բնակարան", 3, 96.5, 98'000'000,
                                                   point(40.19034, 44.51573), 1)));
    f["records"].push_back(record(2, 14, property("Առանձնատուն Նոր Նորքում", "Առանձնատուն", 6, 240, 215'000'000,
                                                   point(40.20388, 44.56725), 3)));
    f["records"].push_back(record(3, 6, property("Գրասենյակ Հյուսիսային պողոտայում", "Գրասենյակ", 4, 130, 160'000'000,
                                                  point(40.18238, 44.51476), 2)));
    forms.add(std::move(f));
}

// Seeds a form with no records and no i18n texts. Its name and labels are in the canned table, so
// ai-translate has a visible effect on it.
void seedVisits(DemoCollection &forms, FormsStore &store)
{
    // An icon the designer's grid lacks: it keeps it.
    Json f = form("showroom_visits", "Ցուցասրահի այցեր", "Հաճախորդների այցերը ցուցասրահ", "fa-store", "customers");
    f["color"] = "#00897B";
    Json visitor = field(store, "visitor", "Այցելու", "text");
    visitor["is_required"] = true;
    Json at = field(store, "visited_at", "Այցի ժամանակ", "datetime");
    Json model = field(store, "interest", "Հետաքրքրող մոդել", "select", choices({"Sedan", "SUV", "Hatchback"}));
    Json drive = field(store, "test_drive", "Փորձնական երթ", "checkbox");
    for (Json *each : {&visitor, &at, &model, &drive})
        f["fields"].push_back(std::move(*each));
    f["title_field_id"] = fieldIdOf(f, "visitor");
    forms.add(std::move(f));
}

// Here the base texts are English, the reverse of the other seeds, so it is the Armenian text that
// translation supplies. A null description is passed on purpose through textOrNull in form().
void seedRepairs(DemoCollection &forms, FormsStore &store)
{
    Json f = form("warranty_repairs", "Warranty repairs", nullptr, "fa-screwdriver-wrench", "company");
    f["color"] = "#E53935";
    f["show_in_menu"] = true;
    Json serial = field(store, "serial", "Serial number", "text");
    Json status = field(store, "status", "Status", "radio", choices({"Received", "In repair", "Returned"}));
    Json cost = field(store, "cost", "Cost", "money", bounds(0));
    for (Json *each : {&serial, &status, &cost})
        f["fields"].push_back(std::move(*each));
    forms.add(std::move(f));
}

// Returns a pointer into the form's own array, so that edits land in the stored form. It stays
// good only until the fields array is changed or replaced; the null result means the form has no
// field with that id.
Json *fieldIn(Json &form, qint64 fieldId)
{
    for (Json &f : form["fields"])
        if (asInt(member(f, "id")) == fieldId)
            return &f;
    return nullptr;
}

// The key of a new field: its label in lower-case Latin letters, digits and
// "_", else "field_<id>"; never one the form has.
QString newFieldKey(const Json &form, const QString &label, qint64 id)
{
    // For example "Serial Number!" becomes "serial number!", then "serial_number_", then
    // "serial_number". A label wholly in Armenian or Russian collapses to a single "_", which is
    // stripped, leaving an empty key and so the field_<id> fallback.
    QString key = label.toLower();
    key.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("_"));
    key.remove(QRegularExpression(QStringLiteral("^_+|_+$")));
    if (key.isEmpty())
        key = QStringLiteral("field_") + QString::number(id);
    // The suffix is added to the base each time, not to the last attempt, so a taken "notes" gives
    // "notes_2" and then "notes_3", not "notes_2_3". The loop ends when fieldIdOf returns 0.
    const QString base = key;
    for (int n = 2; fieldIdOf(form, key.toUtf8().constData()); ++n)
        key = base + u'_' + QString::number(n);
    return key;
}

// A form as one GET answers it: its fields in order and the names of the forms they link to.
Json presented(const Json &row, DemoCollection &forms)
{
    // Works on a copy, so erasing the records affects the reply and not the stored form. The
    // counts are read from the original row.
    Json out = row;
    out.erase("records");
    out["field_count"] = member(row, "fields").size();
    out["record_count"] = member(row, "records").size();
    Json relations = Json::object();
    for (const Json &f : member(row, "fields")) {
        // Fields without a relation give 0 and are skipped, as are targets that no longer exist.
        // Two fields linking to one form write the same entry twice, which leaves one name.
        const qint64 target = asInt(member(f, "relation_form_id"));
        // JSON object keys are strings, so the id is written as text: a link to form 3 is found
        // under "3".
        if (const Json *other = target ? forms.find(target) : nullptr)
            relations[std::to_string(target)] = member(*other, "name");
    }
    out["relation_forms"] = std::move(relations);
    return out;
}

// A form as the list answers it: counts, not fields.
Json listed(const Json &row, DemoCollection &forms)
{
    // Built on presented so that both replies agree on the counts; the two members a list does not
    // need are then dropped.
    Json out = presented(row, forms);
    out.erase("fields");
    out.erase("relation_forms");
    return out;
}

// Builds the menu anew from the current forms at each request, so creating, hiding or deleting a
// form shows up without further bookkeeping.
Json menuOf(DemoCollection &forms)
{
    Json menu = Json::array();
    int order = 0;
    for (const Json &f : forms.where([](const Json &row) {
             return asBool(member(row, "show_in_menu")) && asBool(member(row, "is_active"));
         })) {
        Json item = Json::object();
        item["id"] = member(f, "id");
        item["name"] = member(f, "name");
        item["icon"] = member(f, "icon");
        item["color"] = member(f, "color");
        item["menu_parent"] = member(member(f, "settings"), "menu_parent");
        // Counted after the filter, so the numbers run 1, 2, 3 with no gaps for hidden or inactive
        // forms.
        item["sort_order"] = ++order;
        menu.push_back(std::move(item));
    }
    return menu;
}

// Copies the properties a client may set, for both creating and updating. A key missing from the
// body leaves the stored value alone, while a key sent as null overwrites it. The form_key,
// fields, records and i18n are not taken from the body here; fields and i18n have routes of their
// own.
void writeForm(Json &row, const DemoRequest &r, bool creating)
{
    // Each value is replaced whole, not merged: a body whose settings hold just the map drops the
    // stored menu_parent.
    for (const char *key : {"name", "description", "icon", "show_in_menu", "is_active", "settings", "title_field_id"}) {
        if (r.body.contains(key))
            row[key] = r.body[key];
    }
    if (!creating)
        return;
    // The skeleton fills the gaps after the body was applied, so what the client sent wins over
    // the defaults. It also gives the new form its empty fields, records and i18n containers,
    // which the other routes index into.
    const Json fresh = form("", "", nullptr, "fa-rectangle-list", "forms");
    for (const auto &[key, value] : fresh.items()) {
        if (!row.contains(key))
            row[key] = value;
    }
    // Must come after the defaults, which may have put in an empty key. The row needs its id by
    // now: a form with id 7 gets the key "form_7".
    row["form_key"] = QString(QStringLiteral("form_") + QString::number(asInt(member(row, "id"))));
    row["created_at"] = nowText();
}

// Shared by adding and editing a field. The id and field_key are not in the list, so an edit that
// changes the label keeps the key under which records and the i18n route find the field.
void writeField(Json &f, const Json &body)
{
    for (const char *key : {"label", "field_type", "options", "relation_form_id", "placeholder", "help_text", "width",
                            "is_required", "show_in_list", "is_searchable", "is_active"}) {
        if (body.contains(key))
            f[key] = body[key];
    }
}

// The canned AI texts of the seeded forms' words, by language; other texts stay as they are.
struct CannedText {
    // The lookup key, compared exactly with a name, label or choice in the form's base language.
    const char *base;
    // A null marks the language the base text is already in; machineTranslated then returns the
    // base text itself.
    const char *hy, *ru, *en, *es, *fr;
};
constexpr CannedText kCannedTexts[] = {
    {"Ցուցասրահի այցեր", nullptr, "Визиты в шоурум", "Showroom visits", "Visitas al showroom", "Visites du showroom"},
    {"Այցելու", nullptr, "Посетитель", "Visitor", "Visitante", "Visiteur"},
    {"Այցի ժամանակ", nullptr, "Время визита", "Visit time", "Hora de la visita", "Heure de la visite"},
    {"Հետաքրքրող մոդել", nullptr, "Интересующая модель", "Model of interest", "Modelo de interés", "Modèle souhaité"},
    {"Փորձնական երթ", nullptr, "Тест-драйв", "Test drive", "Prueba de manejo", "Essai routier"},
    {"Warranty repairs", "Երաշխիքային վերանորոգում", "Гарантийный ремонт", nullptr, "Reparaciones en garantía",
     "Réparations sous garantie"},
    {"Serial number", "Սերիական համար", "Серийный номер", nullptr, "Número de serie", "Numéro de série"},
    {"Status", "Կարգավիճակ", "Статус", nullptr, "Estado", "Statut"},
    {"Cost", "Արժեք", "Стоимость", nullptr, "Costo", "Coût"},
};

// Looks for the text in the canned table and picks the entry for the language: "Status" gives
// "Статус" for ru. With a null entry, an unknown language or an unknown text it returns the input,
// so callers always get something to store.
QString machineTranslated(const QString &text, const QString &language)
{
    for (const CannedText &canned : kCannedTexts) {
        if (text != QString::fromUtf8(canned.base))
            continue;
        // In the order of kLanguages.
        const char *const byLanguage[] = {canned.hy, canned.ru, canned.en, canned.es, canned.fr};
        for (int i = 0; i < 5; ++i) {
            if (language == QLatin1String(kLanguages[i]) && byLanguage[i])
                return QString::fromUtf8(byLanguage[i]);
        }
        return text;
    }
    return text;
}

// Fills every language the form lacks a text in with the canned translation.
void translate(Json &form)
{
    // Names, labels and choices are filled; texts already there are kept, so running it again does
    // not undo manual translations. A text with no canned translation is stored as a copy of the
    // base text, and from then on it counts as present, even if the base text changes later.
    for (const char *lang : kLanguages) {
        const QString code = QString::fromLatin1(lang);
        Json &formTexts = form["i18n"][lang];
        // A language that was never touched comes back as null from the indexing above and is made
        // an object before any text is read or written.
        if (!formTexts.is_object())
            formTexts = Json::object();
        if (textOf(formTexts, "name").isEmpty())
            formTexts["name"] = machineTranslated(textOf(form, "name"), code);
        for (Json &f : form["fields"]) {
            Json &fieldTexts = f["i18n"][lang];
            if (!fieldTexts.is_object())
                fieldTexts = Json::object();
            if (textOf(fieldTexts, "label").isEmpty())
                fieldTexts["label"] = machineTranslated(textOf(f, "label"), code);
            const Json &base = member(member(f, "options"), "choices");
            // Choices are filled as a whole list or not at all. If the language already has an
            // array it is kept as it is, including any blank entry. Translating in a single pass
            // over the base list keeps the positions aligned.
            if (base.is_array() && !member(fieldTexts, "choices").is_array()) {
                Json translated = Json::array();
                for (const Json &choice : base)
                    translated.push_back(machineTranslated(asString(choice), code));
                fieldTexts["choices"] = std::move(translated);
            }
        }
    }
}

// One entry of the AI builder's reply: it names a form by id and gives counts, not the form
// itself. The counts are passed in by the caller and must be kept in step with the field lists
// there.
Json builtForm(qint64 formId, bool created, int added, int updated, int removed)
{
    Json f = Json::object();
    f["form_id"] = formId;
    f["created"] = created;
    f["fields_added"] = added;
    f["fields_updated"] = updated;
    f["fields_removed"] = removed;
    return f;
}

// A new form of the AI builder, with the fields given as (key, label, type).
qint64 buildForm(DemoCollection &forms, FormsStore &store, const char *key, const char *name, const char *icon,
                 std::initializer_list<std::tuple<const char *, const char *, const char *>> fields)
{
    // The forms menu is the fixed parent for built forms, and the fields get the plain defaults of
    // field(), so a relation has no target until the caller sets one.
    Json f = form(key, name, nullptr, icon, "forms");
    for (const auto &[fieldKey, label, type] : fields)
        f["fields"].push_back(field(store, fieldKey, label, type));
    // The first field given becomes the title, so the list must not be empty.
    f["title_field_id"] = member(f["fields"][0], "id");
    return asInt(member(forms.add(std::move(f)), "id"));
}

} // namespace

// Sets up the collection, seeds it, then adds the routes that the collection's own verbs don't
// cover. Update is left out of those verbs because the PUT route below checks the right and finds
// the form through onForm.
void registerRoutes(DemoServer &server)
{
    using namespace demo_method;
    // Shared because the route handlers that create fields are called after this function has
    // returned; their copies of the pointer keep the counter alive. The forms collection is
    // captured by reference instead, so it must outlive the handlers.
    const auto store = std::make_shared<FormsStore>();
    DemoCollection &forms = server.collection(QStringLiteral("/custom-forms"), QStringLiteral("custom_forms"),
                                              QStringLiteral("Form"),
                                              {DemoVerb::List, DemoVerb::Get, DemoVerb::Create, DemoVerb::Delete});
    forms.paged = false;
    forms.rights[DemoVerb::List] = QString();
    forms.rights[DemoVerb::Get] = QString();
    forms.rights[DemoVerb::Create] = QStringLiteral("custom_forms.manage");
    forms.rights[DemoVerb::Delete] = QStringLiteral("custom_forms.manage");
    seedVisits(forms, *store);
    seedRepairs(forms, *store);
    seedBuilders(forms, *store);
    // Takes the target id from the last row, so seedBuilders has to come directly before this
    // call. A form seeded in between would become the target of the builder relation.
    seedProperties(forms, *store, asInt(member(forms.rows().back(), "id")));
    forms.present = [&forms](const Json &row, const DemoRequest &) { return presented(row, forms); };
    forms.presentListed = [&forms](const Json &row, const DemoRequest &) { return listed(row, forms); };
    forms.write = writeForm;
    forms.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        // Creating always needs a name, while an update is checked only if it sends one, so a body
        // with just is_active passes. Trimming makes a name of spaces count as empty.
        if ((verb == DemoVerb::Create || (verb == DemoVerb::Update && r.body.contains("name")))
            && textOf(r.body, "name").trimmed().isEmpty())
            return DemoReply::fail(422, QStringLiteral("The form needs a name"));
        return std::nullopt;
    };
    // A deleted form leaves the relations that pointed at it without a target.
    forms.onDelete = [&forms](Json &row, const DemoRequest &) {
        // The id is copied out first and captured by value, so the loop over the forms does not
        // depend on the deleted row.
        const qint64 gone = asInt(member(row, "id"));
        forms.changeEach([gone](Json &other) {
            for (Json &f : other["fields"])
                if (asInt(member(f, "relation_form_id")) == gone)
                    f["relation_form_id"] = nullptr;
        });
    };

    const auto manage = [](const DemoRequest &r) { return r.allows(QStringLiteral("custom_forms.manage")); };
    const auto denied = [] { return DemoReply::fail(403, QStringLiteral("You do not have permission to design forms")); };
    const auto missing = [] { return DemoReply::fail(404, QStringLiteral("Form not found")); };
    // A designer's route on the form the path names: refused without the right, missing without the form.
    const auto onForm = [&forms, manage, denied, missing](auto act) {
        // The right is tested before the lookup, so a user without it gets 403 whether or not the
        // form exists. The handler's return type is deduced from all its returns, so act must
        // return a DemoReply exactly.
        return [&forms, manage, denied, missing, act](const DemoRequest &r) {
            if (!manage(r))
                return denied();
            Json *row = forms.find(r.capturedId());
            if (!row)
                return missing();
            return act(r, *row);
        };
    };

    server.route(GET, QStringLiteral("/custom-forms/menu"),
                 [&forms](const DemoRequest &) { return DemoReply::ok(menuOf(forms)); });

    // The forms a customer's card can show as tabs of their own (the company settings list them).
    server.route(GET, QStringLiteral("/custom-forms/attachable"), [&forms](const DemoRequest &) {
        // The choice is by form_key, which writeForm never takes from a request, so renaming a
        // form keeps it attachable. Forms created by a user or the AI builder have other keys and
        // are not offered.
        Json attachable = Json::array();
        for (const Json &f : forms.where([](const Json &row) {
                 const QString key = textOf(row, "form_key");
                 return asBool(member(row, "is_active")) && (key == u"showroom_visits" || key == u"warranty_repairs");
             }))
            attachable.push_back(Json::object({{"id", member(f, "id")}, {"name", member(f, "name")}, {"icon", member(f, "icon")}}));
        return DemoReply::ok(attachable);
    });

    server.route(PUT, QStringLiteral("/custom-forms/(\\d+)"), onForm([&forms](const DemoRequest &r, Json &row) {
        // Only a 200 is replaced by the presented form; any other reply from the store is passed
        // on with its own status and message.
        const DemoReply stored = forms.store(r, &row);
        return stored.status == 200 ? DemoReply::ok(presented(row, forms)) : stored;
    }));

    server.route(POST, QStringLiteral("/custom-forms/(\\d+)/fields"),
                 onForm([store](const DemoRequest &r, Json &row) {
                     if (textOf(r.body, "label").trimmed().isEmpty())
                         return DemoReply::fail(422, QStringLiteral("The field needs a label"));
                     // The id is drawn first because the key may need it, and it replaces the one
                     // field() draws for its template. Ids therefore stay unique and rising but
                     // are not consecutive.
                     const qint64 id = store->nextFieldId++;
                     Json f = field(*store, "", "", "text");
                     f["id"] = id;
                     writeField(f, r.body);
                     // Made from the label in the request, and before the field is pushed, so that
                     // the new field is not compared with itself.
                     f["field_key"] = newFieldKey(row, textOf(r.body, "label"), id);
                     row["fields"].push_back(f);
                     return DemoReply::ok(f);
                 }));

    server.route(POST, QStringLiteral("/custom-forms/(\\d+)/fields/reorder"),
                 onForm([](const DemoRequest &r, Json &row) {
                     QList<std::pair<qint64, Json>> placed;
                     for (const Json &f : row["fields"]) {
                         // Fields the request does not mention get this high place and so go to
                         // the end, as long as the places sent are lower. If an id appears twice
                         // in the items, its last place counts.
                         qint64 place = 1'000'000;
                         const Json &items = member(r.body, "items");
                         for (const Json &item : items.is_array() ? items : Json::array())
                             if (asInt(member(item, "id")) == asInt(member(f, "id")))
                                 place = asInt(member(item, "sort_order"));
                         placed.append(std::pair<qint64, Json>(place, f));
                     }
                     // The sort is stable so that fields with equal places keep their present
                     // order. With fields 5, 6, 7 and the places 7 at 1 and 5 at 2, the result is
                     // 7, 5, 6.
                     std::stable_sort(placed.begin(), placed.end(),
                                      [](const auto &a, const auto &b) { return a.first < b.first; });
                     Json ordered = Json::array();
                     for (const auto &[place, f] : placed)
                         ordered.push_back(f);
                     row["fields"] = std::move(ordered);
                     return DemoReply::ok();
                 }));

    server.route(PUT, QStringLiteral("/custom-forms/(\\d+)/fields/(\\d+)"),
                 [&forms, manage, denied, missing](const DemoRequest &r) {
                     if (!manage(r))
                         return denied();
                     Json *row = forms.find(r.capturedId());
                     // The second number in the path is the field's id. A missing form and a
                     // missing field both end as a null pointer here and give the same 404.
                     Json *f = row ? fieldIn(*row, r.capturedId(2)) : nullptr;
                     if (!f)
                         return missing();
                     // As with a form's name, the label is checked only when the request sends it,
                     // so a width or visibility change can be sent alone.
                     if (r.body.contains("label") && textOf(r.body, "label").trimmed().isEmpty())
                         return DemoReply::fail(422, QStringLiteral("The field needs a label"));
                     writeField(*f, r.body);
                     return DemoReply::ok(*f);
                 });

    server.route(DEL, QStringLiteral("/custom-forms/(\\d+)/fields/(\\d+)"),
                 [&forms, manage, denied, missing](const DemoRequest &r) {
                     if (!manage(r))
                         return denied();
                     Json *row = forms.find(r.capturedId());
                     if (!row || !fieldIn(*row, r.capturedId(2)))
                         return missing();
                     // Both ids are known to exist at this point, so the copy leaves out that one
                     // field and keeps the order of the rest.
                     Json kept = Json::array();
                     for (const Json &f : (*row)["fields"])
                         if (asInt(member(f, "id")) != r.capturedId(2))
                             kept.push_back(f);
                     (*row)["fields"] = std::move(kept);
                     // The title must not point at a field that is gone, so it is cleared; no
                     // other field is chosen in its place.
                     if (asInt(member(*row, "title_field_id")) == r.capturedId(2))
                         (*row)["title_field_id"] = nullptr;
                     return DemoReply::ok();
                 });

    server.route(PUT, QStringLiteral("/custom-forms/(\\d+)/i18n"), onForm([](const DemoRequest &r, Json &row) {
        const Json &all = member(r.body, "i18n");
        if (!all.is_object())
            return DemoReply::fail(422, QStringLiteral("i18n must be an object"));
        // Walks the known languages rather than the keys sent, so unknown languages in the body
        // are ignored and languages it lacks keep their texts.
        for (const char *lang : kLanguages) {
            const Json &language = member(all, lang);
            if (!language.is_object())
                continue;
            // Name and description are replaced together, so a client has to send both. Field
            // texts are separate: a field is matched by its field_key, and one without an entry
            // keeps what it had.
            row["i18n"][lang] = texts({{"name", member(language, "name")}, {"description", member(language, "description")}});
            for (Json &f : row["fields"]) {
                const QByteArray key = textOf(f, "field_key").toUtf8();
                const Json &entry = member(member(language, "fields"), key.constData());
                if (entry.is_object())
                    f["i18n"][lang] = entry;
            }
        }
        return DemoReply::ok();
    }));

    server.route(POST, QStringLiteral("/custom-forms/(\\d+)/ai-translate"),
                 onForm([](const DemoRequest &, Json &row) {
                     translate(row);
                     return DemoReply::ok();
                 }));

    server.route(POST, QStringLiteral("/custom-forms/ai-builder"), [&forms, store, manage, denied](const DemoRequest &r) {
        if (!manage(r))
            return denied();
        const QString prompt = textOf(r.body, "prompt").trimmed();
        if (prompt.isEmpty())
            return DemoReply::fail(422, QStringLiteral("Describe the form you need"));
        Json built = Json::array();
        // A form id in the request takes precedence over the wording of the prompt: the builder
        // then extends that form instead of creating one.
        if (const qint64 formId = asInt(member(r.body, "form_id"))) {
            Json *row = forms.find(formId);
            if (!row)
                return DemoReply::fail(404, QStringLiteral("Form not found"));
            Json f = field(*store, "", "Նշումներ", "textarea");
            // The fixed word goes through newFieldKey because the form may already have it: the
            // seeded properties form does, so its new field gets "notes_2", and a further request
            // gives "notes_3".
            f["field_key"] = newFieldKey(*row, QStringLiteral("notes"), asInt(member(f, "id")));
            f["show_in_list"] = false;
            (*row)["fields"].push_back(std::move(f));
            built.push_back(builtForm(formId, false, 1, 0, 0));
        } else if (prompt.contains(QStringLiteral("link"), Qt::CaseInsensitive)
                   || prompt.contains(QStringLiteral("կապ"), Qt::CaseInsensitive)) {
            // Suppliers are built first because the deliveries form needs their id as its relation
            // target. The word test above is a case-insensitive substring match, so "Linked" also
            // leads here.
            const qint64 suppliers = buildForm(forms, *store, "ai_suppliers", "Մատակարարներ", "fa-truck",
                                               {{"name", "Անվանում", "text"}, {"phone", "Հեռախոս", "phone"}});
            const qint64 deliveries = buildForm(forms, *store, "ai_deliveries", "Առաքումներ", "fa-box",
                                                {{"item", "Ապրանք", "text"}, {"arrives", "Ժամանում", "date"},
                                                 {"supplier", "Մատակարար", "relation"}});
            // buildForm takes no relation target and returns just an id, so the stored form is
            // looked up again and its supplier field is pointed at the suppliers form.
            for (Json &f : (*forms.find(deliveries))["fields"])
                if (textOf(f, "field_key") == u"supplier")
                    f["relation_form_id"] = suppliers;
            built.push_back(builtForm(suppliers, true, 2, 0, 0));
            built.push_back(builtForm(deliveries, true, 3, 0, 0));
        } else {
            // Any other prompt gives this same form; its text is not looked at further. The 4
            // reported below is the length of this field list.
            const qint64 id = buildForm(forms, *store, "ai_service_requests", "Սպասարկման հայտեր", "fa-clipboard-list",
                                        {{"customer", "Հաճախորդ", "text"}, {"phone", "Հեռախոս", "phone"},
                                         {"problem", "Խնդրի նկարագրություն", "textarea"}, {"due", "Ժամկետ", "date"}});
            built.push_back(builtForm(id, true, 4, 0, 0));
        }
        Json data = Json::object();
        data["forms"] = std::move(built);
        return DemoReply::ok(data);
    });
}

} // namespace custom_forms_demo

// A plain forwarder at global scope, so that a caller needs the declaration of this one function
// and none of the names inside the namespace.
void registerCustomFormsRoutes(DemoServer &server) { custom_forms_demo::registerRoutes(server); }

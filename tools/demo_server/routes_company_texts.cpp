// The company's own wording of the interface, per language (scope "app"),
// with the runtime map the running client lays over its dictionaries; and AI
// translation of product texts: the terms of every group with their
// translations, their status and a translation run.
#include "demo_server.h"
#include "demo_seed.h"

#include <QStringList>
#include <memory>

namespace {

// The languages the interface texts may be written in. langOf checks requests against this list,
// and the override counts have one entry for each.
const QStringList kUiLanguages = {QStringLiteral("hy"), QStringLiteral("ru"), QStringLiteral("en"), QStringLiteral("es"),
                                  QStringLiteral("fr")};

// Held by shared_ptr in the route handlers. Edits live only in this object, so a restart brings
// the seeded texts back.
struct TextsState {
    Json overrides = Json::object();   // language -> key -> text
    Json terms = Json::array();
};

// Only English and Armenian start with overrides. The other languages have no entry at all, so
// code that reads the map must cope with a missing one.
Json seedOverrides()
{
    Json overrides = Json::object();
    overrides["en"] = Json::object({{"nav.team", "Staff"},
                                    {"nav.contacts.all", "All clients"},
                                    {"nav.contacts.leads", "Enquiries"},
                                    {"nav.products", "Goods"},
                                    {"nav.tasks.my", "My to-dos"},
                                    {"pages.home", "Start page"}});
    overrides["hy"] = Json::object({{"nav.team", "Աշխատակազմ"},
                                    {"nav.contacts.leads", "Հարցումներ"},
                                    {"nav.products", "Ապրանքներ"}});
    return overrides;
}

// Builds one translatable text. Type, id, field and option key together identify it, and the PUT
// route finds terms by those four, so no two seeds may share them. An empty hy or en means that
// the translation is still missing.
Json term(const char *type, int id, const char *field, const char *group, const char *source, const char *hy,
          const char *en, const char *optionKey = "", const char *label = "")
{
    Json item = Json::object();
    item["entity_type"] = type;
    item["entity_id"] = id;
    item["field"] = field;
    item["option_key"] = optionKey;
    item["group"] = group;
    item["field_label"] = label;
    item["source"] = source;
    // One object per language code, with the text under "value". The edit and translation routes
    // write the same shape, and may add languages not listed here.
    Json values = Json::object();
    values["hy"] = Json::object({{"value", textOrNull(hy)}});
    values["en"] = Json::object({{"value", textOrNull(en)}});
    item["values"] = values;
    return item;
}

// Gives 19 terms: six categories, five field labels, two placeholders and six options. Some
// translations are left out on purpose of the counts, 3 in Armenian and 7 in English, so a first
// translation run has 10 texts to fill.
Json seedTerms()
{
    Json terms = Json::array();
    const char *categories[][3] = {{"Кухонная посуда", "Խոհանոցային սպասք", "Kitchenware"},
                                   {"Текстиль", "Տեքստիլ", "Textiles"},
                                   {"Мебель", "Կահույք", "Furniture"},
                                   {"Освещение", "Լուսավորություն", "Lighting"},
                                   {"Декор", "Դեկոր", ""},
                                   {"Хранение", "", ""}};
    // Ids follow the row order, 11 to 16, so a row put in the middle renumbers those after it.
    int id = 11;
    for (const auto &c : categories)
        terms.push_back(term("category", id++, "name", "category", c[0], c[1], c[2]));
    const char *labels[][3] = {{"Материал", "Նյութ", "Material"}, {"Цвет", "Գույն", "Colour"},
                               {"Размер", "Չափս", "Size"},       {"Гарантия", "Երաշխիք", ""},
                               {"Страна производства", "", ""}};
    // Numbering starts again for the fields, 3 to 7. The placeholders and options below refer to
    // these ids by hand: 3 is the material, 4 the colour and 5 the size, so reordering the labels
    // would attach them to the wrong field.
    id = 3;
    for (const auto &l : labels)
        terms.push_back(term("product_field", id++, "label", "label", l[0], l[1], l[2]));
    // A placeholder shares its id with the label of the same field and differs by the field name.
    // The last argument repeats that label's source text, so the two should change together.
    terms.push_back(term("product_field", 3, "placeholder", "placeholder", "Например, дуб", "Օրինակ՝ կաղնի", "For example, oak", "", "Материал"));
    terms.push_back(term("product_field", 5, "placeholder", "placeholder", "Ш × Г × В, см", "Լ × Խ × Բ, սմ", "", "", "Размер"));
    // Names the columns of the table below, where the rows carry more than the three texts of the
    // earlier lists.
    struct Option {
        const char *key;
        int fieldId;
        const char *source;
        const char *hy;
        const char *en;
        const char *label;
    };
    // Options of one field share type, id and field name, so the key is the only thing that tells
    // "red" from "blue".
    const Option options[] = {{"red", 4, "Красный", "Կարմիր", "Red", "Цвет"},
                              {"blue", 4, "Синий", "Կապույտ", "Blue", "Цвет"},
                              {"green", 4, "Зелёный", "Կանաչ", "Green", "Цвет"},
                              {"white", 4, "Белый", "Սպիտակ", "", "Цвет"},
                              {"oak", 3, "Дуб", "Կաղնի", "Oak", "Материал"},
                              {"walnut", 3, "Орех", "", "", "Материал"}};
    for (const Option &o : options)
        terms.push_back(term("product_field", o.fieldId, "options", "option", o.source, o.hy, o.en, o.key, o.label));
    return terms;
}

// How many terms have a translation in `lang`.
int translatedCount(const Json &terms, const char *lang)
{
    int count = 0;
    for (const Json &item : terms) {
        // A term counts only when its text in that language is not empty. The seeds give 16 for
        // "hy" and 12 for "en".
        if (!textOf(models::member(models::member(item, "values"), lang), "value").isEmpty())
            ++count;
    }
    return count;
}

// Returns a copy, and an empty array when the setting is missing or has another type, so callers
// can loop over the result without checking it.
Json chosenLanguages(const Json &settings)
{
    const Json &stored = models::member(settings, "product_autotranslate_langs");
    return stored.is_array() ? stored : Json::array();
}

} // namespace

void registerCompanyTextsRoutes(DemoServer &server)
{
    DemoData &data = server.data();
    using namespace demo_method;
    // Each handler copies this pointer, which keeps the texts alive after the function returns.
    // The settings are different: they belong to the server's data and are captured by reference.
    auto state = std::make_shared<TextsState>();
    state->overrides = seedOverrides();
    state->terms = seedTerms();
    // Defaults go in only when the switch has never been set, so a stored "off" survives. Both
    // settings are written together, which replaces any language list stored without the switch.
    if (!data.companySettings.contains("product_autotranslate_enabled")) {
        data.companySettings["product_autotranslate_enabled"] = true;
        data.companySettings["product_autotranslate_langs"] = Json::array({"hy", "en"});
    }
    const auto denied = [] { return DemoReply::fail(403, QStringLiteral("You do not have permission to change this")); };
    // Gives the code back if it is on the list and an empty string otherwise, so callers need one
    // test for both missing and unknown. The match is case-sensitive: "EN" is unknown.
    const auto langOf = [](const QString &lang) { return kUiLanguages.contains(lang) ? lang : QString(); };
    // Reports every interface language, also those without overrides, so that a client can show
    // all the totals whichever language it asked for. With the seeds that is 6 for "en", 3 for
    // "hy" and 0 for the rest.
    const auto counts = [state] {
        Json out = Json::object();
        for (const QString &lang : kUiLanguages)
            out[lang.toStdString()] = models::member(state->overrides, lang.toUtf8().constData()).size();
        return out;
    };

    server.route(GET, QStringLiteral("/company/translations"), [state, langOf, counts](const DemoRequest &r) {
        const QString lang = langOf(r.queryText("lang"));
        if (lang.isEmpty())
            return DemoReply::fail(422, QStringLiteral("Unknown language"));
        Json reply = Json::object();
        reply["scope"] = "app";
        reply["lang"] = lang;
        const Json &stored = models::member(state->overrides, lang.toUtf8().constData());
        // A language nobody has changed yet has no stored object; the client still gets an empty
        // one and not null.
        reply["overrides"] = stored.is_object() ? stored : Json::object();
        reply["override_counts"] = counts();
        return DemoReply::ok(reply);
    });

    // A value equal to "" drops the key's override; any other stores it.
    server.route(PUT, QStringLiteral("/company/translations"), [state, langOf, denied](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("translations.manage")))
            return denied();
        const QString lang = langOf(textOf(r.body, "lang"));
        const Json &values = models::member(r.body, "values");
        // Checked before the state is touched, so a refused request leaves no empty language entry
        // behind.
        if (lang.isEmpty() || !values.is_object())
            return DemoReply::fail(422, QStringLiteral("Nothing to save"));
        // Indexing creates a null entry for a language without overrides. It is made an object
        // before the loop, because erasing a key from a null value throws.
        Json &stored = state->overrides[lang.toStdString()];
        if (!stored.is_object())
            stored = Json::object();
        Json saved = Json::array();
        Json reset = Json::array();
        // Each key is handled by itself, so one request can mix both cases: {"nav.team": "",
        // "pages.home": "Desk"} removes the first, stores the second and lists them under "reset"
        // and "saved". Keys that are not mentioned keep their text, and resetting an absent key
        // does no harm.
        for (const auto &[key, value] : values.items()) {
            const QString text = models::asString(value);
            if (text.isEmpty()) {
                stored.erase(key);
                reset.push_back(key);
            } else {
                stored[key] = text;
                saved.push_back(key);
            }
        }
        return DemoReply::ok(Json::object({{"saved", saved}, {"reset", reset}}));
    });

    server.route(DEL, QStringLiteral("/company/translations"), [state, langOf, denied](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("translations.manage")))
            return denied();
        const QString lang = langOf(r.queryText("lang"));
        if (lang.isEmpty())
            return DemoReply::fail(422, QStringLiteral("Unknown language"));
        Json &stored = state->overrides[lang.toStdString()];
        // "all=1" clears the whole language and ignores "key"; otherwise one key goes. The object
        // test matters for a language without overrides, whose entry was just created as null and
        // cannot have a key erased.
        if (r.queryText("all") == u"1")
            stored = Json::object();
        else if (stored.is_object())
            stored.erase(r.queryText("key").toStdString());
        return DemoReply::ok();
    });

    // What the running client lays over its dictionaries: every language's overrides.
    server.route(GET, QStringLiteral("/company/translations/runtime"), [state](const DemoRequest &) {
        return DemoReply::ok(Json::object({{"overrides", state->overrides}}));
    });

    server.route(GET, QStringLiteral("/company/settings/autotranslate-terms"), [state, &data](const DemoRequest &) {
        // The copy keeps the loop and the reply on the same list of languages.
        const Json langs = chosenLanguages(data.companySettings);
        Json perLang = Json::object();
        // The temporary string lives until the end of the statement, so the pointer from c_str()
        // stays valid during the count.
        for (const Json &lang : langs)
            perLang[lang.get<std::string>()] = translatedCount(state->terms, lang.get<std::string>().c_str());
        return DemoReply::ok(Json::object({{"terms", state->terms.size()}, {"langs", langs}, {"per_lang", perLang}}));
    });

    server.route(GET, QStringLiteral("/company/settings/autotranslate-terms/list"), [state, &data](const DemoRequest &) {
        // With the switch off the language list is sent empty, but the terms still come in full
        // with the translations they have.
        const bool on = models::asBool(models::member(data.companySettings, "product_autotranslate_enabled"));
        return DemoReply::ok(Json::object({{"langs", on ? chosenLanguages(data.companySettings) : Json::array()},
                                           {"items", state->terms}}));
    });

    server.route(PUT, QStringLiteral("/company/settings/autotranslate-terms"), [state, denied](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("company.settings.manage")))
            return denied();
        const Json &items = models::member(r.body, "items");
        if (!items.is_array())
            return DemoReply::fail(422, QStringLiteral("Nothing to save"));
        // Every edit is compared with every term, which is fine for a list this short. An edit
        // that matches no term changes nothing and does not stop the others.
        for (const Json &edit : items) {
            for (Json &item : state->terms) {
                // All four parts of the identity are needed: field 3 alone has a label, a
                // placeholder and two options.
                if (textOf(item, "entity_type") == textOf(edit, "entity_type")
                    && models::asInt(models::member(item, "entity_id")) == models::asInt(models::member(edit, "entity_id"))
                    && textOf(item, "field") == textOf(edit, "field") && textOf(item, "option_key") == textOf(edit, "option_key"))
                {
                    const QString value = textOf(edit, "value");
                    // Replaces the text of that one language and leaves the others alone. Saving
                    // an empty value makes the term count as missing again, so the next run fills
                    // it.
                    item["values"][textOf(edit, "lang").toStdString()] = Json::object({{"value", value}});
                }
            }
        }
        return DemoReply::ok(Json::object({{"updated", items.size()}}));
    });

    // A run translates what is missing, at one AI credit for every ten terms.
    server.route(POST, QStringLiteral("/company/settings/autotranslate-terms"), [state, &data, denied](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("company.settings.manage")))
            return denied();
        // Having nothing to do is not an error: the reply is a success with the reason under
        // "skipped", here "disabled", and further down "no_langs" or "up_to_date". No credits are
        // reported in those cases.
        if (!models::asBool(models::member(data.companySettings, "product_autotranslate_enabled")))
            return DemoReply::ok(Json::object({{"skipped", "disabled"}}));
        const Json langs = chosenLanguages(data.companySettings);
        if (langs.empty())
            return DemoReply::ok(Json::object({{"skipped", "no_langs"}}));
        int filled = 0;
        for (Json &item : state->terms) {
            for (const Json &lang : langs) {
                const std::string code = lang.get<std::string>();
                // Only empty texts are filled, so seeded and hand-edited translations survive a
                // run, and a second run straight after finds nothing to do.
                if (textOf(models::member(item["values"], code.c_str()), "value").isEmpty()) {
                    // The result is the source text with the language code behind it, so "Декор"
                    // becomes "Декор [en]". It is never empty, which is what marks the term as
                    // translated.
                    const QString made = textOf(item, "source") + QStringLiteral(" [") + QString::fromStdString(code) + QLatin1Char(']');
                    item["values"][code] = Json::object({{"value", made}});
                    // Counts texts, not terms: a term that lacks both languages adds two.
                    ++filled;
                }
            }
        }
        if (filled == 0)
            return DemoReply::ok(Json::object({{"skipped", "up_to_date"}}));
        // Adding 9 before the integer division rounds up. The 10 texts missing from the seeds cost
        // (10 + 9) / 10 = 1 credit, and 11 would cost 2.
        return DemoReply::ok(Json::object({{"terms", filled}, {"langs", langs}, {"credits", (filled + 9) / 10}}));
    });
}

// Company administration: the company's profile with its logo, story texts
// and knowledge-base limits, the settings map every screen reads (seeded for
// every setting card), the country flags those cards show, and the
// company's own AI provider keys, kept by their last four characters only.
#include "demo_server.h"
#include "demo_seed.h"

#include "models/country_choices.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <memory>

namespace {

// Used both as the logo_url of the seeded profile and as the path under which the picture is
// served, so the two can't drift apart.
const QString kLogoPath = QStringLiteral("/uploads/company/ararat-home-logo.png");

// What the company routes keep in memory apart from the settings map, which lives in the server's
// data.
struct CompanyState {
    Json profile = Json::object();
    Json about = Json::object();
    // One object per provider at most: the PUT route changes an existing entry and appends when
    // there is none.
    Json aiKeys = Json::array();
    // The encoded PNG, painted once at registration and sent as it is for each request.
    QByteArray logo;
};

// Takes the name and slug from the company data when they are there, so that the profile agrees
// with it; the texts here are the fallback.
Json seedProfile(const Json &company)
{
    Json profile = Json::object();
    profile["id"] = 1;
    profile["company_name"] = company.value("company_name", std::string("Ararat Home Goods"));
    profile["company_slug"] = company.value("company_slug", std::string("ararat-home"));
    profile["website"] = "https://ararat-home.am";
    profile["industry"] = "Retail: household goods";
    profile["logo_url"] = kLogoPath;
    profile["timezone"] = "Asia/Yerevan";
    profile["default_language"] = "hy";
    profile["email"] = "info@ararat-home.am";
    profile["phone"] = "+374 10 545 545";
    profile["address"] = "Yerevan, Tigran Mets Ave 48";
    profile["currency"] = "AMD";
    profile["subscription_plan"] = "business";
    profile["subscription_status"] = "active";
    profile["created_at"] = daysAgo(412, 9);
    // The adjacent literals join into one text, so a line break appears where \n is written and
    // not where the source line ends.
    profile["ai_knowledge_base"] =
        "Ararat Home Goods sells kitchenware, textiles and small furniture for the home.\n\n"
        "Stores: Yerevan, Tigran Mets Ave 48 (Mon-Sat 10:00-20:00, Sun 11:00-18:00) and Gyumri, "
        "Rijkov St 12 (Mon-Sat 10:00-19:00).\n"
        "Delivery: free in Yerevan for orders over 30,000 AMD, otherwise 1,500 AMD; to the regions "
        "in 2-3 working days through HayPost.\n"
        "Returns: unused goods in their packaging within 14 days with the receipt; textiles cut to "
        "size cannot be returned.\n"
        "Payment: cash, cards (Visa, Mastercard, ArCa), Idram and bank transfer for companies.\n"
        "Tone: friendly and short, formal \"you\" in Armenian and Russian.";
    return profile;
}

// Holds the same seven keys that the PUT route for the story texts accepts; a new text has to be
// added in both places.
Json seedAbout()
{
    Json about = Json::object();
    about["about_text"] = "A family shop that grew from one stall at the Vernissage into two stores and a "
                          "web shop, selling goods for the home made in Armenia and abroad.";
    about["mission_statement"] = "Make every home in Armenia a little warmer, at fair prices.";
    about["vision_statement"] = "The first place people think of when they furnish a home.";
    // Kept as text and not as a number, because mergeTexts ignores numbers and an edit sends it
    // back in the same form.
    about["founding_year"] = "2011";
    about["founder_names"] = "Anahit and Karen Sargsyan";
    about["company_history"] = "2011: a stall at the Vernissage.\n2015: the store on Tigran Mets Avenue.\n"
                               "2019: the web shop.\n2023: the store in Gyumri.";
    about["values_text"] = "Honest prices\nLocal makers first\nService that remembers you";
    return about;
}

// Describes a provider's key by its last four characters, the same fields that the PUT route
// writes. A null model is allowed.
Json aiKey(const char *provider, const char *model, const char *last4, bool active, bool byPartner, int daysOld)
{
    Json key = Json::object();
    key["provider"] = provider;
    key["model"] = textOrNull(model);
    key["key_last4"] = last4;
    key["is_active"] = active;
    key["set_by_partner"] = byPartner;
    key["updated_at"] = daysAgo(daysOld, 15);
    return key;
}

// The seeded settings, over what the other areas stored in the map before.
void seedSettings(Json &settings)
{
    // Collected in an object of its own first, so that the loop at the end can compare it key by
    // key with what is already stored.
    Json seed = Json::object();
    seed["currency"] = "AMD";
    seed["email_notifications"] = true;
    seed["task_reminders"] = true;
    seed["marketing_alerts"] = false;
    seed["items_per_page"] = 25;
    seed["compact_mode"] = false;
    seed["nav_icons"] = Json::object({{"products", "fa-couch"}, {"company", "fa-city"}});
    seed["customer_profile_tabs_hidden"] = Json::array({"parts"});
    seed["contact_to_product_enabled"] = false;
    seed["contact_to_product_hide"] = false;
    seed["frequency_cap_days"] = 7;
    // The typed cards of the settings page.
    seed["customer_hidden_fields"] = Json::array({"date_of_birth"});
    seed["customer_list_hidden_fields"] = Json::array({"source", "date_of_birth", "address", "notes"});
    seed["lead_hidden_fields"] = Json::array({"lead_score"});
    seed["lead_list_hidden_fields"] = Json::array({"job_title", "notes"});
    seed["phone_allowed_countries"] = Json::array({"AM", "GE", "RU", "US", "FR"});
    seed["phone_default_country"] = "AM";
    seed["allowed_currencies"] = Json::array({"AMD", "USD", "EUR", "RUB"});
    seed["product_image_logo_enabled"] = true;
    seed["product_image_logo_position"] = "bottom-right";
    seed["product_image_logo_size"] = 18;
    seed["product_image_logo_opacity"] = 85;
    seed["product_image_logo_backdrop"] = "light";
    // Nested values are written as JSON text and parsed; a typing error in such a text would show
    // when the server starts and not at compile time.
    seed["product_image_logo_extra"] = Json::parse(R"([{"position": "top-left", "size": 12, "opacity": 60, "backdrop": "blur"}])");
    seed["helpdesk_form_id"] = 1;
    seed["helpdesk_popup"] = Json::object({{"task", true}, {"form", true}});
    seed["helpdesk_auto_task"] = Json::parse(R"({"enabled": true, "mode": "ai", "priority": "high", "assignees": [3]})");
    seed["helpdesk_missed_callback"] = Json::parse(R"({"enabled": true, "minutes": 30, "assignees": [2, 3]})");
    seed["tasks_approvals_enabled"] = true;
    seed["tasks_default_approvers"] = Json::array({2, 1});
    // Keys no card owns, which the "other" tab lists.
    seed["invoice_prefix"] = "AHG-";
    seed["loyalty_points_rate"] = 5;
    seed["show_prices_with_vat"] = true;
    seed["delivery_zones"] = Json::array({"Yerevan", "Kotayk", "Shirak"});
    seed["Receipt_footer"] = "Thank you for shopping with us!";
    // A value that is already stored wins: if the map holds a currency, the "AMD" above is
    // dropped. The test looks at the key alone, so a stored null is kept as well.
    for (const auto &[key, value] : seed.items()) {
        if (!settings.contains(key))
            settings[key] = value;
    }
}

// The shop's logo: a house beside shelves of goods.
QByteArray paintedLogo()
{
    QImage image(240, 120, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be filled before anything is painted on
    // it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Without a pen the shapes have no outline and keep exactly the sizes given below.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC2410C));
    // The roof spans x 20 to 120 and the walls x 32 to 108, so it stands out by 12 on each side.
    // The walls begin at y 56, two above the roof's base, which leaves no gap between them.
    QPainterPath roof;
    roof.moveTo(20, 58);
    roof.lineTo(70, 16);
    roof.lineTo(120, 58);
    roof.closeSubpath();
    p.drawPath(roof);
    p.setBrush(QColor(0xF59E0B));
    p.drawRoundedRect(QRectF(32, 56, 76, 50), 6, 6);
    // A door and two windows; no text (the server has no fonts to draw with).
    p.setBrush(QColor(0x7C2D12));
    // The door ends at y 106, level with the bottom of the walls. The windows lie at equal
    // distances from the middle of the house at x 70.
    p.drawRoundedRect(QRectF(60, 74, 20, 32), 3, 3);
    p.setBrush(QColor(0xFFFBEB));
    p.drawRect(QRectF(40, 68, 14, 14));
    p.drawRect(QRectF(86, 68, 14, 14));
    // Three shelves of goods beside the house.
    const QColor goods[] = {QColor(0x0EA5E9), QColor(0x22C55E), QColor(0xEC4899)};
    // The shelves start at y 22, 52 and 82 and narrow from 84 to 66 to 48. The lowest ends at y
    // 102 and the widest at x 220, inside the 240 by 120 picture.
    for (int shelf = 0; shelf < 3; ++shelf) {
        p.setBrush(goods[shelf]);
        p.drawRoundedRect(QRectF(136, 22 + shelf * 30, 84 - shelf * 18, 20), 5, 5);
    }
    // The painter must be finished with the image before it is encoded.
    p.end();
    return pngBytes(image);
}

// A simple flag for every code the settings cards show: a few in their own
// colours, the others in three bands of colours taken from the code.
QByteArray flagSvg(const QString &code)
{
    // A flag is three bands: from left to right when vertical is set, otherwise from top to
    // bottom. A flag with fewer colours repeats one, as UA does with its blue.
    struct Bands {
        const char *code;
        bool vertical;
        const char *colors[3];
    };
    static const Bands known[] = {
        {"AM", false, {"#D90012", "#0033A0", "#F2A800"}}, {"RU", false, {"#FFFFFF", "#0039A6", "#D52B1E"}},
        {"DE", false, {"#000000", "#DD0000", "#FFCE00"}}, {"FR", true, {"#0055A4", "#FFFFFF", "#EF4135"}},
        {"IT", true, {"#009246", "#FFFFFF", "#CE2B37"}},  {"UA", false, {"#0057B7", "#0057B7", "#FFD700"}},
        {"EU", false, {"#003399", "#003399", "#003399"}}, {"US", false, {"#B22234", "#FFFFFF", "#3C3B6E"}},
        {"GE", false, {"#FFFFFF", "#FF0000", "#FFFFFF"}},
    };
    QStringList colors;
    bool vertical = false;
    // The loop doesn't stop at a match, so each code may stand in the table once; a second entry
    // would append three more colours and override the direction.
    for (const Bands &bands : known) {
        if (code == QLatin1String(bands.code)) {
            vertical = bands.vertical;
            for (const char *color : bands.colors)
                colors.append(QString::fromLatin1(color));
        }
    }
    // No colours means that the code is not in the table, so they are derived from its hash. The
    // same code gives the same flag on every request.
    if (colors.isEmpty()) {
        const size_t seed = qHash(code);
        // Each band takes its hue from another part of the hash, 8 bits further on, and the
        // remainder keeps it below 360. Saturation goes 150, 180, 210 and brightness 200, 160,
        // 120, within the limit of 255.
        for (int band = 0; band < 3; ++band)
            colors.append(QColor::fromHsv(int((seed >> (band * 8)) % 360), 150 + band * 30, 200 - band * 40).name());
        vertical = seed % 2;
    }
    QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='60' height='40' viewBox='0 0 60 40'>");
    for (int band = 0; band < 3; ++band) {
        // Vertical bands of 20 fill the width of 60 exactly. Horizontal ones start at 0, 13 and 26
        // and are 14 high, so they overlap by one unit and the last ends at 40.
        svg += vertical ? QStringLiteral("<rect x='%1' y='0' width='20' height='40' fill='%2'/>").arg(band * 20).arg(colors.at(band))
                        : QStringLiteral("<rect x='0' y='%1' width='60' height='14' fill='%2'/>").arg(band * 13).arg(colors.at(band));
    }
    return (svg + QStringLiteral("</svg>")).toUtf8();
}

// The codes of the phone countries and of the currencies' flags.
bool hasFlag(const QString &code)
{
    // flagSvg draws something for any code, so this check is what lets the flag route answer 404
    // for two letters that no card uses.
    for (const country_choices::Country &country : country_choices::countries()) {
        if (code == QLatin1String(country.code))
            return true;
    }
    // Currencies are compared through the code of their flag and not through their own
    // three-letter code.
    for (const QString &currency : country_choices::currencies()) {
        if (country_choices::currencyFlag(currency) == code)
            return true;
    }
    return false;
}

// Copies the texts of `keys` that the body carries into `target`.
void mergeTexts(Json &target, const Json &body, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const auto it = body.find(key);
        // Null is accepted and clears a text. Numbers, lists and other kinds are passed over
        // without an error, so the old value stays.
        if (it != body.end() && (it->is_string() || it->is_null()))
            target[key] = *it;
    }
}

} // namespace

// Prepares the seeded state and then registers the routes; the handlers share that state, so a
// change made by a PUT shows in the next GET.
void registerCompanyRoutes(DemoServer &server)
{
    // Captured by reference in the handlers below, so the server's data must outlive them.
    DemoData &data = server.data();
    using namespace demo_method;
    // Each handler that needs the state copies this pointer, which keeps the state alive after the
    // function returns.
    auto state = std::make_shared<CompanyState>();
    state->profile = seedProfile(data.company);
    state->about = seedAbout();
    state->aiKeys.push_back(aiKey("claude", "claude-sonnet-4-6", "7Qx2", true, false, 12));
    state->aiKeys.push_back(aiKey("openai", nullptr, "k9Lm", false, true, 40));
    state->logo = paintedLogo();
    seedSettings(data.companySettings);

    // Captures nothing, so the handlers can hold a copy of it.
    const auto denied = [] { return DemoReply::fail(403, QStringLiteral("You do not have permission to change this")); };

    server.file(kLogoPath, [state](const DemoRequest &) { return DemoReply::raw(state->logo, "image/png"); });
    // Takes exactly two capital letters; the code they form is checked by hasFlag before a flag is
    // drawn.
    server.file(QStringLiteral("/images/flags/([A-Z]{2})\\.svg"), [](const DemoRequest &r) {
        const QString code = r.match.captured(1);
        return hasFlag(code) ? DemoReply::raw(flagSvg(code), "image/svg+xml") : DemoReply::fail(404, QStringLiteral("Not found"));
    });

    server.route(GET, QStringLiteral("/company/profile"), [state](const DemoRequest &) { return DemoReply::ok(state->profile); });

    server.route(PUT, QStringLiteral("/company/profile"), [state, &data, denied](const DemoRequest &r) {
        // The right is checked first, then the shape of the body, then the name; nothing is
        // written until all three have passed.
        if (!r.allows(QStringLiteral("company.edit")))
            return denied();
        if (!r.body.is_object())
            return DemoReply::fail(400, QStringLiteral("Invalid request body"));
        // The name is needed in every save, even when another field is the one that changes; a
        // name of spaces counts as empty.
        if (textOf(r.body, "company_name").trimmed().isEmpty())
            return DemoReply::fail(422, QStringLiteral("Company name is required"));
        // Keys outside this list, such as the email or the subscription plan, are ignored without
        // an error.
        mergeTexts(state->profile, r.body, {"company_name", "website", "industry", "logo_url", "timezone",
                                            "default_language", "ai_knowledge_base"});
        // The bootstrap carries the name the shell and the settings page show.
        data.company["company_name"] = state->profile["company_name"];
        return DemoReply::ok(state->profile);
    });

    server.route(GET, QStringLiteral("/company/profile/limits"), [](const DemoRequest &) {
        Json limits = Json::object();
        // One limit counts bytes, the other characters. Armenian letters take two bytes each in
        // UTF-8, so 8000 of them already need 16000 of the 65536 bytes.
        limits["ai_knowledge_base"] = Json::object({{"max_bytes", 65536}, {"recommended_chars", 8000}});
        return DemoReply::ok(limits);
    });

    server.route(GET, QStringLiteral("/company/about"), [state](const DemoRequest &) { return DemoReply::ok(state->about); });

    server.route(PUT, QStringLiteral("/company/about"), [state, denied](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("company.edit")))
            return denied();
        if (!r.body.is_object())
            return DemoReply::fail(400, QStringLiteral("Invalid request body"));
        // No text is required here: an absent key keeps its value and null clears it.
        mergeTexts(state->about, r.body, {"about_text", "mission_statement", "vision_statement", "founding_year",
                                          "founder_names", "company_history", "values_text"});
        return DemoReply::ok(state->about);
    });

    server.route(GET, QStringLiteral("/company/settings"), [&data](const DemoRequest &) {
        return DemoReply::ok(data.companySettings);
    });

    // Merged into the stored map: keys the body lacks keep their values.
    server.route(PUT, QStringLiteral("/company/settings"), [&data, denied](const DemoRequest &r) {
        if (!r.allows(QStringLiteral("company.settings.manage")))
            return denied();
        // An empty object is refused too, so a save that changes nothing is reported as an error.
        if (!r.body.is_object() || r.body.empty())
            return DemoReply::fail(400, QStringLiteral("Nothing to save"));
        // Merges at the top level only: a nested object is replaced whole. Sending helpdesk_popup
        // with just "task" drops its "form".
        for (const auto &[key, value] : r.body.items())
            data.companySettings[key] = value;
        return DemoReply::ok(data.companySettings);
    });

    const auto manage = [](const DemoRequest &r) { return r.allows(QStringLiteral("company.settings.manage")); };
    // Returns a pointer into the stored array, or null when the provider has no key. It stays
    // valid only until the array is changed, so look it up again after adding or removing a key.
    const auto keyOf = [state](const QString &provider) -> Json * {
        for (Json &key : state->aiKeys) {
            if (textOf(key, "provider") == provider)
                return &key;
        }
        return nullptr;
    };

    server.route(GET, QStringLiteral("/company/ai-keys"), [state, manage, denied](const DemoRequest &r) {
        return manage(r) ? DemoReply::ok(state->aiKeys) : denied();
    });

    // Replaces the provider's key; only its last four characters are kept.
    server.route(PUT, QStringLiteral("/company/ai-keys"), [state, manage, denied, keyOf](const DemoRequest &r) {
        if (!manage(r))
            return denied();
        const QString provider = textOf(r.body, "provider");
        // Trimmed before the length check and before the last characters are taken, so a pasted
        // line break or space doesn't end up among them.
        const QString secret = textOf(r.body, "api_key").trimmed();
        if (!QStringList{QStringLiteral("claude"), QStringLiteral("gemini"), QStringLiteral("openai")}.contains(provider))
            return DemoReply::fail(422, QStringLiteral("Unknown provider"));
        // With at least 8 characters, the four that are kept are never more than half of the key.
        if (secret.size() < 8)
            return DemoReply::fail(422, QStringLiteral("API key is too short"));
        Json *key = keyOf(provider);
        // The pointer is taken after the append, because growing the array can move its elements.
        // New and replaced entries then share the code below, which also makes a switched-off key
        // active again.
        if (!key) {
            state->aiKeys.push_back(Json::object({{"provider", provider}}));
            key = &state->aiKeys.back();
        }
        (*key)["model"] = models::member(r.body, "model");
        (*key)["key_last4"] = secret.right(4);
        (*key)["is_active"] = true;
        (*key)["set_by_partner"] = false;
        (*key)["updated_at"] = nowText();
        return DemoReply::ok(*key);
    });

    server.route(PATCH, QStringLiteral("/company/ai-keys/([a-z]+)"), [manage, denied, keyOf](const DemoRequest &r) {
        if (!manage(r))
            return denied();
        Json *key = keyOf(r.match.captured(1));
        if (!key)
            return DemoReply::fail(404, QStringLiteral("No key for this provider"));
        // Other fields in the body are ignored, so the provider and the kept characters can't be
        // changed this way. The update time moves even when neither field was sent.
        for (const char *field : {"is_active", "model"}) {
            if (r.body.is_object() && r.body.contains(field))
                (*key)[field] = r.body[field];
        }
        (*key)["updated_at"] = nowText();
        return DemoReply::ok(*key);
    });

    server.route(DEL, QStringLiteral("/company/ai-keys/([a-z]+)"), [state, manage, denied](const DemoRequest &r) {
        if (!manage(r))
            return denied();
        const QString provider = r.match.captured(1);
        // Builds the remaining list aside instead of erasing during the loop.
        Json kept = Json::array();
        for (const Json &key : state->aiKeys) {
            if (textOf(key, "provider") != provider)
                kept.push_back(key);
        }
        // An equal size means that nothing matched; the stored list is still untouched at this
        // point.
        if (kept.size() == state->aiKeys.size())
            return DemoReply::fail(404, QStringLiteral("No key for this provider"));
        state->aiKeys = std::move(kept);
        return DemoReply::ok();
    });
}

// The company's message templates of e-mail, SMS and Viber: categories (one
// written with a stray blank, as typed by hand), variables stored as objects
// and as JSON text, HTML e-mail bodies with styles and entities, inactive and
// recent ones; create, change and delete, and an AI generation per channel
// that stores a new template of the chosen type.
#include "demo_collection.h"
#include "demo_seed.h"

#include "models/readers.h"

#include <QRegularExpression>

using namespace models;

namespace {

// One seeded SMS or Viber template. These have a single plain text, while e-mail has its own
// struct with subject and two bodies.
struct TextTemplateSeed {
    const char *name;
    const char *category;   // "" for none
    const char *text;
    const char *variables;  // JSON, "" for none
    bool active;
    // Turned into created_at when seeding, so the ages stay the same whenever the demo is started.
    int daysOld;
};

const TextTemplateSeed kSmsTemplates[] = {
    {"Spring discount", "Promotions", "Hello {first_name}! 15% off everything until Sunday. Kelo Shop",
     R"({"first_name": "Customer's first name"})", true, 2},
    {"Order ready", "Service", "{first_name}, your order is ready for pickup at our Yerevan store.", "", true, 5},
    {"Holiday greeting", "Greetings", "Շնորհավոր տոներ, {first_name}։ Kelo Shop-ի թիմ", "", true, 12},
    {"Old price list", "Promotions", "Prices change on the 1st.", "", false, 60},
    {"Call us back", "", "We tried to reach you, {first_name}. Call us on 010 545454.", "", true, 20},
    {"VIP early access", " VIP", "Dear {full_name}, as a VIP you shop the new collection a day early: tomorrow 10:00-20:00 "
     "at every Kelo Shop store. Show this SMS at the till for a gift [limited stock] ~ see you there!",
     R"({"full_name": "Customer's full name"})", true, 1},
    {"Payment reminder", "Service", "{first_name}, your invoice of 25,000 AMD is due on Friday. Pay online or in store.",
     "", true, 30},
};

const TextTemplateSeed kViberTemplates[] = {
    {"New collection", "Promotions", "{first_name}, the autumn collection is in! Come and see it.",
     R"({"first_name": "Customer's first name"})", true, 3},
    {"Delivery on the way", "Service", "Your delivery is on its way today between 14:00 and 18:00.", "", true, 9},
    {"Loyalty points", "VIP", "{first_name}, you have {points} loyalty points. Use them before the end of the month!",
     R"({"first_name": "Customer's first name", "points": "Points balance"})", true, 15},
    {"Store closed", "", "Our Gyumri store is closed on Monday for stock-taking.", "", false, 40},
};

struct EmailTemplateSeed {
    const char *name;
    const char *category;
    const char *subject;
    const char *html;
    const char *text;       // "" for none
    const char *variables;  // JSON, "" for none
    // Chooses the stored form of the variables: true keeps the JSON as a text, false parses it
    // into an object. A reader of the templates has to cope with both.
    bool variablesAsText;
    bool active;
    int daysOld;
};

// The rows differ in what they leave out: "Welcome aboard" has no subject, some have no plain
// text, some no variables, and "Partnership offer" holds its variables as text.
const EmailTemplateSeed kEmailTemplates[] = {
    {"Monthly newsletter", "Newsletters", "What's new at Kelo Shop",
     "<style>p { color: #333; }</style><h2>This month at Kelo Shop</h2><p>Dear {first_name},</p>"
     "<p>Here is what is new this month:<br>new arrivals, events &amp; offers.</p>",
     "", R"({"first_name": "Customer's first name"})", false, true, 1},
    {"Thank you", "Service", "Thank you for your purchase",
     "<p>Hello {first_name},</p><p>Thank you for shopping with us &amp; see you soon!</p>",
     "Hello {first_name},\nThank you for shopping with us & see you soon!", "", false, true, 4},
    {"Partnership offer", "B2B", "A partnership for {company}",
     "<p>Good day,</p><p>We would like to offer {company} our wholesale prices.</p><ul><li>Free delivery</li>"
     "<li>Net 30 payment</li></ul>",
     "", R"({"company": "Company name", "contact": "Contact person"})", true, true, 10},
    {"Welcome aboard", "Onboarding", "",
     "<div><p>Welcome to Kelo Shop, {first_name}!</p><p>Your account is ready.</p></div>",
     "Welcome to Kelo Shop, {first_name}!\nYour account is ready.", "", false, true, 25},
    {"Winter sale 2025: the last days for our loyal customers in Yerevan and Gyumri", "Promotions",
     "Winter sale: up to 40% off sofas, armchairs, kitchen sets, lamps and garden furniture in every Kelo Shop store "
     "until Sunday evening, while stocks last",
     "<p>The winter sale has ended. Thank you for joining it!</p>", "", "", false, false, 300},
};

// Gives one of three forms: null for no variables, the JSON text itself, or the parsed object. For
// {"company": "Company name"} that is either this text as one string or an object with the key
// company.
Json variablesOf(const char *text, bool asText)
{
    // Tested first, because an empty text is not valid JSON and must not reach the parser.
    if (!*text)
        return Json();
    return asText ? Json(text) : json::parse(QByteArray(text));
}

// Takes a pointer and a count, since the SMS and Viber arrays differ in length; count must not
// exceed the entries of the array.
void seedTextTemplates(DemoCollection &templates, const TextTemplateSeed *seeds, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const TextTemplateSeed &s = seeds[i];
        Json t = Json::object();
        t["template_name"] = s.name;
        // No category is stored as an empty text, unlike missing variables, which become null.
        t["category"] = s.category;
        t["content"] = s.text;
        t["variables"] = variablesOf(s.variables, false);
        t["is_active"] = s.active;
        t["created_at"] = daysAgo(s.daysOld);
        templates.add(t);
    }
}

void seedEmailTemplates(DemoCollection &templates)
{
    for (const EmailTemplateSeed &s : kEmailTemplates) {
        Json t = Json::object();
        t["template_name"] = s.name;
        t["category"] = s.category;
        t["subject"] = s.subject;
        t["body_html"] = s.html;
        t["body_text"] = s.text;
        t["variables"] = variablesOf(s.variables, s.variablesAsText);
        t["is_active"] = s.active;
        t["created_at"] = daysAgo(s.daysOld);
        templates.add(t);
    }
}

// Makes a readable label from a type: "order_update" becomes "Order update". Only the first letter
// is raised.
QString typeLabel(const QString &type)
{
    QString label = type;
    label.replace(u'_', u' ');
    // An empty text has no first letter to change.
    if (!label.isEmpty())
        label[0] = label[0].toUpper();
    return label;
}

// What the demo's "AI" writes for a template type and the user's note.
Json generated(const QString &kind, const QString &type, const QString &info)
{
    const QString label = typeLabel(type);
    // The blank goes in only together with a note, so without one the sentence ends cleanly at
    // "Kelo Shop."
    const QString note = info.isEmpty() ? QString() : QStringLiteral(" ") + info;
    const QString news = label + QStringLiteral(" news from Kelo Shop.");
    Json t = Json::object();
    t["template_name"] = QString(QStringLiteral("AI: ") + label);
    // E-mail gets a subject and the same message twice, as HTML and as plain text; SMS and Viber
    // get one content text. These are the same keys the seeded templates use.
    if (kind == u"email") {
        t["subject"] = QString(label + QStringLiteral(" from Kelo Shop"));
        // The user's note is escaped for the HTML body only: "A & B" becomes "A &amp; B" here and
        // stays as typed in the plain text below.
        t["body_html"] = QString(QStringLiteral("<p>Dear {first_name},</p><p>") + news + note.toHtmlEscaped()
                                 + QStringLiteral("</p><p>Best regards,<br>Kelo Shop</p>"));
        t["body_text"] = QString(QStringLiteral("Dear {first_name},\n") + news + note
                                 + QStringLiteral("\nBest regards,\nKelo Shop"));
    } else {
        t["content"] = QString(QStringLiteral("{first_name}, ") + news + note);
    }
    t["category"] = label;
    // Names the one placeholder that the texts above contain; a placeholder added there needs an
    // entry here.
    t["variables"] = Json{{"first_name", "Customer's first name"}};
    t["is_active"] = true;
    t["created_at"] = nowText();
    return t;
}

// Sets up the collection of one channel and returns it for seeding. From "sms" come the path
// "/sms-templates" and the name "sms_templates"; the generation route builds both again by itself,
// so a change here has to be made there too.
DemoCollection &templatesOf(DemoServer &server, const QString &kind)
{
    DemoCollection &templates = server.collection(QLatin1Char('/') + kind + QStringLiteral("-templates"),
                                                  kind + QStringLiteral("_templates"), QStringLiteral("Template"));
    templates.label = QStringLiteral("templates");
    templates.paged = false;
    // The bulk message sheet reads them too.
    templates.rights[DemoVerb::List] = QString();
    templates.rights[DemoVerb::Get] = QString();
    // An empty optional lets the request go on. Only create and update are checked, and the name
    // is looked for in the request and not in the stored row, so an update has to send it as well.
    // A name of blanks alone is refused.
    templates.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        if ((verb == DemoVerb::Create || verb == DemoVerb::Update) && textOf(r.body, "template_name").trimmed().isEmpty())
            return DemoReply::fail(422, QStringLiteral("Template name is required"));
        return std::nullopt;
    };
    templates.write = [](Json &row, const DemoRequest &r, bool creating) {
        // Copies whatever keys the request brings and leaves the others in the row as they are.
        // The id and the creation time are skipped, so a client cannot change them; a body that is
        // not an object changes nothing.
        if (r.body.is_object())
            for (const auto &[key, value] : r.body.items())
                if (key != "id" && key != "created_at")
                    row[key] = value;
        // Set once, when the template is created; later updates keep it.
        if (creating)
            row["created_at"] = nowText();
    };
    return templates;
}

} // namespace

void registerTemplatesRoutes(DemoServer &server)
{
    // The seeds bring their own created_at, so they show different ages instead of the time of the
    // start.
    seedEmailTemplates(templatesOf(server, QStringLiteral("email")));
    DemoCollection &sms = templatesOf(server, QStringLiteral("sms"));
    seedTextTemplates(sms, kSmsTemplates, std::size(kSmsTemplates));
    DemoCollection &viber = templatesOf(server, QStringLiteral("viber"));
    seedTextTemplates(viber, kViberTemplates, std::size(kViberTemplates));

    // The pattern admits only the three channels whose collections were set up above, so the
    // lookup by path further down finds one for each of them.
    server.route(QStringLiteral("POST"), QStringLiteral("/(email|sms|viber)-templates/generate-ai"),
                 [&server](const DemoRequest &r) {
                     const QString kind = r.match.captured(1);
                     // Comes before the input is looked at, so a user without the right gets 403
                     // even when the type is missing as well. The right belongs to the channel,
                     // for example "viber_templates.create".
                     if (!r.allows(kind + QStringLiteral("_templates.create")))
                         return DemoReply::fail(403, QStringLiteral("You do not have permission to create templates"));
                     const QString type = textOf(r.body, "templateType").trimmed();
                     if (type.isEmpty())
                         return DemoReply::fail(400, QStringLiteral("Choose a template type"));
                     DemoCollection *templates = server.findCollection(QLatin1Char('/') + kind + QStringLiteral("-templates"));
                     // The new template is stored straight away and the reply carries what add()
                     // returns, so the page needs no second request to save it.
                     return DemoReply::ok(templates->add(generated(kind, type, textOf(r.body, "additionalInfo").trimmed())));
                 });
}

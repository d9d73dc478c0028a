// The company's marketing campaigns of every status, type and budget, their
// audiences and goals stored both as objects and as JSON text (as older rows
// of the service keep them).
#include "demo_collection.h"
#include "demo_seed.h"

#include "models/readers.h"

namespace {

// One campaign as plain literals, which seedCampaigns turns into a Json row. Only `description`
// may be null; `audience` and `goals` are read without a null test, so a campaign that has none
// must give an empty string there.
struct CampaignSeed {
    const char *name;
    const char *type;
    const char *status;
    double budget;
    int startDay;          // days from today; the end lies `days` later
    int days;
    const char *description;
    const char *audience;  // JSON
    const char *goals;     // JSON
    bool asText;           // audience and goals kept as JSON text
};

void seedCampaigns(DemoCollection &campaigns)
{
    // The rows differ on purpose: JSON objects beside JSON text, a fractional click count,
    // interests as a list or as one word, missing descriptions and empty goals. Keep that spread
    // when editing, since each shape is a case for the reader of these rows.
    const CampaignSeed seeds[] = {
        {"Spring sofa sale", "multi-channel", "active", 450000, -6, 21,
         "Twenty percent off every sofa and armchair, announced by e-mail, SMS and on the social pages.",
         R"({"age": "28-45", "location": "Yerevan", "gender": "all", "interests": ["home decor", "furniture"], "language": "hy"})",
         R"({"reach": 25000, "conversions": 320, "clicks": 4200, "roi": 18.5})", false},
        {"Kitchen week newsletter", "email", "scheduled", 60000, 4, 7, "A weekly letter with kitchen sets and recipes.",
         R"({"age": "30-55", "interests": "cooking", "language": "hy", "segment": "newsletter subscribers"})",
         R"({"impressions": 12000, "clicks": 950.5, "engagement_rate": 4.2})", true},
        {"Loyalty points reminder", "sms", "draft", 0, 14, 3, nullptr, R"({"location": "Gyumri, Vanadzor"})",
         R"({"conversions": 80})", false},
        {"Instagram reels: new lamps", "social", "paused", 120000, -20, 30, "Short videos of the new lamp collection.",
         R"({"age": "18-34", "gender": "female", "interests": ["lighting", "interior design", "diy"]})",
         R"({"reach": 40000, "engagement_rate": 6.8, "stretch_goal": "50k followers"})", true},
        {"Black Friday 2025", "multi-channel", "completed", 900000, -390, 5, "Our biggest sale of last year.",
         R"({"age": "all", "location": "Armenia"})", R"({"reach": 120000, "conversions": 2140, "roi": 31.2})", false},
        {"Office chairs for companies", "email", "cancelled", 35000, -45, 14, "A B2B offer that was replaced by calls.",
         R"({"segment": "companies", "language": "en"})", "", false},
        {"Summer garden furniture", "social", "draft", 200000, 60, 45, nullptr, "", "", false},
    };
    // Age in days of the next row, lowered by 5 per seed: the seven rows get 40, 35 and so on down
    // to 10. A table of more than nine rows would carry it below zero.
    int created = 40;
    for (const CampaignSeed &s : seeds) {
        Json row = Json::object();
        row["campaign_name"] = s.name;
        row["campaign_type"] = s.type;
        row["status"] = s.status;
        row["budget"] = s.budget;
        row["description"] = textOrNull(s.description);
        row["start_date"] = daysFromNow(s.startDay, 9).toStdString();
        // The end counts from the start, not from today: the sofa sale starts at -6 and runs 21
        // days, so it ends 15 days from now and is under way, as its "active" status says.
        row["end_date"] = daysFromNow(s.startDay + s.days, 18).toStdString();
        row["created_at"] = daysAgo(created).toStdString();
        created -= 5;
        // Gives one of three shapes: null for empty text, a JSON string when `asText` is set,
        // otherwise the parsed object. The emptiness test has to come first, because empty text is
        // not valid JSON to parse.
        const auto stored = [&s](const char *text) -> Json {
            if (!*text)
                return Json();
            return s.asText ? Json(text) : json::parse(QByteArray(text));
        };
        row["target_audience"] = stored(s.audience);
        row["goals"] = stored(s.goals);
        campaigns.add(row);
    }
}

// The list's filter: a row stays only if status, type and search all agree. The search looks at
// the name and the description, not at the audience or goals.
bool keepCampaign(const Json &row, const DemoRequest &r)
{
    return matches(row, "status", r.queryText("status")) && matches(row, "campaign_type", r.queryText("campaign_type"))
           && containsSearch(row, r.queryText("search"), {"campaign_name", "description"});
}

// A campaign the AI drafted for a category: the server stores it and answers it.
Json generatedCampaign(const DemoRequest &r)
{
    const QString category = textOf(r.body, "category");
    // Trimmed, so that a note of nothing but spaces counts as empty and gets the standard
    // description below.
    const QString info = textOf(r.body, "additionalInfo").trimmed();
    QString name = category;
    // Turns a category key into a title: "garden_furniture" becomes "garden furniture", then
    // "Garden furniture campaign". An empty category ends up as "AI campaign".
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    // An empty string has no first character to write to, so the capital letter waits for this
    // test.
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    Json row = Json::object();
    row["campaign_name"] = (name.isEmpty() ? QStringLiteral("AI campaign") : name + QStringLiteral(" campaign")).toStdString();
    row["campaign_type"] = "multi-channel";
    row["status"] = "draft";
    row["budget"] = 100000;
    row["description"] = (info.isEmpty() ? QStringLiteral("Drafted by the AI assistant.") : info).toStdString();
    // The dates, budget, audience and goals are fixed and do not depend on the request: the draft
    // starts in a week and lasts 14 days.
    row["start_date"] = daysFromNow(7, 9).toStdString();
    row["end_date"] = daysFromNow(21, 18).toStdString();
    row["created_at"] = daysAgo(0).toStdString();
    row["target_audience"] = json::parse(R"({"age": "25-45", "location": "Yerevan"})");
    row["goals"] = json::parse(R"({"reach": 15000, "conversions": 200})");
    return row;
}

} // namespace

void registerMarketingRoutes(DemoServer &server)
{
    // Held by reference because the settings below must reach the server's own collection. The
    // generate-ai handler keeps the same reference, so the collection must stay where it is for as
    // long as that route can be called.
    DemoCollection &campaigns =
        server.collection(QStringLiteral("/marketing-posts/campaigns"), QStringLiteral("campaigns"), QStringLiteral("Campaign"));
    campaigns.label = QStringLiteral("campaigns");
    campaigns.addsToFront = true;
    campaigns.rights[DemoVerb::List] = QString();
    campaigns.rights[DemoVerb::Get] = QString();
    campaigns.keep = keepCampaign;
    // Returning nullopt lets the request through. The name is looked for in the request body and
    // the stored row is ignored, so an update is judged by the name it sends, and a name of spaces
    // is refused.
    campaigns.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        if ((verb == DemoVerb::Create || verb == DemoVerb::Update) && textOf(r.body, "campaign_name").trimmed().isEmpty())
            return DemoReply::fail(422, QStringLiteral("Campaign name is required"));
        return std::nullopt;
    };
    seedCampaigns(campaigns);
    // The body here carries a category and a note rather than a campaign name; generatedCampaign
    // makes up a name that is never empty. The answer is what `add` returns, not the row as it was
    // drafted.
    server.route(QStringLiteral("POST"), QStringLiteral("/marketing-posts/campaigns/generate-ai"),
                 [&campaigns](const DemoRequest &r) { return DemoReply::ok(campaigns.add(generatedCampaign(r))); });
}

// The company's marketing campaigns of every status, type and budget, their
// audiences and goals stored both as objects and as JSON text (as older rows
// of the service keep them); its social-media posts of every status and type
// with their platforms, hashtags and figures, published to the company's
// social accounts; and the AI that drafts a campaign or a post.
#include "demo_collection.h"
#include "demo_seed.h"

#include "models/readers.h"

#include <algorithm>
#include <iterator>

namespace {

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
    int created = 40;
    for (const CampaignSeed &s : seeds) {
        Json row = Json::object();
        row["campaign_name"] = s.name;
        row["campaign_type"] = s.type;
        row["status"] = s.status;
        row["budget"] = s.budget;
        row["description"] = textOrNull(s.description);
        row["start_date"] = daysFromNow(s.startDay, 9).toStdString();
        row["end_date"] = daysFromNow(s.startDay + s.days, 18).toStdString();
        row["created_at"] = daysAgo(created).toStdString();
        created -= 5;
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

bool keepCampaign(const Json &row, const DemoRequest &r)
{
    return matches(row, "status", r.queryText("status")) && matches(row, "campaign_type", r.queryText("campaign_type"))
           && containsSearch(row, r.queryText("search"), {"campaign_name", "description"});
}

// A campaign the AI drafted for a category: the server stores it and answers it.
Json generatedCampaign(const DemoRequest &r)
{
    const QString category = textOf(r.body, "category");
    const QString info = textOf(r.body, "additionalInfo").trimmed();
    QString name = category;
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    Json row = Json::object();
    row["campaign_name"] = (name.isEmpty() ? QStringLiteral("AI campaign") : name + QStringLiteral(" campaign")).toStdString();
    row["campaign_type"] = "multi-channel";
    row["status"] = "draft";
    row["budget"] = 100000;
    row["description"] = (info.isEmpty() ? QStringLiteral("Drafted by the AI assistant.") : info).toStdString();
    row["start_date"] = daysFromNow(7, 9).toStdString();
    row["end_date"] = daysFromNow(21, 18).toStdString();
    row["created_at"] = daysAgo(0).toStdString();
    row["target_audience"] = json::parse(R"({"age": "25-45", "location": "Yerevan"})");
    row["goals"] = json::parse(R"({"reach": 15000, "conversions": 200})");
    return row;
}

struct PostSeed {
    const char *title;
    const char *type;
    const char *status;
    int day;                 // scheduled or published this many days from today
    const char *platforms;   // JSON list
    const char *hashtags;    // JSON list
    bool asText;             // platforms and hashtags kept as JSON text
    int reach;
    const char *content;
};

const char *const kPostCreators[][2] = {{"Lilit", "Sargsyan"}, {"Aram", "Hakobyan"}, {"Ani", nullptr}};

void seedPosts(DemoCollection &posts)
{
    const PostSeed seeds[] = {
        {"Spring sofa sale starts today", "image", "published", -3, R"(["facebook", "instagram"])",
         R"(["#sale", "sofas", "springsale"])", false, 18400,
         "Twenty percent off every sofa and armchair until the end of the month. Free delivery in Yerevan."},
        {"How to choose a dining table", "carousel", "published", -9, R"(["instagram", "pinterest"])",
         R"(["tips", "diningroom"])", true, 9200,
         "Five questions to ask before you buy: room size, seats, shape, wood and care."},
        {"Behind the scenes: our workshop in Gyumri", "video", "published", -15, R"(["youtube", "facebook", "tiktok"])",
         R"(["handmade", "#gyumri"])", false, 31000, "Meet the carpenters who build our oak chairs by hand."},
        {"New lamp collection — reel", "reel", "scheduled", 2, R"(["instagram", "tiktok"])", R"(["lighting", "new"])", true,
         0, "Fifteen seconds of warm light: the Arev lamps arrive next week."},
        {"Kitchen week newsletter teaser", "link", "scheduled", 5, R"(["facebook", "linkedin"])", R"([])", false, 0,
         "Recipes and kitchen sets all week long. Read the letter on our site."},
        {"Customer story: the Petrosyan living room", "image", "draft", 0, R"(["facebook"])", R"(["customerstory"])",
         false, 0, "Anna and Davit furnished their new flat in a weekend. Here is how it turned out."},
        {"Poll: which colour for the next armchair?", "story", "draft", 0, R"(["instagram"])", R"(["poll"])", true, 0, nullptr},
        {"Holiday opening hours", "text", "draft", 0, "[]", "[]", false, 0,
         "On 31 December we close at 16:00 and open again on 3 January."},
        {"Black Friday countdown", "image", "failed", -1, R"(["facebook", "instagram", "twitter"])",
         R"(["blackfriday", "#deals"])", false, 0, "Three days left. The token of the Twitter account had expired."},
        {"Office chairs for companies", "link", "cancelled", 7, R"(["linkedin"])", R"(["b2b"])", false, 0,
         "A B2B offer that was replaced by calls."},
        {"Every platform at once", "carousel", "published", -30,
         R"(["facebook", "instagram", "twitter", "linkedin", "youtube", "tiktok", "pinterest"])", R"(["everywhere"])", false,
         52000, "The spring catalogue on every channel we have."},
        {"Weekend flash sale", "text", "published", -40, "not json", R"(["flash"])", true, 4100,
         "Saturday only: cushions and throws at half price."},
    };
    // New rows go first: the oldest are added first, the seeds above last to first.
    int created = 200;
    int creator = 0;
    const auto add = [&](const PostSeed &s) {
        Json row = Json::object();
        row["title"] = s.title;
        row["content"] = textOrNull(s.content);
        row["post_type"] = s.type;
        row["status"] = s.status;
        const QString status = QString::fromLatin1(s.status);
        row["scheduled_at"] = status == u"draft" ? Json() : Json(daysFromNow(s.day, 10));
        row["published_at"] = status == u"published" ? Json(daysFromNow(s.day, 10, 2)) : Json();
        row["created_at"] = daysAgo(created).toStdString();
        created = std::max(1, created - (created > 30 ? 8 : 2));
        row["target_platforms"] = s.asText ? Json(s.platforms) : json::parse(QByteArray(s.platforms));
        row["hashtags"] = s.asText ? Json(s.hashtags) : json::parse(QByteArray(s.hashtags));
        const bool published = status == u"published";
        row["total_reach"] = s.reach;
        row["total_engagement"] = s.reach / 12;
        row["total_clicks"] = s.reach / 40;
        row["publications_count"] = published ? 2 : 0;
        const auto &name = kPostCreators[creator++ % 3];
        row["creator_first_name"] = name[0];
        row["creator_last_name"] = textOrNull(name[1]);
        const bool link = QLatin1String(s.type) == u"link";
        row["link_url"] = link ? Json("https://ararathome.am/blog/kitchen-week") : Json();
        row["link_title"] = link ? Json("Kitchen week at Ararat Home") : Json();
        row["link_description"] = link ? Json("Sets, recipes and a discount code for subscribers.") : Json();
        posts.add(row);
    };
    // Older published posts, so the list has a second page to scroll to.
    const char *const kinds[] = {"text", "image", "video", "carousel", "story", "reel", "link"};
    for (int i = 0; i < 20; ++i) {
        const QByteArray title = "Product of the week #" + QByteArray::number(i + 1);
        const PostSeed older{title.constData(), kinds[i % 7], "published", -190 + 7 * i, R"(["facebook", "instagram"])",
                             R"(["productoftheweek"])", false, 2000 + 150 * i, "One piece from the catalogue, with its story."};
        add(older);
    }
    for (auto it = std::rbegin(seeds); it != std::rend(seeds); ++it)
        add(*it);
}

bool keepPost(const Json &row, const DemoRequest &r)
{
    return matches(row, "status", r.queryText("status")) && matches(row, "post_type", r.queryText("post_type"));
}

// A post the AI drafted for a category: stored as a draft and answered.
Json generatedPost(const DemoRequest &r)
{
    QString category = textOf(r.body, "category");
    category.replace(QLatin1Char('_'), QLatin1Char(' '));
    const QString info = textOf(r.body, "additionalInfo").trimmed();
    Json row = Json::object();
    row["title"] = (category.isEmpty() ? QStringLiteral("AI post") : QStringLiteral("Our ") + category + QStringLiteral(" post"))
                       .toStdString();
    row["content"] = (info.isEmpty() ? QStringLiteral("Written by the AI assistant for Ararat Home Goods.") : info).toStdString();
    row["post_type"] = "text";
    row["status"] = "draft";
    row["scheduled_at"] = nullptr;
    row["created_at"] = nowText().toStdString();
    row["target_platforms"] = json::parse(R"(["facebook", "instagram"])");
    row["hashtags"] = json::parse(R"(["ararathome", "ai"])");
    row["total_reach"] = 0;
    row["total_engagement"] = 0;
    row["total_clicks"] = 0;
    row["publications_count"] = 0;
    return row;
}

// Publishing marks the post published on the chosen active accounts' platforms.
DemoReply publishPost(DemoServer &server, DemoCollection &posts, const DemoRequest &r)
{
    Json *post = posts.find(r.capturedId());
    if (!post)
        return DemoReply::fail(404, QStringLiteral("Post not found"));
    const Json &ids = models::member(r.body, "social_account_ids");
    DemoCollection *accounts = server.findCollection(QStringLiteral("/social-accounts"));
    if (!ids.is_array() || ids.empty() || !accounts)
        return DemoReply::fail(422, QStringLiteral("Choose at least one social account"));
    Json platforms = Json::array();
    for (const Json &id : ids) {
        const Json *account = accounts->find(models::asInt(id));
        if (!account || !models::asBool(models::member(*account, "is_active")))
            return DemoReply::fail(422, QStringLiteral("A chosen social account is not active"));
        platforms.push_back(models::member(*account, "platform"));
    }
    (*post)["status"] = "published";
    (*post)["published_at"] = nowText().toStdString();
    (*post)["target_platforms"] = platforms;
    (*post)["publications_count"] = models::asInt(models::member(*post, "publications_count")) + qint64(ids.size());
    return DemoReply::ok(*post);
}

} // namespace

void registerMarketingRoutes(DemoServer &server)
{
    DemoCollection &campaigns =
        server.collection(QStringLiteral("/marketing-posts/campaigns"), QStringLiteral("campaigns"), QStringLiteral("Campaign"));
    campaigns.label = QStringLiteral("campaigns");
    campaigns.addsToFront = true;
    campaigns.rights[DemoVerb::List] = QString();
    campaigns.rights[DemoVerb::Get] = QString();
    campaigns.keep = keepCampaign;
    campaigns.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        if ((verb == DemoVerb::Create || verb == DemoVerb::Update) && textOf(r.body, "campaign_name").trimmed().isEmpty())
            return DemoReply::fail(422, QStringLiteral("Campaign name is required"));
        return std::nullopt;
    };
    seedCampaigns(campaigns);
    server.route(QStringLiteral("POST"), QStringLiteral("/marketing-posts/campaigns/generate-ai"),
                 [&campaigns](const DemoRequest &r) { return DemoReply::ok(campaigns.add(generatedCampaign(r))); });

    DemoCollection &posts = server.collection(QStringLiteral("/marketing-posts"), QStringLiteral("marketing_posts"), QStringLiteral("Post"));
    posts.label = QStringLiteral("posts");
    posts.addsToFront = true;
    posts.rights[DemoVerb::List] = QString();
    posts.rights[DemoVerb::Get] = QString();
    posts.keep = keepPost;
    posts.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        if ((verb == DemoVerb::Create || verb == DemoVerb::Update) && textOf(r.body, "title").trimmed().isEmpty())
            return DemoReply::fail(422, QStringLiteral("Title is required"));
        return std::nullopt;
    };
    posts.write = [](Json &row, const DemoRequest &r, bool creating) {
        if (r.body.is_object())
            for (const auto &[key, value] : r.body.items())
                if (key != "id")
                    row[key] = value;
        if (!creating)
            return;
        row["created_at"] = nowText().toStdString();
        for (const char *figure : {"total_reach", "total_engagement", "total_clicks", "publications_count"})
            row[figure] = 0;
        if (r.user) {
            row["creator_first_name"] = r.user->firstName.toStdString();
            row["creator_last_name"] = r.user->lastName.toStdString();
        }
    };
    seedPosts(posts);
    server.route(QStringLiteral("POST"), QStringLiteral("/marketing-posts/generate-ai"),
                 [&posts](const DemoRequest &r) { return DemoReply::ok(posts.add(generatedPost(r))); });
    server.route(QStringLiteral("POST"), QStringLiteral("/marketing-posts/(\\d+)/publish"),
                 [&server, &posts](const DemoRequest &r) { return publishPost(server, posts, r); });
}

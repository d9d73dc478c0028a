// The company's social-network and messenger accounts with their stored
// credentials, counters and AI reply rules, the server's own Facebook app, and
// a browser connect flow: the page behind the auth address adds the account,
// so a wizard that polls the list sees it appear.
#include "demo_collection.h"
#include "demo_seed.h"

#include "models/readers.h"

#include <QDateTime>
#include <QHash>
#include <QUuid>
#include <memory>

namespace {

// The seeds, the fb-config route and the connect page all use this one value, so the app id shown
// with an account agrees with the configured one.
const QString kDemoFacebookAppId = QStringLiteral("4471020398871123");

// What the service keeps apart from the account row and shows only through
// the credentials route.
const char *const kSocialCredentialKeys[] = {"api_key",         "api_secret",          "access_token", "refresh_token",
                                       "bot_token",       "page_id",             "business_account_id",
                                       "phone_number_id", "webhook_url",         "webhook_secret", "extra_config"};

// One row of the demo list. A null pointer marks a text the service has no value for and goes
// through textOrNull on its way into the row.
struct SocialAccountSeed {
    const char *platform;
    const char *name;
    const char *accountId;
    const char *profileUrl;
    const char *owner;
    const char *status;      // null: never reported
    bool active;
    Json followers;          // numbers, or texts the service sometimes sends
    Json following;
    Json posts;
    int syncedDaysAgo;       // -1: never
    const char *lastError;
    bool ai;
    const char *prompt;
};

// Held through a shared pointer by the collection hooks and the route handlers. Credentials are
// keyed by the account row's id and removed with the row; a pending connect lives from the
// auth-url request until its page is opened.
struct SocialState {
    QHash<qint64, Json> credentials;
    QHash<QString, Json> pendingConnects;   // connect token -> {platform, settings}
};

// Adds each row first, because the id that add assigns is the key for the account's credentials.
// The order of the seeds matters: the rules and the inbox conversations refer to these accounts by
// number, for example 2 for the Instagram one.
void seedSocialAccounts(DemoCollection &accounts, SocialState &state)
{
    // The rows cover the cases a client has to cope with: counters sent as text (telegram), an
    // account with no status and no sync (tiktok), and accounts with a stored error
    // (viber_business, linkedin), which also makes their test and sync fail.
    const SocialAccountSeed seeds[] = {
        {"facebook", "Ararat Home Goods", "104882216650117", "https://facebook.com/ararathome", "company", "connected", true,
         4820, 12, 318, 0, nullptr, true,
         "You answer for Ararat Home Goods, a furniture shop in Yerevan. Be short and friendly, and reply in the customer's language."},
        {"instagram", "ararat.home", "17841405822304914", "https://instagram.com/ararat.home", "company", "connected", true,
         12650, 410, 742, 1, nullptr, true, "Answer questions about prices and delivery; offer a call for custom orders."},
        {"whatsapp", "Ararat Home Goods — sales", "113209874400231", nullptr, "company", "connected", true, 0, 0, 0, 0,
         nullptr, false, nullptr},
        {"telegram", "@ararat_home_bot", "6120458871", "https://t.me/ararat_home_bot", "company", "connected", true,
         "1310", 0, "96", 2, nullptr, false, nullptr},
        {"viber_business", "Ararat Home", "ararat-home", nullptr, "company", "error", true, 0, 0, 0, 5,
         "The BSP refused the API key (401 Unauthorized)", false, nullptr},
        {"tiktok", "ararat.home.goods", nullptr, "https://tiktok.com/@ararat.home.goods", "company", nullptr, false, 0, 0, 0,
         -1, nullptr, false, nullptr},
        {"youtube", "Ararat Home Goods TV", "UCq3v8XrB0mW9yDk2pLxA7Hg", "https://youtube.com/@ararathome", "company",
         "connected", true, 2240, 0, 58, 3, nullptr, false, nullptr},
        {"linkedin", "Lilit Sargsyan", "lilit-sargsyan-ararat", "https://linkedin.com/in/lilit-sargsyan-ararat", "user",
         "disconnected", false, 860, 540, 41, 30, "The access token expired on 2 November", false, nullptr},
    };
    for (const SocialAccountSeed &s : seeds) {
        Json a = Json::object();
        a["platform"] = s.platform;
        a["account_name"] = s.name;
        a["account_id"] = textOrNull(s.accountId);
        a["profile_url"] = textOrNull(s.profileUrl);
        a["owner_type"] = s.owner;
        a["connection_status"] = textOrNull(s.status);
        // The flags are stored as the numbers 1 and 0, not as JSON booleans, and the connect page
        // below writes them the same way.
        a["is_active"] = s.active ? 1 : 0;
        a["followers_count"] = s.followers;
        a["following_count"] = s.following;
        a["posts_count"] = s.posts;
        // Zero is a real value here and gives a date of today; a negative count gives null.
        a["last_sync_at"] = s.syncedDaysAgo >= 0 ? Json(daysAgo(s.syncedDaysAgo, 9)) : Json();
        a["last_error_message"] = textOrNull(s.lastError);
        a["ai_enabled"] = s.ai ? 1 : 0;
        a["ai_system_prompt"] = textOrNull(s.prompt);
        a["auto_create_lead"] = 1;
        a["created_at"] = daysAgo(120, 10);
        const qint64 id = models::asInt(accounts.add(a)["id"]);

        // Starts as an empty object rather than null, so a platform with no branch below, such as
        // tiktok, still gets a well-formed entry without any members.
        Json c = Json::object();
        const QString platform = QString::fromLatin1(s.platform);
        if (platform == u"facebook") {
            c["api_key"] = kDemoFacebookAppId;
            c["webhook_secret"] = "ararat_verify_2041";
            c["webhook_url"] = nullptr;
        } else if (platform == u"instagram") {
            c["api_key"] = kDemoFacebookAppId;
            c["access_token"] = "IGQWRPa1ZAdemoTokenArarat9q";
            c["page_id"] = "17841405822304914";
            c["business_account_id"] = "104882216650117";
        } else if (platform == u"whatsapp") {
            c["access_token"] = "EAAGdemoWhatsAppToken77";
            c["phone_number_id"] = "113209874400231";
            c["business_account_id"] = "209887412203344";
            c["webhook_url"] = "https://hooks.ararat-home.am/whatsapp";
            c["webhook_secret"] = "ararat_wa_verify";
        } else if (platform == u"telegram") {
            c["bot_token"] = "6120458871:AAE-demoAraratHomeBotToken";
        } else if (platform == u"viber_business") {
            c["api_key"] = "bsp_live_4f2a9c";
            c["access_token"] = "AraratHome";
            // The service keeps this setting as JSON text.
            c["extra_config"] = "{\"base_url\": \"https://api.bsp-example.am/viber/v1\"}";
        } else if (platform == u"youtube") {
            c["api_key"] = "AIzaSyDemoAraratHomeKey";
            c["page_id"] = "UCq3v8XrB0mW9yDk2pLxA7Hg";
        } else if (platform == u"linkedin") {
            c["api_key"] = "78lbdemo3x2k";
        }
        state.credentials.insert(id, c);
    }
}

// The account number is stored directly as social_account_id, so it has to equal the id the
// account received when it was seeded. Reordering the account seeds would move these rules to
// other accounts.
struct SocialRuleSeed {
    int account;   // index of the account in the seeds, from 1
    const char *name;
    const char *instructions;
    bool active;
};

void seedSocialRules(DemoCollection &rules)
{
    const SocialRuleSeed seeds[] = {
        {1, "Answer delivery questions", "When someone asks about delivery, say that Yerevan delivery is free above 150,000 AMD and takes 1 to 3 days.", true},
        {1, "Create a lead for custom orders", "If the customer asks for a custom size or fabric, create a lead with the request and assign it to Lilit.", true},
        {1, "Tag wholesale buyers", "If the message mentions a hotel, office or more than ten pieces, add the tag Wholesale.", false},
        {2, "Send the product card", "When a customer asks about a product seen in a post, send the product's card with its price.", true},
        {2, "Urgent task for complaints", "If the customer complains about a delivery, create an urgent task for the manager to call back today.", true},
        {3, "Summarise the conversation", "Write a short AI summary of each conversation, stressing the products and the budget mentioned.", true},
    };
    for (const SocialRuleSeed &s : seeds) {
        Json r = Json::object();
        r["social_account_id"] = s.account;
        r["name"] = s.name;
        r["description"] = nullptr;
        r["instructions"] = s.instructions;
        r["is_active"] = s.active ? 1 : 0;
        // Spreads the dates by account: rules of account 1 are 39 days old, those of account 3 are
        // 37 days old.
        r["created_at"] = daysAgo(40 - s.account, 12);
        rules.add(r);
    }
}

// Keeps the credential members of a body apart from the row.
void writeSocialAccount(Json &row, const DemoRequest &r, bool creating, SocialState &state)
{
    // The row must already carry its id when this hook runs, on creation too, because the
    // credentials are filed under it.
    const qint64 id = models::asInt(row["id"]);
    // operator[] inserts a null value for an id not seen before, which the next step turns into an
    // object. The reference stays valid because nothing else touches the hash in this function.
    Json &creds = state.credentials[id];
    if (!creds.is_object())
        creds = Json::object();
    // The is_object test guards it.key(), which throws for anything but an object. With another
    // kind of body the loop is skipped and no field is copied.
    for (auto it = r.body.begin(); r.body.is_object() && it != r.body.end(); ++it) {
        const std::string &key = it.key();
        bool credential = false;
        // Compares the text of the key with each listed name. For {"account_name": "X", "api_key":
        // "k"} the first member goes to the row and the second to the credentials, so the account
        // list does not carry the key.
        for (const char *k : kSocialCredentialKeys)
            credential = credential || key == k;
        // The id cannot be changed through a body, and base_url is dropped: it reaches neither the
        // row nor the credentials.
        if (key == "id" || key == "base_url")
            continue;
        // Only members present in the body are written, so an update that leaves out a credential
        // keeps the stored one, while an explicit null replaces it.
        if (credential)
            creds[key] = it.value();
        else
            row[key] = it.value();
    }
    // Runs after the copy loop so that these values win over the body: a new account sent with
    // posts_count 5 still starts at 0 and connected.
    if (creating) {
        row["connection_status"] = "connected";
        row["created_at"] = nowText();
        for (const char *key : {"following_count", "posts_count"})
            row[key] = 0;
    }
}

// Both texts are escaped here, so callers pass plain text. The result is UTF-8, which the meta tag
// and the content type given by the callers both announce.
QByteArray socialConnectPage(const QString &title, const QString &text)
{
    return (QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>") + title.toHtmlEscaped()
            + QStringLiteral("</title></head><body style=\"font-family: sans-serif; margin: 48px;\"><h2>")
            + title.toHtmlEscaped() + QStringLiteral("</h2><p>") + text.toHtmlEscaped()
            + QStringLiteral("</p></body></html>"))
        .toUtf8();
}

} // namespace

// Sets up the two collections with their hooks and seeds, then the routes that go beyond plain
// list editing. Handlers keep a reference to the accounts collection even after another one is
// created for the rules, so collections must stay at a fixed address in the server. The shared
// state lives as long as some hook or handler holds it.
void registerSocialAccountsRoutes(DemoServer &server)
{
    auto state = std::make_shared<SocialState>();
    DemoCollection &accounts =
        server.collection(QStringLiteral("/social-accounts"), QString(), QStringLiteral("Social account"));
    accounts.paged = false;
    accounts.label = QStringLiteral("social accounts");
    // Only the three writing verbs get a required right here. The credentials route below tests
    // the same right by itself, as it is not one of the collection's verbs.
    for (const DemoVerb verb : {DemoVerb::Create, DemoVerb::Update, DemoVerb::Delete})
        accounts.rights[verb] = QStringLiteral("integrations.manage");
    accounts.write = [state](Json &row, const DemoRequest &r, bool creating) { writeSocialAccount(row, r, creating, *state); };
    // Drops the credentials together with the row, so they do not stay behind under an id that no
    // longer has an account.
    accounts.onDelete = [state](Json &row, const DemoRequest &) { state->credentials.remove(models::asInt(row["id"])); };
    seedSocialAccounts(accounts, *state);
    // The service tells the company when an account lost its connection; the
    // notification leads to the accounts page.
    if (DemoCollection *notifications = server.findCollection(QStringLiteral("/notifications"))) {
        // This row is added only if the notifications collection already exists at this point, so
        // its registration has to come first.
        Json n = Json::object();
        n["type"] = "system";
        n["title"] = "LinkedIn account disconnected";
        n["message"] = "The access token of Lilit Sargsyan's LinkedIn account expired. Connect it again on the social accounts page.";
        n["action_url"] = "/#social-accounts";
        // A real boolean, unlike the 1 and 0 flags of the accounts: the bootstrap reads this
        // member as a boolean when it counts unread notifications.
        n["is_read"] = false;
        // The time is 35 minutes before start-up, in UTC.
        n["created_at"] = QDateTime::currentDateTimeUtc().addSecs(-35 * 60).toString(Qt::ISODate);
        notifications->add(n);
    }

    DemoCollection &rules =
        server.collection(QStringLiteral("/social-accounts/rules"), QString(), QStringLiteral("Rule"));
    rules.paged = false;
    rules.keep = [](const Json &row, const DemoRequest &r) { return matches(row, "social_account_id", r.queryText("account_id")); };
    // Returning nullopt lets the request go on. An update is held to the same rule as a creation,
    // so a body that only switches is_active gets 422 unless it also carries the name and the
    // instructions. Text made of spaces counts as empty.
    rules.refuse = [](const DemoRequest &r, DemoVerb verb, const Json *) -> std::optional<DemoReply> {
        if (verb != DemoVerb::Create && verb != DemoVerb::Update)
            return std::nullopt;
        if (textOf(r.body, "name").trimmed().isEmpty() || textOf(r.body, "instructions").trimmed().isEmpty())
            return DemoReply::fail(422, QStringLiteral("Name and instructions are required"));
        return std::nullopt;
    };
    seedSocialRules(rules);

    server.route(QStringLiteral("GET"), QStringLiteral("/social-accounts/(\\d+)/credentials"), [&accounts, state](const DemoRequest &r) {
        // The right is checked before the account is looked up, so a caller without it gets 403
        // whether or not the id exists.
        if (!r.allows(QStringLiteral("integrations.manage")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to view credentials"));
        if (!accounts.find(r.capturedId()))
            return DemoReply::fail(404, QStringLiteral("Social account not found"));
        // An account without an entry yields an empty object, so the client gets an object in
        // every case.
        const Json creds = state->credentials.value(r.capturedId(), Json::object());
        return DemoReply::ok(creds.is_object() ? creds : Json::object());
    });
    // Registers two routes with one handler body. The choice is captured by value as a bool, so
    // each handler keeps its own setting after the loop has moved on.
    for (const char *verb : {"test", "sync"}) {
        const bool sync = QLatin1String(verb) == u"sync";
        server.route(QStringLiteral("POST"), QStringLiteral("/social-accounts/(\\d+)/") + QLatin1String(verb),
                     [&accounts, sync](const DemoRequest &r) {
                         Json *row = accounts.find(r.capturedId());
                         if (!row)
                             return DemoReply::fail(404, QStringLiteral("Social account not found"));
                         // The stored error decides the outcome: the viber_business seed answers
                         // 502 with its own message to both test and sync. The return comes before
                         // last_sync_at is written, so a failed sync leaves the old time in place.
                         if (!textOf(*row, "last_error_message").isEmpty())
                             return DemoReply::fail(502, textOf(*row, "last_error_message"));
                         Json reply = Json::object();
                         if (sync) {
                             (*row)["last_sync_at"] = nowText();
                             reply["message"] = r.worded(
                                 QStringLiteral("Համաժամեցված է. պրոֆիլը, հետևորդները և վերջին գրառումները թարմ են"),
                                 QStringLiteral("Synchronised: profile, followers and the latest posts are up to date"));
                         } else {
                             // The account name is filled in after the language is chosen, so both
                             // wordings need the %1 placeholder.
                             reply["message"] = r.worded(QStringLiteral("Կապն աշխատում է. %1-ը պատասխանեց"),
                                                         QStringLiteral("Connection works: %1 answered"))
                                                    .arg(textOf(*row, "account_name"));
                         }
                         return DemoReply::okWith(reply);
                     });
    }
    server.route(QStringLiteral("POST"), QStringLiteral("/social-accounts/(\\d+)/facebook/sync-comments"), [](const DemoRequest &r) {
        Json data = Json::object();
        // At most 25 posts are reported: a posts_limit of 10 gives 10, a limit of 100 gives 25.
        // The other figures are fixed, and the account id in the address is not looked up.
        data["posts_scanned"] = std::min<qint64>(25, models::asInt(models::member(r.body, "posts_limit")));
        data["comments_created"] = 7;
        data["comments_updated"] = 3;
        data["replies_matched"] = 2;
        data["errors"] = Json::array({"Post 104882216650117_88 was deleted on the page"});
        return DemoReply::ok(data);
    });
    server.route(QStringLiteral("POST"), QStringLiteral("/social-accounts/(\\d+)/facebook/sync-full"), [&accounts](const DemoRequest &r) {
        // Unlike the plain sync above, this route does not consult last_error_message; it fails
        // only for an unknown id. The counters are passed on as the row holds them, so they may be
        // texts.
        Json *row = accounts.find(r.capturedId());
        if (!row)
            return DemoReply::fail(404, QStringLiteral("Social account not found"));
        (*row)["last_sync_at"] = nowText();
        Json page = Json::object();
        page["name"] = (*row)["account_name"];
        page["followers"] = (*row)["followers_count"];
        Json data = Json::object();
        data["page"] = page;
        data["posts_count"] = (*row)["posts_count"];
        data["conversations_count"] = 64;
        data["webhook_subscribed"] = true;
        data["errors"] = Json::array();
        Json reply = Json::object();
        reply["message"] = r.worded(QStringLiteral("Էջը, նրա գրառումներն ու զրույցները կրկին կարդացվեցին"),
                                    QStringLiteral("The page, its posts and its conversations were read again"));
        // The data goes in by hand because the reply also carries a message next to it; hence
        // okWith with a whole envelope instead of ok.
        reply["data"] = data;
        return DemoReply::okWith(reply);
    });

    server.route(QStringLiteral("GET"), QStringLiteral("/social-accounts/facebook/fb-config"), [](const DemoRequest &) {
        Json data = Json::object();
        data["enabled"] = true;
        data["app_id"] = kDemoFacebookAppId;
        return DemoReply::ok(data);
    });
    server.route(QStringLiteral("GET"), QStringLiteral("/social-accounts/whatsapp/es-config"), [](const DemoRequest &) {
        Json data = Json::object();
        data["enabled"] = true;
        data["coexistence_enabled"] = true;
        return DemoReply::ok(data);
    });
    server.route(QStringLiteral("GET"), QStringLiteral("/social-accounts/instagram/login-config"), [](const DemoRequest &) {
        Json data = Json::object();
        data["available"] = false;
        return DemoReply::ok(data);
    });

    // The auth address leads to a demo page that stands for the platform's consent screen.
    server.route(QStringLiteral("POST"), QStringLiteral("/social-accounts/facebook/auth-url"), [state](const DemoRequest &r) {
        // The prefix test accepts both http and https. The value should come without a trailing
        // slash, since the path appended below begins with one.
        const QString origin = textOf(r.body, "base_url");
        if (!origin.startsWith(u"http"))
            return DemoReply::fail(422, QStringLiteral("base_url is required"));
        // Id128 gives 32 lowercase hexadecimal digits without braces or hyphens, which is what the
        // page's address pattern accepts. The usual UUID form would not match it.
        const QString token = QUuid::createUuid().toString(QUuid::Id128);
        Json pending = Json::object();
        // Anything other than "instagram" is treated as facebook, so the page only has to handle
        // two platforms.
        pending["platform"] = textOf(r.body, "platform") == u"instagram" ? "instagram" : "facebook";
        // The settings wait here because the account row does not exist yet; the page copies them
        // into it when it is opened.
        pending["settings"] = models::member(r.body, "settings");
        state->pendingConnects.insert(token, pending);
        Json data = Json::object();
        // The explicit QString matters when string concatenation yields a builder object instead
        // of a QString: the JSON member needs the finished text.
        data["auth_url"] = QString(origin + QStringLiteral("/demo/social-connect/") + token);
        return DemoReply::ok(data);
    });
    server.file(QStringLiteral("/demo/social-connect/([0-9a-f]+)"), [&accounts, state](const DemoRequest &r) {
        const QString token = r.match.captured(1);
        // Covers both an unknown token and one that has been used. The reply is a readable page
        // rather than a JSON error because a browser shows it.
        if (!state->pendingConnects.contains(token))
            return DemoReply::raw(socialConnectPage(QStringLiteral("Link expired"),
                                              QStringLiteral("Start the connection again from the app.")),
                                  "text/html; charset=utf-8");
        // Taking the entry out makes the link work once: reloading the page shows "Link expired"
        // instead of adding a second account.
        const Json pending = state->pendingConnects.take(token);
        const Json &settings = models::member(pending, "settings");
        const bool instagram = textOf(pending, "platform") == u"instagram";
        Json a = Json::object();
        a["platform"] = instagram ? "instagram" : "facebook";
        a["account_name"] = instagram ? "ararat.home.outlet" : "Ararat Home Outlet";
        a["account_id"] = instagram ? "17841400917736652" : "110293384455102";
        a["profile_url"] = instagram ? "https://instagram.com/ararat.home.outlet" : "https://facebook.com/ararathomeoutlet";
        // Only "user" is kept as sent; any other owner becomes "company".
        a["owner_type"] = textOf(settings, "owner_type") == u"user" ? "user" : "company";
        a["connection_status"] = "connected";
        // The flags from the settings are turned into 1 or 0, so the row has the same form as the
        // seeded ones.
        a["is_active"] = models::asBool(models::member(settings, "is_active")) ? 1 : 0;
        a["followers_count"] = instagram ? 930 : 1475;
        a["following_count"] = 0;
        a["posts_count"] = instagram ? 88 : 142;
        a["last_sync_at"] = nowText();
        a["last_error_message"] = nullptr;
        a["ai_enabled"] = models::asBool(models::member(settings, "ai_enabled")) ? 1 : 0;
        a["ai_system_prompt"] = models::member(settings, "ai_system_prompt");
        a["auto_create_lead"] = models::asBool(models::member(settings, "auto_create_lead")) ? 1 : 0;
        a["created_at"] = nowText();
        // As with the seeds, the row is added first to learn its id, and the credentials follow
        // under that id. From here on a client polling the list sees the new account.
        const qint64 id = models::asInt(accounts.add(a)["id"]);
        Json creds = Json::object();
        creds["api_key"] = kDemoFacebookAppId;
        creds["webhook_url"] = nullptr;
        state->credentials.insert(id, creds);
        return DemoReply::raw(socialConnectPage(QStringLiteral("Account connected"),
                                          QStringLiteral("The page is connected to Ararat Home Goods. You can go back to the app.")),
                              "text/html; charset=utf-8");
    });
}

// Signing in and out, the bootstrap, the partner binding and the company data
// the shell reads at start-up.
#include "demo_server.h"
#include "demo_collection.h"
#include "demo_seed.h"

namespace {

// Login and token renewal both answer through this helper, so a client reads either reply the same
// way. The pair is ordered: first the token, then the refresh token.
DemoReply tokensReply(const std::pair<QString, QString> &tokens)
{
    Json envelope = Json::object();
    envelope["token"] = tokens.first;
    envelope["refreshToken"] = tokens.second;
    return DemoReply::okWith(envelope);
}

} // namespace

// The handlers keep a reference to the server's data, which must therefore outlive them. Logout
// and the bootstrap rely on the caller's own r.token and r.user; both are registered without the
// trailing true.
void registerSessionRoutes(DemoServer &server)
{
    DemoData &data = server.data();
    using namespace demo_method;

    server.route(POST, QStringLiteral("/auth/login"), [&data](const DemoRequest &r) {
        const DemoUser *user = data.userByEmail(textOf(r.body, "email"));
        // An unknown address and a wrong password give the same 401 text, so the reply does not
        // tell which of the two failed.
        if (!user || user->password != textOf(r.body, "password"))
            return DemoReply::fail(401, QStringLiteral("Invalid email or password"));
        return tokensReply(data.issueTokens(user->id));
    }, true);

    server.route(POST, QStringLiteral("/auth/refresh-token"), [&data](const DemoRequest &r) {
        const auto tokens = data.renew(textOf(r.body, "refreshToken"));
        // An empty first token is how renew reports a refusal; the second one is not looked at.
        if (tokens.first.isEmpty())
            return DemoReply::fail(401, QStringLiteral("Refresh token expired"));
        return tokensReply(tokens);
    }, true);

    server.route(POST, QStringLiteral("/auth/logout"), [&data](const DemoRequest &r) {
        data.revoke(r.token);
        return DemoReply::ok();
    });

    server.route(POST, QStringLiteral("/auth/forgot-password"), [](const DemoRequest &) {
        return DemoReply::ok();
    }, true);

    server.route(POST, QStringLiteral("/register/send-otp"), [](const DemoRequest &r) {
        // No code is generated or stored here. The number in these texts must equal the literal
        // that /register/verify compares with. A channel other than "email" gets the SMS wording.
        Json envelope = Json::object();
        envelope["verificationId"] = 1;
        envelope["message"] = textOf(r.body, "channel") == u"email"
            ? r.worded(QStringLiteral("Կոդն ուղարկվեց ձեր էլ. փոստին։ Դեմոյի կոդն է 123456։"),
                       QStringLiteral("We sent a code to your e-mail. The demo code is 123456."))
            : r.worded(QStringLiteral("Կոդն ուղարկվեց SMS-ով։ Դեմոյի կոդն է 123456։"),
                       QStringLiteral("We sent a code by SMS. The demo code is 123456."));
        return DemoReply::okWith(envelope);
    }, true);

    server.route(POST, QStringLiteral("/register/verify"), [&data](const DemoRequest &r) {
        if (textOf(r.body, "otp") != u"123456")
            return DemoReply::fail(400, QStringLiteral("Wrong code"));
        const QString email = textOf(r.body, "email");
        if (data.userByEmail(email))
            return DemoReply::fail(409, QStringLiteral("This e-mail is already registered"));
        // The id is the list size plus one, so with 3 users the next gets 4. That stays unique
        // while ids run from 1 and no user is removed.
        data.users.append({qint64(data.users.size() + 1), email, textOf(r.body, "password"),
                           textOf(r.body, "first_name"), textOf(r.body, "last_name"), QStringLiteral("author"),
                           QStringLiteral("Owner"), {}});
        return DemoReply::ok();
    }, true);

    server.route(GET, QStringLiteral("/app/ping"), [](const DemoRequest &) {
        Json envelope = Json::object();
        envelope["api_version"] = "1.0-demo";
        return DemoReply::okWith(envelope);
    }, true);

    server.route(GET, QStringLiteral("/app/bootstrap"), [&data, &server](const DemoRequest &r) {
        Json bootstrap = data.bootstrapFor(*r.user);
        // The bell's first count: the unread notifications the list will show.
        if (const DemoCollection *notifications = server.findCollection(QStringLiteral("/notifications"))) {
            // A row without is_read counts as unread. A present value must be a JSON boolean,
            // because value() throws on another type.
            const DemoCollection::Rows unread =
                notifications->where([](const Json &n) { return !n.value("is_read", false); });
            bootstrap["counters"]["unread_notifications"] = unread.size();
        }
        return DemoReply::ok(bootstrap);
    });

    // Both partner addresses share this handler, so they check the key and build the envelope
    // identically.
    const auto partnerReply = [&data](const DemoRequest &r) {
        if (textOf(r.body, "access_key") != data.partnerAccessKey)
            return DemoReply::fail(403, QStringLiteral("Invalid access key"), QStringLiteral("invalid_access_key"));
        Json envelope = Json::object();
        envelope["partner"] = data.partner;
        return DemoReply::okWith(envelope);
    };
    server.route(POST, QStringLiteral("/partner/resolve-key"), partnerReply, true);
    server.route(POST, QStringLiteral("/partner/branding"), partnerReply, true);
}

/*
 * Drives AppState through start-up, sign-in, sign-out and its menu, translation, branding and
 * theme changes, against a scripted fake server and fake platform services. Before each case
 * init() installs a new server, credential store and service recorder and empties the process-wide
 * settings, so that no case sees what an earlier one left there. A case first stores a token or
 * scripts replies, then starts or calls the AppState, and at the end compares its status, its
 * signals, the stored entries and the requests the server recorded. Start-up and sign-in launch
 * refreshes that run on after the call returns, so checks on their results first wait through the
 * reply tracker.
 */
#include "await.h"
#include "fake_server.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "config/flavor.h"
#include "i18n/i18n.h"
#include "state/app_state.h"
#include "utils/credential_store.h"
#include "utils/key_value_store.h"

#include <QSignalSpy>

using namespace test::verbs;

namespace {

const QString kBootstrap = test::kBootstrapPath;
const QString kMenu = QStringLiteral("/api/v1/custom-forms/menu");
const QString kTranslations = QStringLiteral("/api/v1/company/translations/runtime");
const QString kLogin = QStringLiteral("/api/v1/auth/login");
const QString kResolve = QStringLiteral("/api/v1/partner/resolve-key");
const QString kBranding = QStringLiteral("/api/v1/partner/branding");

// Records what AppState asks of the platform instead of doing it, so a case can check how often
// icons were loaded, refreshed or cleared, which theme was applied and which pictures were
// evicted.
class FakeServices final : public AppStateServices
{
public:
    QStringList applied;
    int cachedIconLoads = 0;
    int iconRefreshes = 0;
    int iconClears = 0;
    // The answer refreshNavIcons() gives. No case sets it, so the icon refresh here reports that
    // nothing changed.
    bool iconsChange = false;
    QStringList evicted;

    QString applyTheme(const QString &name) override
    {
        // An unknown name falls back to light: "sepia" is both recorded and returned as "light".
        // The caller has to use the returned name, not the one it passed in, to know which theme
        // is active.
        static const QStringList known = {QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("ocean")};
        const QString normalised = known.contains(name) ? name : QStringLiteral("light");
        applied.append(normalised);
        return normalised;
    }
    void loadCachedNavIcons() override { ++cachedIconLoads; }
    QCoro::Task<bool> refreshNavIcons() override
    {
        // A QCoro task runs at once up to its first suspension, and there is none here, so the
        // count is already raised when the call returns.
        ++iconRefreshes;
        co_return iconsChange;
    }
    void clearNavIcons() override { ++iconClears; }
    void evictImage(const QString &url) override { evicted.append(url); }
};

// Only the id, name and sort order vary, so two menus built with the same arguments are equal, and
// changing the last argument alone gives a menu that differs in just that field.
Json menuItem(int id, const char *name, int sortOrder)
{
    Json item = Json::object();
    item["id"] = id;
    item["name"] = name;
    item["icon"] = "fa-box";
    item["color"] = nullptr;
    item["menu_parent"] = "company";
    item["sort_order"] = sortOrder;
    return item;
}

// A zero code leaves the field out altogether. Callers that need a text code add it to the
// returned object themselves.
Json failure(const char *error, int code = 0)
{
    Json reply = Json::object();
    reply["success"] = false;
    reply["error"] = error;
    if (code)
        reply["code"] = code;
    return reply;
}

// The partner object sits beside "success" at the top level, not inside an envelope. Its id is the
// number 42, which the client is later expected to hold as the text "42".
Json partnerReply(const char *name, const char *logo, const char *color)
{
    Json partner = Json::object();
    partner["id"] = 42;
    partner["partner_name"] = name;
    partner["logo_url"] = logo;
    partner["brand_primary_color"] = color;
    partner["support_email"] = "help@partner.am";
    Json reply = Json::object();
    reply["success"] = true;
    reply["partner"] = partner;
    return reply;
}

MemoryCredentialStore *freshCredentials()
{
    auto store = std::make_unique<MemoryCredentialStore>();
    // The pointer has to be read before the move, which leaves the unique_ptr empty. The caller
    // gets a view without ownership, usable only while this store stays installed.
    MemoryCredentialStore *raw = store.get();
    CredentialStore::setInstance(std::move(store));
    return raw;
}

} // namespace

// Holds the per-case environment. QtTest calls init() and cleanup() around each test slot and
// around each row of a data-driven one, so rows are as independent of each other as whole cases.
class TestAppState : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::FakeServer> server;
    // Not owned: it points into the store handed to CredentialStore and is replaced for every
    // case.
    MemoryCredentialStore *credentials = nullptr;
    // AppState objects get the address of this member. init() therefore resets it by assignment,
    // which clears the records but keeps the address.
    FakeServices services;
    L10n *l10n = nullptr;
    std::unique_ptr<test::RepliesTaken> taken;   // the replies of this case

    // The key is built for the flavor active at the moment of the call, so a case that switches
    // the flavor must do so before storing a token. Waiting for the write ensures that the token
    // is there when init() looks for it.
    void storeToken(const QString &token)
    {
        test::await(credentials->write(FlavorConfig::storageKey(QStringLiteral("kelo_token")), token));
    }

    // Runs init() and then waits until the refreshes it started have ended, so replies must be
    // scripted beforehand. Trouble is only logged, and the case goes on to its own checks. Cases
    // that count the signals of the start itself can't use this, because their spy must be
    // connected before init().
    std::unique_ptr<AppState> startedState()
    {
        auto state = std::make_unique<AppState>(&services);
        const auto r = test::await(state->init());
        if (!r.ok())
            qWarning() << r.failure();
        if (!taken->waitForIdle())   // the background refreshes are in
            qWarning("the background refreshes did not end");
        return state;
    }

private Q_SLOTS:
    // One L10n serves all cases, with this object as its QObject parent. The company overrides are
    // static state, so init() has to empty them separately.
    void initTestCase() { l10n = new L10n(this); }

    void init()
    {
        FlavorConfig::flavor = AppFlavor::global;
        server = std::make_unique<test::FakeServer>();
        taken = std::make_unique<test::RepliesTaken>();
        qputenv("KELO_API_URL", server->origin().toUtf8());
        // The client is a single instance that outlives the case. Without the new address it would
        // go on calling the server of the previous case, which was destroyed when the new one was
        // assigned.
        ApiClient::instance().setBaseUrl(server->origin());
        credentials = freshCredentials();
        services = FakeServices();
        auto &store = KeyValueStore::instance();
        // A cached menu, theme name or partner binding left by an earlier case would otherwise be
        // picked up as if this case had stored it.
        for (const QString &k : store.allKeys())
            store.remove(k);
        // The text overrides and the brand name belong to the process, not to an AppState, so
        // destroying the state of the last case does not reset them.
        L10n::applyCompanyOverrides({});
        i18n::setBrandOverride(std::nullopt);
    }

    // Runs even when a check has ended the case early, so the partner cases can switch the flavor
    // without restoring it themselves.
    void cleanup() { FlavorConfig::flavor = AppFlavor::global; }

    // Without a token the start asks the server for no bootstrap and notifies exactly once. The
    // cached icons are loaded all the same, although nobody is signed in.
    void startWithoutTokenSignsOut()
    {
        auto state = std::make_unique<AppState>(&services);
        QSignalSpy spy(state.get(), &AppState::changed);
        QVERIFY(test::await(state->init()).ok());
        QCOMPARE(state->status(), AuthStatus::signedOut);
        QCOMPARE(spy.count(), 1);
        QVERIFY(server->requestsTo(GET, kBootstrap).isEmpty());
        QCOMPARE(services.cachedIconLoads, 1);
    }

    // The rows separate a rejected session from a failed load. 401 and 403 drop the tokens and
    // sign out without an error text; a 500 or an unusable body keeps the tokens and signs in with
    // the error shown. An empty error column stands for no error.
    void startWithStoredSession_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<bool>("tokensKept");
        QTest::addColumn<QString>("error");
        QTest::newRow("loaded") << 200 << json::dump(test::envelope(test::bootstrapData(QStringLiteral("manager"), {})))
                                << int(AuthStatus::signedIn) << true << QString();
        QTest::newRow("401 clears tokens") << 401 << json::dump(failure("Unauthorized"))
                                           << int(AuthStatus::signedOut) << false << QString();
        QTest::newRow("403 clears tokens") << 403 << json::dump(failure("Forbidden"))
                                           << int(AuthStatus::signedOut) << false << QString();
        QTest::newRow("500 signs in with the error") << 500 << json::dump(failure("Database down"))
                                                     << int(AuthStatus::signedIn) << true << QStringLiteral("Database down");
        QTest::newRow("wrong shape does not hang") << 200 << json::dump(test::envelope(Json::array()))
                                                   << int(AuthStatus::signedIn) << true
                                                   << QStringLiteral("Invalid response from server");
        QTest::newRow("bootstrap without user does not hang") << 200 << json::dump(test::envelope(Json::object()))
                                                              << int(AuthStatus::signedIn) << true
                                                              << QStringLiteral("Invalid response from server");
    }
    void startWithStoredSession()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, expectedStatus);
        QFETCH(bool, tokensKept);
        QFETCH(QString, error);
        storeToken(QStringLiteral("tok-123456"));
        // The body goes out as raw bytes with its own status, so one path serves both good and
        // malformed rows.
        server->on(GET, kBootstrap, test::ScriptedReply::raw(body, status, "application/json"));

        auto state = startedState();
        QCOMPARE(int(state->status()), expectedStatus);
        QCOMPARE(state->error().value_or(QString()), error);
        QCOMPARE(credentials->entries().contains(QStringLiteral("kelo_token")), tokensKept);
        // Only the "loaded" row meets both conditions. 401 and 403 have no error but lose the
        // tokens, while the 500 and the two wrong shapes keep the tokens but carry an error.
        QCOMPARE(state->bootstrap().has_value(), error.isEmpty() && tokensKept);
        // Only a loaded bootstrap starts the company refreshes.
        const bool refreshed = !server->requestsTo(GET, kTranslations).isEmpty();
        // startedState() has waited for the background requests, so an empty list means that the
        // refresh was not started, not that it is still on its way.
        QCOMPARE(refreshed, state->bootstrap().has_value());
        QCOMPARE(services.iconRefreshes, state->bootstrap() ? 1 : 0);
    }

    void canFollowsRoleAndPermissions()
    {
        // This state has neither been started nor given a bootstrap, and it must deny rather than
        // allow.
        AppState empty(&services);
        QVERIFY(!empty.can(QStringLiteral("contacts.view")));

        storeToken(QStringLiteral("tok-123456"));
        server->onJson(GET, kBootstrap, test::envelope(test::bootstrapData(QStringLiteral("author"), {})));
        auto author = startedState();
        // The author role passes for a made-up permission even though the bootstrap lists none.
        QVERIFY(author->can(QStringLiteral("anything.at.all")));

        server->onJson(GET, kBootstrap, test::envelope(test::bootstrapData(QStringLiteral("manager"), {QStringLiteral("contacts.view")})));
        // The same object takes over the new role, so the author's unlimited rights end with this
        // refresh and need no new sign-in.
        QVERIFY(test::await(author->refreshBootstrap()).ok());
        QVERIFY(author->can(QStringLiteral("contacts.view")));
        // Names match as a whole: "contacts.view" grants neither its prefix "contacts" nor the
        // sibling "contacts.create".
        QVERIFY(!author->can(QStringLiteral("contacts")));
        QVERIFY(!author->can(QStringLiteral("contacts.create")));
    }

    void loginSignsInAndLoadsCompanyData()
    {
        Json reply = Json::object();
        reply["success"] = true;
        reply["token"] = "tok-abcdef";
        reply["refreshToken"] = "ref-abcdef";
        server->onJson(POST, kLogin, reply);
        // The custom-form permission matters here: a manager without one ends up with an empty
        // menu, whatever the menu endpoint returns.
        server->onJson(GET, kBootstrap, test::envelope(test::bootstrapData(QStringLiteral("manager"), {QStringLiteral("custom_forms.view")})));
        Json menu = Json::array();
        menu.push_back(menuItem(3, "Visits", 1));
        server->onJson(GET, kMenu, test::envelope(menu));

        auto state = startedState();
        // Connected after the start, so the signal of the signed-out start-up is not counted.
        QSignalSpy spy(state.get(), &AppState::changed);
        const auto r = test::await(state->login(QStringLiteral("ann@shop.am"), QStringLiteral("pw")));
        QVERIFY2(r.ok(), qPrintable(r.failure()));
        QVERIFY(taken->waitForIdle());   // the refreshes the sign-in started are in
        QCOMPARE(state->status(), AuthStatus::signedIn);
        QVERIFY(spy.count() >= 2);   // signed in, then the menu arrived
        QCOMPARE(state->customFormsMenu().size(), 1);
        // The start had no token and so no company refresh, which leaves the sign-in as the source
        // of this single request.
        QCOMPARE(server->requestsTo(GET, kTranslations).size(), 1);
    }

    // A half-finished sign-in leaves no tokens behind to sign in silently next time.
    void loginWithFailingBootstrapClearsTokens_data()
    {
        QTest::addColumn<QByteArray>("bootstrap");
        QTest::addColumn<int>("status");
        QTest::newRow("server error") << json::dump(failure("Boom")) << 500;
        QTest::newRow("wrong shape") << json::dump(test::envelope(Json::array())) << 200;
    }
    // The login itself succeeds and hands out a token; it is the bootstrap after it that fails. A
    // start with a stored token survives the same 500 and stays signed in, but a fresh login is
    // undone completely and reports an API error.
    void loginWithFailingBootstrapClearsTokens()
    {
        QFETCH(QByteArray, bootstrap);
        QFETCH(int, status);
        Json reply = Json::object();
        reply["success"] = true;
        reply["token"] = "tok-abcdef";
        server->onJson(POST, kLogin, reply);
        server->on(GET, kBootstrap, test::ScriptedReply::raw(bootstrap, status, "application/json"));

        auto state = startedState();
        const auto r = test::await(state->login(QStringLiteral("ann@shop.am"), QStringLiteral("pw")));
        QVERIFY(r.apiError);
        QCOMPARE(state->status(), AuthStatus::signedOut);
        // The token is held in two places, the running client and the credential store. Clearing
        // just one would leave a session usable now or at the next start.
        QVERIFY(!ApiClient::instance().hasSession());
        QVERIFY(credentials->entries().isEmpty());
    }

    void logoutForgetsTheCompany()
    {
        storeToken(QStringLiteral("tok-123456"));
        server->onJson(GET, kBootstrap, test::envelope(test::bootstrapData(QStringLiteral("author"), {})));
        Json menu = Json::array();
        menu.push_back(menuItem(3, "Visits", 1));
        server->onJson(GET, kMenu, test::envelope(menu));
        Json texts = Json::object();
        texts["common.save"] = "Keep";
        Json overrides = Json::object();
        overrides["hy"] = texts;
        Json data = Json::object();
        data["overrides"] = overrides;
        server->onJson(GET, kTranslations, test::envelope(data));
        // The server refuses the logout, yet the local sign-out below must complete and report
        // success.
        server->onJson(POST, QStringLiteral("/api/v1/auth/logout"), failure("already gone"));

        auto state = startedState();
        // Menu and overrides must be filled first, or finding them empty after the logout would
        // prove nothing.
        QCOMPARE(state->customFormsMenu().size(), 1);
        QVERIFY(!L10n::companyOverrides().isEmpty());
        QSignalSpy cleared(state.get(), &AppState::sessionCleared);

        QVERIFY(test::await(state->logout()).ok());
        QCOMPARE(state->status(), AuthStatus::signedOut);
        QVERIFY(!state->bootstrap());
        QVERIFY(state->customFormsMenu().isEmpty());
        QVERIFY(L10n::companyOverrides().isEmpty());
        // The stored menu goes as well, or the next user of this device would start with this
        // company's forms. Losing only the permission leaves it in place.
        QVERIFY(!KeyValueStore::instance().contains(AppState::customFormsNavKey()));
        QCOMPARE(services.iconClears, 1);
        QCOMPARE(cleared.count(), 1);
        QVERIFY(credentials->entries().isEmpty());
    }

    void formMenuRefreshNotifiesOnlyOnChange()
    {
        Json menu = Json::array();
        menu.push_back(menuItem(3, "Visits", 1));
        menu.push_back(menuItem(4, "Repairs", 2));
        // The cache gets the same entries the server will send, so the background refresh finds
        // nothing new.
        KeyValueStore::instance().setString(AppState::customFormsNavKey(), QString::fromUtf8(json::dump(menu)));
        storeToken(QStringLiteral("tok-123456"));
        server->onJson(GET, kBootstrap, test::envelope(test::bootstrapData(QStringLiteral("manager"), {QStringLiteral("custom_forms.manage")})));
        server->onJson(GET, kMenu, test::envelope(menu));

        auto state = std::make_unique<AppState>(&services);
        // The spy precedes init() so that it also catches the start-up signal, the one expected
        // below.
        QSignalSpy spy(state.get(), &AppState::changed);
        QVERIFY(test::await(state->init()).ok());
        QCOMPARE(state->customFormsMenu().size(), 2);   // from the cache at once
        // Without this wait the count could be read before the menu reply arrived, and would say
        // nothing about it.
        QVERIFY(taken->waitFor(GET, kMenu, 1));
        QCOMPARE(spy.count(), 1);   // the start-up only: the same entries do not notify
        // With the stored copy gone but the entries in memory unchanged, the next refresh shows
        // that writing the cache does not depend on a change, while the signal does.
        KeyValueStore::instance().remove(AppState::customFormsNavKey());
        QVERIFY(test::await(state->refreshCustomFormsMenu()).ok());
        QVERIFY(KeyValueStore::instance().contains(AppState::customFormsNavKey()));   // cache rewritten anyway
        QCOMPARE(spy.count(), 1);

        Json reordered = Json::array();
        // Only the sort order of the first entry moves, from 1 to 5; ids, names and count stay the
        // same. That alone must count as a change.
        reordered.push_back(menuItem(3, "Visits", 5));
        reordered.push_back(menuItem(4, "Repairs", 2));
        server->onJson(GET, kMenu, test::envelope(reordered));
        QVERIFY(test::await(state->refreshCustomFormsMenu()).ok());
        QCOMPARE(spy.count(), 2);
        // The list keeps the order of the reply: the first entry stays in front with 5, although
        // the second has 2.
        QCOMPARE(state->customFormsMenu().first().sortOrder, 5);

        // Without any custom-form permission the menu empties; the cache stays.
        server->onJson(GET, kBootstrap, test::envelope(test::bootstrapData(QStringLiteral("manager"), {})));
        QVERIFY(test::await(state->refreshBootstrap()).ok());
        QVERIFY(taken->waitForIdle());
        QVERIFY(state->customFormsMenu().isEmpty());
        QVERIFY(KeyValueStore::instance().contains(AppState::customFormsNavKey()));
    }

    void translationsWithoutOverridesClearThem()
    {
        LanguageTextMap overrides;
        // Keyed by language first and then by text key.
        overrides[QStringLiteral("ru")][QStringLiteral("common.save")] = QStringLiteral("Записать");
        L10n::applyCompanyOverrides(overrides);
        server->onJson(GET, kTranslations, test::envelope(Json::object()));
        AppState state(&services);
        QVERIFY(test::await(state.refreshAppTranslations()).ok());
        QVERIFY(L10n::companyOverrides().isEmpty());

        // A failed request changes nothing.
        L10n::applyCompanyOverrides(overrides);
        server->onJson(GET, kTranslations, failure("nope"), 500);
        // The refresh handles the error itself and ends normally, so ok() holds for the 500 too;
        // only the untouched overrides tell the two outcomes apart.
        QVERIFY(test::await(state.refreshAppTranslations()).ok());
        QCOMPARE(L10n::companyOverrides(), overrides);
    }

    // Status 0 means that no request may be made: nothing is scripted, and the test expects an
    // empty request list. The blank key is refused locally in this way.
    void resolveAccessKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("resolved");
        QTest::addColumn<QString>("error");
        QTest::newRow("blank key, no call") << "   " << QByteArray() << 0 << false << "Access key is required";
        QTest::newRow("no partner") << "KEY-1" << json::dump(test::envelope(Json::object())) << 200 << false
                                    << "Invalid response from server";
        QTest::newRow("partner not an object") << "KEY-1" << QByteArray(R"({"success":true,"partner":"x"})") << 200
                                               << false << "Invalid response from server";
        QTest::newRow("server refuses") << "KEY-1" << json::dump(failure("Unknown key")) << 404 << false << "Unknown key";
        // The spaces around the key are deliberate: " KEY-1 " must be sent and stored as "KEY-1".
        QTest::newRow("resolved") << " KEY-1 " << json::dump(partnerReply("Acme", "https://cdn/a.png", "#112233"))
                                  << 200 << true << "";
    }
    void resolveAccessKey()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(bool, resolved);
        QFETCH(QString, error);
        // The flavor comes before the AppState, since an access key is needed in the partner
        // flavor but not in the global one.
        FlavorConfig::flavor = AppFlavor::partner;
        if (status)
            server->on(POST, kResolve, test::ScriptedReply::raw(reply, status, "application/json"));
        AppState state(&services);
        QVERIFY(state.needsAccessKey());
        const auto r = test::await(state.resolveAccessKey(key));
        // A refused key is an ordinary result, not a failed call: ok() is true, the value is false
        // and the reason is in error().
        QVERIFY2(r.ok(), qPrintable(r.failure()));
        QCOMPARE(*r.value, resolved);
        QCOMPARE(state.error().value_or(QString()), error);
        QCOMPARE(server->requestsTo(POST, kResolve).size(), status ? 1 : 0);
        if (!resolved)
            return;
        QCOMPARE(server->requestsTo(POST, kResolve).first().json->value("access_key", ""), "KEY-1");
        QVERIFY(!state.needsAccessKey());
        // The reply carries the number 42; the client keeps it as text.
        QCOMPARE(ApiClient::instance().partnerId(), std::optional<QString>(QStringLiteral("42")));
        QCOMPARE(i18n::brandOverride(), std::optional<QString>(QStringLiteral("Acme")));
        // The key is a credential; the binding itself is a preference.
        QCOMPARE(credentials->entries().value(QStringLiteral("partner_kelo_access_key")), QStringLiteral("KEY-1"));
        QVERIFY(!KeyValueStore::instance().contains(QStringLiteral("partner_kelo_access_key")));
        QCOMPARE(KeyValueStore::instance().getString(QStringLiteral("partner_kelo_partner_name")),
                 std::optional<QString>(QStringLiteral("Acme")));
    }

    void brandingRefresh()
    {
        FlavorConfig::flavor = AppFlavor::partner;
        server->onJson(POST, kResolve, partnerReply("Acme", "https://cdn/a.png", "#112233"));
        AppState state(&services);
        // Binds a partner to compare against. The spy is connected afterwards and so misses the
        // notifications of the binding.
        QVERIFY(*test::await(state.resolveAccessKey(QStringLiteral("KEY-1"))).value);
        QSignalSpy spy(&state, &AppState::changed);

        // Only the colour differs: nothing changes.
        server->onJson(POST, kBranding, partnerReply("Acme", "https://cdn/a.png", "#ffffff"));
        QVERIFY(test::await(state.refreshPartnerBranding()).ok());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(state.partner().brandColor, std::optional<QString>(QStringLiteral("#112233")));

        // A new logo evicts the old picture and stores the new binding.
        server->onJson(POST, kBranding, partnerReply("Acme", "https://cdn/b.png", "#ffffff"));
        QVERIFY(test::await(state.refreshPartnerBranding()).ok());
        QCOMPARE(services.evicted, QStringList{QStringLiteral("https://cdn/a.png")});
        QCOMPARE(state.partner().logo, std::optional<QString>(QStringLiteral("https://cdn/b.png")));
        // The reply brought #ffffff along with the new logo, yet the first colour stays: the
        // refresh takes over the logo but not the colour.
        QCOMPARE(state.partner().brandColor, std::optional<QString>(QStringLiteral("#112233")));
        QCOMPARE(spy.count(), 1);

        // A revoked key signs out and drops the binding.
        storeToken(QStringLiteral("tok-123456"));
        Json revoked = failure("revoked");
        // A text code is set here because failure() can only write a numeric one.
        revoked["code"] = "invalid_access_key";
        server->onJson(POST, kBranding, revoked, 403);
        QVERIFY(test::await(state.refreshPartnerBranding()).ok());
        QCOMPARE(state.status(), AuthStatus::signedOut);
        QVERIFY(state.needsAccessKey());
        QVERIFY(!state.accessKey());
        // The token and the access key were both in this store, so an empty one shows that both
        // are gone.
        QVERIFY(credentials->entries().isEmpty());
        QVERIFY(!i18n::brandOverride());
    }

    // In the global flavor the branding refresh ends normally without sending anything.
    void globalFlavorNeverNeedsAKey()
    {
        AppState state(&services);
        QVERIFY(!state.needsAccessKey());
        QVERIFY(test::await(state.refreshPartnerBranding()).ok());
        QVERIFY(server->requests().isEmpty());
    }

    // A stored name takes precedence, even an unknown one: "sepia" ends as light although the
    // older dark setting is on. That older setting counts only when no name is stored.
    void themeLoading_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("olderDark");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored name") << "ocean" << false << "ocean";
        QTest::newRow("older dark setting") << "" << true << "dark";
        QTest::newRow("nothing stored") << "" << false << "light";
        QTest::newRow("unknown name") << "sepia" << true << "light";
    }
    void themeLoading()
    {
        QFETCH(QString, stored);
        QFETCH(bool, olderDark);
        QFETCH(QString, expected);
        auto &store = KeyValueStore::instance();
        // An empty column leaves the key out entirely, which is the state of a device that has
        // never stored a name.
        if (!stored.isEmpty())
            store.setString(AppState::themeNameKey(), stored);
        store.setBool(AppState::darkKey(), olderDark);
        auto state = startedState();
        QCOMPARE(state->themeName(), expected);
        // last() needs at least one entry, so this also relies on init() applying a theme when
        // nothing is stored.
        QCOMPARE(services.applied.last(), expected);
    }

    // Light is the theme before any call, so setting it again neither notifies nor writes. The
    // dark switch ends up as the stored name "dark", the same key that setTheme() uses.
    void setThemeStoresAndNotifiesOnlyOnChange()
    {
        AppState state(&services);
        QSignalSpy spy(&state, &AppState::changed);
        state.setTheme(QStringLiteral("light"));
        QCOMPARE(spy.count(), 0);
        QVERIFY(!KeyValueStore::instance().contains(AppState::themeNameKey()));
        state.setDarkTheme(true);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(state.themeName(), QStringLiteral("dark"));
        QCOMPARE(KeyValueStore::instance().getString(AppState::themeNameKey()), std::optional<QString>(QStringLiteral("dark")));
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it for its meta-object code to be built.
KELO_TEST_MAIN(TestAppState)
#include "test_app_state.moc"

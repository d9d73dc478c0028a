// The ready-made website's data without a window: the four start-up reads
// and their three outcomes, the inputs read from the record, the one save
// with every key of `config` kept, the public address with its normalisation
// and refusals, the texts per language, the row lists, the values that block
// a save, the preview (saved first only by an editor, the newest reply
// winning) and the image upload.
#include "await.h"
#include "dynamic_website_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "test_main.h"

#include "areas/dynamic_website/dynamic_website_area.h"
#include "models/dynamic_website.h"

#include <QTemporaryDir>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::dynamic_site;
using test::quoted;

using test::keysOf;

// Runs a DynamicWebsiteArea against a scripted fake server and checks both the state it shows and
// the requests it sends. A typical slot lays out the replies with serveSite, lets open() sign in
// and load, edits through form() or a setter, then saves and looks at the last request body.
// Entries handed to serveSite replace the ready-made reply for that method and path, so a test
// names just the reply it cares about. Client and area are made anew for each slot and each data
// row. Some slots skip the area and call the dynamic_website functions directly with small Json
// values.
class TestDynamicWebsiteArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<DynamicWebsiteArea> area_;

    // The replies must be laid out before this is called, because start() sends its reads at once.
    // True means that loading has ended, not that it went well: failedLoads relies on getting true
    // here and then looks at the flags. False means that the sign-in failed or the wait timed out.
    [[nodiscard]] bool open(const QStringList &rights = {kEdit})
    {
        if (!signIn(u"manager"_s, rights))
            return false;
        area_ = std::make_unique<DynamicWebsiteArea>();
        area_->start();
        return QTest::qWaitFor([this] { return !area_->isLoading(); });
    }

    // Flattens the ways a save can end into one value to compare: nullopt for saved, an empty
    // string for refused without a message, a text for a refusal to show. An exception comes back
    // as text starting with "(threw)", so it cannot pass for a successful save and its reason
    // appears in the failed comparison.
    std::optional<QString> save()
    {
        const test::Outcome<std::optional<QString>> outcome = test::await(area_->save());
        // Two optionals are nested here: the outer one is empty when the task threw, the inner one
        // is the save's own answer. One dereference strips the outer one alone.
        return outcome.value ? *outcome.value : std::optional<QString>(u"(threw) "_s + outcome.failure());
    }

private Q_SLOTS:
    // Messages and section names are compared as English text further down, so the language is set
    // once before all slots.
    void initTestCase() { useEnglishLight(this); }
    void init() { startClient(); }

    // Qt Test also runs this after a slot that stopped at a failed check, so the teardown does not
    // depend on a slot reaching its end. The area goes first, while the client it was started on
    // is still there.
    void cleanup()
    {
        area_.reset();
        endClient();
    }

    // ---- Loading ------------------------------------------------------------------

    void fourReadsGoTogether()
    {
        // Every reply is held back, so four held requests can exist at once only if the area sends
        // each read without waiting for another. Reads made one after the other would stop at the
        // first.
        serveSite(*server, {{GET, kSettings, test::ScriptedReply::json(test::envelope(siteRecord())).held()},
                            {GET, kThemes, test::ScriptedReply::json(themesReply()).held()},
                            {GET, kImages, test::ScriptedReply::json(imagesReply()).held()},
                            {GET, kIcons, test::ScriptedReply::json(iconsReply()).held()}});
        // open() cannot be used here: it waits for loading to end, which cannot happen while the
        // replies are held.
        QVERIFY(signIn(u"manager"_s, {kEdit}));
        area_ = std::make_unique<DynamicWebsiteArea>();
        QCOMPARE(asked(GET, kSettings), 0);   // made, nothing asked
        area_->start();
        QVERIFY(server->waitForHeld(4));
        server->releaseAll();
        QTRY_VERIFY(!area_->isLoading());
        QVERIFY(!area_->loadFailed() && !area_->isForbidden());
        QVERIFY(area_->canEdit());
        QCOMPARE(area_->themes().size(), 2);
        QCOMPARE(area_->themes().at(1).displayName(u"hy"_s), u"Noir"_s);   // no Armenian name: the English one
        QCOMPARE(area_->images().at(0).url, u"/stock/office.jpg"_s);
        QCOMPARE(area_->iconIds(), (QStringList{u"rocket"_s, u"shield"_s, u"star"_s}));
        QCOMPARE(area_->choices().primaryColor, std::nullopt);   // an empty colour is the theme's own
        QCOMPARE(area_->choices().accentColor, u"#f59e0b"_s);
        // The form joins two settings into one choice: the kind of width and its pixel number, as
        // in "boxed:1320".
        QCOMPARE(area_->form().width, u"boxed:1320"_s);
        // Numbers are text in the form, so that half-typed or wrong input can stay there until the
        // save judges it.
        QCOMPARE(area_->form().productsLimit, u"8"_s);
        QCOMPARE(area_->form().content.value(u"site_name"_s), u"Արարատ"_s);
        QCOMPARE(area_->form().logo, u"/uploads/logo.png"_s);
        // The record has a context name and no domain, so the address is a path under the server's
        // own origin.
        QCOMPARE(area_->siteUrl(), server->origin() + u"/ararat/"_s);
    }

    // One bad reply among the four is enough to fail the load. A 403 on any of them means
    // forbidden; another error status, or a 200 whose data has the wrong shape, means failed.
    void failedLoads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Json>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("forbidden");
        QTest::newRow("settings refused") << kSettings << test::failure("No access") << 403 << true;
        QTest::newRow("themes refused") << kThemes << test::failure("No access") << 403 << true;
        QTest::newRow("images refused") << kImages << test::failure("No access") << 403 << true;
        QTest::newRow("icons refused") << kIcons << test::failure("No access") << 403 << true;
        QTest::newRow("icons alone fail") << kIcons << test::failure("Server error") << 500 << false;
        // One entry that is no object spoils the whole list; it is not skipped to keep the valid
        // theme before it.
        QTest::newRow("a theme that is no object") << kThemes << test::envelope(quoted("[{'id': 'a'}, 'b']")) << 200
                                                  << false;
        // A string in place of the settings is a failure, while null is accepted and gives the
        // defaults, as nullSettingsGiveTheDefaults shows.
        QTest::newRow("settings of another kind") << kSettings << test::envelope(Json("on")) << 200 << false;
    }

    void failedLoads()
    {
        QFETCH(QString, path);
        QFETCH(Json, reply);
        QFETCH(int, status);
        QFETCH(bool, forbidden);
        serveSite(*server, {{GET, path, test::ScriptedReply::json(reply, status)}});
        QVERIFY(open());
        QCOMPARE(area_->isForbidden(), forbidden);
        // The two flags exclude each other: a refused load is not reported as a failed one as
        // well.
        QCOMPARE(area_->loadFailed(), !forbidden);
        // Holds also for the rows where the themes themselves arrived well: nothing of a partly
        // successful load is kept.
        QCOMPARE(area_->themes().size(), 0);
        // Once only: nothing asks again by itself.
        QVERIFY(idle());
        QCOMPARE(asked(GET, kSettings), 1);
    }

    // Null data counts as a successful load. Each field then takes its default, and these are the
    // values a first save would start from.
    void nullSettingsGiveTheDefaults()
    {
        serveSite(*server, {{GET, kSettings, test::ScriptedReply::json(test::envelope(Json()))}});
        QVERIFY(open());
        QVERIFY(!area_->loadFailed());
        const SiteForm &form = area_->form();
        QCOMPARE(area_->choices().theme, u"aurora"_s);
        QVERIFY(!area_->choices().enabled && !area_->choices().primaryColor && !area_->choices().accentColor);
        QCOMPARE((QStringList{form.width, form.heroStyle, form.heroHeight, form.corners, form.productsLimit,
                              form.inquiryMode, form.popupDelay, form.popupFrequency}),
                 (QStringList{u"boxed:1140"_s, u"gradient"_s, u"normal"_s, u"theme"_s, u"12"_s, u"order"_s, u"0"_s,
                              u"once"_s}));
        // The address switch starts on, unlike the site itself and its popup, which start off.
        QVERIFY(form.animations && !form.popupEnabled && form.domainActive);
        QCOMPARE(area_->contentLang(), u"hy"_s);
        // Without a domain object there is no address to show, so the text is empty and not the
        // bare server origin.
        QCOMPARE(area_->siteUrl(), QString());
    }

    // Each row gives a config with a gap or an odd value and the width and languages that must
    // come out. Width falls back to "boxed:1140", languages to Armenian alone.
    void whatTheConfigGives_data()
    {
        QTest::addColumn<Json>("config");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("langs");
        // 1200 is not among the widths offered, so the choice becomes the default and not
        // "boxed:1200".
        QTest::newRow("a width not offered") << quoted("{'layout': {'width': 'boxed', 'content_width': 1200}}")
                                             << u"boxed:1140"_s << u"hy"_s << QStringList{u"hy"_s};
        // For a full width the number plays no part: 1000 neither shows up in the choice nor turns
        // it into the default.
        QTest::newRow("full whatever its number") << quoted("{'layout': {'width': 'full', 'content_width': 1000}}")
                                                  << u"full"_s << u"hy"_s << QStringList{u"hy"_s};
        QTest::newRow("a layout without keys") << quoted("{'layout': {}}") << u"boxed:1140"_s << u"hy"_s
                                               << QStringList{u"hy"_s};
        // "de" is dropped from the list, which leaves en and ru. The default "de" is then no
        // longer a site language, so editing starts with the first one left, en. The width has no
        // kind here, yet 960 is offered, so it reads as "boxed:960".
        QTest::newRow("a default that is no site language")
            << quoted("{'languages': ['en', 'de', 'ru'], 'default_language': 'de', 'layout': {'content_width': 960}}")
            << u"boxed:960"_s << u"en"_s << QStringList{u"en"_s, u"ru"_s};
        // A string where a list belongs is not taken as a list of one: "ru" is ignored, and so is
        // the number given as layout.
        QTest::newRow("languages of another kind") << quoted("{'languages': 'ru', 'layout': 7}") << u"boxed:1140"_s
                                                   << u"hy"_s << QStringList{u"hy"_s};
    }

    void whatTheConfigGives()
    {
        QFETCH(Json, config);
        QFETCH(QString, width);
        QFETCH(QString, lang);
        QFETCH(QStringList, langs);
        const QString start = dynamic_website::startLanguage(config);
        // The record is an empty object, so whatever the form holds comes from the config or the
        // defaults.
        QCOMPARE(dynamic_website::readForm(Json::object(), config, start).width, width);
        QCOMPARE(start, lang);
        QCOMPARE(dynamic_website::siteLangs(config), langs);
    }

    // A domain gives a host of its own over https, a context name gives a path under the server's
    // origin, and the domain goes first when both are set. An empty string and null both count as
    // not set.
    void siteAddress_data()
    {
        QTest::addColumn<Json>("domain");
        QTest::addColumn<QString>("url");
        QTest::newRow("a domain wins") << quoted("{'domain_name': 'ararat.am', 'context_name': 'ararat'}")
                                       << u"https://ararat.am/"_s;
        QTest::newRow("a context name") << quoted("{'domain_name': '', 'context_name': 'ararat'}")
                                        << u"https://api.kelo.test/ararat/"_s;
        QTest::newRow("neither") << quoted("{'domain_name': null}") << QString();
        QTest::newRow("no object") << Json("ararat.am") << QString();
    }

    void siteAddress()
    {
        QFETCH(Json, domain);
        QFETCH(QString, url);
        Json record = Json::object();
        record["domain"] = domain;
        QCOMPARE(dynamic_website::siteUrl(record, u"https://api.kelo.test"_s), url);
    }

    // ---- The save -----------------------------------------------------------------

    void saveSendsTheWholeTree()
    {
        serveSite(*server);
        QVERIFY(open());
        // A reference to the area's own form, not a copy: the edits below are what save()
        // collects.
        SiteForm &form = area_->form();
        // A social link of blanks is left out of the saved object altogether, while the one below
        // is saved without its outer spaces.
        form.social[u"instagram"_s] = u"   "_s;
        form.social[u"telegram"_s] = u" https://t.me/ararat "_s;
        form.labels[u"products_title"_s] = u"  Our rooms "_s;
        // Content texts keep their outer spaces, unlike the label above, which is saved trimmed.
        // The two comparisons further down hold both rules.
        form.content[u"tagline"_s] = u" Homes in Yerevan "_s;
        // A limit that is no number does not block the save. It is sent as the default 12, not as
        // the 8 that was loaded; a popup delay of this kind would be refused.
        form.productsLimit = u"many"_s;
        form.width = u"full"_s;
        QCOMPARE(save(), std::nullopt);
        const Json body = lastBody(PUT, kSettings);
        QCOMPARE(keysOf(body), (QStringList{u"is_enabled"_s, u"theme"_s, u"primary_color"_s, u"accent_color"_s,
                                            u"logo_url"_s, u"config"_s}));
        // An empty colour goes out as null, which leaves the colour to the theme.
        QVERIFY(body["primary_color"].is_null());
        QCOMPARE(body["logo_url"], Json("/uploads/logo.png"));
        const Json &config = body["config"];
        // The key this client does not know, in its place and whole.
        QCOMPARE(keysOf(config).mid(0, 3), (QStringList{u"languages"_s, u"default_language"_s, u"future_section"_s}));
        QCOMPARE(config["future_section"], quoted("{'kept': [1, 2]}"));
        // Unknown keys survive inside a known section too, not just at the top of the config.
        QCOMPARE(config["contact"]["whatsapp_note"], Json("kept"));
        // Comparing the whole object also shows that no instagram key was sent, not even an empty
        // one.
        QCOMPARE(config["social"], quoted("{'facebook': 'https://facebook.com/ararat', 'telegram': 'https://t.me/ararat'}"));
        QCOMPARE(config["links"], quoted("[{'label': {'en': 'Blog'}, 'url': 'https://blog.ararat.am'}]"));
        QCOMPARE(config["custom_labels"]["products_title"]["hy"], Json("Our rooms"));
        QCOMPARE(config["content"]["tagline"]["hy"], Json(" Homes in Yerevan "));
        QCOMPARE(config["products"], quoted("{'limit': 12, 'show_price': true, 'inquiry_mode': 'order'}"));
        // Full width is sent with the default number 1140; the 1320 loaded with the boxed width is
        // not carried along.
        QCOMPARE(config["layout"], quoted("{'width': 'full', 'content_width': 1140, 'hero_style': 'split',"
                                          " 'hero_height': 'normal', 'corners': 'theme'}"));
        QCOMPARE(config["popup"]["delay"], Json(5));
        // The address did not change: it is not sent.
        QCOMPARE(asked(PUT, kDomain), 0);
        // Read after a save that went through: a section switched on with nothing in it is named
        // to the user but does not block.
        QCOMPARE(area_->emptyEnabledSections(), QStringList{u"Gallery"_s});
    }

    void secondSaveWhileOneRuns()
    {
        // Holding the reply keeps the first save running for as long as the test needs.
        serveSite(*server, {{PUT, kSettings, test::ScriptedReply::json(test::envelope(Json::object())).held()}});
        QVERIFY(open());
        // The task is kept and not awaited yet. It runs on its own up to its first wait, so the
        // request is already on its way when the second save is tried.
        QCoro::Task<std::optional<QString>> first = area_->save();
        QVERIFY(server->waitForHeld(1));
        QVERIFY(area_->isSaving());
        // The empty string differs from nullopt: the second call did not save, yet there is
        // nothing to show the user.
        QCOMPARE(save(), QString());   // refused without a word
        server->releaseAll();
        // await takes the task over, hence the move; the first save must still end well after the
        // refused second one.
        const test::Outcome<std::optional<QString>> outcome = test::await(std::move(first));
        QVERIFY(outcome.value);
        QCOMPARE(*outcome.value, std::nullopt);
        QCOMPARE(requests(PUT, kSettings).size(), 1);
        QVERIFY(!area_->isSaving());
    }

    // The two sent numbers matter just for the rows that pass; the blocked rows return before
    // reading them and carry 0 as filler.
    void blockingValues_data()
    {
        QTest::addColumn<QString>("delay");
        QTest::addColumn<QString>("stat");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<int>("sentDelay");
        QTest::addColumn<int>("sentStat");
        // Outer spaces are allowed: " 7 " is sent as the number 7.
        QTest::newRow("whole numbers") << u" 7 "_s << u"40"_s << false << 7 << 40;
        // Empty or blank text is valid input and means 0, so clearing a field does not block a
        // save.
        QTest::newRow("blanks give 0") << u""_s << u" "_s << false << 0 << 0;
        QTest::newRow("a delay of 2.5") << u"2.5"_s << u"40"_s << true << 0 << 0;
        QTest::newRow("a stat with a letter") << u"3"_s << u"12a"_s << true << 0 << 0;
    }

    void blockingValues()
    {
        QFETCH(QString, delay);
        QFETCH(QString, stat);
        QFETCH(bool, blocked);
        QFETCH(int, sentDelay);
        QFETCH(int, sentStat);
        serveSite(*server);
        QVERIFY(open());
        area_->form().popupDelay = delay;
        // setStatValue answers for its own text alone. With delay "2.5" and stat "40" the save is
        // blocked, yet this call returns true; with "12a" it returns false.
        QCOMPARE(area_->setStatValue(1, stat), !blocked || !stat.contains(u'a'));
        const std::optional<QString> refusal = save();
        QCOMPARE(refusal.has_value(), blocked);
        if (blocked) {
            QCOMPARE(*refusal, u"Enter a whole number"_s);
            // The check comes before any request, so a blocked save leaves the server's settings
            // untouched.
            QCOMPARE(asked(PUT, kSettings), 0);
            const std::optional<DynamicWebsiteArea::Problem> problem = area_->problem();
            QVERIFY(problem);
            // Both faults give the same message, so problem() is what tells the editor which field
            // to point at.
            QCOMPARE(problem->fault, delay == u"2.5" ? DynamicWebsiteArea::Fault::popupDelay
                                                     : DynamicWebsiteArea::Fault::statValue);
            return;
        }
        const Json config = lastBody(PUT, kSettings)["config"];
        QCOMPARE(config["popup"]["delay"], Json(sentDelay));
        QCOMPARE(config["stats"][1]["value"], Json(sentStat));
    }

    void removingABadStatUnblocks()
    {
        serveSite(*server);
        QVERIFY(open());
        // The refused text is remembered with its row: problem() reports index 2 until that row is
        // corrected or removed.
        QVERIFY(!area_->setStatValue(2, u"x"_s));
        QCOMPARE(area_->problem()->row, 2);
        area_->removeRow(u"stats"_s, 2);
        // The fault leaves together with its row. Were it kept, the user would be blocked by a
        // value no longer on the screen.
        QVERIFY(!area_->problem());
        QCOMPARE(save(), std::nullopt);
    }

    // ---- The public address -------------------------------------------------------

    void address_data()
    {
        // Starts from a loaded record with no domain and the context "ararat". Each row shows what
        // the typed pair is turned into, or why no address request is made.
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("context");
        QTest::addColumn<Json>("sent");   // null: no address request
        QTest::addColumn<QString>("refusal");
        // The comparison with the record is made after trimming: " ararat " equals the loaded
        // name, so nothing is sent.
        QTest::newRow("unchanged") << u""_s << u" ararat "_s << Json() << QString();
        QTest::newRow("capitals") << u"Shop.Ararat.AM"_s << u"ararat"_s
                                  << quoted("{'domain_name': 'shop.ararat.am', 'context_name': 'ararat', 'is_active': true}")
                                  << QString();
        QTest::newRow("scheme, www, port and path")
            << u" HTTPS://www.ararat.am:8443/shop?x=1 "_s << u"ararat"_s
            << quoted("{'domain_name': 'ararat.am', 'context_name': 'ararat', 'is_active': true}") << QString();
        // The context name is trimmed and lowercased as well, and a blank domain is sent as null,
        // not as an empty string.
        QTest::newRow("a context in capitals, no domain") << u""_s << u" Ararat-Home "_s
                                                          << quoted("{'domain_name': null, 'context_name': 'ararat-home',"
                                                                    " 'is_active': true}")
                                                          << QString();
        // Clearing the context is a change against the loaded "ararat", so the request does go
        // out, with null for both names.
        QTest::newRow("blank both") << u" "_s << u""_s
                                    << quoted("{'domain_name': null, 'context_name': null, 'is_active': true}")
                                    << QString();
        const QString reserved = u"This domain is reserved by the platform and cannot be used: kelo.am, kelo.example"_s;
        // The reserved names are compared after normalisation, so capitals do not get past the
        // check.
        QTest::newRow("a reserved domain") << u"KELO.am"_s << u"ararat"_s << Json() << reserved;
        QTest::newRow("under a reserved domain") << u"https://shop.kelo.example/"_s << u"ararat"_s << Json()
                                                 << reserved;
        // A name is reserved when it equals a reserved one or ends with a dot and that name.
        // "mykelo.am" has no dot before "kelo.am" and is allowed.
        QTest::newRow("only ends like one") << u"mykelo.am"_s << u"ararat"_s
                                            << quoted("{'domain_name': 'mykelo.am', 'context_name': 'ararat',"
                                                      " 'is_active': true}")
                                            << QString();
    }

    void address()
    {
        QFETCH(QString, domain);
        QFETCH(QString, context);
        QFETCH(Json, sent);
        QFETCH(QString, refusal);
        serveSite(*server);
        QVERIFY(open());
        area_->form().domain = domain;
        area_->form().context = context;
        const std::optional<QString> result = save();
        QCOMPARE(result.value_or(QString()), refusal);
        // The settings went first in any case.
        QCOMPARE(requests(PUT, kSettings).size(), 1);
        // For a reserved domain the client refuses by itself: the address request is not sent at
        // all.
        QCOMPARE(asked(PUT, kDomain), sent.is_null() ? 0 : 1);
        if (sent.is_null()) {
            // The shown address follows the saved record and not the form, so a refused domain
            // does not appear in it.
            QCOMPARE(area_->siteUrl(), server->origin() + u"/ararat/"_s);
            return;
        }
        QCOMPARE(lastBody(PUT, kDomain), sent);
        // The saved record follows what was sent, active as a number.
        const Json &saved = area_->record()["domain"];
        QCOMPARE(saved["is_active"], Json(1));
        QCOMPARE(saved["domain_name"], sent["domain_name"]);
    }

    void activeSwitchAndItsNumber()
    {
        serveSite(*server);
        QVERIFY(open());
        // The switch alone counts as a changed address, with both names left as they were.
        area_->form().domainActive = false;
        QCOMPARE(save(), std::nullopt);
        QCOMPARE(lastBody(PUT, kDomain)["is_active"], Json(false));
        QCOMPARE(area_->record()["domain"]["is_active"], Json(0));
        // 0 reads back as off: nothing changed, nothing sent.
        QCOMPARE(save(), std::nullopt);
        QCOMPARE(requests(PUT, kDomain).size(), 1);
        // Settings go out on every save, changed or not; the address is compared with the record
        // first.
        QCOMPARE(requests(PUT, kSettings).size(), 2);
    }

    // The replies share the message "Try later" and differ in code. The known codes get a text of
    // the client's own, and an unknown code falls back to the server's message.
    void serverRefusesTheAddress_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("taken") << u"DOMAIN_TAKEN"_s << u"This domain is already taken by another company"_s;
        QTest::newRow("invalid") << u"DOMAIN_INVALID"_s << u"Invalid domain name"_s;
        QTest::newRow("another code") << u"RATE_LIMIT"_s << u"Try later"_s;
    }

    void serverRefusesTheAddress()
    {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        Json reply = test::failure("Try later");
        reply["code"] = code;
        serveSite(*server, {{PUT, kDomain, test::ScriptedReply::json(reply, 422)}});
        QVERIFY(open());
        area_->form().domain = u"ararat.am"_s;
        // Gives the settings request a change that can be seen in the record after the address is
        // refused.
        area_->setEnabled(true);
        // The save reports the refusal although its first half went through; the two requests are
        // not undone together.
        QCOMPARE(save(), shown);
        // The settings stay saved, the record's address as it was.
        QCOMPARE(area_->record()["is_enabled"], Json(true));
        QCOMPARE(area_->record()["domain"]["domain_name"], Json(""));
        QVERIFY(!area_->isSaving());
    }

    // ---- Texts per language -------------------------------------------------------

    void languageSwitchStashesAndFills()
    {
        serveSite(*server);
        QVERIFY(open());
        // Typed while Armenian is the edited language, and not saved before the switch: the area
        // itself must put it aside.
        area_->form().content[u"tagline"_s] = u"Տներ"_s;
        area_->switchContentLang(u"en"_s);
        QCOMPARE(area_->form().content.value(u"site_name"_s), u"Ararat"_s);
        // A text missing in English shows as empty. Showing the Armenian one instead would save it
        // as English later.
        QCOMPARE(area_->form().content.value(u"tagline"_s), QString());
        QCOMPARE(area_->form().popupTitle, u"Sale"_s);
        QCOMPARE(area_->rowText(u"services"_s, 0, u"title"_s), u"Fast"_s);
        area_->form().content[u"tagline"_s] = u"Homes"_s;
        QCOMPARE(save(), std::nullopt);
        // One save carries both languages: the text put aside at the switch and the one now in the
        // form.
        QCOMPARE(lastBody(PUT, kSettings)["config"]["content"]["tagline"], quoted("{'hy': 'Տներ', 'en': 'Homes'}"));
    }

    void tickingLanguages_data()
    {
        QTest::addColumn<QStringList>("steps");   // "+ru" ticks, "-hy" unticks
        QTest::addColumn<QStringList>("langs");
        QTest::addColumn<QString>("contentLang");
        QTest::newRow("tick two") << QStringList{u"+ru"_s, u"+fr"_s} << QStringList{u"hy"_s, u"en"_s, u"ru"_s, u"fr"_s}
                                  << u"hy"_s;
        // Unticking the language being edited moves the editor to one that remains, so the form
        // does not stay on a language the site has left.
        QTest::newRow("the edited one goes") << QStringList{u"-hy"_s} << QStringList{u"en"_s} << u"en"_s;
        // After "-en" only hy is left, so "-hy" has no effect: a site keeps at least one language.
        QTest::newRow("the last one stays") << QStringList{u"-en"_s, u"-hy"_s} << QStringList{u"hy"_s} << u"hy"_s;
    }

    void tickingLanguages()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, langs);
        QFETCH(QString, contentLang);
        serveSite(*server);
        QVERIFY(open());
        area_->form().content[u"about"_s] = u"Մեր մասին"_s;
        for (const QString &step : steps)
            area_->setLanguage(step.mid(1), step.startsWith(u'+'));
        QCOMPARE(area_->siteLangs(), langs);
        QCOMPARE(area_->contentLang(), contentLang);
        QCOMPARE(save(), std::nullopt);
        // What was typed in a language that was left stays in the settings.
        const Json config = lastBody(PUT, kSettings)["config"];
        QCOMPARE(config["content"]["about"]["hy"], Json("Մեր մասին"));
        // The default language follows the first of the list, so after "-hy" it becomes en and
        // does not point at a language that was removed.
        QCOMPARE(config["default_language"], Json(langs.first().toStdString()));
    }

    // ---- Rows ---------------------------------------------------------------------

    void newRows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Json>("icons");
        QTest::addColumn<Json>("row");
        // A new service takes the first icon the server offers, here "rocket".
        QTest::newRow("service") << u"services"_s << iconsReply()
                                 << quoted("{'icon': 'rocket', 'title': {}, 'text': {}}");
        // With no icons loaded the row still needs a name in that field, and "star" is the
        // fallback.
        QTest::newRow("service without icons") << u"services"_s << test::envelope(Json::array())
                                               << quoted("{'icon': 'star', 'title': {}, 'text': {}}");
        // Texts that vary by language start as empty objects, while the suffix is one plain string
        // and the value a number.
        QTest::newRow("stat") << u"stats"_s << iconsReply() << quoted("{'value': 0, 'suffix': '', 'label': {}}");
        QTest::newRow("question") << u"faqs"_s << iconsReply() << quoted("{'q': {}, 'a': {}}");
        QTest::newRow("link") << u"links"_s << iconsReply() << quoted("{'label': {}, 'url': ''}");
    }

    void newRows()
    {
        QFETCH(QString, key);
        QFETCH(Json, icons);
        QFETCH(Json, row);
        serveSite(*server, {{GET, kIcons, test::ScriptedReply::json(icons)}});
        QVERIFY(open());
        const int before = int(area_->rows(key).size());
        area_->addRow(key);
        QCOMPARE(int(area_->rows(key).size()), before + 1);
        // The new row goes to the end, and the whole object is compared, so a missing or extra key
        // would show.
        QCOMPARE(area_->rows(key).back(), row);
    }

    void removingTheMiddleRow()
    {
        serveSite(*server);
        QVERIFY(open());
        area_->switchContentLang(u"en"_s);
        // Ids belong to rows and not to positions. They are noted before the removal, so the third
        // row can be recognised once it has moved to index 1.
        const quint64 first = area_->rowId(u"stats"_s, 0);
        const quint64 third = area_->rowId(u"stats"_s, 2);
        area_->removeRow(u"stats"_s, 1);
        QCOMPARE(area_->rowText(u"stats"_s, 0, u"label"_s), u"Years"_s);
        QCOMPARE(area_->rowText(u"stats"_s, 1, u"label"_s), u"Offices"_s);
        // The rows that stayed keep who they are, so their editors stay theirs.
        QCOMPARE(area_->rowId(u"stats"_s, 0), first);
        QCOMPARE(area_->rowId(u"stats"_s, 1), third);
        // Index 1 now means the former third row. Writing through it shows that texts and ids
        // moved up together.
        area_->setRowText(u"stats"_s, 1, u"label"_s, u"Branches"_s);
        QCOMPARE(save(), std::nullopt);
        QCOMPARE(lastBody(PUT, kSettings)["config"]["stats"][1]["label"], quoted("{'en': 'Branches'}"));
    }

    // ---- Preview ------------------------------------------------------------------

    void preview_data()
    {
        // The query column holds the encoded text as sent: "#" becomes %23, and a colour left to
        // the theme is missing from it. The language is en although the content is first edited in
        // hy, so the two are separate.
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<int>("saves");
        QTest::addColumn<QString>("query");
        QTest::newRow("an editor saves first") << QStringList{kEdit} << QString() << 1 << u"lang=en&theme=aurora&accent_color=%23f59e0b"_s;
        QTest::newRow("a colour of its own") << QStringList{kEdit} << u"#2563eb"_s << 1
                                             << u"lang=en&theme=aurora&primary_color=%232563eb&accent_color=%23f59e0b"_s;
        // Without the edit right the page is fetched with the saved settings and no save is tried.
        QTest::newRow("a viewer only fetches") << QStringList{} << QString() << 0
                                               << u"lang=en&theme=aurora&accent_color=%23f59e0b"_s;
    }

    void preview()
    {
        QFETCH(QStringList, rights);
        QFETCH(QString, primary);
        QFETCH(int, saves);
        QFETCH(QString, query);
        serveSite(*server);
        server->onJson(GET, kPreviewHome, quoted("{'success': true, 'html': '<h1>Ararat</h1>'}"));
        QVERIFY(open(rights));
        if (!primary.isEmpty())
            area_->setPrimaryColor(primary);
        const test::Outcome<std::optional<QString>> outcome = test::await(area_->refreshPreview());
        QVERIFY(outcome.value);
        QCOMPARE(*outcome.value, std::nullopt);
        QCOMPARE(requests(PUT, kSettings).size(), saves);
        const std::optional<test::RecordedRequest> sent = lastRequest(GET, kPreviewHome);
        QVERIFY(sent);
        // The raw query is compared, so the order of the parameters and their encoding are both
        // checked.
        QCOMPARE(sent->rawQuery, query);
        QCOMPARE(area_->previewHtml(), u"<h1>Ararat</h1>"_s);
    }

    void refusedSaveLoadsNoPreview()
    {
        // The refusal's text comes back as the preview's own result, and the page is not fetched:
        // it would show the old settings as if they were the new ones.
        serveSite(*server, {{PUT, kSettings, test::ScriptedReply::json(test::failure("Plan limit"), 402)}});
        QVERIFY(open());
        const test::Outcome<std::optional<QString>> outcome = test::await(area_->refreshPreview());
        QVERIFY(outcome.value);
        QCOMPARE(*outcome.value, u"Plan limit"_s);
        QCOMPARE(asked(GET, kPreviewHome), 0);
    }

    void olderPreviewReplyIsDropped()
    {
        serveSite(*server);
        const QString products = u"/api/v1/dynamic-website/preview/products"_s;
        // Both pages are held, so the test decides the order of the answers: the older request is
        // answered while the newer one is still open.
        server->on(GET, kPreviewHome, test::ScriptedReply::json(quoted("{'success': true, 'html': 'home'}")).held());
        server->on(GET, products, test::ScriptedReply::json(quoted("{'success': true, 'html': 'products'}")).held());
        QVERIFY(open());
        QStringList seen;
        // Notes the page at each change signal. A glimpse of the older page would be caught here
        // even if the newer one replaced it before the last check.
        connect(area_.get(), &DynamicWebsiteArea::changed, this, [this, &seen] { seen.append(area_->previewHtml()); });
        area_->setPreviewPage(u"home"_s);
        QVERIFY(server->waitForHeld(1));
        area_->setPreviewPage(u"products"_s);
        QVERIFY(server->release(GET, kPreviewHome));
        // Waits until the client has taken the older reply. Without this the next check could pass
        // simply because nothing had arrived yet.
        QVERIFY(taken->waitFor(GET, kPreviewHome, 1));
        QVERIFY(server->waitForHeld(1));
        QCOMPARE(area_->previewHtml(), QString());   // the older page never showed
        QVERIFY(server->release(GET, products));
        QTRY_COMPARE(area_->previewHtml(), u"products"_s);
        QVERIFY(!seen.contains(u"home"_s));
        QCOMPARE(asked(PUT, kSettings), 0);   // a page change saves nothing
    }

    // ---- Upload -------------------------------------------------------------------

    void upload_data()
    {
        // Has to come first: the rows below fill columns that this shared call adds.
        test::uploads::uploadCases();
        QTest::newRow("a server path") << test::envelope(quoted("{'url': '/uploads/website/hero.png'}")) << 200
                                       << u"/uploads/website/hero.png"_s << QString();
        // A 200 without data holds no address to use, so it counts as a refusal and gets the
        // general message about the file type.
        QTest::newRow("no data") << quoted("{'success': true}") << 200 << QString()
                                 << u"This file type is not supported"_s;
    }

    void upload()
    {
        QFETCH(Json, reply);
        QFETCH(int, status);
        serveSite(*server);
        server->onJson(POST, kUpload, reply, status);
        QVERIFY(open());
        // The folder is deleted with this object at the end of the slot, so it has to outlive the
        // upload that reads the picture from it.
        QTemporaryDir dir;
        const QString path = pictureFile(dir, u"hero.png"_s);
        QVERIFY(!path.isEmpty());
        test::uploads::expectUploaded(test::await(area_->uploadImage(path)));
        const std::optional<test::RecordedRequest> sent = lastRequest(POST, kUpload);
        // Checks the request and both of its parts before the next line dereferences one of them.
        QVERIFY(sent && sent->part(u"folder"_s) && sent->part(u"file"_s));
        QCOMPARE(sent->part(u"folder"_s)->body, QByteArray("website"));
    }

    // ---- Pure pieces --------------------------------------------------------------

    void colourTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");   // empty: refused
        // Six digits are enough; the "#" is added and the letters keep their case.
        QTest::newRow("digits without #") << u"2563EB"_s << u"#2563EB"_s;
        QTest::newRow("with # and spaces") << u" #0ea5e9 "_s << u"#0ea5e9"_s;
        // Short and non-hexadecimal texts are refused, not padded or cut into a colour.
        QTest::newRow("five digits") << u"2563E"_s << QString();
        QTest::newRow("not hexadecimal") << u"2563EG"_s << QString();
    }

    void colourTexts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(dynamic_website::colourText(typed).value_or(QString()), kept);
    }
};

// The class uses Q_OBJECT inside a .cpp, so its moc output is included right below; without that
// the slots could not be found and the link would fail.
KELO_TEST_MAIN(TestDynamicWebsiteArea)
#include "test_dynamic_website_area.moc"

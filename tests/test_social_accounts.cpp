// The social accounts page: the platform table, the list with its totals and
// cards, the card actions (test, sync, the Facebook syncs, webhook details,
// delete, edit), what the wizard's result does, and the page request that
// opens it.
#include "test_social_accounts_fixture.h"
#include "test_main.h"

#include "app/screen_registry.h"
#include "models/readers.h"
#include "nav/app_nav.h"
#include "screens/social_accounts/social_accounts_screen.h"
#include "widgets/social_platforms.h"
#include "screens/shell/shell.h"
#include "ui/elided_label.h"
#include "widgets/entity_list.h"
#include "widgets/pill.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace social_test;

// Each test scripts the server's replies, opens the page with open(), clicks a button on a card
// and then checks the requests the server received, the dialog that came up and the number of list
// loads. The fixture supplies the server, the window and the lookups, and is started and ended
// around every test and every data row. `screen` points at the page under test and is null until
// open() has placed one.
class TestSocialAccounts : public QObject, social_test::SocialFixture
{
    Q_OBJECT
    SocialAccountsScreen *screen = nullptr;

    // Signs in, shows the window, places the page and waits until it has settled. It returns a
    // bool because a QVERIFY in here would leave only this helper, not the test, so callers wrap
    // the call in QVERIFY. With `manage` false the user has no permissions at all.
    [[nodiscard]] bool open(const Json &reply, bool manage = true)
    {
        // Scripted before the page exists, so that its first load already finds this reply.
        server->onJson(GET, kAccounts, reply);
        if (!ScreenFixture::signIn(u"manager"_s, manage ? QStringList{u"integrations.manage"_s} : QStringList{}))
            return false;
        if (!showWindow(QSize(1200, 900)))
            return false;
        screen = place(new SocialAccountsScreen(window.get()));
        // Loaded, and what it shows is up: cards added to a shown grid show on the next turn.
        return QTest::qWaitFor([this] {
            if (screen->isLoading())
                return false;
            // There are three ways to settle: the error text is up, the empty note is up, or there
            // are as many cards as accounts. Waiting for the end of loading alone would let a test
            // look for cards too early.
            if (screen->error())
                return shown(u"saErrorText"_s) != nullptr;
            return screen->accounts().isEmpty() ? shown(u"saNone"_s) != nullptr
                                                : cards().size() == screen->accounts().size();
        });
    }

    QList<QWidget *> cards() const { return shownAll(u"saCard"_s); }
    // value() gives null for an index out of range, where at() would assert.
    QWidget *card(int index) const { return cards().value(index); }
    // Null when there is no such card or the card has no such button. Tests assign the result
    // inside QVERIFY, so a missing button fails the test and is not dereferenced.
    QPushButton *button(int cardIndex, const QString &name) const
    {
        QWidget *c = card(cardIndex);
        return c ? c->findChild<QPushButton *>(name) : nullptr;
    }
    // Reads the accessible names, not the label texts, in the order in which the widgets are
    // found.
    QStringList statValues() const
    {
        QStringList values;
        for (QWidget *w : shownAll(u"statValue"_s))
            values.append(w->accessibleName());
        return values;
    }
    // Counts since the start of the test, and open() has already made one load. Tests therefore
    // note the number before an action and compare with that.
    int listLoads() const { return int(server->requestsTo(GET, kAccounts).size()); }

private Q_SLOTS:
    // Runs before the data functions, and some of those already translate texts. The test object
    // is the parent and deletes it.
    void initTestCase() { new L10n(this); }
    void init() { startSocial(); }
    // Qt Test calls this after a failed test too, so the pointer is dropped before the fixture
    // takes its things down.
    void cleanup()
    {
        screen = nullptr;
        endSocial();
    }

    // ---- The platform table ------------------------------------------------------

    void platformTable()
    {
        QStringList keys;
        for (const PlatConfig &p : social_platforms::platformConfig())
            keys.append(p.key);
        // Comparing lists checks the order as well as the keys. Further down first() is taken to
        // be facebook on the strength of it.
        QCOMPARE(keys, (QStringList{u"facebook"_s, u"instagram"_s, u"twitter"_s, u"youtube"_s, u"tiktok"_s, u"pinterest"_s,
                                    u"whatsapp"_s, u"telegram"_s, u"viber"_s, u"viber_business"_s, u"discord"_s,
                                    u"threads"_s, u"linkedin"_s, u"snapchat"_s, u"other"_s}));
        // The keys are the server's, whatever the labels say.
        const auto labelOf = [](const QList<PlatField> &fields, const QString &key) {
            // A key that is not found gives an empty string, which then fails against the label
            // expected.
            for (const PlatField &f : fields) {
                if (f.key == key)
                    return f.label;
            }
            return QString();
        };
        const PlatConfig instagram = *social_platforms::platformEntry(u"instagram"_s);
        // The two labels look swapped against their keys, and that is pinned here: `page_id` is
        // labelled as the Instagram account and `business_account_id` as the Facebook page.
        // Matching keys to labels would send each value under the other's key.
        QCOMPARE(labelOf(instagram.extra, u"page_id"_s), u"Instagram Business Account ID"_s);
        QCOMPARE(labelOf(instagram.extra, u"business_account_id"_s), u"Facebook Page ID"_s);
        QCOMPARE(labelOf(social_platforms::platformEntry(u"twitter"_s)->fields, u"refresh_token"_s),
                 u"Access Token (OAuth)"_s);
        const PlatConfig viber = *social_platforms::platformEntry(u"viber_business"_s);
        // The sender ID travels under the key `access_token`. Despite that key it is a required
        // field and not marked secret.
        QCOMPARE(viber.fields.last().key, u"access_token"_s);
        QCOMPARE(viber.fields.last().label, u"Sender ID"_s);
        QVERIFY(viber.fields.last().required && !viber.fields.last().secret);
        QCOMPARE(viber.extra.first().key, u"base_url"_s);
        const PlatConfig facebook = social_platforms::platformConfig().first();
        QVERIFY(facebook.extra.first().required && facebook.extra.first().secret);

        // Unknown keys: the wizard takes "other", the cards the raw key and the globe.
        QVERIFY(!social_platforms::platformEntry(u"mastodon"_s));
        QCOMPARE(social_platforms::platformOrOther(u"mastodon"_s).key, u"other"_s);
        QCOMPARE(social_platforms::platformLabel(u"mastodon"_s), u"mastodon"_s);
        QCOMPARE(social_platforms::cardIcon(u"mastodon"_s), u"public"_s);
        // "messenger" gets the Facebook logo on a card. "threads" has two icons, "tag" in the grid
        // and the Facebook logo on a card, so the two lookups can't be merged.
        QCOMPARE(social_platforms::cardIcon(u"messenger"_s), u"facebook"_s);
        QCOMPARE(social_platforms::gridIcon(u"threads"_s), u"tag"_s);
        QCOMPARE(social_platforms::cardIcon(u"threads"_s), u"facebook"_s);

        // Instructions follow the language of the moment; whatsapp and other have none.
        L10n::instance()->setLanguage(u"ru"_s);
        // The table is asked for again after each language change. A table built once and kept
        // would return the same text twice and fail the comparison below.
        const std::optional<QString> russian = social_platforms::platformConfig().first().instructions;
        L10n::instance()->setLanguage(u"en"_s);
        const std::optional<QString> english = social_platforms::platformConfig().first().instructions;
        QVERIFY(russian && english && *russian != *english);
        QCOMPARE(*english, i18n::tr("socacc.instr.facebook"));
        QVERIFY(!social_platforms::platformEntry(u"whatsapp"_s)->instructions);
        QVERIFY(!social_platforms::platformEntry(u"other"_s)->instructions);
    }

    // ---- The list -------------------------------------------------------------------

    void listAndTotals()
    {
        // Three accounts that differ in how the server may send things: numbers as texts, a status
        // in another case, a null status, a fractional count and platform keys outside the table.
        Json fb = account(1, u"facebook"_s, u"Ararat Home"_s);
        fb["followers_count"] = 1200;
        fb["posts_count"] = "30";            // numeric texts count as numbers
        fb["following_count"] = 7;
        fb["last_sync_at"] = "2026-12-01T09:30:00Z";
        Json odd = account(2, u"mastodon"_s);
        odd["connection_status"] = "Connected";   // not "connected"
        odd["followers_count"] = "45";
        // An inactive account still counts: it is one of the 3 in the total, and its 45 followers
        // are in the sum.
        odd["is_active"] = 0;
        Json messenger = account(3, u"messenger"_s, u"Shop chat"_s);
        // A null status is shown as "pending", as the check of this card's pill expects.
        messenger["connection_status"] = nullptr;
        messenger["followers_count"] = 5.9;
        messenger["owner_type"] = "user";
        messenger["last_error_message"] = "Token <b>expired</b>";
        QVERIFY(open(list({fb, odd, messenger})));

        QCOMPARE(screen->totals().total, 3);
        // Only the exact text "connected" counts, so neither "Connected" nor the null status is
        // added.
        QCOMPARE(screen->totals().connected, 1);
        // The fraction is cut off, not rounded: 5.9 adds 5, which makes 1250. Rounding would make
        // 1251.
        QCOMPARE(screen->totals().followers, qint64(1200 + 45 + 5));
        QCOMPARE(screen->totals().posts, qint64(30));
        // The order of the totals is accounts, connected, followers, posts.
        QTRY_COMPARE(statValues(), (QStringList{u"3"_s, u"1"_s, u"1250"_s, u"30"_s}));
        QCOMPARE(shown<QLabel>(u"saTitle"_s)->text(), i18n::tr("nav.marketing.social") + u" · 3"_s);

        QCOMPARE(cards().size(), 3);
        const auto titleOf = [this](int i) { return card(i)->findChild<ElidedLabel *>(u"saCardTitle"_s)->text(); };
        const auto subtitleOf = [this](int i) { return card(i)->findChild<QLabel *>(u"saCardSubtitle"_s)->text(); };
        const auto iconOf = [this](int i) { return card(i)->findChild<QLabel *>(u"saCardIcon"_s)->property("icon").toString(); };
        const auto pillOf = [this](int i) { return card(i)->findChild<Pill *>(u"saCardStatus"_s)->label(); };
        QCOMPARE(titleOf(0), u"Ararat Home"_s);
        QCOMPARE(subtitleOf(0), u"Facebook · "_s + i18n::tr("mkt2.sa.ownerCompany"));
        QCOMPARE(pillOf(0), i18n::tr("soc.connected"));
        QVERIFY(card(0)->findChild<QLabel *>(u"saCardLastSync"_s));
        QStringList counters;
        for (QLabel *l : card(0)->findChildren<QLabel *>(u"saCounter"_s))
            counters.append(l->text());
        // Followers, following, posts, in that order. The total of followed accounts is not among
        // the page's totals, so 7 appears only here.
        QCOMPARE(counters, (QStringList{u"1200"_s, u"7"_s, u"30"_s}));
        // An unknown key shows itself and the globe; "messenger" has the Facebook logo.
        QCOMPARE(titleOf(1), u"mastodon"_s);
        QCOMPARE(iconOf(1), u"public"_s);
        // The exact "connected" has its own label, checked on the first card. Any other status
        // here goes through the general statusPill(), which is given the text as the server sent
        // it.
        QCOMPARE(pillOf(1), entity_list::statusPill(u"Connected"_s).label);
        QCOMPARE(iconOf(2), u"facebook"_s);
        QCOMPARE(subtitleOf(2), u"messenger · "_s + i18n::tr("mkt2.sa.ownerUser"));
        QCOMPARE(pillOf(2), entity_list::statusPill(u"pending"_s).label);
        QLabel *error = card(2)->findChild<QLabel *>(u"saCardError"_s);
        QCOMPARE(error->text(), u"⚠ Token <b>expired</b>"_s);
        // The message comes from the server and may contain markup. As plain text the tags are
        // shown as characters, while a QLabel left to detect the format could render them.
        QCOMPARE(error->textFormat(), Qt::PlainText);
        // Without a sync time the label is left out altogether, not shown empty.
        QVERIFY(!card(2)->findChild<QLabel *>(u"saCardLastSync"_s));
    }

    void emptyFailedAndReloaded()
    {
        // An empty list is a success with its own note, and the title still carries the count,
        // here 0.
        QVERIFY(open(list({})));
        QVERIFY(shown(u"saNone"_s));
        QCOMPARE(shown<QLabel>(u"saTitle"_s)->text(), i18n::tr("nav.marketing.social") + u" · 0"_s);

        // A failure after a success shows the error, not the old cards; retry loads again.
        server->onJson(GET, kAccounts, list({account(1, u"telegram"_s, u"Bot"_s)}));
        shown<QToolButton>(u"saRefresh"_s)->click();
        QTRY_COMPARE(cards().size(), 1);
        // Scripting the same route again replaces the reply, so the next refresh meets the
        // failure.
        server->onJson(GET, kAccounts, test::failure("Service unavailable"), 503);
        shown<QToolButton>(u"saRefresh"_s)->click();
        QTRY_VERIFY(shown(u"saErrorText"_s));
        QCOMPARE(shown<QLabel>(u"saErrorText"_s)->text(), u"Service unavailable"_s);
        // Old cards left beside the error would pass for current data.
        QVERIFY(cards().isEmpty());
        server->onJson(GET, kAccounts, list({account(1, u"telegram"_s, u"Bot"_s)}));
        shown<QPushButton>(u"saRetry"_s)->click();
        QTRY_COMPARE(cards().size(), 1);
    }

    void cardButtonsByPlatformAndPermission_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("manage");
        QTest::addColumn<QStringList>("buttons");
        // The expected order is test and sync, then what the platform adds, then rules, edit and
        // delete. The comparison is on lists, so a button in another place fails too.
        const QStringList common = {u"saCardRules"_s, u"saCardEdit"_s, u"saCardDelete"_s};
        const QStringList head = {u"saCardTest"_s, u"saCardSync"_s};
        QTest::newRow("facebook") << u"facebook"_s << true
                                  << head + QStringList{u"saCardFullSync"_s, u"saCardSyncComments"_s, u"saCardWebhook"_s} + common;
        QTest::newRow("whatsapp") << u"whatsapp"_s << true << head + QStringList{u"saCardWebhook"_s} + common;
        QTest::newRow("telegram") << u"telegram"_s << true << head + common;
        QTest::newRow("unknown key") << u"messenger"_s << true << head + common;
        // Without the permission there is not one button on the card, test and sync included, even
        // for facebook, which otherwise has the most.
        QTest::newRow("without the right") << u"facebook"_s << false << QStringList{};
    }
    void cardButtonsByPlatformAndPermission()
    {
        QFETCH(QString, platform);
        QFETCH(bool, manage);
        QFETCH(QStringList, buttons);
        QVERIFY(open(list({account(4, platform, u"Acc"_s)}), manage));
        QStringList names;
        for (QPushButton *b : card(0)->findChildren<QPushButton *>()) {
            // The prefix leaves out push buttons that are not the card's own actions.
            if (b->objectName().startsWith(u"saCard"))
                names.append(b->objectName());
        }
        QCOMPARE(names, buttons);
        QCOMPARE(bool(shown(u"saNew"_s)), manage);
    }

    // ---- Actions -----------------------------------------------------------------------

    void testAndSync_data()
    {
        // `title` is a translation key. `message` is literal text, or a translation key when it
        // starts with "*". Keys are translated in the test itself, so the rows stay independent of
        // the language.
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("test with a message") << u"test"_s << QByteArray(R"({"success": true, "message": "Token valid"})")
                                             << 200 << u"common.done"_s << u"Token valid"_s;
        QTest::newRow("sync without one") << u"sync"_s << QByteArray(R"({"success": true})") << 200 << u"common.done"_s
                                          << u"*common.done"_s;
        QTest::newRow("refused") << u"test"_s << QByteArray(R"({"success": false, "error": "Bad token"})") << 400
                                 << u"common.error"_s << u"Bad token"_s;
    }
    void testAndSync()
    {
        QFETCH(QString, verb);
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QVERIFY(open(list({account(6, u"telegram"_s, u"Bot"_s)})));
        const QString path = accountPath(6) + u'/' + verb;
        // The held reply keeps the request running until release(). Without it the answer could
        // arrive before the disabled button is looked at.
        server->on(POST, path, test::ScriptedReply::json(test::j(reply), status).held());
        const int loads = listLoads();
        QPushButton *b = nullptr;
        QVERIFY(b = button(0, verb == u"test" ? u"saCardTest"_s : u"saCardSync"_s));
        b->click();
        QVERIFY(!b->isEnabled());   // no second request while one runs
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(POST, path));
        QVERIFY(waitDialog());
        QCOMPARE(dialogTitle(), i18n::tr(title));
        QCOMPARE(dialogMessage(), message.startsWith(u'*') ? i18n::tr(message.mid(1)) : message);
        QCOMPARE(server->requestsTo(POST, path).size(), 1);
        // The verb in the path says everything, so the request has no body.
        QVERIFY(server->requestsTo(POST, path).first().body.isEmpty());
        // A success loads the list once more, a refusal leaves it alone. With status 200 the
        // expected count is loads + 1, with 400 it is loads.
        QTRY_COMPARE(listLoads(), loads + (status == 200 ? 1 : 0));
        // Checked after a refusal only. A success reloads the list, and the card that `b` belongs
        // to may then have been replaced.
        if (status != 200)
            QVERIFY(b->isEnabled());
    }

    void syncComments()
    {
        QVERIFY(open(list({account(8, u"facebook"_s, u"Page"_s)})));
        const QString path = accountPath(8) + u"/facebook/sync-comments"_s;
        // One of the counts is a text, "2", and has to appear in the message like the numbers
        // beside it.
        server->on(POST, path, test::ScriptedReply::json(test::j(R"({"success": true, "data": {"posts_scanned": 25,
            "comments_created": 4, "comments_updated": "2", "replies_matched": 1, "errors": ["Post 9 gone", "Rate limit"]}})"))
                                   .held());
        const int loads = listLoads();
        QPushButton *sync = nullptr;
        QVERIFY(sync = button(0, u"saCardSyncComments"_s));
        sync->click();
        QVERIFY(!sync->isEnabled());
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(POST, path));
        QVERIFY(waitDialog());
        // Compared as text, so the limits and the order of the two keys are both fixed.
        QCOMPARE(test::dumped(lastBody(POST, path)), uR"({"posts_limit":25,"comments_limit":50})"_s);
        QCOMPARE(dialogTitle(), i18n::tr("mkt2.sa.syncComments"));
        // The four counts fill the translated sentence. The errors follow on one line of their
        // own, joined by commas: "⚠ Post 9 gone, Rate limit".
        const QString expected = i18n::trv(u"social.comments.syncResult"_s, {{u"posts"_s, u"25"_s}, {u"created"_s, u"4"_s},
                                                                              {u"updated"_s, u"2"_s}, {u"replied"_s, u"1"_s}})
                                 + u"\n⚠ Post 9 gone, Rate limit"_s;
        QCOMPARE(dialogMessage(), expected);
        // Waits until nothing is under way before the loads are counted, so a reload begun behind
        // the open alert would show up in the number.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(listLoads(), loads);   // the list reloads once the alert is closed
        QVERIFY(confirmDialog());
        QTRY_COMPARE(listLoads(), loads + 1);
    }

    void fullSync_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("lines");
        const QString followers = i18n::tr("mkt2.sa.followers");
        const QString posts = i18n::tr("mkt2.sa.posts");
        const QString conversations = i18n::tr("mkt2.sa.conversations");
        const QString webhook = i18n::tr("mkt2.sa.webhookSubscribed");
        // The lines come in a fixed order: message, page with followers, posts, conversations,
        // webhook, errors.
        QTest::newRow("everything") << QByteArray(R"({"success": true, "message": "Done", "data": {"page": {"name": "Ararat",
            "followers": 90}, "posts_count": 12, "conversations_count": 3, "webhook_subscribed": true, "errors": ["x"]}})")
                                    << QStringList{u"Done"_s, u"Ararat — "_s + followers + u": 90"_s, posts + u": 12"_s,
                                                   conversations + u": 3"_s, webhook + u": "_s + i18n::tr("common.yes"),
                                                   u"⚠ x"_s};
        // Zero and absent differ. `posts_count` 0 prints "0", while the absent
        // `conversations_count` leaves nothing after the colon. An absent `webhook_subscribed`
        // reads as "no", and an absent message or page or an empty error list adds no line.
        QTest::newRow("no message, no page") << QByteArray(R"({"success": true, "data": {"posts_count": 0, "errors": []}})")
                                             << QStringList{posts + u": 0"_s, conversations + u": "_s,
                                                            webhook + u": "_s + i18n::tr("common.no")};
    }
    void fullSync()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, lines);
        QVERIFY(open(list({account(8, u"facebook"_s, u"Page"_s)})));
        server->onJson(POST, accountPath(8) + u"/facebook/sync-full"_s, test::j(reply));
        QPushButton *fullSync = nullptr;
        QVERIFY(fullSync = button(0, u"saCardFullSync"_s));
        fullSync->click();
        QVERIFY(waitDialog());
        QCOMPARE(dialogTitle(), i18n::tr("mkt2.sa.fullSyncDone"));
        // Split into lines so that a missing, extra or misplaced line fails, not just a wrong
        // text.
        QCOMPARE(dialogMessage().split(u'\n'), lines);
    }

    void fullSyncRefused()
    {
        QVERIFY(open(list({account(8, u"facebook"_s, u"Page"_s)})));
        // Held so that the disabled button can be seen while the request runs.
        server->on(POST, accountPath(8) + u"/facebook/sync-full"_s,
                   test::ScriptedReply::json(test::failure("Page token revoked"), 400).held());
        QPushButton *fullSync = nullptr;
        QVERIFY(fullSync = button(0, u"saCardFullSync"_s));
        fullSync->click();
        QVERIFY(!fullSync->isEnabled());
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(POST, accountPath(8) + u"/facebook/sync-full"_s));
        QVERIFY(waitDialog());
        QCOMPARE(dialogTitle(), i18n::tr("mkt2.sa.fullSyncFail"));
        QCOMPARE(dialogMessage(), u"Page token revoked"_s);
        // A refusal must give the button back, or the user could not try again without reloading
        // the page.
        QVERIFY(fullSync->isEnabled());
    }

    void webhookInfo_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QByteArray>("credentials");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("address");   // "*" + path: on the server origin
        QTest::addColumn<QString>("token");
        // For whatsapp the address is built from the server origin and the account id, whatever is
        // stored. Only the token is taken from the credentials.
        QTest::newRow("whatsapp ignores a stored address")
            << u"whatsapp"_s << QByteArray("{\"webhook_url\": \"https://elsewhere.am/hook\", \"webhook_secret\": \"wa1\"}") << 200
            << u"*/api/webhooks/whatsapp/12"_s << u"wa1"_s;
        QTest::newRow("facebook takes a stored address")
            << u"facebook"_s << QByteArray("{\"webhook_url\": \"https://hooks.am/fb\", \"webhook_secret\": \"v9\"}") << 200
            << u"https://hooks.am/fb"_s << u"v9"_s;
        // An empty stored address is taken as it is and shown as a dash. Only null, in the next
        // row, falls back to the address built from the origin.
        QTest::newRow("facebook with an empty stored one") << u"facebook"_s << QByteArray(R"({"webhook_url": ""})") << 200
                                                           << QString() << QString();
        QTest::newRow("facebook with none stored") << u"facebook"_s << QByteArray(R"({"webhook_url": null})") << 200
                                                   << u"*/api/webhooks/facebook/12"_s << QString();
        // A refusal does not keep the dialog from opening. It shows the built address and no
        // token.
        QTest::newRow("credentials refused") << u"facebook"_s << QByteArray(R"({"success": false, "error": "No"})") << 403
                                             << u"*/api/webhooks/facebook/12"_s << QString();
    }
    void webhookInfo()
    {
        QFETCH(QString, platform);
        QFETCH(QByteArray, credentials);
        QFETCH(int, status);
        QFETCH(QString, address);
        QFETCH(QString, token);
        QVERIFY(open(list({account(12, platform, u"Acc"_s)})));
        const Json creds = test::j(credentials);
        // A success is wrapped in the usual envelope, while a refusal row already holds the
        // complete reply.
        server->onJson(GET, accountPath(12) + u"/credentials"_s, status == 200 ? test::envelope(creds) : creds, status);
        QPushButton *webhook = nullptr;
        QVERIFY(webhook = button(0, u"saCardWebhook"_s));
        webhook->click();
        QTRY_VERIFY(inTop(u"saWebhookDialog"_s));
        // The rows are made before init() runs for them, so the origin of this test's server can
        // only be put in here.
        if (address.startsWith(u'*'))
            address = server->origin() + address.mid(1);
        const auto valueOf = [this](const QString &name) { return inTop<QLabel>(name)->text(); };
        QCOMPARE(valueOf(u"saWebhookUrl"_s), address.isEmpty() ? u"—"_s : address);
        QCOMPARE(valueOf(u"saWebhookToken"_s), token.isEmpty() ? u"—"_s : token);
        QToolButton *copyUrl = inTop<QToolButton>(u"saWebhookUrlCopy"_s);
        // A dash stands for a missing value and is nothing to copy, so its button is disabled.
        QCOMPARE(copyUrl->isEnabled(), !address.isEmpty());
        QCOMPARE(inTop<QToolButton>(u"saWebhookTokenCopy"_s)->isEnabled(), !token.isEmpty());
        if (!address.isEmpty()) {
            // The clipboard has to receive the address itself, with the origin in it. A dialog
            // then confirms the copy.
            copyUrl->click();
            QCOMPARE(QGuiApplication::clipboard()->text(), address);
            QVERIFY(waitDialog());
            QCOMPARE(dialogMessage(), i18n::tr("mkt2.sa.copied"));
        }
    }

    void deleteAsks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("named, confirmed") << u"Ararat Home"_s << true;
        // With no name the question falls back to the platform key, "youtube", so the user still
        // sees what would be deleted.
        QTest::newRow("unnamed shows the key, cancelled") << QString() << false;
    }
    void deleteAsks()
    {
        QFETCH(QString, name);
        QFETCH(bool, confirm);
        QVERIFY(open(list({account(5, u"youtube"_s, name)})));
        server->onJson(DELETE, accountPath(5), test::envelope(nullptr));
        const int loads = listLoads();
        QPushButton *remove = nullptr;
        QVERIFY(remove = button(0, u"saCardDelete"_s));
        remove->click();
        QVERIFY(waitDialog());
        QCOMPARE(dialogTitle(), i18n::tr("common.delete") + u'?');
        QCOMPARE(dialogMessage(), name.isEmpty() ? u"youtube"_s : name);
        if (confirm) {
            QVERIFY(confirmDialog());
            // The list is loaded again after the delete, and the next line makes sure that one
            // DELETE was sent and not two.
            QTRY_COMPARE(listLoads(), loads + 1);
            QCOMPARE(server->requestsTo(DELETE, accountPath(5)).size(), 1);
        } else {
            QPushButton *cancel = nullptr;
            QVERIFY(cancel = inTop<QPushButton>(u"appDialogCancel"_s));
            cancel->click();
            QTRY_VERIFY(!top());   // the answer has been acted on
            // Nothing sent can only be claimed once all work has ended, otherwise a late request
            // would be missed.
            QVERIFY(taken->waitForIdle());
            QVERIFY(server->requestsTo(DELETE, accountPath(5)).isEmpty());
            QCOMPARE(listLoads(), loads);
        }
    }

    // Editing reads the account first, saves with PUT and closes only once the
    // server took it; a refusal stays in the wizard with what was typed.
    void editReadsThenPuts()
    {
        // The list and the account's own reply carry different names, so the name field shows
        // which of the two filled the wizard.
        Json listed = account(9, u"telegram"_s, u"Listed name"_s);
        QVERIFY(open(list({listed})));
        Json detail = listed;
        detail["account_name"] = "Stored name";
        server->onJson(GET, accountPath(9), test::envelope(detail));
        server->onJson(GET, accountPath(9) + u"/credentials"_s, test::envelope(test::j(R"({"bot_token": "123:abc"})")));
        server->on(PUT, accountPath(9), test::ScriptedReply::json(test::failure("Token rejected"), 422));
        QPushButton *edit = nullptr;
        QVERIFY(edit = button(0, u"saCardEdit"_s));
        edit->click();
        QTRY_VERIFY(inTop(u"saWizard"_s));
        // The field may not exist yet when polling starts, so it is looked up and tested for null
        // on each round. Its text comes from the credentials, which are a request of their own.
        QTRY_VERIFY(inTop<QLineEdit>(u"saField_bot_token"_s) && inTop<QLineEdit>(u"saField_bot_token"_s)->text() == u"123:abc");
        QCOMPARE(inTop<QLineEdit>(u"saName"_s)->text(), u"Stored name"_s);
        inTop<QLineEdit>(u"saName"_s)->setText(u"New name"_s);
        // Counted before the first save, so the single reload expected at the end also shows that
        // the refused save caused none.
        const int loads = listLoads();
        inTop<QPushButton>(u"saSave"_s)->click();
        // The error label may be missing while polling, in which case an empty string is compared
        // and the wait goes on.
        QTRY_COMPARE(inTop<QLabel>(u"saWizardError"_s) ? inTop<QLabel>(u"saWizardError"_s)->text() : QString(),
                     u"Token rejected"_s);
        QVERIFY(inTop(u"saWizard"_s));
        QCOMPARE(inTop<QLineEdit>(u"saName"_s)->text(), u"New name"_s);
        QCOMPARE(models::textAt(lastBody(PUT, accountPath(9)), "account_name"), u"New name"_s);

        // The same route now accepts, so the second click goes through from the wizard that stayed
        // open.
        server->onJson(PUT, accountPath(9), test::envelope(nullptr));
        inTop<QPushButton>(u"saSave"_s)->click();
        QTRY_VERIFY(!inTop(u"saWizard"_s));
        QTRY_COMPARE(listLoads(), loads + 1);
        // A POST to the list would create a second account, so an edit must not send one.
        QVERIFY(server->requestsTo(POST, kAccounts).isEmpty());
    }

    void editFallsBackToTheListedAccount()
    {
        QVERIFY(open(list({account(9, u"telegram"_s, u"Listed name"_s)})));
        // The account can't be read, yet the wizard opens all the same, filled from what the list
        // already held.
        server->onJson(GET, accountPath(9), test::failure("Gone"), 404);
        QPushButton *edit = nullptr;
        QVERIFY(edit = button(0, u"saCardEdit"_s));
        edit->click();
        QTRY_VERIFY(inTop(u"saWizard"_s));
        QCOMPARE(inTop<QLineEdit>(u"saName"_s)->text(), u"Listed name"_s);
    }

    // ---- The page --------------------------------------------------------------------

    void opensByPageRequest()
    {
        // The shell opens pages by key, so the screens are registered before one is built.
        app::registerScreens();
        server->onJson(GET, kAccounts, list({}));
        QVERIFY(ScreenFixture::signIn(u"manager"_s, {u"marketing_posts.view"_s, u"integrations.manage"_s}));
        auto shell = std::make_unique<AppShell>();
        QVERIFY(test::showAt(shell.get(), QSize(1200, 800)));
        shell->openRequestedPage(u"social-accounts"_s);
        QCOMPARE(shell->currentPage(), u"social-accounts"_s);
        // The shell's page may be the screen itself or a widget that contains it, and both are
        // accepted.
        QVERIFY(qobject_cast<SocialAccountsScreen *>(shell->page()) || shell->page()->findChild<SocialAccountsScreen *>());
        // Opening the page loads the list once. A second request would mean that it was loaded or
        // built twice.
        QTRY_COMPARE(server->requestsTo(GET, kAccounts).size(), 1);

        // Governed by the posts entry: without its rights the dashboard opens.
        shell.reset();
        // The right to manage integrations gives the card buttons but does not open the page. The
        // first shell is destroyed before this sign-in, so the new one starts with the new rights.
        QVERIFY(ScreenFixture::signIn(u"manager"_s, {u"integrations.manage"_s}));
        shell = std::make_unique<AppShell>();
        shell->openRequestedPage(u"social-accounts"_s);
        QCOMPARE(shell->currentPage(), u"main"_s);
    }
};

KELO_TEST_MAIN(TestSocialAccounts)
#include "test_social_accounts.moc"

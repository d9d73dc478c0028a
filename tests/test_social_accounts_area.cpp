// The social accounts area objects without a window: the list's loads (the
// latest reply winning, the totals following only a load that worked), the
// actions on one account with their refusals and reload rules, the connect
// poll's count, and the AI reply rules (their body, save and delete).
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "social_account_fixtures.h"
#include "test_main.h"

#include "areas/social_accounts/social_accounts_area.h"
#include "areas/social_accounts/social_rules_area.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace social_test;

namespace {

// The address of one rule: rulePath(8) is kRules followed by "/8". The same form serves the PUT of
// a stored rule and the DELETE.
QString rulePath(qint64 id) { return kRules + u'/' + QString::number(id); }

// Keeps the order of the list and gives one entry per account, so a comparison checks count and
// order as well as the names.
QStringList namesOf(const QList<SocialAccountRow> &accounts)
{
    QStringList names;
    for (const SocialAccountRow &account : accounts)
        names.append(account.nameOrKey());
    return names;
}

} // namespace

// Qt Test runs init and cleanup around every test function, and again around every data row, so no
// test sees the area or scripted replies of another. QObject has to stay the first base, as moc
// requires.
class TestSocialAccountsArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<SocialAccountsArea> area_;

    // Counts every list request since init, including the one made by start(). A test that calls
    // start() therefore begins at 1, and one reload makes it 2.
    int loads() const { return int(requests(GET, kAccounts).size()); }

    // A loaded list of `rows`.
    void start(const QList<Json> &rows)
    {
        // The reply has to be scripted before load() is called, since the request may reach the
        // server as soon as the event loop runs.
        server->onJson(GET, kAccounts, list(rows));
        area_ = std::make_unique<SocialAccountsArea>();
        area_->load();
        QTRY_VERIFY(!area_->isLoading());
        QVERIFY(!area_->error());
    }

private Q_SLOTS:
    void init()
    {
        startClient();
        // A failed check in init makes Qt Test skip the test function, so no test runs without the
        // signed-in user.
        QVERIFY(signIn(u"manager"_s, {u"integrations.manage"_s}));
    }

    void cleanup()
    {
        // The area goes first, while the client it sends its requests through is still there.
        area_.reset();
        endClient();
    }

    // ---- The list ----------------------------------------------------------------------------

    void constructionLoadsNothing()
    {
        server->onJson(GET, kAccounts, list({}));
        SocialAccountsArea area;
        // Waiting for idle gives a request started by the constructor time to be recorded;
        // counting at once could miss it.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(loads(), 0);
    }

    // A load asked for while one runs follows it; the older reply, taken in
    // after the newer one was asked for, never shows.
    void latestReplyWins()
    {
        int asked = 0;
        // The reply depends on the order of asking: the first request gets "Old", the later one
        // "New". Both are held, so the test and not timing decides when each arrives.
        server->respond(GET, kAccounts, [&asked](const test::RecordedRequest &) {
            ++asked;
            const Json rows = asked == 1 ? list({account(1, u"telegram"_s, u"Old"_s)}) : list({account(2, u"viber"_s, u"New"_s)});
            return test::ScriptedReply::json(rows).held();
        });
        area_ = std::make_unique<SocialAccountsArea>();
        QList<QStringList> seen;
        // Records the names at every change signal. An "Old" list shown briefly and then replaced
        // would pass the final comparison but is caught here.
        connect(area_.get(), &SocialAccountsArea::changed, this, [this, &seen] { seen.append(namesOf(area_->accounts())); });
        area_->load();
        QVERIFY(server->waitForHeld(1));
        // Asked for while the first reply is still held, which makes that first reply outdated
        // before the area can take it in.
        area_->load();
        QVERIFY(server->release(GET, kAccounts));
        QTRY_COMPARE(loads(), 2);
        // The second request must be held before it can be released. The count of 2 only shows
        // that it was sent.
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kAccounts));
        QTRY_VERIFY(!area_->isLoading());
        QCOMPARE(namesOf(area_->accounts()), QStringList{u"New"_s});
        for (const QStringList &names : std::as_const(seen))
            QVERIFY2(!names.contains(u"Old"_s), qPrintable(names.join(u',')));
        QCOMPARE(area_->totals().total, 1);
    }

    // A failed reload keeps the totals of the load that worked and reports its error.
    void failedReloadKeepsTheTotals()
    {
        // Only this account is given counts, so the expected sums of 300 followers and 7 posts
        // come from it alone, while the total of 2 counts both accounts.
        Json big = account(1, u"facebook"_s, u"Page"_s);
        big["followers_count"] = 300;
        big["posts_count"] = 7;
        start({big, account(2, u"telegram"_s)});
        QCOMPARE(area_->totals().total, 2);
        QCOMPARE(area_->totals().followers, qint64(300));
        server->onJson(GET, kAccounts, test::failure("Service unavailable"), 503);
        area_->load();
        // Waits for the error itself. start() has checked that there was none, so this cannot pass
        // on the state before the reload.
        QTRY_COMPARE(area_->error(), std::optional<QString>(u"Service unavailable"_s));
        QVERIFY(!area_->isLoading());
        QCOMPARE(area_->totals().total, 2);
        QCOMPARE(area_->totals().posts, qint64(7));
    }

    // ---- Changes to one account -----------------------------------------------------------

    void removeAndActions_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("refusal");
        // An empty refusal means the server accepts. The last column says whether a second list
        // load must follow: accepted changes reload, refused ones leave the list alone.
        QTest::addColumn<bool>("reloads");
        QTest::newRow("delete") << DELETE << accountPath(4) << 200 << QString() << true;
        QTest::newRow("delete refused") << DELETE << accountPath(4) << 403 << u"Not yours"_s << false;
        QTest::newRow("test") << POST << accountPath(4) + u"/test"_s << 200 << QString() << true;
        QTest::newRow("sync refused") << POST << accountPath(4) + u"/sync"_s << 422 << u"Token expired"_s << false;
    }
    void removeAndActions()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, refusal);
        QFETCH(bool, reloads);
        start({account(4, u"telegram"_s, u"Bot"_s)});
        const Json reply = refusal.isEmpty() ? test::j(R"({"success": true, "message": "Connection works"})")
                                             : test::failure(refusal.toUtf8().constData());
        server->onJson(method, path, reply, status);
        std::optional<QString> failure;
        // Two levels of result: ok() says the awaited call finished, and the value inside carries
        // the server's refusal, if there was one. A 403 is thus still an ok outcome, with "Not
        // yours" as its value.
        if (method == DELETE) {
            const auto outcome = test::await(area_->remove(4));
            QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
            failure = *outcome.value;
        } else {
            // The action name is the last part of the path, so accountPath(4) + "/test" runs
            // "test" and the row needs no extra column.
            const auto outcome = test::await(area_->runAction(4, path.section(u'/', -1)));
            QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
            failure = outcome.value->failure;
            if (!failure)
                QCOMPARE(outcome.value->value, u"Connection works"_s);
        }
        QCOMPARE(failure, refusal.isEmpty() ? std::nullopt : std::optional<QString>(refusal));
        QTRY_VERIFY(!area_->isLoading());
        // Needed for the refused rows: an unwanted reload would be recorded by now, so a count of
        // 1 really means none was sent.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(loads(), reloads ? 2 : 1);
    }

    // The wizard edits the stored account, or the list's object when it cannot be read.
    void formObjectFallsBackToTheRow()
    {
        // The row and the stored account share the id 6 but differ in name, so the name shows
        // which of them the form object came from.
        const SocialAccountRow row = SocialAccountRow::fromJson(account(6, u"viber"_s, u"Listed"_s));
        server->onJson(GET, accountPath(6), test::envelope(account(6, u"viber"_s, u"Stored"_s)));
        auto outcome = test::await(SocialAccountsArea::formObject(row));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(outcome.value->accountName, u"Stored"_s);
        QCOMPARE(outcome.value->id, 6);
        server->onJson(GET, accountPath(6), test::failure("Gone"), 404);
        outcome = test::await(SocialAccountsArea::formObject(row));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(outcome.value->accountName, u"Listed"_s);
        QCOMPARE(outcome.value->id, 6);
    }

    // The connect poll counts the accounts of one platform; a failed count is none, not zero.
    void platformAccountIds()
    {
        server->onJson(GET, kAccounts, list({account(1, u"whatsapp"_s), account(2, u"facebook"_s), account(3, u"whatsapp"_s)}));
        auto outcome = test::await(social_accounts::platformAccountIds(u"whatsapp"_s));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        // Account 2 is on another platform and drops out, leaving 1 and 3 in list order. The outer
        // optional belongs to await, the inner one to the count.
        QCOMPARE(*outcome.value, std::optional<QList<qint64>>(QList<qint64>{1, 3}));
        server->onJson(GET, kAccounts, test::failure("Down"), 503);
        outcome = test::await(social_accounts::platformAccountIds(u"whatsapp"_s));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        // No value rather than an empty list, so a caller can tell a failed request from a
        // platform without accounts.
        QCOMPARE(*outcome.value, std::nullopt);
    }

    // ---- Rules -----------------------------------------------------------------------------

    void ruleSave_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("status");
        QTest::newRow("new, taken") << false << 200;
        QTest::newRow("stored, taken") << true << 200;
        QTest::newRow("stored, refused") << true << 422;
    }
    void ruleSave()
    {
        QFETCH(bool, stored);
        QFETCH(int, status);
        // A rule id chooses the request: with 8 it is a PUT to that rule's path, without one a
        // POST to kRules.
        const QString method = stored ? PUT : POST;
        const QString path = stored ? rulePath(8) : kRules;
        server->onJson(method, path, status == 200 ? test::envelope(Json::object()) : test::failure("Name taken"), status);
        SocialRuleInput input;
        input.accountId = 5;
        // The spaces and the line break around the name and instructions must be gone from the
        // sent body, which expects "Greet" and "Say hello".
        input.name = u"  Greet "_s;
        input.instructions = u" Say hello \n"_s;
        input.isActive = false;
        // Left unset for a new rule, where the body must carry an explicit null instead of leaving
        // the field out.
        if (stored)
            input.description = u"kept"_s;
        const auto outcome = test::await(SocialRulesArea::save(input, stored ? std::optional<qint64>(8) : std::nullopt));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(*outcome.value, status == 200 ? std::nullopt : std::optional<QString>(u"Name taken"_s));
        // Checked for the refused row too: the body is the same whatever the server answers.
        const auto sent = lastRequest(method, path);
        QVERIFY(sent && sent->json);
        const Json expected = test::j(stored ? R"({"social_account_id": 5, "name": "Greet", "description": "kept",
                                                   "instructions": "Say hello", "is_active": false})"
                                             : R"({"social_account_id": 5, "name": "Greet", "description": null,
                                                   "instructions": "Say hello", "is_active": false})");
        QCOMPARE(test::dumped(*sent->json), test::dumped(expected));
    }

    void ruleDeleteReloads_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("taken") << 200;
        QTest::newRow("refused") << 403;
    }
    void ruleDeleteReloads()
    {
        QFETCH(int, status);
        server->onJson(GET, kRules, test::envelope(test::j(R"([{"id": 3, "name": "Greet", "is_active": 1}])")));
        server->onJson(DELETE, rulePath(3), status == 200 ? test::envelope(nullptr) : test::failure("Locked"), status);
        // The account id given here must come back as the query item account_id=5 on the list
        // request, checked below.
        SocialRulesArea rules(5);
        rules.load();
        QTRY_VERIFY(!rules.isLoading());
        QCOMPARE(rules.rules().size(), 1);
        QCOMPARE(rules.rules().first().name, u"Greet"_s);
        QCOMPARE(test::queryItemsOf(requests(GET, kRules).first()), QStringList{u"account_id=5"_s});
        const auto outcome = test::await(rules.remove(3));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(*outcome.value, status == 200 ? std::nullopt : std::optional<QString>(u"Locked"_s));
        QTRY_VERIFY(!rules.isLoading());
        QVERIFY(taken->waitForIdle());
        // One load from the start, plus one after an accepted delete. The idle wait above makes
        // the 1 of the refused row reliable.
        QCOMPARE(requests(GET, kRules).size(), status == 200 ? 2 : 1);
    }
};

// The moc include after this is needed because the Q_OBJECT class is defined in a source file, and
// it must come after the class.
KELO_TEST_MAIN(TestSocialAccountsArea)
#include "test_social_accounts_area.moc"

// The settings area without a window: the connection test's outcome and its
// one run at a time, and the company profile's read and save.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "settings_fixtures.h"
#include "test_main.h"

#include "areas/settings/settings_area.h"
#include "i18n/i18n.h"
#include "utils/json_metatype.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::settings;

// ScreenFixture supplies the fake server and the signed-in session. Each data row runs between its
// own init() and cleanup(), so it gets a fresh server and area, and request counts start from
// nothing.
class TestSettingsArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<SettingsArea> area_;

private Q_SLOTS:
    // The messages compared below are English text, so the language is fixed once for the whole
    // run. The L10n object is a child of the test object and outlives every slot.
    void initTestCase()
    {
        new L10n(this);
        L10n::instance()->setLanguage(u"en"_s);
    }

    void init()
    {
        // The client has to run before the sign-in, and the area is built last, on a session that
        // already holds the company.edit permission.
        startClient();
        QVERIFY(signIn(u"manager"_s, {u"company.edit"_s}));
        area_ = std::make_unique<SettingsArea>();
    }

    void cleanup()
    {
        // The area goes first, while the client it was built on is still running.
        area_.reset();
        endClient();
    }

    void connectionTest_data()
    {
        QTest::addColumn<test::ScriptedReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("sent");   // a read is tried once more after a dropped connection
        QTest::newRow("reachable") << test::ScriptedReply::json(test::j(R"({"success": true, "api_version": "2.3"})"))
                                   << u"Connected ✓  (API v2.3)"_s << 1;
        QTest::newRow("refused") << test::ScriptedReply::json(test::j(R"({"success": false, "error": "Maintenance until 14:00"})"), 503)
                                 << u"Failed: Maintenance until 14:00"_s << 1;
        // The expected message is only the start of the text, since what follows the colon is not
        // fixed here. The check in the slot is therefore startsWith().
        QTest::newRow("offline") << test::ScriptedReply::dropConnection() << u"Failed: Cannot reach server: "_s << 2;
    }
    void connectionTest()
    {
        QFETCH(test::ScriptedReply, reply);
        QFETCH(QString, message);
        QFETCH(int, sent);
        QCOMPARE(area_->serverOrigin(), server->origin());
        server->on(GET, kPing, reply);
        // Launched rather than awaited, so the slot can look at the area while the test is still
        // running. The shared flag turns true when the run ends.
        const std::shared_ptr<const bool> ended = test::launch(area_->testConnection());
        QVERIFY(area_->isTesting());
        // No outcome is shown during a run, so an empty message together with isTesting() means
        // "not known yet".
        QCOMPARE(area_->testMessage(), std::nullopt);
        // A second test while one runs sends nothing.
        QVERIFY(test::await(area_->testConnection()).ok());
        QTRY_VERIFY(*ended);
        QVERIFY(!area_->isTesting());
        QVERIFY2(area_->testMessage() && area_->testMessage()->startsWith(message), qPrintable(area_->testMessage().value_or(QString())));
        // The count covers both calls. Offline gives 2 from the single retry of the first run; had
        // the second call sent anything, the total would be higher.
        QCOMPARE(server->requestsTo(GET, kPing).size(), sent);
    }

    void profileRead_data()
    {
        QTest::addColumn<test::ScriptedReply>("reply");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("website");
        QTest::addColumn<std::optional<QString>>("failure");
        QTest::newRow("profile") << test::ScriptedReply::json(test::envelope(profileData()))
                                 << u"Shop"_s << u"https://shop.am"_s << std::optional<QString>();
        // A payload of the wrong shape is no failure: the array [1] reads as a profile with empty
        // fields.
        QTest::newRow("not an object") << test::ScriptedReply::json(test::envelope(test::j("[1]"))) << QString() << QString()
                                       << std::optional<QString>();
        QTest::newRow("server error") << test::ScriptedReply::json(test::failure("Database unavailable"), 500) << QString()
                                      << QString() << std::optional<QString>(u"Database unavailable"_s);
    }
    void profileRead()
    {
        QFETCH(test::ScriptedReply, reply);
        QFETCH(QString, name);
        QFETCH(QString, website);
        QFETCH(std::optional<QString>, failure);
        server->on(GET, kProfile, reply);
        const test::Outcome<Fetched<CompanyProfile>> read = test::await(area_->loadProfile());
        // There are two levels of result. ok() says the read ran to its end, and value->failure
        // carries the server's refusal, so the 500 row passes here and still reports "Database
        // unavailable" on the next line.
        QVERIFY2(read.ok(), qPrintable(read.failure()));
        QCOMPARE(read.value->failure, failure);
        QCOMPARE(read.value->value.companyName, name);
        QCOMPARE(read.value->value.website, website);
    }

    void profileSave_data()
    {
        QTest::addColumn<test::ScriptedReply>("reply");
        QTest::addColumn<std::optional<QString>>("failure");
        QTest::newRow("saved") << test::ScriptedReply::json(test::envelope(Json::object())) << std::optional<QString>();
        QTest::newRow("refused") << test::ScriptedReply::json(test::failure("Website must be a valid address"), 422)
                                 << std::optional<QString>(u"Website must be a valid address"_s);
    }
    // The name and industry go in with outer spaces, and the body sent is compared in both rows,
    // so the request must be the same whether the server accepts or refuses it. An empty optional
    // means saved; otherwise it holds the server's text.
    void profileSave()
    {
        QFETCH(test::ScriptedReply, reply);
        QFETCH(std::optional<QString>, failure);
        server->on(PUT, kProfile, reply);
        const test::Outcome<std::optional<QString>> saved =
            test::await(area_->saveProfile({u"  Ararat Coffee  "_s, u"https://shop.am"_s, u" Coffee shop "_s}));
        QVERIFY2(saved.ok(), qPrintable(saved.failure()));
        QCOMPARE(*saved.value, failure);
        QCOMPARE(onlyBody(*server, PUT, kProfile), kSavedProfile);
    }
};

KELO_TEST_MAIN(TestSettingsArea)
#include "test_settings_area.moc"

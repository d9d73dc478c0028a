// The agents page: its one list request filling the grid, pause and
// activate, delete and run asking first, test at once, the result sheet
// sending once and reloading on close, the catalogue read once a visit, and
// the buttons each right allows.
#include "agent_fixtures.h"
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/agents/agents_screen.h"
#include "screens/agents/agent_runs.h"
#include "theme.h"
#include "ui/modal_route.h"
#include "widgets/app_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using namespace test::verbs;

namespace {

using namespace test::agents;

const QStringList kAllRights = {u"agents.view"_s, u"agents.create"_s, u"agents.edit"_s, u"agents.run"_s,
                                u"agents.delete"_s};

} // namespace

class TestAgentsScreen : public QObject, test::ScreenFixture
{
    Q_OBJECT
    AgentsScreen *screen = nullptr;

    // The page over the agents served (unless the test scripted them itself).
    [[nodiscard]] bool open(const QStringList &rights = kAllRights,
                            std::optional<QList<Json>> agents = QList<Json>{agentRow(7, u"active"_s)})
    {
        if (agents)
            server->onJson(GET, kAgents, agentsReply(*agents));
        if (!ScreenFixture::signIn(u"manager"_s, rights))
            return false;
        server->clearRequests();
        if (!showWindow(QSize(1200, 900)))
            return false;
        screen = place(new AgentsScreen(window.get()));
        return QTest::qWaitFor([this] { return !screen->isLoading(); });
    }

    QAbstractButton *cardButton(const QString &name) const { return shown<QAbstractButton>(name); }

    int agentLoads() const { return int(server->requestsTo(GET, kAgents).size()); }

    void answerDialog(bool confirm)
    {
        QTRY_VERIFY(route() && route()->findChild<QPushButton *>(u"appDialogConfirm"_s));
        QTest::mouseClick(route()->findChild<QPushButton *>(confirm ? u"appDialogConfirm"_s : u"appDialogCancel"_s),
                          Qt::LeftButton);
    }

    QString dialogMessage() const
    {
        auto *label = route() ? route()->findChild<QLabel *>(u"appDialogMessage"_s) : nullptr;
        return label ? label->text() : QString();
    }

    QString dialogIcon() const
    {
        QWidget *badge = route() ? route()->findChild<QWidget *>(u"appDialogBadge"_s) : nullptr;
        return badge ? badge->property("icon").toString() : QString();
    }

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    void init() { startClient(); }

    void cleanup()
    {
        endClient();
        screen = nullptr;
    }

    void loadsEveryAgentWithoutQuery()
    {
        QVERIFY(open());
        const auto loads = server->requestsTo(GET, kAgents);
        QCOMPARE(loads.size(), 1);
        QVERIFY(loads.first().rawQuery.isEmpty());
        QCOMPARE(screen->agents().size(), 1);
        QTRY_VERIFY(shown(u"agentCard"_s));
    }

    void toggleSendsTheOtherStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("message");
        QTest::newRow("active pauses") << u"active"_s << u"paused"_s << u"ag.pausedMsg"_s;
        QTest::newRow("paused activates") << u"paused"_s << u"active"_s << u"ag.activated"_s;
        QTest::newRow("draft activates") << u"draft"_s << u"active"_s << u"ag.activated"_s;
    }
    void toggleSendsTheOtherStatus()
    {
        QFETCH(QString, status);
        QFETCH(QString, sent);
        QFETCH(QString, message);
        server->onJson(PATCH, u"/api/v1/agents/7/status"_s, test::envelope(Json()));
        QVERIFY(open(kAllRights, QList<Json>{agentRow(7, status)}));
        QTRY_VERIFY(cardButton(u"agentToggle"_s));
        QTest::mouseClick(cardButton(u"agentToggle"_s), Qt::LeftButton);
        QTRY_COMPARE(agentLoads(), 2);
        QVERIFY(!route());   // nothing is asked
        const auto patches = server->requestsTo(PATCH, u"/api/v1/agents/7/status"_s);
        QCOMPARE(patches.size(), 1);
        QCOMPARE(test::dumped(*patches.first().json), u"{\"status\":\"%1\"}"_s.arg(sent));
        QTRY_COMPARE(snack(), i18n::tr(message));
    }

    void refusedToggleKeepsTheList()
    {
        server->onJson(PATCH, u"/api/v1/agents/7/status"_s, test::j(R"({"success": false, "error": "Not yours"})"), 403);
        QVERIFY(open());
        QTRY_VERIFY(cardButton(u"agentToggle"_s));
        QTest::mouseClick(cardButton(u"agentToggle"_s), Qt::LeftButton);
        QTRY_COMPARE(snack(), u"Not yours"_s);
        QVERIFY(taken->waitForIdle());   // a reload would have started with the snack
        QCOMPARE(agentLoads(), 1);
    }

    void deleteAsksADangerQuestionFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void deleteAsksADangerQuestionFirst()
    {
        QFETCH(bool, confirm);
        server->onJson(DELETE, u"/api/v1/agents/7"_s, test::envelope(Json()));
        QVERIFY(open());
        QTRY_VERIFY(cardButton(u"agentDelete"_s));
        QTest::mouseClick(cardButton(u"agentDelete"_s), Qt::LeftButton);
        QTRY_COMPARE(dialogMessage(), i18n::tr("ag.deleteConfirm"));
        QCOMPARE(dialogIcon(), app_dialog::styleFor(ConfirmType::danger).icon);
        QLabel *title = nullptr;
        QVERIFY(title = route()->findChild<QLabel *>(u"appDialogTitle"_s));
        QCOMPARE(title->text(), i18n::tr("common.delete") + u'?');
        QVERIFY(server->requestsTo(DELETE, u"/api/v1/agents/7"_s).isEmpty());
        answerDialog(confirm);
        QTRY_VERIFY(!route());   // the answer has been acted on
        QTRY_COMPARE(agentLoads(), confirm ? 2 : 1);
        QVERIFY(taken->waitForIdle());
        QCOMPARE(server->requestsTo(DELETE, u"/api/v1/agents/7"_s).size(), confirm ? 1 : 0);
        QCOMPARE(agentLoads(), confirm ? 2 : 1);
        if (confirm)
            QTRY_COMPARE(snack(), i18n::tr("ag.deleted"));
    }

    void runAsksFirstAndADeclineSendsNothing()
    {
        QVERIFY(open());
        QTRY_VERIFY(cardButton(u"agentRun"_s));
        QTest::mouseClick(cardButton(u"agentRun"_s), Qt::LeftButton);
        QTRY_COMPARE(dialogMessage(), i18n::tr("ag.runConfirm"));
        QCOMPARE(dialogIcon(), app_dialog::styleFor(ConfirmType::warning).icon);
        answerDialog(false);
        QTRY_VERIFY(!route());
        QVERIFY(taken->waitForIdle());
        QVERIFY(server->requestsTo(POST, u"/api/v1/agents/7/run"_s).isEmpty());
        QCOMPARE(agentLoads(), 1);
    }

    // Test at once, run after a yes: the sheet sends once, however it is laid out, and closing it reloads.
    void resultSheetSendsOnceAndReloadsOnClose_data()
    {
        QTest::addColumn<bool>("test");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("test") << true << u"/api/v1/agents/7/test"_s
                              << i18n::tr("ag.testResult") + u" — Morning digest"_s;
        QTest::newRow("run") << false << u"/api/v1/agents/7/run"_s << i18n::tr("ag.runResult") + u" — Morning digest"_s;
    }
    void resultSheetSendsOnceAndReloadsOnClose()
    {
        QFETCH(bool, test);
        QFETCH(QString, path);
        QFETCH(QString, title);
        server->on(POST, path,
                   test::ScriptedReply::json(test::envelope(test::j(R"({"status": "success", "sms_text": "Hi"})")))
                       .held());
        QVERIFY(open());
        QTRY_VERIFY(cardButton(test ? u"agentTest"_s : u"agentRun"_s));
        QTest::mouseClick(cardButton(test ? u"agentTest"_s : u"agentRun"_s), Qt::LeftButton);
        if (!test)
            answerDialog(true);
        QTRY_VERIFY(inRoute(u"runResultSheet"_s));
        QTRY_COMPARE(server->requestsTo(POST, path).size(), 1);
        QVERIFY(server->requestsTo(POST, path).first().body.isEmpty());
        QLabel *waiting = nullptr;
        QVERIFY(waiting = inRoute<QLabel>(u"runWaitingText"_s));
        QCOMPARE(waiting->text(), i18n::tr(test ? "ag.testing" : "ag.running"));
        QCOMPARE(route()->accessibleName(), title);
        // Laid out again while the run goes on, twice, before its answer comes.
        window->resize(900, 700);
        QTRY_COMPARE(route()->size(), QSize(900, 700));
        window->resize(1300, 950);
        QTRY_COMPARE(route()->size(), QSize(1300, 950));
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(POST, path));
        QTRY_VERIFY(inRoute(u"runResultView"_s));
        QLabel *sms = nullptr;
        QTRY_VERIFY(sms = inRoute<QLabel>(u"runSmsText"_s));
        QCOMPARE(sms->text(), u"Hi"_s);
        QVERIFY(taken->waitForIdle());
        QCOMPARE(server->requestsTo(POST, path).size(), 1);
        QCOMPARE(agentLoads(), 1);
        QToolButton *close = nullptr;
        QVERIFY(close = inRoute<QToolButton>(u"runSheetClose"_s));
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_COMPARE(agentLoads(), 2);
        QCOMPARE(server->requestsTo(POST, path).size(), 1);
    }

    void failedRunShowsItsErrorAndStillReloads()
    {
        server->onJson(POST, u"/api/v1/agents/7/test"_s, test::j(R"({"success": false, "error": "No credits left"})"),
                       402);
        QVERIFY(open());
        QTRY_VERIFY(cardButton(u"agentTest"_s));
        QTest::mouseClick(cardButton(u"agentTest"_s), Qt::LeftButton);
        QLabel *failure = nullptr;
        QTRY_VERIFY(failure = inRoute<QLabel>(u"runFailure"_s));
        QCOMPARE(failure->text(), u"No credits left"_s);
        QToolButton *close = nullptr;
        QVERIFY(close = inRoute<QToolButton>(u"runSheetClose"_s));
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_COMPARE(agentLoads(), 2);
    }

    void catalogueIsReadOncePerVisit()
    {
        server->onJson(GET, kCatalog, test::envelope(test::j(R"({"templates": [], "data_sources": []})")));
        QVERIFY(open());
        for (int i = 0; i < 2; ++i) {
            QPushButton *create = nullptr;
            QTRY_VERIFY(create = shown<QPushButton>(u"agentsCreate"_s));
            QTest::mouseClick(create, Qt::LeftButton);
            QPushButton *cancel = nullptr;
            QTRY_VERIFY(cancel = inRoute<QPushButton>(u"agentFormCancel"_s));
            QTest::mouseClick(cancel, Qt::LeftButton);
            QTRY_VERIFY(!route());
        }
        QCOMPARE(server->requestsTo(GET, kCatalog).size(), 1);
        QCOMPARE(agentLoads(), 1);   // a form closed without a save reloads nothing
    }

    void catalogueWithoutDataOpensNothing_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("snackText");
        QTest::newRow("no data") << test::j(R"({"success": true})") << QString();
        QTest::newRow("data not an object") << test::j(R"({"success": true, "data": [1]})") << QString();
    }
    void catalogueWithoutDataOpensNothing()
    {
        QFETCH(Json, reply);
        QFETCH(QString, snackText);
        server->onJson(GET, kCatalog, reply);
        QVERIFY(open());
        QPushButton *create = nullptr;
        QTRY_VERIFY(create = shown<QPushButton>(u"agentsCreate"_s));
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_COMPARE(server->requestsTo(GET, kCatalog).size(), 1);
        QVERIFY(taken->waitFor(GET, kCatalog, 1));
        QVERIFY(!route());
        QCOMPARE(snack(), snackText);
        // Not held: the next opening asks again.
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_COMPARE(server->requestsTo(GET, kCatalog).size(), 2);
    }

    void buttonsFollowTheRights_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("create");
        QTest::newRow("every right") << kAllRights
                                     << QStringList{u"agentTest"_s, u"agentRun"_s, u"agentToggle"_s, u"agentEdit"_s,
                                                    u"agentHistory"_s, u"agentDelete"_s}
                                     << true;
        QTest::newRow("view only") << QStringList{u"agents.view"_s} << QStringList{u"agentHistory"_s} << false;
        QTest::newRow("run") << QStringList{u"agents.run"_s}
                             << QStringList{u"agentTest"_s, u"agentRun"_s, u"agentHistory"_s} << false;
        QTest::newRow("edit") << QStringList{u"agents.edit"_s}
                              << QStringList{u"agentToggle"_s, u"agentEdit"_s, u"agentHistory"_s} << false;
        QTest::newRow("delete and create") << QStringList{u"agents.delete"_s, u"agents.create"_s}
                                           << QStringList{u"agentHistory"_s, u"agentDelete"_s} << true;
    }
    void buttonsFollowTheRights()
    {
        QFETCH(QStringList, rights);
        QFETCH(QStringList, buttons);
        QFETCH(bool, create);
        QVERIFY(open(rights));
        QTRY_VERIFY(shown(u"agentCard"_s));
        QWidget *card = nullptr;
        QTRY_VERIFY(card = shown(u"agentCard"_s));
        QStringList names;
        for (QAbstractButton *b : card->findChildren<QAbstractButton *>())
            if (b->isVisibleTo(window.get()))
                names << b->objectName();
        QCOMPARE(names, buttons);
        QCOMPARE(shown<QPushButton>(u"agentsCreate"_s) != nullptr, create);
        QVERIFY(shown<QToolButton>(u"agentsHistory"_s));
    }

    void cardsAreBuiltAsTheyScrollIn()
    {
        QList<Json> many;
        for (int i = 1; i <= 40; ++i)
            many << agentRow(i, u"active"_s);
        QVERIFY(open(kAllRights, many));
        // 1200 px less the page margins: three columns, cards 250 px high.
        QWidget *card = nullptr;
        QTRY_VERIFY(card = shown(u"agentCard"_s));
        const int built = int(screen->findChildren<QWidget *>(u"agentCard"_s).size());
        QVERIFY2(built > 0 && built < 40, qPrintable(QString::number(built)));
        QCOMPARE(card->height(), 250);
    }
};

KELO_TEST_MAIN(TestAgentsScreen)
#include "test_agents_screen.moc"

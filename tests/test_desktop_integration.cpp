#include "await.h"
#include "fake_server.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "app/desktop_integration.h"
#include "i18n/i18n.h"
#include "nav/app_nav.h"
#include "screens/shell/shell.h"
#include "screens/sign_in/sign_out.h"
#include "state/app_state.h"
#include "utils/credential_store.h"
#include "utils/key_value_store.h"
#include "widgets/shell_hooks.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

const QString kNotifications = u"/api/v1/notifications"_s;
const QString kScheduled = u"/api/v1/customer-interactions/communications"_s;
const QString kTeamChat = u"/api/company/team-chat/unread-count"_s;
// The poll period of the cases that watch the timer at work.
constexpr std::chrono::milliseconds kShortPoll{40};

struct Note {
    qint64 id;
    bool read = false;
    const char *message = "body";
};

Json notificationsReply(const QList<Note> &notes, int unreadCount = 0)
{
    Json data = Json::array();
    for (const Note &n : notes) {
        Json item = Json::object();
        item["id"] = n.id;
        item["title"] = "Title " + std::to_string(n.id);
        item["message"] = n.message;
        item["is_read"] = n.read;
        data.push_back(item);
    }
    Json reply = test::envelope(data);
    reply["unread_count"] = unreadCount;
    return reply;
}

Json teamChatReply(int total)
{
    Json reply = Json::object();
    reply["success"] = true;
    reply["total"] = total;
    return reply;
}

// A window that can be looked at: shown, not minimised, focused.
void lookAt(QWidget &window)
{
    window.showNormal();
    window.raise();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

} // namespace

class TestDesktopIntegration : public QObject, test::ScreenFixture
{
    Q_OBJECT
    std::unique_ptr<DesktopIntegration> desktop;
    std::unique_ptr<QSignalSpy> toasts;
    bool trayAvailable = false;
    // A Tuesday afternoon: "today" is the 14th, the window ends on the 16th at midnight.
    const QDateTime now{QDate(2024, 5, 14), QTime(15, 0)};

    // Replaces the replies of the three polled routes.
    void script(const Json &notifications, int teamChat, const Json &scheduled = test::envelope(Json::array()))
    {
        server->clearRoutes();
        server->onJson(GET, kNotifications, notifications);
        server->onJson(GET, kScheduled, scheduled);
        server->onJson(GET, kTeamChat, teamChatReply(teamChat));
        server->onJson(u"POST"_s, u"/api/v1/auth/logout"_s, test::envelope(Json::object()));
    }

    // A started integration with a hidden window; polling waits for a sign-in.
    void start(std::chrono::milliseconds interval = std::chrono::hours(1))
    {
        desktop = std::make_unique<DesktopIntegration>();
        desktop->setClock([this] { return now; });
        desktop->setPollInterval(interval);
        desktop->setTrayAvailable([this] { return trayAvailable; });
        desktop->init(*state, *L10n::instance());
        desktop->setWindow(window.get());
        toasts = std::make_unique<QSignalSpy>(desktop.get(), &DesktopIntegration::toastShown);
    }

    // Signs in and waits for the pass that the sign-in starts.
    void signIn()
    {
        QSignalSpy polled(desktop.get(), &DesktopIntegration::polled);
        QVERIFY(test::signIn(*server, *state, u"manager"_s, {}));
        QVERIFY(polled.count() > 0 || polled.wait());
    }

    void signOut()
    {
        QVERIFY(test::await(state->logout()).ok());
        QCOMPARE(state->status(), AuthStatus::signedOut);
    }

    // One pass of the poll, waited for.
    void pass()
    {
        QSignalSpy polled(desktop.get(), &DesktopIntegration::polled);
        desktop->refreshNow();
        QVERIFY(polled.wait());
    }

    QStringList toastTitles() const
    {
        QStringList titles;
        for (const QList<QVariant> &args : *toasts)
            titles.append(args.at(0).toString());
        return titles;
    }

    std::optional<qint64> storedMark() const { return KeyValueStore::instance().getInt(DesktopIntegration::lastToastedIdKey()); }
    int requests(const QString &path) const { return int(server->requestsTo(GET, path).size()); }
    QSystemTrayIcon *tray() const { return desktop->findChild<QSystemTrayIcon *>(); }

    QAction *trayAction(const QString &name) const
    {
        QSystemTrayIcon *icon = tray();
        return icon && icon->contextMenu() ? icon->contextMenu()->findChild<QAction *>(name) : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // As the start-up does: the shell and settings ask through this.
        shell_hooks::setSignOut(&sign_out::confirmSignOut);
        new L10n(this);
        for (const QString &id : {u"main"_s, u"notifications"_s, u"settings"_s}) {
            QVERIFY(app_nav::registerPage(id, [id](const std::optional<QString> &, QWidget *parent) -> QWidget * {
                auto *page = new QLabel(id, parent);
                page->setObjectName(u"page-"_s + id);
                return page;
            }));
        }
    }

    void init()
    {
        startClient();
        L10n::instance()->setLanguage(u"en"_s);
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        trayAvailable = false;
        script(notificationsReply({}), 0);
    }

    void cleanup()
    {
        toasts.reset();
        desktop.reset();
        endClient();
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }

    void firstPollOnlySetsTheMark()
    {
        script(notificationsReply({{3}, {5}, {4, true}}, 7), 0);
        start();
        signIn();
        QCOMPARE(toasts->count(), 0);
        QCOMPARE(storedMark(), 5);
        QCOMPARE(desktop->unreadBadge(), 7);
        QCOMPARE(server->requestsTo(GET, kNotifications).first().queryValue(u"limit"_s), u"15"_s);

        // A new instance on this machine reads the mark back: nothing old is announced.
        desktop.reset();
        start();   // signed in already: it polls at once
        QSignalSpy polled(desktop.get(), &DesktopIntegration::polled);
        QVERIFY(polled.wait());
        QCOMPARE(toasts->count(), 0);
        QCOMPARE(storedMark(), 5);
    }

    void newNotificationsAreAnnounced()
    {
        KeyValueStore::instance().setInt(DesktopIntegration::lastToastedIdKey(), 5);
        // Three new unread ones, out of order, one without a message; a read one moves the mark.
        script(notificationsReply({{8}, {5}, {6, false, ""}, {7}, {9, true}}), 0);
        start();
        signIn();
        QCOMPARE(toastTitles(), (QStringList{u"Title 6"_s, u"Title 7"_s, u"Title 8"_s}));
        QCOMPARE(toasts->at(0).at(1).toString(), QString());
        QCOMPARE(toasts->at(1).at(1).toString(), u"body"_s);
        QCOMPARE(toasts->at(2).at(2).toString(), u"notifications"_s);
        QCOMPARE(storedMark(), 9);

        // Four or more give one summary under the application's name.
        toasts->clear();
        script(notificationsReply({{10}, {11}, {12}, {13}, {9, true}}), 0);
        pass();
        QCOMPARE(toastTitles(), QStringList{u"KELO"_s});
        QCOMPARE(toasts->at(0).at(1).toString(), u"4 new notifications"_s);
        QCOMPARE(storedMark(), 13);

        // The same list again is no news.
        toasts->clear();
        pass();
        QCOMPARE(toasts->count(), 0);
    }

    // The server's text reaches the notification service as text: the subset
    // of HTML those services read would make a link of it, or fetch a picture.
    void notificationTextGoesAsText()
    {
        KeyValueStore::instance().setInt(DesktopIntegration::lastToastedIdKey(), 5);
        Json item = Json::object();
        item["id"] = 6;
        item["title"] = "<b>Order</b> & co";
        item["message"] = R"(<a href="file:///etc/passwd">open</a><img src="http://x.test/p.png">)";
        item["is_read"] = false;
        script(test::envelope(Json::array({item})), 0);
        start();
        signIn();
        QCOMPARE(toasts->count(), 1);
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
        QCOMPARE(toasts->at(0).at(0).toString(), u"&lt;b&gt;Order&lt;/b&gt; &amp; co"_s);
        QCOMPARE(toasts->at(0).at(1).toString(),
                 u"&lt;a href=&quot;file:///etc/passwd&quot;&gt;open&lt;/a&gt;&lt;img src=&quot;http://x.test/p.png&quot;&gt;"_s);
#else
        // Windows and macOS show what they are given as plain text.
        QCOMPARE(toasts->at(0).at(0).toString(), u"<b>Order</b> & co"_s);
#endif
    }

    void noToastWhenUnwanted_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("toasted");
        QTest::newRow("window looked at") << u"looking"_s << false;
        QTest::newRow("notifications off") << u"off"_s << false;
        QTest::newRow("window minimised") << u"minimised"_s << true;
        QTest::newRow("window in the tray") << u"hidden"_s << true;
    }
    void noToastWhenUnwanted()
    {
        QFETCH(QString, situation);
        QFETCH(bool, toasted);
        KeyValueStore::instance().setInt(DesktopIntegration::lastToastedIdKey(), 1);
        start();
        signIn();
        if (situation == u"looking") {
            lookAt(*window);
        } else if (situation == u"minimised") {
            lookAt(*window);
            window->showMinimized();
        } else if (situation == u"off") {
            desktop->setNotificationsEnabled(false);
        }

        script(notificationsReply({{2}, {3}}, 2), 0);
        pass();
        QCOMPARE(toasts->count(), toasted ? 2 : 0);
        QCOMPARE(desktop->unreadBadge(), 2);   // the badge and the mark go on either way
        QCOMPARE(storedMark(), 3);

        // What was not shown then is not shown later either.
        window->hide();
        desktop->setNotificationsEnabled(true);
        toasts->clear();
        pass();
        QCOMPARE(toasts->count(), 0);
    }

    void notificationsSettingIsStored()
    {
        start();
        QVERIFY(desktop->notificationsEnabled());
        desktop->setNotificationsEnabled(false);
        desktop.reset();
        start();
        QVERIFY(!desktop->notificationsEnabled());
    }

    void teamChatGrowthIsAnnounced()
    {
        script(notificationsReply({}), 2);
        start();
        signIn();   // the first total is the baseline
        QCOMPARE(toasts->count(), 0);

        script(notificationsReply({}), 5);
        pass();
        QCOMPARE(toastTitles(), QStringList{u"Team Chat"_s});
        QCOMPARE(toasts->at(0).at(1).toString(), u"3 new message(s)"_s);
        QCOMPARE(toasts->at(0).at(2).toString(), u"team-chat"_s);

        toasts->clear();
        script(notificationsReply({}), 1);
        pass();
        QCOMPARE(toasts->count(), 0);
        script(notificationsReply({}), 2);
        pass();
        QCOMPARE(toasts->count(), 1);   // grown from the lowered baseline

        // After a new sign-in the first total is a baseline again.
        toasts->clear();
        signOut();
        script(notificationsReply({}), 9);
        signIn();
        QCOMPARE(toasts->count(), 0);
    }

    void badgeCountsActionsDueTodayAndTomorrow_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<int>("counted");
        const QString tomorrowNoonUtc = QDateTime(QDate(2024, 5, 15), QTime(12, 0)).toUTC().toString(Qt::ISODate);
        QTest::newRow("today at midnight") << R"({"scheduled_at": "2024-05-14T00:00:00"})"_ba << 1;
        QTest::newRow("yesterday at 23:59") << R"({"scheduled_at": "2024-05-13T23:59:00"})"_ba << 0;
        QTest::newRow("tomorrow at 23:59") << R"({"scheduled_at": "2024-05-15 23:59:00"})"_ba << 1;
        QTest::newRow("the day after at midnight") << R"({"scheduled_at": "2024-05-16T00:00:00"})"_ba << 0;
        QTest::newRow("given in UTC") << QByteArray(R"({"scheduled_at": ")" + tomorrowNoonUtc.toUtf8() + R"("})") << 1;
        QTest::newRow("read") << R"({"scheduled_at": "2024-05-14T18:00:00", "is_read": true})"_ba << 0;
        QTest::newRow("read as a number") << R"({"scheduled_at": "2024-05-14T18:00:00", "is_read": 2})"_ba << 0;
        QTest::newRow("read as text") << R"({"scheduled_at": "2024-05-14T18:00:00", "is_read": "TRUE"})"_ba << 0;
        QTest::newRow("unread as 0") << R"({"scheduled_at": "2024-05-14T18:00:00", "is_read": 0})"_ba << 1;
        QTest::newRow("unread as other text") << R"({"scheduled_at": "2024-05-14T18:00:00", "is_read": "yes"})"_ba << 1;
        QTest::newRow("no date") << R"({"is_read": false})"_ba << 0;
    }
    void badgeCountsActionsDueTodayAndTomorrow()
    {
        QFETCH(QByteArray, action);
        QFETCH(int, counted);
        Json data = Json::array();
        data.push_back(json::parse(action));
        data.push_back("not an object");
        script(notificationsReply({}, 2), 0, test::envelope(data));
        start();
        signIn();
        QCOMPARE(desktop->unreadBadge(), 2 + counted);
        QCOMPARE(server->requestsTo(GET, kScheduled).first().queryValue(u"type"_s), u"scheduled_action"_s);
    }

    void failuresAreQuiet()
    {
        script(notificationsReply({}, 2), 3);
        server->on(GET, kScheduled, test::ScriptedReply::json(test::failure("down"), 500));
        start();
        signIn();
        QCOMPARE(desktop->unreadBadge(), 2);   // a failed scheduled read keeps what was counted

        server->clearRoutes();   // every read fails
        pass();
        QCOMPARE(desktop->unreadBadge(), 2);
        QCOMPARE(toasts->count(), 0);

        script(notificationsReply({}, 4), 5);
        pass();
        QCOMPARE(desktop->unreadBadge(), 4);
        QCOMPARE(toasts->count(), 1);   // measured against the count before the failure
        QCOMPARE(toasts->at(0).at(1).toString(), u"2 new message(s)"_s);
    }

    void pollFollowsSignIn()
    {
        script(notificationsReply({}, 3), 0);
        start(kShortPoll);
        QCOMPARE(desktop->unreadBadge(), std::nullopt);
        desktop->refreshNow();   // not signed in: nothing to ask
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(kNotifications), 0);

        signIn();
        QCOMPARE(desktop->unreadBadge(), 3);
        QTRY_VERIFY(requests(kNotifications) >= 3);   // the timer goes on

        signOut();
        QCOMPARE(desktop->unreadBadge(), std::nullopt);
        QVERIFY(taken->waitForIdle());   // a pass that was under way ends
        const int after = requests(kNotifications);
        test::waitPast(kShortPoll * 4);   // four periods of the poll: a running timer would ask again
        QCOMPARE(requests(kNotifications), after);
        QCOMPARE(desktop->unreadBadge(), std::nullopt);
    }

    void signInPollsAtOnce()
    {
        start();   // the timer alone would wait an hour
        signIn();
        QCOMPARE(requests(kNotifications), 1);
        QCOMPARE(requests(kTeamChat), 1);
        signOut();
        signIn();
        QCOMPARE(requests(kNotifications), 2);
    }

    void passOfAnEndedSessionIsDropped()
    {
        KeyValueStore::instance().setInt(DesktopIntegration::lastToastedIdKey(), 1);
        start();
        signIn();
        server->on(GET, kNotifications, test::ScriptedReply::json(notificationsReply({{2}}, 6)).held());
        QSignalSpy polled(desktop.get(), &DesktopIntegration::polled);
        desktop->refreshNow();
        QVERIFY(server->waitForHeld(1));
        signOut();
        QVERIFY(server->release(GET, kNotifications));
        QVERIFY(polled.wait());   // the pass has its reply and ends
        QCOMPARE(desktop->unreadBadge(), std::nullopt);
        QCOMPARE(toasts->count(), 0);
        QCOMPARE(storedMark(), 1);
        QCOMPARE(requests(kTeamChat), 1);   // the rest of the dropped pass is not asked
    }

    void passesNeverOverlap()
    {
        start(kShortPoll);
        server->clearRoutes();
        // The first pass waits for its release; those after it are slow.
        server->on(GET, kNotifications, test::ScriptedReply::json(notificationsReply({})).held());
        server->on(GET, kNotifications, test::ScriptedReply::json(notificationsReply({})).delayed(300));
        QString order;   // R: a pass asks for notifications, P: a pass ended
        connect(server.get(), &test::FakeServer::requestRecorded, server.get(), [&order](const test::RecordedRequest &r) {
            if (r.path == kNotifications)
                order += u'R';
        });
        connect(desktop.get(), &DesktopIntegration::polled, desktop.get(), [&order] { order += u'P'; });
        QVERIFY(test::signIn(*server, *state, u"manager"_s, {}));
        QVERIFY(server->waitForHeld(1));
        test::waitPast(kShortPoll * 4);   // four periods of the poll while the pass runs
        QCOMPARE(order, u"R"_s);   // ticks during the slow pass are dropped
        QVERIFY(server->release(GET, kNotifications));
        QTRY_VERIFY(order.size() >= 6);
        QVERIFY2(!order.contains(u"RR"_s), qPrintable(order));
    }

    void refreshDuringPassRunsOnceAfter()
    {
        start();
        signIn();
        server->on(GET, kNotifications, test::ScriptedReply::json(notificationsReply({})).delayed(150));
        QSignalSpy polled(desktop.get(), &DesktopIntegration::polled);
        desktop->refreshNow();
        desktop->refreshNow();
        desktop->refreshNow();
        QTRY_COMPARE(polled.count(), 2);
        QVERIFY(taken->waitForIdle());   // a third pass would have asked by now
        QCOMPARE(polled.count(), 2);
        QCOMPARE(requests(kNotifications), 3);   // the sign-in's, then the two above
    }

    void trayMenuFollowsLanguage()
    {
        start();
        QVERIFY(tray());
        QCOMPARE(tray()->toolTip(), u"KELO"_s);
        const QList<QAction *> actions = tray()->contextMenu()->actions();
        QCOMPARE(actions.size(), 4);
        QVERIFY(actions.at(2)->isSeparator());
        QCOMPARE(trayAction(u"trayOpen"_s)->text(), u"Open"_s);
        QCOMPARE(trayAction(u"trayNotifications"_s)->text(), u"Alerts"_s);
        QCOMPARE(trayAction(u"trayQuit"_s)->text(), u"Quit"_s);
        L10n::instance()->setLanguage(u"ru"_s);
        QCOMPARE(trayAction(u"trayOpen"_s)->text(), u"Открыть"_s);
        QCOMPARE(trayAction(u"trayQuit"_s)->text(), u"Выход"_s);
    }

    void trayBringsTheWindowBack()
    {
        start();
        // The alerts entry asks for the page and shows the window from the tray.
        trayAction(u"trayNotifications"_s)->trigger();
        QCOMPARE(desktop->requestedPage(), u"notifications"_s);
        QVERIFY(window->isVisible());

        // A left click restores a minimised window; the menu's open entry does too.
        window->showMinimized();
        Q_EMIT tray()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(window->isVisible() && !window->isMinimized());
        window->hide();
        trayAction(u"trayOpen"_s)->trigger();
        QVERIFY(window->isVisible());

        // A click on a desktop notification opens its page.
        window->hide();
        desktop->setRequestedPage(std::nullopt);
        script(notificationsReply({}), 1);
        signIn();
        script(notificationsReply({}), 2);
        pass();
        QCOMPARE(toasts->count(), 1);
        Q_EMIT tray()->messageClicked();
        QCOMPARE(desktop->requestedPage(), u"team-chat"_s);
        QVERIFY(window->isVisible());
    }

    void closeHidesIntoTrayOrQuits_data()
    {
        QTest::addColumn<bool>("hasTray");
        QTest::newRow("with a tray") << true;
        QTest::newRow("without a tray") << false;
    }
    void closeHidesIntoTrayOrQuits()
    {
        QFETCH(bool, hasTray);
        trayAvailable = hasTray;
        start(kShortPoll);
        signIn();
        lookAt(*window);

        QCOMPARE(window->close(), !hasTray);
        QVERIFY(!window->isVisible());
        QCOMPARE(desktop->unreadBadge().has_value(), hasTray);   // still polling in the tray
        QTRY_COMPARE(tray() != nullptr, hasTray);
        QVERIFY(taken->waitForIdle());   // a pass under way at the close ends
        const int before = requests(kNotifications);
        if (hasTray) {
            QTRY_VERIFY(requests(kNotifications) > before);
        } else {
            test::waitPast(kShortPoll * 4);   // four periods of the poll: a running timer would ask again
            QCOMPARE(requests(kNotifications), before);
        }
    }

    void quitFromTheTray()
    {
        trayAvailable = true;
        start(kShortPoll);
        signIn();
        lookAt(*window);
        trayAction(u"trayQuit"_s)->trigger();
        QVERIFY(!window->isVisible());
        QCOMPARE(desktop->unreadBadge(), std::nullopt);
        QTRY_VERIFY(!tray());
        QVERIFY(taken->waitForIdle());   // a pass under way at the quit ends
        const int before = requests(kNotifications);
        test::waitPast(kShortPoll * 4);   // four periods of the poll: a running timer would ask again
        QCOMPARE(requests(kNotifications), before);
        // Once quitting, a close is no longer turned into hiding.
        window->show();
        QVERIFY(window->close());
    }

    void launchAtLoginWritesAutostartEntry()
    {
        start();
        const QString entry = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + u"/autostart/kelo.desktop"_s;
        QVERIFY(entry.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
        QVERIFY(!desktop->isLaunchAtStartupEnabled());

        desktop->setLaunchAtStartup(true);
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        file.close();
        QCOMPARE(lines.first(), u"[Desktop Entry]"_s);
        QVERIFY(lines.contains(u"Name=KELO"_s));
        QVERIFY(lines.contains(u"Exec="_s + DesktopIntegration::autostartExec(QCoreApplication::applicationFilePath())));
        QVERIFY(desktop->isLaunchAtStartupEnabled());

        desktop->setLaunchAtStartup(false);
        QVERIFY(!QFile::exists(entry));
        QVERIFY(!desktop->isLaunchAtStartupEnabled());

        // An entry the desktop marked hidden is not in force.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nExec=kelo\nHidden=true\n");
        file.close();
        QVERIFY(!desktop->isLaunchAtStartupEnabled());
    }

    void autostartExecQuotesTheProgram_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << u"/opt/kelo/kelo"_s << u"\"/opt/kelo/kelo\""_s;
        QTest::newRow("blank") << u"/home/ann/my apps/kelo"_s << u"\"/home/ann/my apps/kelo\""_s;
        QTest::newRow("quote and backtick") << u"/opt/a\"b`c/kelo"_s << u"\"/opt/a\\\\\"b\\\\`c/kelo\""_s;
        QTest::newRow("dollar") << u"/opt/$HOME/kelo"_s << u"\"/opt/\\\\$HOME/kelo\""_s;
        QTest::newRow("backslash") << u"/opt/a\\b/kelo"_s << u"\"/opt/a\\\\\\\\b/kelo\""_s;
        QTest::newRow("percent") << u"/opt/100%/kelo"_s << u"\"/opt/100%%/kelo\""_s;
    }
    void autostartExecQuotesTheProgram()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(DesktopIntegration::autostartExec(program), exec);
    }

    void shellFollowsRequestsAndBadge()
    {
        start();
        desktop->setRequestedPage(u"notifications"_s);   // asked for before the shell exists
        script(notificationsReply({}, 6), 0);
        signIn();
        AppShell shell;
        QCOMPARE(shell.currentPage(), u"notifications"_s);
        QCOMPARE(desktop->requestedPage(), std::nullopt);
        QWidget *badge = shell.findChild<QWidget *>(u"shellNotificationsButton"_s);
        QVERIFY(badge);
        QCOMPARE(badge->property("badge").toInt(), 6);

        desktop->setRequestedPage(u"settings"_s);
        QCOMPARE(shell.currentPage(), u"settings"_s);
        QCOMPARE(desktop->requestedPage(), std::nullopt);

        script(notificationsReply({}, 2), 0);
        pass();
        QCOMPARE(badge->property("badge").toInt(), 2);
    }
};

KELO_TEST_MAIN(TestDesktopIntegration)

#include "test_desktop_integration.moc"

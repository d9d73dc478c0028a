// The application window and its root switcher: which screen shows for each
// sign-in state and flavor, and a person signing in with the keyboard.
#include "await.h"
#include "fake_server.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "app/kelo_app.h"
#include "config/flavor.h"
#include "i18n/i18n.h"
#include "screens/sign_in/access_key_screen.h"
#include "screens/sign_in/login_screen.h"
#include "screens/shell/shell.h"
#include "ui/window_fit.h"
#include "utils/key_value_store.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using namespace test::verbs;

namespace {

const QString kLogin = QStringLiteral("/api/v1/auth/login");
const QString kBootstrap = test::kBootstrapPath;

// Reduces a screen to a short text the data tables can name. A widget of none of the three classes
// gives its object name, which is how the loading state is recognised as "startupSpinner"; a null
// screen gives "none" instead of being dereferenced.
QString kindOf(const QWidget *screen)
{
    if (!screen)
        return QStringLiteral("none");
    if (qobject_cast<const AccessKeyScreen *>(screen))
        return QStringLiteral("access key");
    if (qobject_cast<const LoginScreen *>(screen))
        return QStringLiteral("login");
    if (qobject_cast<const AppShell *>(screen))
        return QStringLiteral("shell");
    return screen->objectName();
}

// The login reply is bare: its fields sit at the top level, while the bootstrap and logout replies
// of these tests go through test::envelope().
Json tokens()
{
    Json reply = Json::object();
    reply["success"] = true;
    reply["token"] = "tok-1";
    reply["refreshToken"] = "ref-1";
    return reply;
}

} // namespace

class TestKeloApp : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::FakeServer> server;
    // Lives for the whole run, while server, state and window are built anew for each test.
    // AppState is given its address, so it has to be declared before state: members are destroyed
    // in reverse order.
    test::ThemeServices services;
    std::unique_ptr<AppState> state;
    std::unique_ptr<KeloApp> window;

    // A state of `flavor` with what the previous run left in the stores.
    void prepare(AppFlavor flavor, bool partnerBound, bool hasToken)
    {
        // The flavor is a static of the whole process. It is set first, so that the state is built
        // and the storage key is asked for under the flavor of this test.
        FlavorConfig::flavor = flavor;
        state = std::make_unique<AppState>(&services);
        if (partnerBound)
            KeyValueStore::instance().setString(FlavorConfig::storageKey(QStringLiteral("kelo_partner_id")),
                                               QStringLiteral("42"));
        // The bootstrap reply is registered together with the token, so that the server can
        // already answer when the test calls init() on the state. Without a token no reply is
        // prepared.
        if (hasToken) {
            server->onJson(GET, kBootstrap, test::envelope(test::bootstrapData(QStringLiteral("author"), {})));
            test::storeToken(QStringLiteral("tok-9"));
        }
    }

    void openWindow()
    {
        // The window works on *state by reference, so prepare() has to come first and the state
        // has to outlive the window.
        window = std::make_unique<KeloApp>(*state, *L10n::instance());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The pointer is not kept: the object is reached through L10n::instance() from here on,
        // and the test object deletes it as its parent.
        new L10n(this);
        L10n::instance()->setLanguage(QStringLiteral("en"));
    }

    void init()
    {
        // A new server for every test, so replies registered and requests counted in one test do
        // not reach the next. It has to exist before prepare(), which registers a reply on it.
        server = test::freshClient();
    }

    void cleanup()
    {
        // Torn down from the user inwards: the window refers to the state, so it goes first, then
        // the state, then the server. The flavor and the language are global and init() does not
        // set them, so a partner row or a language test would otherwise leak into the test after
        // it.
        window.reset();
        state.reset();
        server.reset();
        FlavorConfig::flavor = AppFlavor::global;
        L10n::instance()->setLanguage(QStringLiteral("en"));
    }

    void rootFollowsTheSignInState_data()
    {
        // The rows show the order of the questions. The main flavor looks at the token alone, so a
        // stored partner id changes nothing. The partner flavor needs the id first, then the
        // token: without an id it shows the access key, with an id but no token the login, with
        // both the shell.
        QTest::addColumn<bool>("partner");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<bool>("token");
        QTest::addColumn<QString>("expected");
        QTest::newRow("main, signed out") << false << false << false << "login";
        QTest::newRow("main, stored partner id is ignored") << false << true << false << "login";
        QTest::newRow("main, signed in") << false << false << true << "shell";
        QTest::newRow("partner, no partner id") << true << false << false << "access key";
        QTest::newRow("partner, bound, no token") << true << true << false << "login";
        QTest::newRow("partner, bound, signed in") << true << true << true << "shell";
    }
    void rootFollowsTheSignInState()
    {
        QFETCH(bool, partner);
        QFETCH(bool, bound);
        QFETCH(bool, token);
        QFETCH(QString, expected);
        prepare(partner ? AppFlavor::partner : AppFlavor::global, bound, token);

        // The window opens before the state has loaded: a spinner until then.
        openWindow();
        QCOMPARE(kindOf(window->currentScreen()), QStringLiteral("startupSpinner"));
        // The screen is compared straight after init() has finished, with no retry, so the switch
        // from the spinner has to be done by then.
        const auto started = test::await(state->init());
        QVERIFY2(started.ok(), qPrintable(started.failure()));
        QCOMPARE(kindOf(window->currentScreen()), expected);
        QVERIFY(window->currentScreen()->isVisible());
    }

    void theFirstFieldTakesTheFocus_data()
    {
        // The sign-in screen can appear in two ways: it is there when the window is first shown,
        // or it replaces the spinner in a window already on show. The focus has to land in both,
        // hence two rows for each screen.
        QTest::addColumn<bool>("partner");
        QTest::addColumn<bool>("windowFirst");
        QTest::addColumn<QString>("field");
        QTest::newRow("login, state loaded first") << false << false << "loginEmail";
        QTest::newRow("login, window shown first") << false << true << "loginEmail";
        QTest::newRow("access key, state loaded first") << true << false << "accessKey";
        QTest::newRow("access key, window shown first") << true << true << "accessKey";
    }
    void theFirstFieldTakesTheFocus()
    {
        QFETCH(bool, partner);
        QFETCH(bool, windowFirst);
        QFETCH(QString, field);
        // The partner flavor without a stored partner asks for its access key.
        prepare(partner ? AppFlavor::partner : AppFlavor::global, false, false);
        if (windowFirst)
            openWindow();
        test::await(state->init());
        if (!windowFirst)
            openWindow();
        auto *edit = window->findChild<QLineEdit *>(field);
        QVERIFY(edit && edit->isVisible());
        // Retried, because the focus may arrive only after more events have run. This asks for the
        // window's own focus widget, which is known even while the window is not the active one,
        // so no activation is needed here.
        QTRY_COMPARE(window->focusWidget(), edit);
    }

    void aScreenSurvivesChangesOfTheSameKind()
    {
        prepare(AppFlavor::global, false, false);
        test::await(state->init());
        openWindow();
        // A QPointer turns null when its widget is deleted, so it tells a kept screen from a
        // replaced one even if a new screen were to get the same address.
        QPointer<QWidget> login = window->currentScreen();
        QCOMPARE(kindOf(login), QStringLiteral("login"));
        state->setTheme(QStringLiteral("dark"));
        test::drainEvents();   // a screen replaced would be deleted by now
        QCOMPARE(window->currentScreen(), login.data());
        // Needed beside the comparison above: two null pointers would compare equal.
        QVERIFY(login);
    }

    void signingOutAndUnbindingBringBackTheSignInScreens()
    {
        // Starts with both a partner and a token, then takes them away one at a time. Signing out
        // leaves the partner bound, so the login shows; only clearing the partner leads back to
        // the access key.
        prepare(AppFlavor::partner, true, true);
        test::await(state->init());
        openWindow();
        QCOMPARE(kindOf(window->currentScreen()), QStringLiteral("shell"));

        server->onJson(POST, QStringLiteral("/api/v1/auth/logout"), test::envelope(Json::object()));
        test::await(state->logout());
        QCOMPARE(kindOf(window->currentScreen()), QStringLiteral("login"));
        test::await(state->clearPartner());
        QCOMPARE(kindOf(window->currentScreen()), QStringLiteral("access key"));
    }

    void windowFrame_data()
    {
        QTest::addColumn<bool>("partner");
        QTest::addColumn<QString>("title");
        QTest::newRow("main") << false << "KELO";
        QTest::newRow("partner") << true << "CRM Desktop";
    }
    void windowFrame()
    {
        QFETCH(bool, partner);
        QFETCH(QString, title);
        prepare(partner ? AppFlavor::partner : AppFlavor::global, false, false);
        // Built here without openWindow(), so the window is not shown and the title, flags and
        // geometry compared below are the ones it has from its construction.
        window = std::make_unique<KeloApp>(*state, *L10n::instance());
        QCOMPARE(window->windowTitle(), title);
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(window->minimumSize(), QSize(360, 600));
        // The test screen (800 x 600) is smaller than the window's own size.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(window->geometry(), window_fit::fit(QSize(1440, 880), QSize(360, 600), available));
        QVERIFY(available.contains(window->geometry()));
        QVERIFY(!QIcon(QStringLiteral(":/assets/icon/app_icon.ico")).isNull());

        // The application title is the partner's name once one is stored; the
        // window title stays.
        PartnerBinding binding;
        // The binding is saved in both flavors. In the main flavor the application title has to
        // stay "KELO" all the same.
        binding.id = QStringLiteral("42");
        binding.name = QStringLiteral("Acme CRM");
        test::await(state->savePartner(binding));
        QCOMPARE(KeloApp::applicationTitle(*state), partner ? QStringLiteral("Acme CRM") : title);
        QCOMPARE(QGuiApplication::applicationDisplayName(), KeloApp::applicationTitle(*state));
        QCOMPARE(window->windowTitle(), title);
    }

    // The window opens at its own size where the screen has room, else fits
    // the available area; centred, its top edge always on the screen.
    void windowFitsTheScreen_data()
    {
        // Spare room is halved on each axis and added to the area's origin. With 1920 x 1040 free,
        // (1920 - 1440) / 2 = 240 and (1040 - 880) / 2 = 80; below a panel of 32, the top is 32 +
        // (1048 - 880) / 2 = 116. An axis that is too short takes the whole length, so 1280 wide
        // gives x = 0. In the last row the area wins even over the minimum of 360 x 600.
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("room to spare") << QRect(0, 0, 1920, 1040) << QRect(240, 80, 1440, 880);
        QTest::newRow("exactly the size") << QRect(0, 0, 1440, 880) << QRect(0, 0, 1440, 880);
        QTest::newRow("a second screen to the left") << QRect(-1920, 0, 1920, 1080) << QRect(-1680, 100, 1440, 880);
        QTest::newRow("a panel on top") << QRect(0, 32, 1920, 1048) << QRect(240, 116, 1440, 880);
        QTest::newRow("too narrow") << QRect(0, 0, 1280, 1000) << QRect(0, 60, 1280, 880);
        QTest::newRow("too low") << QRect(0, 0, 1600, 800) << QRect(80, 0, 1440, 800);
        QTest::newRow("scaled 150 %") << QRect(0, 0, 1280, 693) << QRect(0, 0, 1280, 693);
        QTest::newRow("smaller than the minimum") << QRect(10, 20, 320, 480) << QRect(10, 20, 320, 480);
    }
    void windowFitsTheScreen()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(window_fit::fit(QSize(1440, 880), QSize(360, 600), available), expected);
    }

    void standardControlsFollowTheLanguage()
    {
        prepare(AppFlavor::global, false, false);
        test::await(state->init());
        openWindow();
        // Created before the language changes, so the test covers a control that already exists
        // and has to be told of the new locale. The second change, to French, shows that the first
        // was not a one-off.
        auto *calendar = new QCalendarWidget(window->currentScreen());
        L10n::instance()->setLanguage(QStringLiteral("ru"));
        QCOMPARE(calendar->locale().language(), QLocale::Russian);
        QCOMPARE(QLocale().language(), QLocale::Russian);
        L10n::instance()->setLanguage(QStringLiteral("fr"));
        QCOMPARE(calendar->locale().language(), QLocale::French);
    }

    void typingCredentialsLandsInTheShell()
    {
        prepare(AppFlavor::global, false, false);
        test::await(state->init());
        openWindow();
        // QApplication::focusWidget() is null unless a window of the application is active, so the
        // window is activated before the focus is looked at.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Both replies are in place before Return is pressed: the login answers with tokens, and
        // the bootstrap gives the data of the signed-in user.
        server->onJson(POST, kLogin, tokens());
        server->onJson(GET, kBootstrap, test::envelope(test::bootstrapData(QStringLiteral("author"), {})));

        auto *email = window->findChild<QLineEdit *>(QStringLiteral("loginEmail"));
        auto *password = window->findChild<QLineEdit *>(QStringLiteral("loginPassword"));
        QVERIFY(email && password);
        QTRY_COMPARE(QApplication::focusWidget(), email);
        QTest::keyClicks(email, QStringLiteral("demo@kelo.am"));
        QTest::keyClick(email, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), password);
        QTest::keyClicks(password, QStringLiteral("demo1234"));
        QTest::keyClick(password, Qt::Key_Return);

        QTRY_COMPARE(kindOf(window->currentScreen()), QStringLiteral("shell"));
        // One press of Return has to send exactly one login request.
        QCOMPARE(server->requestsTo(POST, kLogin).size(), 1);
        QTRY_VERIFY(window->currentScreen()->isVisible());
        // The keyboard lands on a named control of the shell, not on the shell itself.
        QWidget *focus = QApplication::focusWidget();
        // isAncestorOf() is false for the widget itself, so focus on the bare shell fails here.
        QVERIFY(focus && window->currentScreen()->isAncestorOf(focus));
        QVERIFY2(!QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name).isEmpty(),
                 focus->metaObject()->className());
    }
};

KELO_TEST_MAIN(TestKeloApp)
#include "test_kelo_app.moc"

// What the client does before its first window shows: only what that window
// needs. Each case starts the state and the window as app::run() does.
#include "await.h"
#include "fake_server.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "app/after_first_screen.h"
#include "app/kelo_app.h"
#include "i18n/catalogue.h"
#include "i18n/i18n.h"
#include "screens/sign_in/login_screen.h"
#include "utils/key_value_store.h"

#include <QCoroTask>

namespace {

// Every built-in dictionary with the languages read from it so far.
QStringList languagesReadFromEachDictionary()
{
    const i18n::BuiltIn &builtIn = i18n::builtIn();
    QList<i18n::DictionaryPtr> all = builtIn.catalogue.areas;
    all.prepend(builtIn.catalogue.main);
    all.append(builtIn.webpages);
    QStringList read;
    for (const i18n::DictionaryPtr &dictionary : all) {
        for (const QString &lang : dictionary->languagesRead())
            read.append(dictionary->name + u':' + lang);
    }
    return read;
}

// Notes that a widget painted.
struct PaintWatch final : QObject {
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        seen = seen || event->type() == QEvent::Paint;
        return false;
    }
    bool seen = false;
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::FakeServer> server;
    test::ThemeServices services;
    std::unique_ptr<L10n> l10n;

    // The state started as at launch, without waiting for it: what it did by
    // the time the window is built is what the window waits for.
    std::unique_ptr<AppState> startState()
    {
        auto state = std::make_unique<AppState>(&services);
        started_ = std::make_unique<QCoro::Task<>>(state->init());
        return state;
    }

    std::unique_ptr<QCoro::Task<>> started_;

private Q_SLOTS:
    void init() { server = test::freshClient(); }

    void cleanup()
    {
        if (started_)
            test::await(std::move(*started_));
        started_.reset();
        server.reset();
    }

    // Runs first: nothing in this process has looked a text up before.
    void theFirstWindowReadsOnlyItsLanguageAndEnglish()
    {
        l10n = std::make_unique<L10n>();
        KeyValueStore::instance().setString(QStringLiteral("kelo_lang"), QStringLiteral("ru"));
        KeyValueStore::instance().setBool(ApiClient::sessionStoredKey(), false);
        l10n->init();
        QVERIFY2(languagesReadFromEachDictionary().isEmpty(), qPrintable(languagesReadFromEachDictionary().join(u", ")));

        const std::unique_ptr<AppState> state = startState();
        KeloApp window(*state, *l10n);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(qobject_cast<LoginScreen *>(window.currentScreen()));

        const QStringList read = languagesReadFromEachDictionary();
        QVERIFY(read.contains(QStringLiteral("00_main:ru")));
        for (const QString &entry : read)
            QVERIFY2(entry.endsWith(u":ru") || entry.endsWith(u":en"), qPrintable(entry));
    }

    // After a sign-out the login window is the first screen: no spinner while
    // the credential store (a D-Bus service on a desktop) is asked.
    void aSignedOutStartShowsTheLoginAtOnce_data()
    {
        QTest::addColumn<QString>("lastRun");
        QTest::addColumn<bool>("storeAsked");
        QTest::newRow("signed out") << QStringLiteral("signed out") << false;
        QTest::newRow("first start") << QStringLiteral("first start") << true;
    }

    void aSignedOutStartShowsTheLoginAtOnce()
    {
        QFETCH(QString, lastRun);
        QFETCH(bool, storeAsked);
        auto memory = std::make_unique<MemoryCredentialStore>();
        MemoryCredentialStore *store = memory.get();
        CredentialStore::setInstance(std::move(memory));
        if (lastRun == u"signed out")
            KeyValueStore::instance().setBool(ApiClient::sessionStoredKey(), false);

        const std::unique_ptr<AppState> state = startState();
        KeloApp window(*state, *l10n);
        QCOMPARE(store->reads() > 0, storeAsked);
        if (!storeAsked) {
            QVERIFY(started_->isReady());
            QVERIFY(qobject_cast<LoginScreen *>(window.currentScreen()));
        }
        test::await(std::move(*started_));
        started_.reset();
        QCOMPARE(state->status(), AuthStatus::signedOut);
    }

    // What the start leaves for later runs once the shown window has painted
    // its first screen on screen: an update handled before the window is
    // exposed paints nothing and must not let it in ahead of that paint.
    void theDeferredStartWaitsForThePaintedFirstScreen()
    {
        KeyValueStore::instance().setBool(ApiClient::sessionStoredKey(), false);
        const std::unique_ptr<AppState> state = startState();
        KeloApp window(*state, *l10n);
        PaintWatch painted(&window);
        window.show();
        bool ran = false;
        bool paintedFirst = false;
        new AfterFirstScreen(&window, *state, [&] {
            ran = true;
            paintedFirst = painted.seen;
        });
        QEvent update(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&window, &update);
        QTRY_VERIFY(ran);
        QVERIFY(paintedFirst);
        QVERIFY(qobject_cast<LoginScreen *>(window.currentScreen()));
    }
};

KELO_TEST_MAIN(TestStartup)
#include "test_startup.moc"

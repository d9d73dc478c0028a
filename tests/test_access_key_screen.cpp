// The partner build's access-key screen against the fake server, and the
// branding it leaves for the sign-in screen.
#include "await.h"
#include "fake_server.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "config/flavor.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/sign_in/access_key_screen.h"
#include "screens/sign_in/login_screen.h"
#include "state/app_state.h"
#include "theme.h"
#include "utils/credential_store.h"
#include "utils/key_value_store.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace test::verbs;

namespace {

const QString kResolve = QStringLiteral("/api/v1/partner/resolve-key");
const QString kLogoPath = QStringLiteral("/files/partner-logo.png");

// Looks the text up in the language in force at the moment of the call, so an expected value has
// to be asked for after any language switch, as languageChosenBeforeTheKey does.
QString trKey(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

// Encodes a real picture in memory, so the logo request gets bytes that decode.
QByteArray pngBytes()
{
    QImage image(64, 32, QImage::Format_ARGB32);
    // A new QImage starts with uninitialised pixels.
    image.fill(QColor(0x11, 0x22, 0x33));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer, unlike a file, has no suffix to tell it from.
    image.save(&buffer, "PNG");
    return bytes;
}

// The reply that resolves a key. The object under "partner" needs its id: rejectedKeyShowsWhy
// sends replies without one and expects them to be turned down.
Json partnerReply(const QString &logoUrl)
{
    Json partner = Json::object();
    partner["id"] = 42;
    partner["partner_name"] = "Acme CRM";
    partner["logo_url"] = logoUrl;
    Json reply = Json::object();
    reply["success"] = true;
    reply["partner"] = partner;
    return reply;
}

} // namespace

// Each case gets a new client and AppState from init(), while the L10n object and the static
// flavour outlive the case and so are set again each time.
class TestAccessKeyScreen : public QObject, test::ScreenFixture
{
    Q_OBJECT
    std::unique_ptr<QWidget> screen;

    // Searches the screen shown last, at any depth. Gives null when nothing matches, which a case
    // can use to check that a control is absent.
    template <typename W = QWidget>
    W *child(const char *name) const
    {
        return screen->findChild<W *>(QString::fromLatin1(name));
    }

    // Replaces the current screen. The new one is built before the old one is destroyed, and from
    // then on pointers got earlier from show() or child() dangle. A window that fails to become
    // active only logs a warning, and the case goes on.
    template <typename S>
    S *show()
    {
        screen = std::make_unique<S>();
        if (!test::showAt(screen.get(), QSize(900, 760), test::Shown::active))
            qWarning("the screen did not become active");
        return static_cast<S *>(screen.get());
    }

    // True when the logo inside `logo` is shown, false when its fallback is.
    static bool showsLogo(QWidget *logo)
    {
        // The empty name matches any child, so this takes the first direct child widget as the
        // fallback. isHidden() asks whether that widget itself was hidden, whatever the state of
        // its parents.
        auto *fallback = logo->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        return fallback && fallback->isHidden();
    }

private Q_SLOTS:
    void initTestCase()
    {
        theme::applyToApp(theme::buildAppThemeNamed(QStringLiteral("dark")));
        new L10n(this);
    }

    void init()
    {
        FlavorConfig::flavor = AppFlavor::partner;
        startClient();
        // languageChosenBeforeTheKey leaves French in force, and the same L10n object serves the
        // next case.
        L10n::instance()->setLanguage(QStringLiteral("en"));
        state = std::make_unique<AppState>();
        const auto started = test::await(state->init());
        if (!started.ok())
            qWarning() << "start-up failed:" << started.failure();
    }

    void cleanup()
    {
        // The screen goes first, so that no widget is left working on a client that has ended.
        screen.reset();
        endClient();
        FlavorConfig::flavor = AppFlavor::global;
    }

    void blankKeyNeverReachesTheServer_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << "   ";
    }
    void blankKeyNeverReachesTheServer()
    {
        QFETCH(QString, typed);
        QVERIFY(state->needsAccessKey());
        show<AccessKeyScreen>();
        auto *key = child<QLineEdit>("accessKey");
        // The screen has to focus the field itself, since the test never does.
        QTRY_COMPARE(QApplication::focusWidget(), key);
        QTest::keyClicks(key, typed);
        QTest::keyClick(key, Qt::Key_Return);
        auto *message = child<QLabel>("accessKeyMessage");
        QVERIFY(message->isVisible());
        QCOMPARE(message->text(), trKey("partner.enterAccessKey"));
        QVERIFY(taken->waitForIdle());   // a request sent would be answered by now
        QVERIFY(server->requestsTo(POST, kResolve).isEmpty());
        // The hint for a blank key has its own label, and the one for server errors stays hidden.
        QVERIFY(!child<QLabel>("accessKeyError")->isVisible());
    }

    void rejectedKeyShowsWhy_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");
        // The angle brackets would be taken for a tag if the label read its text as markup, hence
        // the check of its text format.
        QTest::newRow("server refuses") << 403
                                        << QByteArray(R"({"success":false,"error":"Invalid <access> key"})")
                                        << "Invalid <access> key";
        QTest::newRow("reply without a partner") << 200 << QByteArray(R"({"success":true})")
                                                 << "Invalid response from server";
        QTest::newRow("partner without id") << 200 << QByteArray(R"({"success":true,"partner":{"name":"x"}})")
                                            << "Invalid response from server";
    }
    void rejectedKeyShowsWhy()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        // The delay keeps the request open while the busy state is checked and Return is pressed a
        // second time.
        server->on(POST, kResolve, test::ScriptedReply::raw(reply, status, "application/json").delayed(200));
        auto *page = show<AccessKeyScreen>();
        auto *key = child<QLineEdit>("accessKey");
        QTest::keyClicks(key, QStringLiteral("WRONG-1"));
        auto *submit = child<QPushButton>("accessKeySubmit");
        QTest::mouseClick(submit, Qt::LeftButton);
        QVERIFY(page->isBusy());
        QVERIFY(!submit->isEnabled());
        // A second submit during the request must be ignored: the server is expected to count one
        // request in the end.
        QTest::keyClick(key, Qt::Key_Return);

        QLabel *error = nullptr;
        QTRY_VERIFY((error = child<QLabel>("accessKeyError")) && error->isVisible());
        QCOMPARE(error->text(), expected);
        QCOMPARE(error->textFormat(), Qt::PlainText);
        QVERIFY(!page->isBusy());
        QVERIFY(submit->isEnabled());
        // The rejected key stays in the field to be corrected.
        QCOMPARE(key->text(), QStringLiteral("WRONG-1"));
        QCOMPARE(server->requestsTo(POST, kResolve).size(), 1);
        QVERIFY(state->needsAccessKey());
    }

    void resolvedKeyBrandsTheLoginScreen()
    {
        const QString logoUrl = server->origin() + kLogoPath;
        server->on(POST, kResolve, test::ScriptedReply::json(partnerReply(logoUrl)).delayed(150));
        server->on(GET, kLogoPath, test::ScriptedReply::raw(pngBytes(), 200, "image/png"));
        auto *page = show<AccessKeyScreen>();
        auto *key = child<QLineEdit>("accessKey");
        // The blanks around the key must be trimmed: "  DEMO-PARTNER " has to reach the server as
        // "DEMO-PARTNER".
        QTest::keyClicks(key, QStringLiteral("  DEMO-PARTNER "));
        QTest::keyClick(key, Qt::Key_Return);
        QVERIFY(page->isBusy());
        QTRY_VERIFY(!state->needsAccessKey());
        // Waited for separately, as the state can take the partner before the page has finished
        // its own work.
        QTRY_VERIFY(!page->isBusy());
        QVERIFY(!child<QLabel>("accessKeyError")->isVisible());
        const auto requests = server->requestsTo(POST, kResolve);
        // Stops the case here unless there is exactly one request, so the index below is valid.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(models::asString(models::member(*requests[0].json, "access_key")), QStringLiteral("DEMO-PARTNER"));
        QCOMPARE(state->partnerName(), std::optional<QString>(QStringLiteral("Acme CRM")));

        // What the root view shows next: the sign-in screen in the partner's colours.
        show<LoginScreen>();
        QCOMPARE(child<QLabel>("titleBarTitle")->text(), QStringLiteral("Acme CRM"));
        QCOMPARE(child<QLabel>("loginHeaderName")->text(), QStringLiteral("Acme CRM"));
        QVERIFY(!child<QPushButton>("loginRegister"));
        // The picture arrives after the screen is shown, so its fallback may still be up at first.
        QTRY_VERIFY(showsLogo(child("loginPartnerLogo")));
        QTRY_VERIFY(showsLogo(child("titleBarLogo")));
    }

    void brokenLogoFallsBack()
    {
        // Bound directly, without the key screen, and with no name set, so the header and title
        // bar are expected to show their built-in names.
        PartnerBinding binding;
        binding.id = QStringLiteral("42");
        binding.logo = server->origin() + QStringLiteral("/files/missing.png");
        test::await(state->savePartner(binding));
        show<LoginScreen>();
        // Shows that the logo was really asked for, so the fallback checked next does not belong
        // to a screen that never tried.
        QTRY_VERIFY(!server->requestsTo(GET, QStringLiteral("/files/missing.png")).isEmpty());
        QTRY_VERIFY(!showsLogo(child("loginPartnerLogo")));
        QVERIFY(!showsLogo(child("titleBarLogo")));
        QCOMPARE(child<QLabel>("loginHeaderName")->text(), QStringLiteral("KELO"));
        QCOMPARE(child<QLabel>("titleBarTitle")->text(), QStringLiteral("kelo.am"));
    }

    void languageChosenBeforeTheKey()
    {
        show<AccessKeyScreen>();
        QTest::mouseClick(child<QAbstractButton>("langPill-fr"), Qt::LeftButton);
        QCOMPARE(L10n::currentLang(), QStringLiteral("fr"));
        QCOMPARE(child<QPushButton>("accessKeySubmit")->text(), trKey("partner.continueBtn"));
        QCOMPARE(child<QLabel>("accessKeyTitle")->text(), trKey("partner.accessTitle"));
        // Without a French text that differs from the English one, the comparisons above would
        // pass even if nothing had been translated.
        QVERIFY(trKey("partner.continueBtn") != QStringLiteral("Continue"));
        // Stored unprefixed, so the whole client starts in it.
        QCOMPARE(KeyValueStore::instance().getString(QStringLiteral("kelo_lang")), std::optional<QString>(QStringLiteral("fr")));
    }
};

KELO_TEST_MAIN(TestAccessKeyScreen)
#include "test_access_key_screen.moc"

// The sign-in screen, its sign-up and password-reset dialogs, driven the way a
// person uses them against the fake server.
#include "await.h"
#include "fake_server.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "config/flavor.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/sign_in/login_screen.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/modal_route.h"
#include "ui/progress_spinner.h"
#include "ui/snack_bar.h"
#include "utils/credential_store.h"
#include "utils/key_value_store.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace test::verbs;

namespace {

const QString kLogin = QStringLiteral("/api/v1/auth/login");
const QString kBootstrap = test::kBootstrapPath;
const QString kSendOtp = QStringLiteral("/api/v1/register/send-otp");
const QString kVerify = QStringLiteral("/api/v1/register/verify");
const QString kForgot = QStringLiteral("/api/v1/auth/forgot-password");

Json ok()
{
    Json reply = Json::object();
    reply["success"] = true;
    return reply;
}

// The reply of a successful login. It only carries the token pair; the sign-in is complete once
// the bootstrap request has been answered too, which is why the tests script both routes.
Json tokens()
{
    Json reply = ok();
    reply["token"] = "tok-1";
    reply["refreshToken"] = "ref-1";
    return reply;
}

Json bootstrap()
{
    return test::envelope(test::bootstrapData(QStringLiteral("manager"), {}));
}

// A request without a JSON body gives an empty string, so a comparison with a real value fails
// cleanly instead of reading a missing body.
QString field(const test::RecordedRequest &request, const char *key)
{
    return request.json ? models::asString(models::member(*request.json, key)) : QString();
}

// Looks for the key itself, so a key sent with an empty value still counts as present. field()
// alone cannot show that a key was left out.
bool hasField(const test::RecordedRequest &request, const char *key)
{
    return request.json && request.json->is_object() && request.json->contains(key);
}

// The catalogue text of a key in the current language.
QString trKey(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

} // namespace

// The tests share one sequence: startState() picks the build flavor and creates the state, the
// server gets its routes, and showScreen() builds the screen. Widgets are then found by object
// name and driven with real key and mouse events, and the result is read from the widgets, the
// state and the requests the fake server recorded.
class TestLoginScreen : public QObject, test::ScreenFixture
{
    Q_OBJECT
    std::unique_ptr<LoginScreen> screen;

    // The flavor is set before AppState is created, so that init() already runs under it. A failed
    // init() is only logged here; the test goes on and fails at its own checks. The optional
    // binding is saved after init(), through the same savePartner() call that a later change of
    // partner uses.
    void startState(AppFlavor flavor, const std::optional<PartnerBinding> &binding = std::nullopt)
    {
        FlavorConfig::flavor = flavor;
        state = std::make_unique<AppState>();
        const auto started = test::await(state->init());
        if (!started.ok())
            qWarning() << "start-up failed:" << started.failure();
        if (binding)
            test::await(state->savePartner(*binding));
    }

    // The window is asked to become active because the tests type into it and compare the focus
    // widget. If that does not happen there is only a warning, which explains the focus check that
    // fails later.
    LoginScreen *showScreen()
    {
        screen = std::make_unique<LoginScreen>();
        if (!test::showAt(screen.get(), QSize(1000, 820), test::Shown::active))
            qWarning("the login screen did not become active");
        return screen.get();
    }

    // Gives null for a null root, an unknown name or a widget of another type. This lets a call be
    // chained on a dialog that may not have opened, and lets a polling check run before the widget
    // exists.
    template <typename W = QWidget>
    W *child(QWidget *root, const char *name) const
    {
        return root ? root->findChild<W *>(QString::fromLatin1(name)) : nullptr;
    }
    template <typename W = QWidget>
    W *child(const char *name) const
    {
        return child<W>(screen.get(), name);
    }

    // The open dialog is a descendant of the screen, so a null result means that it has closed and
    // has been removed. The tests poll this to wait for the closing.
    ModalRoute *route() const { return screen->findChild<ModalRoute *>(); }

    // The text of a label; empty while there is none.
    QString textOf(QWidget *root, const char *name) const
    {
        const auto *label = child<QLabel>(root, name);
        return label ? label->text() : QString();
    }

    // Only the login reply is delayed. A delay keeps the screen busy long enough for a test to
    // look at it before the answer arrives.
    void signInRoutes(int delayMs = 0)
    {
        server->on(POST, kLogin, test::ScriptedReply::json(tokens()).delayed(delayMs));
        server->onJson(GET, kBootstrap, bootstrap());
    }

    // Opens the sign-up dialog and fills step 0 with blanks around every value.
    ModalRoute *openFilledSignUp()
    {
        // The dialog is looked up right after the click, without waiting, so the button has to
        // open it synchronously.
        QTest::mouseClick(child<QPushButton>("loginRegister"), Qt::LeftButton);
        ModalRoute *dialog = route();
        const std::pair<const char *, const char *> values[] = {
            {"signUpFirstName", " Ann "}, {"signUpLastName", " Petrosyan "}, {"signUpCompany", " Shop LLC "},
            {"signUpEmail", " new@shop.am "}, {"signUpPhone", " +37499123456 "}, {"signUpPassword", " pa ss "},
        };
        // The values go in as key presses. The blanks around them let the callers check that
        // names, e-mail and phone are trimmed in the request while the password " pa ss " is sent
        // as typed.
        for (const auto &[name, value] : values) {
            if (auto *edit = child<QLineEdit>(dialog, name))
                QTest::keyClicks(edit, QString::fromUtf8(value));
        }
        return dialog;
    }

private Q_SLOTS:
    // Runs once for the whole class. The translator object is parented to the test object and so
    // lives through all the tests; init() only sets its language again.
    void initTestCase()
    {
        theme::applyToApp(theme::buildAppThemeNamed(QStringLiteral("light")));
        new L10n(this);
        L10n::instance()->setLanguage(QStringLiteral("en"));
    }

    // Sets English again before each test or data row, because some tests switch to Russian and
    // would otherwise change the texts the next one expects.
    void init()
    {
        startClient();
        L10n::instance()->setLanguage(QStringLiteral("en"));
    }

    // The screen is destroyed first, before the client it works with is ended. The flavor is a
    // global value, so it is put back as well; without that a partner row would leak into the next
    // test.
    void cleanup()
    {
        screen.reset();
        endClient();
        FlavorConfig::flavor = AppFlavor::global;
    }

    // The partnerId column is what the login request must carry. It is "42" only for the partner
    // build with a saved binding; an empty value means that the key has to be absent from the
    // request.
    void typedCredentialsSignIn_data()
    {
        QTest::addColumn<bool>("partner");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("partnerId");
        QTest::newRow("blanks around the e-mail, Enter") << false << false << "  ann@shop.am  " << " s3 cret "
                                                         << true << QString();
        QTest::newRow("sign-in button") << false << false << "ann@shop.am" << "pw" << false << QString();
        QTest::newRow("partner build, bound") << true << true << " ann@shop.am" << "pw " << true << "42";
        QTest::newRow("partner build, no partner id") << true << false << "ann@shop.am" << "pw" << false
                                                      << QString();
    }
    void typedCredentialsSignIn()
    {
        QFETCH(bool, partner);
        QFETCH(bool, bound);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, byEnter);
        QFETCH(QString, partnerId);
        // Built for all rows but handed to startState() only when the row is bound.
        PartnerBinding binding;
        binding.id = QStringLiteral("42");
        startState(partner ? AppFlavor::partner : AppFlavor::global,
                   bound ? std::optional<PartnerBinding>(binding) : std::nullopt);
        QCOMPARE(state->status(), AuthStatus::signedOut);
        // The 300 ms give the busy checks below time to run before the login is answered.
        signInRoutes(300);
        showScreen();

        auto *emailEdit = child<QLineEdit>("loginEmail");
        auto *passwordEdit = child<QLineEdit>("loginPassword");
        auto *submit = child<QPushButton>("loginSubmit");
        QVERIFY(emailEdit && passwordEdit && submit);
        // Nothing has clicked the field yet, so this checks that the screen puts the focus there
        // by itself. It polls because the window may become active a little later.
        QTRY_COMPARE(QApplication::focusWidget(), emailEdit);
        QTest::keyClicks(emailEdit, email);
        QTest::keyClicks(passwordEdit, password);
        if (byEnter)
            QTest::keyClick(passwordEdit, Qt::Key_Return);
        else
            QTest::mouseClick(submit, Qt::LeftButton);

        // Busy: the button shows the circle, the links rest, a second submit does nothing.
        QVERIFY(screen->isBusy());
        QVERIFY(!submit->isEnabled());
        QVERIFY(submit->text().isEmpty());
        QVERIFY(submit->findChild<ProgressSpinner *>()->isVisible());
        QVERIFY(!child<QPushButton>("loginForgot")->isEnabled());
        // Both ways of submitting are tried again while the first request is still open. Their
        // effect is checked later, when exactly one login must have been recorded.
        QTest::keyClick(passwordEdit, Qt::Key_Return);
        QTest::mouseClick(submit, Qt::LeftButton);

        QTRY_COMPARE(state->status(), AuthStatus::signedIn);
        const auto logins = server->requestsTo(POST, kLogin);
        QCOMPARE(logins.size(), 1);
        // The e-mail is sent without its outer blanks, but the password is sent exactly as typed:
        // " s3 cret " keeps all three blanks, since they may be part of it.
        QCOMPARE(field(logins[0], "email"), email.trimmed());
        QCOMPARE(field(logins[0], "password"), password);
        QCOMPARE(hasField(logins[0], "partner_id"), !partnerId.isEmpty());
        if (!partnerId.isEmpty())
            QCOMPARE(field(logins[0], "partner_id"), partnerId);
        QVERIFY(!screen->isBusy());
    }

    // An empty message column means that the label must stay hidden. The row with "@" alone as the
    // e-mail expects no e-mail message, so the local check is satisfied by that one character and
    // the rest is left to the server. The expected texts are looked up while the rows are built,
    // so English has to be active at that moment.
    void invalidFormStaysLocal_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailMessage");
        QTest::addColumn<QString>("passwordMessage");
        QTest::newRow("e-mail without @") << "ann.shop.am" << "pw" << trKey("login.enterEmail") << QString();
        QTest::newRow("empty password") << "@" << QString() << QString() << trKey("login.enterPassword");
        QTest::newRow("both") << QString() << QString() << trKey("login.enterEmail") << trKey("login.enterPassword");
    }
    void invalidFormStaysLocal()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailMessage);
        QFETCH(QString, passwordMessage);
        startState(AppFlavor::global);
        showScreen();
        QTest::keyClicks(child<QLineEdit>("loginEmail"), email);
        QTest::keyClicks(child<QLineEdit>("loginPassword"), password);
        QTest::mouseClick(child<QPushButton>("loginSubmit"), Qt::LeftButton);
        // Checked straight after the click: a form refused locally must not enter the busy state
        // even for a moment.
        QVERIFY(!screen->isBusy());
        // Both labels are checked in each row, so a message under the wrong field fails as well as
        // a missing one.
        for (const auto &[name, expected] : {std::pair{"loginEmailMessage", emailMessage},
                                             std::pair{"loginPasswordMessage", passwordMessage}}) {
            auto *message = child<QLabel>(name);
            QVERIFY(message);
            QCOMPARE(message->isVisible(), !expected.isEmpty());
            if (!expected.isEmpty())
                QCOMPARE(message->text(), expected);
        }
        QVERIFY(taken->waitForIdle());   // a sign-in sent would be answered by now
        QVERIFY(server->requestsTo(POST, kLogin).isEmpty());

        // The message follows the language.
        if (!emailMessage.isEmpty()) {
            L10n::instance()->setLanguage(QStringLiteral("ru"));
            // The label is already on screen when the language changes, so its text has to be
            // renewed in place. The next check makes sure the Russian text really differs from the
            // English one, as this comparison would prove nothing otherwise.
            QCOMPARE(child<QLabel>("loginEmailMessage")->text(), trKey("login.enterEmail"));
            QVERIFY(trKey("login.enterEmail") != emailMessage);
        }
    }

    // The two rows fail at different steps. In the first the login itself is refused with 401; in
    // the second the login succeeds and hands out tokens, but the bootstrap request after it
    // answers 500. Either way the text of the failing reply has to reach the screen.
    void failedSignInShowsItsText_data()
    {
        QTest::addColumn<int>("loginStatus");
        QTest::addColumn<QByteArray>("loginBody");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong password, markup stays text")
            << 401 << json::dump(test::failure("<b>Invalid</b> email or password")) << "<b>Invalid</b> email or password";
        QTest::newRow("bootstrap fails after the tokens") << 200 << json::dump(tokens()) << "Database down";
    }
    void failedSignInShowsItsText()
    {
        QFETCH(int, loginStatus);
        QFETCH(QByteArray, loginBody);
        QFETCH(QString, expected);
        startState(AppFlavor::global);
        server->on(POST, kLogin, test::ScriptedReply::raw(loginBody, loginStatus, "application/json"));
        // Scripted for both rows, though the first expects the text of the login reply, since the
        // refused login is what the user must be told about.
        server->onJson(GET, kBootstrap, test::failure("Database down"), 500);
        showScreen();
        QTest::keyClicks(child<QLineEdit>("loginEmail"), QStringLiteral("ann@shop.am"));
        QTest::keyClicks(child<QLineEdit>("loginPassword"), QStringLiteral("secret"));
        QTest::mouseClick(child<QPushButton>("loginSubmit"), Qt::LeftButton);

        QLabel *error = nullptr;
        // The label is looked up again on each poll, so the test does not depend on it existing
        // before the error arrives.
        QTRY_VERIFY((error = child<QLabel>("loginError")) && error->isVisible());
        QCOMPARE(error->text(), expected);
        // Plain text keeps the tags in the server's message visible as characters. With automatic
        // detection QLabel would take "<b>Invalid</b>" for rich text and show it in bold.
        QCOMPARE(error->textFormat(), Qt::PlainText);
        QVERIFY(!screen->isBusy());
        QVERIFY(child<QPushButton>("loginSubmit")->isEnabled());
        // Both fields keep their content after a failure, and the second attempt below relies on
        // it: it clicks the button without typing anything again.
        QCOMPARE(child<QLineEdit>("loginEmail")->text(), QStringLiteral("ann@shop.am"));
        QCOMPARE(child<QLineEdit>("loginPassword")->text(), QStringLiteral("secret"));
        // This matters most in the second row: having received tokens is not enough to count as
        // signed in while the bootstrap has failed.
        QCOMPARE(state->status(), AuthStatus::signedOut);

        // A new attempt clears the old text and can succeed.
        server->clearRoutes();
        // The failing routes are gone by now, so this attempt gets a good login and a good
        // bootstrap, without any delay.
        signInRoutes();
        QTest::mouseClick(child<QPushButton>("loginSubmit"), Qt::LeftButton);
        QTRY_COMPARE(state->status(), AuthStatus::signedIn);
        QVERIFY(!error->isVisible());
    }

    // An empty title means that the title label is hidden, as in the main build. A partner without
    // a name falls back to two different texts: "kelo.am" in the title bar and "KELO" in the
    // header.
    void brandingByFlavor_data()
    {
        QTest::addColumn<bool>("partner");
        QTest::addColumn<QString>("partnerName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("header");
        QTest::newRow("main build") << false << QString() << QString() << QString();
        QTest::newRow("partner with a name") << true << "Acme CRM" << "Acme CRM" << "Acme CRM";
        QTest::newRow("partner without a name") << true << QString() << "kelo.am" << "KELO";
    }
    void brandingByFlavor()
    {
        QFETCH(bool, partner);
        QFETCH(QString, partnerName);
        QFETCH(QString, title);
        QFETCH(QString, header);
        PartnerBinding binding;
        binding.id = QStringLiteral("42");
        // For the unnamed partner the name is left unset rather than set to an empty string, so
        // the row covers a binding that has an id only.
        if (!partnerName.isEmpty())
            binding.name = partnerName;
        startState(partner ? AppFlavor::partner : AppFlavor::global,
                   partner ? std::optional<PartnerBinding>(binding) : std::nullopt);
        showScreen();
        // In the partner build the register button must not exist at all; being hidden would not
        // pass, because the lookup would still find it.
        QCOMPARE(child<QPushButton>("loginRegister") != nullptr, !partner);
        QVERIFY(child<QPushButton>("loginForgot")->isVisible());
        auto *titleLabel = child<QLabel>("titleBarTitle");
        QCOMPARE(titleLabel->isVisible(), !title.isEmpty());
        if (partner) {
            QCOMPARE(titleLabel->text(), title);
            QCOMPARE(child<QLabel>("loginHeaderName")->text(), header);
            // A new name arrives while the screen is open.
            binding.name = QStringLiteral("Renamed");
            // Saves the same id with a new name. The labels are compared without polling, so the
            // screen has to have updated by the time the save has finished.
            test::await(state->savePartner(binding));
            QCOMPARE(titleLabel->text(), QStringLiteral("Renamed"));
            QCOMPARE(child<QLabel>("loginHeaderName")->text(), QStringLiteral("Renamed"));
        } else {
            QVERIFY(child("loginWordmark")->isVisible());
        }
        for (const char *name : {"titleBarMinimize", "titleBarMaximize", "titleBarClose", "loginPasswordToggle"}) {
            // Searched as a plain QObject because the password toggle is a QAction, not a widget,
            // and a widget search would not find it.
            QObject *control = screen->findChild<QObject *>(QString::fromLatin1(name));
            QVERIFY2(control, name);
            // A widget is asked for its accessible name; anything else is taken to be an action,
            // whose text plays that role.
            const QString accessible = qobject_cast<QWidget *>(control)
                                           ? qobject_cast<QWidget *>(control)->accessibleName()
                                           : qobject_cast<QAction *>(control)->text();
            QVERIFY2(!accessible.isEmpty(), name);
        }
    }

    // The texts are read directly after the click, so the running screen has to translate itself
    // at once, without being built again. The pills also have to stay exclusive: checking one
    // unchecks the other.
    void languagePillSwitchesEveryText()
    {
        startState(AppFlavor::global);
        showScreen();
        auto *russian = child<QAbstractButton>("langPill-ru");
        auto *english = child<QAbstractButton>("langPill-en");
        QVERIFY(russian && english);
        QVERIFY(english->isChecked());
        QTest::mouseClick(russian, Qt::LeftButton);
        QCOMPARE(L10n::currentLang(), QStringLiteral("ru"));
        QVERIFY(russian->isChecked());
        QVERIFY(!english->isChecked());
        QCOMPARE(child<QPushButton>("loginSubmit")->text(), trKey("login.signIn"));
        QCOMPARE(child<QLabel>("loginSubtitle")->text(), trKey("login.subtitle"));
        QCOMPARE(child<QPushButton>("loginForgot")->text(), trKey("login.forgot"));
        // Guards the comparisons above. If the Russian catalogue fell back to English, they would
        // pass without any switch having happened.
        QVERIFY(trKey("login.signIn") != QStringLiteral("Sign in"));
        // Clicking the selected pill keeps it selected.
        QTest::mouseClick(russian, Qt::LeftButton);
        QVERIFY(russian->isChecked());
    }

    void passwordToggleShowsText()
    {
        startState(AppFlavor::global);
        showScreen();
        auto *password = child<QLineEdit>("loginPassword");
        // The toggle is an action inside the line edit, so the test triggers it instead of
        // clicking a widget.
        auto *toggle = screen->findChild<QAction *>(QStringLiteral("loginPasswordToggle"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        toggle->trigger();
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        toggle->trigger();
        QCOMPARE(password->echoMode(), QLineEdit::Password);
    }

    // The rows cover what the client makes of an incomplete reply. The server's message is used as
    // the hint only if it is there and not empty; otherwise the built-in hint appears. A missing
    // id becomes 0, and an id sent as the text "5" becomes the number 5.
    void signUpVerifiesAndSignsIn_data()
    {
        QTest::addColumn<QByteArray>("otpReply");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<qint64>("verificationId");
        QTest::newRow("server message and id")
            << QByteArray(R"({"success":true,"verificationId":17,"message":"Code sent to <+374 99>"})")
            << "Code sent to <+374 99>" << qint64(17);
        QTest::newRow("no message, no id") << QByteArray(R"({"success":true})") << trKey("login.otpHint") << qint64(0);
        QTest::newRow("empty message, id as text")
            << QByteArray(R"({"success":true,"verificationId":"5","message":""})") << trKey("login.otpHint")
            << qint64(5);
    }
    void signUpVerifiesAndSignsIn()
    {
        QFETCH(QByteArray, otpReply);
        QFETCH(QString, hint);
        QFETCH(qint64, verificationId);
        startState(AppFlavor::global);
        // Sent as raw bytes so that each row reaches the client exactly as written, including the
        // id in quotes.
        server->on(POST, kSendOtp, test::ScriptedReply::raw(otpReply, 200, "application/json"));
        server->onJson(POST, kVerify, ok());
        signInRoutes();
        showScreen();

        ModalRoute *dialog = openFilledSignUp();
        QVERIFY(dialog);
        QCOMPARE(child<QLabel>(dialog, "signUpTitle")->text(), trKey("login.register"));
        // The code field exists from the start and is only hidden during step 0. Its becoming
        // visible is therefore the sign of step 1 that the tests wait for.
        QVERIFY(!child(dialog, "signUpCode")->isVisible());
        QTest::mouseClick(child<QPushButton>(dialog, "signUpSubmit"), Qt::LeftButton);

        QLineEdit *code = nullptr;
        QTRY_VERIFY((code = child<QLineEdit>(dialog, "signUpCode")) && code->isVisible());
        QCOMPARE(child<QLabel>(dialog, "signUpTitle")->text(), trKey("login.otpTitle"));
        QCOMPARE(child<QLabel>(dialog, "signUpHint")->text(), hint);
        QCOMPARE(child<QLabel>(dialog, "signUpHint")->textFormat(), Qt::PlainText);
        // The focus has to move along with the step, so that the code can be typed without a
        // click.
        QCOMPARE(QApplication::focusWidget(), code);
        const auto sends = server->requestsTo(POST, kSendOtp);
        QCOMPARE(sends.size(), 1);
        // The same table serves both requests. Everything but the password has lost its outer
        // blanks, and "sms" is the channel used when the user has not asked for another one.
        const std::pair<const char *, const char *> payload[] = {
            {"first_name", "Ann"}, {"last_name", "Petrosyan"}, {"email", "new@shop.am"},
            {"company_name", "Shop LLC"}, {"password", " pa ss "}, {"phone", "+37499123456"}, {"channel", "sms"},
        };
        for (const auto &[key, value] : payload)
            QCOMPARE(field(sends[0], key), QString::fromUtf8(value));

        // Seven digits are typed and the last one is dropped, so the field holds at most six
        // characters.
        QTest::keyClicks(code, QStringLiteral("1234567"));
        QCOMPARE(code->text(), QStringLiteral("123456"));
        QTest::keyClick(code, Qt::Key_Return);
        QTRY_VERIFY(!route());
        const auto verifies = server->requestsTo(POST, kVerify);
        QCOMPARE(verifies.size(), 1);
        for (const auto &[key, value] : payload) {
            // The verify request repeats all the sign-up data along with the code. The channel is
            // skipped because it belongs to the sending step.
            if (qstrcmp(key, "channel") != 0)
                QCOMPARE(field(verifies[0], key), QString::fromUtf8(value));
        }
        // The type is checked apart from the value: the id has to leave as a JSON integer even
        // when the server gave it as text.
        QVERIFY(verifies[0].json->at("verificationId").is_number_integer());
        QCOMPARE(verifies[0].json->at("verificationId").get<qint64>(), verificationId);
        QCOMPARE(field(verifies[0], "otp"), QStringLiteral("123456"));

        // The new account signs in through the normal path.
        QTRY_COMPARE(state->status(), AuthStatus::signedIn);
        const auto logins = server->requestsTo(POST, kLogin);
        QCOMPARE(logins.size(), 1);
        // The login uses the trimmed e-mail and the untouched password, the same values the
        // account was created with. A difference in either would lock the new user out.
        QCOMPARE(field(logins[0], "email"), QStringLiteral("new@shop.am"));
        QCOMPARE(field(logins[0], "password"), QStringLiteral(" pa ss "));
        QCOMPARE(child<QLineEdit>("loginEmail")->text(), QStringLiteral("new@shop.am"));
    }

    // Covers a refusal in each of the two steps. In both the dialog stays open with the typed
    // values, so the user can correct them and send again with the same button.
    void signUpFailuresStayInTheDialog()
    {
        startState(AppFlavor::global);
        server->on(POST, kSendOtp, test::ScriptedReply::json(test::failure("Phone <already> used"), 409));
        showScreen();
        ModalRoute *dialog = openFilledSignUp();
        QTest::mouseClick(child<QPushButton>(dialog, "signUpSubmit"), Qt::LeftButton);
        QLabel *error = nullptr;
        QTRY_VERIFY((error = child<QLabel>(dialog, "signUpError")) && error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Phone <already> used"));
        QCOMPARE(error->textFormat(), Qt::PlainText);
        QVERIFY(!child(dialog, "signUpCode")->isVisible());
        // The field still shows the blanks around the name: trimming applies to the values sent,
        // not to what the user sees.
        QCOMPARE(child<QLineEdit>(dialog, "signUpFirstName")->text(), QStringLiteral(" Ann "));
        QVERIFY(child<QPushButton>(dialog, "signUpSubmit")->isEnabled());

        // A send that works, then a wrong code: the error shows in step 1, the code stays.
        server->clearRoutes();
        Json sent = ok();
        sent["verificationId"] = 3;
        server->on(POST, kSendOtp, test::ScriptedReply::json(sent));
        // Only the verify route fails this time, so the dialog gets as far as step 1 before the
        // error appears.
        server->on(POST, kVerify, test::ScriptedReply::json(test::failure("Wrong code"), 400));
        QTest::mouseClick(child<QPushButton>(dialog, "signUpSubmit"), Qt::LeftButton);
        QLineEdit *code = nullptr;
        QTRY_VERIFY((code = child<QLineEdit>(dialog, "signUpCode")) && code->isVisible());
        // The message from the failed send must be gone in step 1. The same label is used again
        // for the wrong code below, which is why the pointer stays in use.
        QVERIFY(!error->isVisible());
        QTest::keyClicks(code, QStringLiteral("000000"));
        QTest::mouseClick(child<QPushButton>(dialog, "signUpSubmit"), Qt::LeftButton);
        QTRY_COMPARE(error->text(), QStringLiteral("Wrong code"));
        QVERIFY(route());
        QCOMPARE(code->text(), QStringLiteral("000000"));
        // A refused code must not lead on to the automatic sign-in.
        QVERIFY(server->requestsTo(POST, kLogin).isEmpty());
    }

    void signUpResendByEmailKeepsTheCode()
    {
        startState(AppFlavor::global);
        Json first = ok();
        first["verificationId"] = 3;
        first["message"] = "Sent by SMS";
        Json second = ok();
        second["verificationId"] = 4;
        second["message"] = "Sent by e-mail";
        // Two replies are queued for the same route and used in order: the first answers the
        // submit, the second the resend. The second is held back until the test releases it, so
        // the busy state lasts as long as the checks need, without relying on a delay.
        server->on(POST, kSendOtp, test::ScriptedReply::json(first));
        server->on(POST, kSendOtp, test::ScriptedReply::json(second).held());
        server->onJson(POST, kVerify, ok());
        signInRoutes();
        showScreen();
        ModalRoute *dialog = openFilledSignUp();
        QTest::mouseClick(child<QPushButton>(dialog, "signUpSubmit"), Qt::LeftButton);
        QLineEdit *code = nullptr;
        QTRY_VERIFY((code = child<QLineEdit>(dialog, "signUpCode")) && code->isVisible());
        // Only part of the code is typed, so that the test can tell whether the resend clears the
        // field.
        QTest::keyClicks(code, QStringLiteral("12"));

        auto *resend = child<QPushButton>(dialog, "signUpResend");
        QTest::mouseClick(resend, Qt::LeftButton);
        // While it runs: nothing else can start, Cancel and Escape wait.
        QVERIFY(!resend->isEnabled());
        QVERIFY(!child<QPushButton>(dialog, "signUpSubmit")->isEnabled());
        QVERIFY(!child<QPushButton>(dialog, "signUpCancel")->isEnabled());
        QTest::keyClick(code, Qt::Key_Escape);
        QTest::keyClick(code, Qt::Key_Return);
        test::drainEvents();   // what the keys left for later has run
        QVERIFY(route());

        // Waits until the resend has arrived at the server, because only a request already held
        // there can be released.
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(POST, kSendOtp));
        QTRY_COMPARE(textOf(dialog, "signUpHint"), QStringLiteral("Sent by e-mail"));
        const auto sends = server->requestsTo(POST, kSendOtp);
        QCOMPARE(sends.size(), 2);
        // The resend switches the channel to e-mail, while the rest of the form is sent again from
        // the values of step 0.
        QCOMPARE(field(sends[1], "channel"), QStringLiteral("email"));
        QCOMPARE(field(sends[1], "email"), QStringLiteral("new@shop.am"));
        QVERIFY(code->isVisible());
        QCOMPARE(code->text(), QStringLiteral("12"));
        // Continues the two digits typed before the resend: "12" and "3456" make the full code of
        // six.
        QTest::keyClicks(code, QStringLiteral("3456"));
        QTest::keyClick(code, Qt::Key_Return);
        QTRY_COMPARE(server->requestsTo(POST, kVerify).size(), 1);
        // The id from the second reply has replaced the first one, 3. The code has to be verified
        // against the latest message sent.
        QCOMPARE(server->requestsTo(POST, kVerify)[0].json->at("verificationId").get<int>(), 4);
        QTRY_COMPARE(state->status(), AuthStatus::signedIn);
    }

    // Leaves the dialog by both ways out, Escape in step 1 and Cancel in step 0, and checks in
    // between that a reopened dialog keeps nothing, the password and the half-typed code included.
    void signUpClosedStartsAfresh()
    {
        startState(AppFlavor::global);
        Json sent = ok();
        sent["verificationId"] = 3;
        server->onJson(POST, kSendOtp, sent);
        showScreen();
        ModalRoute *dialog = openFilledSignUp();
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(dialog, "signUpFirstName"));
        QTest::mouseClick(child<QPushButton>(dialog, "signUpSubmit"), Qt::LeftButton);
        QLineEdit *code = nullptr;
        QTRY_VERIFY((code = child<QLineEdit>(dialog, "signUpCode")) && code->isVisible());
        QTest::keyClicks(code, QStringLiteral("12"));
        QTest::keyClick(code, Qt::Key_Escape);
        QTRY_VERIFY(!route());

        QTest::mouseClick(child<QPushButton>("loginRegister"), Qt::LeftButton);
        // The pointer has to be fetched again: the first dialog has been removed and the old one
        // must not be used any more.
        dialog = route();
        QVERIFY(dialog);
        QVERIFY(child(dialog, "signUpFirstName")->isVisible());
        QVERIFY(!child(dialog, "signUpCode")->isVisible());
        for (const char *name : {"signUpFirstName", "signUpEmail", "signUpPassword", "signUpCode"})
            QVERIFY2(child<QLineEdit>(dialog, name)->text().isEmpty(), name);
        QTest::mouseClick(child<QPushButton>(dialog, "signUpCancel"), Qt::LeftButton);
        QTRY_VERIFY(!route());
        QVERIFY(server->requestsTo(POST, kVerify).isEmpty());
    }

    void passwordReset_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("sent") << 200 << json::dump(ok());
        QTest::newRow("refused") << 404 << json::dump(test::failure("No user with these details"));
    }
    void passwordReset()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        const bool sent = status == 200;
        startState(AppFlavor::global);
        // The 200 ms keep the request open while the test checks the disabled button and tries to
        // submit twice more.
        server->on(POST, kForgot, test::ScriptedReply::raw(reply, status, "application/json").delayed(200));
        showScreen();
        auto *loginEmail = child<QLineEdit>("loginEmail");
        QTest::keyClicks(loginEmail, QStringLiteral("  ann@shop.am "));
        QTest::mouseClick(child<QPushButton>("loginForgot"), Qt::LeftButton);
        ModalRoute *dialog = route();
        QVERIFY(dialog);
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(dialog, "resetFirstName"));
        auto *email = child<QLineEdit>(dialog, "resetEmail");
        // The dialog takes over the e-mail from the sign-in form, already without its blanks.
        QCOMPARE(email->text(), QStringLiteral("ann@shop.am"));
        // Typing one more character shows that the two fields are not linked: the sign-in form
        // keeps its own text. The Backspace below removes the character again, so that the request
        // carries the right address.
        QTest::keyClicks(email, QStringLiteral("x"));
        QCOMPARE(loginEmail->text(), QStringLiteral("  ann@shop.am "));
        QTest::keyClick(email, Qt::Key_Backspace);

        QTest::keyClicks(child<QLineEdit>(dialog, "resetFirstName"), QStringLiteral(" Ann "));
        QTest::keyClicks(child<QLineEdit>(dialog, "resetLastName"), QStringLiteral("Petrosyan "));
        auto *dial = child<QComboBox>(dialog, "resetDialCode");
        QCOMPARE(dial->currentText(), QStringLiteral("AM +374"));
        // Picks another country than the preselected one, so the number sent proves that the
        // choice in the list is used.
        dial->setCurrentIndex(4);
        QCOMPARE(dial->currentText(), QStringLiteral("GE +995"));
        auto *phone = child<QLineEdit>(dialog, "resetPhone");
        QTest::keyClicks(phone, QStringLiteral("55 12-34-56"));
        QTest::keyClick(phone, Qt::Key_Return);
        auto *submit = child<QPushButton>(dialog, "resetSubmit");
        QVERIFY(!submit->isEnabled());
        QTest::keyClick(phone, Qt::Key_Return);
        QTest::mouseClick(submit, Qt::LeftButton);

        QTRY_COMPARE(server->requestsTo(POST, kForgot).size(), 1);
        const auto request = server->requestsTo(POST, kForgot)[0];
        QCOMPARE(field(request, "email"), QStringLiteral("ann@shop.am"));
        QCOMPARE(field(request, "first_name"), QStringLiteral("Ann"));
        QCOMPARE(field(request, "last_name"), QStringLiteral("Petrosyan"));
        // The dial code and the local number are joined, with blanks and dashes removed: "+995"
        // and "55 12-34-56" become "+99555123456".
        QCOMPARE(field(request, "phone"), QStringLiteral("+99555123456"));
        if (sent) {
            QTRY_VERIFY(!route());
            // The confirmation appears on the sign-in screen, not in the dialog, since the dialog
            // has closed by then.
            QTRY_VERIFY(SnackBar::current(screen.get()));
            QCOMPARE(SnackBar::current(screen.get())->message(), trKey("login.tempSent"));
        } else {
            QLabel *error = nullptr;
            QTRY_VERIFY((error = child<QLabel>(dialog, "resetError")) && error->isVisible());
            QCOMPARE(error->text(), QStringLiteral("No user with these details"));
            QVERIFY(submit->isEnabled());
            // The phone field keeps the form in which it was typed; the cleaned number exists only
            // in the request.
            QCOMPARE(phone->text(), QStringLiteral("55 12-34-56"));
            QVERIFY(route());
            QTest::mouseClick(child<QPushButton>(dialog, "resetSignIn"), Qt::LeftButton);
            QTRY_VERIFY(!route());
            // Going back to the sign-in screen after a refusal must not show the confirmation that
            // belongs to a successful reset.
            QVERIFY(!SnackBar::current(screen.get()));
        }
        // Counted again at the very end, so that a late duplicate from the extra submits would
        // still be noticed.
        QCOMPARE(server->requestsTo(POST, kForgot).size(), 1);
    }
};

KELO_TEST_MAIN(TestLoginScreen)
#include "test_login_screen.moc"

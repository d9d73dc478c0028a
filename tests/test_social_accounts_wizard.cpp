// The account wizard: its steps, what each platform's connect step shows,
// the server's own Facebook app, the fields it sends (also hidden ones), the
// required checks, secrets, the browser flows with their connect poll, and
// what the accounts page does with a connected result.
#include "test_social_accounts_fixture.h"
#include "test_main.h"

#include "areas/social_accounts/social_accounts_area.h"
#include "models/readers.h"
#include "screens/social_accounts/social_account_wizard.h"
#include "screens/social_accounts/social_accounts_screen.h"
#include "ui/accessible_control.h"
#include "ui/hover_feedback.h"
#include "utils/log_redaction.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace social_test;
using Result = social_account_wizard::Result;

namespace {

// The wizard reads the first three addresses as settings. The last is posted to when a login
// address is needed for the browser.
const QString kFbConfig = kAccounts + u"/facebook/fb-config"_s;
const QString kWaConfig = kAccounts + u"/whatsapp/es-config"_s;
const QString kIgConfig = kAccounts + u"/instagram/login-config"_s;
const QString kAuthUrl = kAccounts + u"/facebook/auth-url"_s;
// The id of the server's own Facebook app. fbCentralAccount() also stores it as an account's key,
// to make that account one of the server's app.
const QString kAppId = u"4471020398871123"_s;

// The app id is sent even when the app is off, so only the flag differs between the two cases.
Json fbConfig(bool enabled)
{
    Json data = Json::object();
    data["enabled"] = enabled;
    data["app_id"] = kAppId;
    return test::envelope(data);
}

// The reply of the auth-address call; the address is put in code (moc
// skips files whose raw strings hold two slashes).
Json authReply(const QString &address)
{
    Json data = Json::object();
    data["auth_url"] = address;
    return test::envelope(data);
}

} // namespace

// The wizard runs as a coroutine that ends when its dialog closes. openWizard() scripts the
// settings, starts it and keeps the task in pending. The test then presses tiles and buttons by
// object name, and finished() awaits the task and hands out its result. So finished() belongs
// after the step that closes the wizard or lets its poll succeed, and can be called once for each
// openWizard(). Tests that leave the wizard open rely on cleanup() to close it and drop the task.
class TestSocialAccountsWizard : public QObject, social_test::SocialFixture
{
    Q_OBJECT
    std::optional<QCoro::Task<Result>> pending;

    // Without an account the wizard starts a new one; with one it edits it. The credentials reply
    // of an edited account must be scripted before this call, because they are fetched as the
    // wizard opens.
    [[nodiscard]] bool openWizard(std::optional<Json> edited = std::nullopt, bool fbApp = false)
    {
        server->onJson(GET, kFbConfig, fbConfig(fbApp));
        server->onJson(GET, kWaConfig, test::envelope(test::j(R"({"enabled": true, "coexistence_enabled": true})")));
        // Instagram's own login is reported as unavailable, which is why
        // browserFailureCopiesTheAddress() finds that button off.
        server->onJson(GET, kIgConfig, test::envelope(test::j(R"({"available": false})")));
        if (!ScreenFixture::signIn(u"manager"_s, {u"integrations.manage"_s}) || !showWindow(QSize(1200, 900)))
            return false;
        const auto read = edited ? std::optional(SocialAccountDetail::fromJson(*edited)) : std::nullopt;
        // The result comes only when the dialog closes, so the task is stored here instead of
        // awaited. Awaiting it now would keep the test from pressing anything.
        pending.emplace(social_account_wizard::open(window.get(), read));
        // Open, and its settings (and an edited account's details) taken in.
        return QTest::qWaitFor([this] { return wizard() && server->requestsTo(GET, kFbConfig).size() == 1; })
               && taken->waitForIdle();
    }

    AccountFormDialog *wizard() const { return inTop<AccountFormDialog>(u"saWizard"_s); }
    // Asks whether the widget is hidden within the wizard. A widget that doesn't exist, or a
    // closed wizard, also gives false, so a negative check holds for parts that were never built.
    bool visible(const QString &name) const
    {
        QWidget *w = wizard() ? wizard()->findChild<QWidget *>(name) : nullptr;
        return w && w->isVisibleTo(wizard());
    }
    // The input of a field key; inputs of an earlier platform choice linger hidden until deleted.
    QLineEdit *field(const QString &key) const
    {
        const QList<QLineEdit *> all = wizard()->findChildren<QLineEdit *>(u"saField_"_s + key);
        for (QLineEdit *edit : all) {
            if (edit->parentWidget()->isVisibleTo(wizard()) || edit->isVisibleTo(wizard()))
                return edit;
        }
        // With no input in view the newest one is returned, so tests can also ask about a field
        // that is hidden on purpose. Null means that the platform has no such field.
        return all.isEmpty() ? nullptr : all.last();
    }
    // A click on a disabled button does nothing, and a hidden one can still be clicked. Tests that
    // care about either check it separately.
    void press(const QString &name) { wizard()->findChild<QPushButton *>(name)->click(); }
    void chooseTile(const QString &platform)
    {
        // A tile is a plain widget and not a button, so the click goes through its hover helper.
        HoverFeedback::of(wizard()->findChild<QWidget *>(u"saTile_"_s + platform))->click();
    }
    // A new account of the platform at its connect step.
    void toConnectStep(const QString &platform)
    {
        // The tile itself leads from step 1 to step 2, and the button then to step 3. The settings
        // between them keep their defaults.
        chooseTile(platform);
        press(u"saContinue"_s);
    }
    Result finished()
    {
        // The task is moved out and pending emptied, so cleanup() has nothing left to drop. An
        // outcome without a value becomes a default Result.
        auto outcome = test::await(std::move(*pending));
        pending.reset();
        return outcome.value.value_or(Result{});
    }

private Q_SLOTS:
    void initTestCase()
    {
        new L10n(this);
        // A short interval lets the poll tests run through their ticks quickly. It is set once and
        // holds for the whole run.
        social_account_wizard::setPollInterval(std::chrono::milliseconds(15));
    }
    void init() { startSocial(); }
    void cleanup()
    {
        if (ModalRoute *open = top()) {
            const QPointer<ModalRoute> closing(open);
            open->reject();
            QTRY_VERIFY(!closing);
        }
        // A test that didn't call finished() still holds its task. It is dropped only after the
        // dialog has gone.
        pending.reset();
        endSocial();
    }

    // Walks a new account through the three steps and checks which buttons each one offers, then
    // goes back by the step dots and cancels.
    void stepFlow()
    {
        QVERIFY(openWizard());
        QCOMPARE(wizard()->step(), 1);
        // The preset platform is marked; only cancel is offered, only a tile moves on.
        QVERIFY(AccessibleControl::of(wizard()->findChild<QWidget *>(u"saTile_facebook"_s))->isOn());
        QVERIFY(!AccessibleControl::of(wizard()->findChild<QWidget *>(u"saTile_tiktok"_s))->isOn());
        QVERIFY(visible(u"saCancel"_s));
        for (const QString &name : {u"saBack"_s, u"saContinue"_s, u"saSave"_s, u"saSettings"_s})
            QVERIFY2(!visible(name), qPrintable(name));
        // No continue button is shown in step 1, so choosing the tile must itself move the wizard
        // on.
        chooseTile(u"tiktok"_s);
        QCOMPARE(wizard()->step(), 2);
        QCOMPARE(wizard()->platform(), u"tiktok"_s);
        QVERIFY(visible(u"saSettings"_s) && visible(u"saContinue"_s) && visible(u"saBack"_s));
        QVERIFY(!visible(u"saPlatformGrid"_s) && !visible(u"saSave"_s));
        QVERIFY(!visible(u"saAiPrompt"_s));
        wizard()->findChild<QCheckBox *>(u"saAiEnabled"_s)->setChecked(true);
        QVERIFY(visible(u"saAiPrompt"_s));
        press(u"saContinue"_s);
        QCOMPARE(wizard()->step(), 3);
        QVERIFY(visible(u"saSave"_s) && !visible(u"saSettings"_s));
        // Done steps are green and lead back; the current and later ones do not.
        auto *dot1 = wizard()->findChild<QToolButton *>(u"saStepDot_1"_s);
        auto *dot3 = wizard()->findChild<QToolButton *>(u"saStepDot_3"_s);
        QVERIFY(dot1->isEnabled() && !dot3->isEnabled());
        // Something is typed before leaving, so the last check shows that cancelling sends nothing
        // even when a field was filled.
        field(u"api_key"_s)->setText(u"ck-1"_s);
        dot1->click();
        QCOMPARE(wizard()->step(), 1);
        press(u"saCancel"_s);
        QCOMPARE(finished().kind, Result::Kind::none);
        QVERIFY(server->requestsTo(POST, kAccounts).isEmpty());
    }

    // Going back one step and forward again keeps the typed values. Choosing a platform tile again
    // does not, as secretsMaskedAgain() shows.
    void goingBackKeepsEntries()
    {
        QVERIFY(openWizard());
        toConnectStep(u"telegram"_s);
        field(u"bot_token"_s)->setText(u"908:abc"_s);
        press(u"saBack"_s);
        QCOMPARE(wizard()->step(), 2);
        press(u"saContinue"_s);
        QCOMPARE(field(u"bot_token"_s)->text(), u"908:abc"_s);
    }

    void connectStep_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("fbApp");
        // Names that begin with sa are boxes and buttons, and the list must match them in both
        // directions. The others are field keys: those listed must show, and further fields may
        // show beside them.
        QTest::addColumn<QStringList>("shown");
        const QString fb = u"saFacebookBox"_s, ig = u"saInstagramBox"_s, wa = u"saWhatsAppBox"_s;
        const QString instr = u"saInstructions"_s, id = u"saIdentity"_s, save = u"saSave"_s, toggle = u"saIgManual"_s;
        // With the server's own app the login happens in the browser, so there are no fields to
        // fill and nothing to save.
        QTest::newRow("facebook, server app") << u"facebook"_s << true << QStringList{fb};
        QTest::newRow("facebook, own app") << u"facebook"_s << false << QStringList{instr, u"api_key"_s, u"webhook_secret"_s, save};
        QTest::newRow("instagram, server app") << u"instagram"_s << true << QStringList{ig, toggle};
        QTest::newRow("instagram, own app") << u"instagram"_s << false
                                            << QStringList{ig, instr, u"api_key"_s, u"page_id"_s, save};
        QTest::newRow("whatsapp") << u"whatsapp"_s << false << QStringList{wa, u"access_token"_s, u"phone_number_id"_s, save};
        QTest::newRow("viber_business") << u"viber_business"_s << true
                                        << QStringList{instr, u"access_token"_s, u"base_url"_s, save};
        QTest::newRow("twitter") << u"twitter"_s << true << QStringList{instr, id, u"refresh_token"_s, save};
        QTest::newRow("other") << u"other"_s << false << QStringList{id, u"api_key"_s, save};
    }
    void connectStep()
    {
        QFETCH(QString, platform);
        QFETCH(bool, fbApp);
        QFETCH(QStringList, shown);
        QVERIFY(openWizard(std::nullopt, fbApp));
        toConnectStep(platform);
        QStringList seen;
        for (const QString &name : {u"saFacebookBox"_s, u"saInstagramBox"_s, u"saWhatsAppBox"_s, u"saInstructions"_s,
                                    u"saIdentity"_s, u"saSave"_s, u"saIgManual"_s}) {
            if (visible(name))
                seen.append(name);
        }
        for (QLineEdit *edit : wizard()->findChildren<QLineEdit *>()) {
            // The prefix saField_ has eight characters, so saField_api_key becomes api_key, the
            // form the lists use.
            if (edit->objectName().startsWith(u"saField_") && edit->isVisibleTo(wizard()))
                seen.append(edit->objectName().mid(8));
        }
        for (const QString &name : shown)
            QVERIFY2(seen.contains(name), qPrintable(name + u" missing from "_s + seen.join(u',')));
        for (const QString &name : {u"saFacebookBox"_s, u"saInstagramBox"_s, u"saWhatsAppBox"_s, u"saInstructions"_s,
                                    u"saIdentity"_s, u"saSave"_s, u"saIgManual"_s}) {
            if (!shown.contains(name))
                QVERIFY2(!seen.contains(name), qPrintable(name + u" shown"_s));
        }
        // Further fields were let through above, so this catches the case where none may show: a
        // row without a field key demands that no input is visible.
        const bool fieldsShown = std::any_of(seen.cbegin(), seen.cend(), [](const QString &s) { return !s.startsWith(u"sa"); });
        QCOMPARE(fieldsShown, std::any_of(shown.cbegin(), shown.cend(), [](const QString &s) { return !s.startsWith(u"sa"); }));
        // With the server's app Instagram starts with only its box and the toggle. Entering the
        // values by hand stays possible behind it.
        if (platform == u"instagram" && fbApp) {
            // The manual toggle brings the identity, fields and save in.
            press(u"saIgManual"_s);
            QVERIFY(visible(u"saIdentity"_s) && visible(u"saSave"_s) && field(u"access_token"_s)->isVisibleTo(wizard()));
        }
    }

    // An account belongs to the server's app when it has no stored key or when the key equals the
    // server's app id. Any other key, such as 1234, means an app of its own.
    void fbCentralAccount_data()
    {
        QTest::addColumn<QString>("storedKey");
        QTest::addColumn<bool>("central");
        QTest::newRow("no stored key") << QString() << true;
        QTest::newRow("the server's app") << kAppId << true;
        QTest::newRow("an own app") << u"1234"_s << false;
    }
    void fbCentralAccount()
    {
        QFETCH(QString, storedKey);
        QFETCH(bool, central);
        Json edited = account(3, u"facebook"_s, u"Ararat Page"_s);
        edited["account_id"] = "104882216650117";
        // Given as text here, while the body further down must carry it as the number 4820.
        edited["followers_count"] = "4820";
        Json creds = Json::object();
        creds["api_key"] = storedKey;
        creds["webhook_secret"] = "";
        server->onJson(GET, accountPath(3) + u"/credentials"_s, test::envelope(creds));
        QVERIFY(openWizard(edited, true));
        // The credentials arrive after the wizard is up. Which app the account uses depends on
        // them, so the checks wait until the loading notice has gone.
        QTRY_VERIFY(!visible(u"saCredsLoading"_s));
        QCOMPARE(wizard()->fbCentralAccount(), central);
        QCOMPARE(visible(u"saIdentity"_s), !central);
        QCOMPARE(field(u"api_key"_s)->isVisibleTo(wizard()), !central);
        // An edited account shows its settings and the save button together, unlike a new one,
        // where the settings are gone when save appears. The owner type isn't offered.
        QVERIFY(visible(u"saSave"_s) && !visible(u"saOwnerType"_s) && visible(u"saSettings"_s));
        // Hidden fields still go: the identity and the stored credentials.
        const Json body = social_accounts::accountBody(wizard()->input());
        QCOMPARE(models::textAt(body, "account_name"), u"Ararat Page"_s);
        QCOMPARE(models::textAt(body, "account_id"), u"104882216650117"_s);
        QCOMPARE(models::member(body, "followers_count").get<qint64>(), qint64(4820));
        // A stored key is sent back even when its field is hidden, while an empty one is left out
        // of the body altogether.
        QCOMPARE(body.contains("api_key"), !storedKey.isEmpty());
        server->onJson(PUT, accountPath(3), test::envelope(nullptr));
        press(u"saSave"_s);
        if (central) {
            QCOMPARE(finished().kind, Result::Kind::saved);   // the required test is skipped
        } else {
            // The account has its key but no stored app secret, so that is the first required
            // field found empty. The check comes before any request.
            QCOMPARE(snack(), i18n::trv(u"mkt2.sa.fieldRequired"_s, {{u"f"_s, u"App Secret"_s}}));
            QVERIFY(server->requestsTo(PUT, accountPath(3)).isEmpty());
        }
    }

    // The body is compared as one text, so the order of its keys is fixed too. Untouched identity
    // fields go as null, the follower count as 0 and the active flag as true.
    void accountBodyInOrder()
    {
        QVERIFY(openWizard());
        toConnectStep(u"telegram"_s);
        // The AI settings belong to step 2, so the test goes back to change them. The values must
        // still be in the body when it saves from step 3.
        press(u"saBack"_s);
        wizard()->findChild<QCheckBox *>(u"saAiEnabled"_s)->setChecked(true);
        wizard()->findChild<QPlainTextEdit *>(u"saAiPrompt"_s)->setPlainText(u"  Be brief  "_s);
        wizard()->findChild<QCheckBox *>(u"saAutoLead"_s)->setChecked(false);
        press(u"saContinue"_s);
        field(u"bot_token"_s)->setText(u" 908:abc "_s);
        server->onJson(POST, kAccounts, test::envelope(nullptr));
        press(u"saSave"_s);
        QCOMPARE(finished().kind, Result::Kind::saved);
        const QString expected = uR"({"platform":"telegram","account_name":null,"profile_url":null,"account_id":null,)"
                                 uR"("followers_count":0,"owner_type":"company","ai_enabled":true,"ai_system_prompt":"Be brief",)"
                                 uR"("auto_create_lead":false,"is_active":true,"base_url":"ORIGIN","bot_token":"908:abc"})"_s;
        // The test server's address is known only at run time, so it is put into the expected text
        // here. The copy is needed because replace() changes the string it is called on.
        QCOMPARE(test::dumped(lastBody(POST, kAccounts)), QString(expected).replace(u"ORIGIN"_s, server->origin()));
    }

    // The endpoint may be stored inside extra_config, as an object or as JSON text, or at the top
    // level. The inner value wins: the first row shows bsp.am/v1 and not top.
    void viberBusinessExtra_data()
    {
        QTest::addColumn<QByteArray>("credentials");
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("an object") << QByteArray(R"({"extra_config": {"base_url": "bsp.am/v1"}, "base_url": "top"})")
                                   << u"bsp.am/v1"_s;
        // The escapes are left as they are by the raw string and become quotation marks when the
        // reply is parsed, so extra_config holds a text that is itself JSON.
        QTest::newRow("a JSON text") << QByteArray(R"({"extra_config": "{\u0022base_url\u0022: \u0022text.am\u0022}"})")
                                     << u"text.am"_s;
        QTest::newRow("a text that is no JSON, top-level value")
            << QByteArray(R"({"extra_config": "nonsense", "base_url": "top.am"})") << u"top.am"_s;
        QTest::newRow("nothing stored") << QByteArray(R"({})") << QString();
    }
    void viberBusinessExtra()
    {
        QFETCH(QByteArray, credentials);
        QFETCH(QString, endpoint);
        server->onJson(GET, accountPath(4) + u"/credentials"_s, test::envelope(test::j(credentials)));
        QVERIFY(openWizard(account(4, u"viber_business"_s, u"Ararat"_s)));
        QTRY_VERIFY(!visible(u"saCredsLoading"_s));
        QCOMPARE(field(u"base_url"_s)->text(), endpoint);
        // What is typed as the endpoint must go out inside extra_config, because the body's own
        // base_url is taken by the server's address.
        field(u"base_url"_s)->setText(u"https://api.bsp.am"_s);
        field(u"access_token"_s)->setText(u"AraratHome"_s);
        const Json body = social_accounts::accountBody(wizard()->input());
        QCOMPARE(models::textAt(body, "base_url"), server->origin());
        QCOMPARE(models::textAt(models::member(body, "extra_config"), "base_url"), u"https://api.bsp.am"_s);
        QCOMPARE(models::textAt(body, "access_token"), u"AraratHome"_s);
    }

    void secretsMaskedAgain()
    {
        QVERIFY(openWizard());
        toConnectStep(u"tiktok"_s);
        QLineEdit *secret = field(u"api_secret"_s);
        QCOMPARE(secret->echoMode(), QLineEdit::Password);
        // Without a completer the field can't offer earlier entries while somebody types a secret.
        QVERIFY(!secret->completer());
        QCOMPARE(field(u"api_key"_s)->echoMode(), QLineEdit::Normal);
        QAction *eye = secret->findChild<QAction *>(u"saReveal_api_secret"_s);
        QCOMPARE(eye->text(), i18n::tr("sa.showValue"));
        eye->trigger();
        QCOMPARE(secret->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->text(), i18n::tr("sa.hideValue"));
        wizard()->findChild<QToolButton *>(u"saStepDot_1"_s)->click();
        toConnectStep(u"tiktok"_s);
        // The field is looked up anew, because choosing the tile again builds new inputs and the
        // earlier pointer may be to a deleted one.
        QCOMPARE(field(u"api_secret"_s)->echoMode(), QLineEdit::Password);
        QVERIFY(field(u"api_secret"_s)->text().isEmpty());   // a new platform choice starts empty
    }

    // The message names the first required field that is empty. Facebook with its key and app
    // secret filled therefore asks for the verify token, and with all three it saves.
    void requiredFields_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QStringList>("filled");   // key=value
        QTest::addColumn<QString>("missing");      // the label the snack names; empty: saved
        QTest::newRow("tiktok client key") << u"tiktok"_s << QStringList{u"api_secret=s"_s} << u"Client Key"_s;
        QTest::newRow("facebook verify token") << u"facebook"_s << QStringList{u"api_key=1"_s, u"api_secret=2"_s}
                                               << u"Webhook Verify Token"_s;
        QTest::newRow("viber business sender") << u"viber_business"_s << QStringList{u"api_key=k"_s} << u"Sender ID"_s;
        QTest::newRow("all there") << u"facebook"_s << QStringList{u"api_key=1"_s, u"api_secret=2"_s, u"webhook_secret=3"_s}
                                   << QString();
    }
    void requiredFields()
    {
        QFETCH(QString, platform);
        QFETCH(QStringList, filled);
        QFETCH(QString, missing);
        QVERIFY(openWizard());
        toConnectStep(platform);
        // Split at the first equals sign only, so api_key=1 gives the key api_key and the value 1,
        // and a value could contain further signs.
        for (const QString &pair : filled)
            field(pair.section(u'=', 0, 0))->setText(pair.section(u'=', 1));
        server->onJson(POST, kAccounts, test::envelope(nullptr));
        press(u"saSave"_s);
        if (missing.isEmpty()) {
            QCOMPARE(finished().kind, Result::Kind::saved);
            return;
        }
        QCOMPARE(snack(), i18n::trv(u"mkt2.sa.fieldRequired"_s, {{u"f"_s, missing}}));
        QVERIFY(taken->waitForIdle());
        // The refusal happens in the wizard itself: no request goes out, and the form stays open
        // for another try.
        QVERIFY(server->requestsTo(POST, kAccounts).isEmpty());
        QVERIFY(wizard());
    }

    // Only a web address from the server is opened and followed by a poll. For another scheme, no
    // address or a refusal, the dashboard page is opened instead and nothing is polled.
    void authUrl_data()
    {
        QTest::addColumn<QString>("address");   // what the server answers; "-": a refusal
        QTest::addColumn<bool>("polls");
        QTest::newRow("a web address") << u"https://auth.example.am/dialog?x=1"_s << true;
        QTest::newRow("a local document is refused") << u"file:///etc/passwd"_s << false;
        QTest::newRow("no address") << QString() << false;
        QTest::newRow("a refusal") << u"-"_s << false;
    }
    void authUrl()
    {
        QFETCH(QString, address);
        QFETCH(bool, polls);
        // The poll counts the accounts, so the list must have a reply ready.
        server->onJson(GET, kAccounts, list({account(1, u"facebook"_s)}));
        QVERIFY(openWizard(std::nullopt, true));
        chooseTile(u"facebook"_s);
        // The second entry of the list is sent as user in the settings below. Together with the
        // cleared active box it shows that choices from step 2 reach the login request.
        wizard()->findChild<QComboBox *>(u"saOwnerType"_s)->setCurrentIndex(1);
        wizard()->findChild<QCheckBox *>(u"saIsActive"_s)->setChecked(false);
        press(u"saContinue"_s);
        if (address == u"-")
            server->onJson(POST, kAuthUrl, test::failure("No app"), 500);
        else
            server->onJson(POST, kAuthUrl, authReply(address));
        press(u"saFbConnect"_s);
        QTRY_COMPARE(opened.size(), 1);
        // The switches go as 1 and 0 here, whereas an account's own body has true and false. The
        // language is the one set by startSocial().
        const QString expected = uR"({"base_url":"ORIGIN","platform":"facebook","client":"app","lang":"en","settings":)"
                                 uR"({"ai_enabled":0,"ai_system_prompt":null,"auto_create_lead":1,"is_active":0,"owner_type":"user"}})"_s;
        QCOMPARE(test::dumped(lastBody(POST, kAuthUrl)), QString(expected).replace(u"ORIGIN"_s, server->origin()));
        const QString dashboard = server->origin() + u"/dashboard#marketing-social-accounts"_s;
        QCOMPARE(opened.first().toString(), polls ? address : dashboard);
        // The poll begins with a count of the accounts: on its way as the browser opens, not yet at the server.
        QCOMPARE(wizard()->isPolling() || asked(GET, kAccounts) > 0, polls);
        // The button stays usable, so the login can be started again if the browser window was
        // closed.
        QVERIFY(wizard()->findChild<QPushButton *>(u"saFbConnect"_s)->isEnabled());
    }

    // The poll's baseline is the platform's ids; a failed one is taken again,
    // an account of another platform does not count, a new id closes.
    void pollSucceeds()
    {
        // The counter is shared because the server keeps the handler, which may outlive this
        // function's local variables.
        auto calls = std::make_shared<int>(0);
        server->respond(GET, kAccounts, [calls](const test::RecordedRequest &) {
            // Call 1 fails, and call 2 gives the baseline with WhatsApp id 1. Calls 3 and 4 add
            // only a Facebook account, which doesn't count. Call 5 brings WhatsApp id 9, which
            // isn't in the baseline, and the wizard closes as connected.
            const int n = ++*calls;
            if (n == 1)
                return test::ScriptedReply::json(test::failure("Busy"), 503);
            QList<Json> rows = {account(1, u"whatsapp"_s)};
            if (n >= 3)
                rows.append(account(2, u"facebook"_s));
            if (n >= 5)
                rows.append(account(9, u"whatsapp"_s));
            return test::ScriptedReply::json(list(rows));
        });
        QVERIFY(openWizard());
        chooseTile(u"whatsapp"_s);
        press(u"saContinue"_s);
        press(u"saWaConnect"_s);
        QCOMPARE(opened.value(0).toString(), server->origin() + u"/dashboard?wa_connect=cloud#marketing-social-accounts"_s);
        const Result result = finished();
        QCOMPARE(result.kind, Result::Kind::connected);
        QCOMPARE(result.platform, u"whatsapp"_s);
        // Exactly five: the wizard made no count before the poll, and none after the new id was
        // seen.
        QCOMPARE(*calls, 5);
    }

    void pollRunsOut()
    {
        server->onJson(GET, kAccounts, list({account(1, u"whatsapp"_s)}));
        QVERIFY(openWizard());
        toConnectStep(u"whatsapp"_s);
        // The second WhatsApp button differs from the first in the wa_connect value of the address
        // it opens.
        press(u"saWaCoexist"_s);
        QCOMPARE(opened.value(0).toString(),
                 server->origin() + u"/dashboard?wa_connect=coexistence#marketing-social-accounts"_s);
        QTRY_VERIFY(wizard()->isPolling());
        QTRY_VERIFY_WITH_TIMEOUT(!wizard()->isPolling(), 20000);
        // The count ends one above the limit, because the tick that finds the limit passed and
        // stops the poll is counted as well.
        QCOMPARE(wizard()->pollTicks(), social_account_wizard::kMaxPollTicks + 1);
        // One count at a time: ticks that find one running pass.
        QVERIFY(server->requestsTo(GET, kAccounts).size() <= 1 + social_account_wizard::kMaxPollTicks);
        // Running out of time isn't a result: the wizard stays open, and the account can still be
        // entered by hand.
        QVERIFY(wizard());
    }

    void browserFailureCopiesTheAddress()
    {
        // The opener now answers false, as it would when no browser can be started.
        browserWorks = false;
        QVERIFY(openWizard());
        toConnectStep(u"instagram"_s);
        press(u"saIgLogin"_s);   // off: the server has no Instagram Login
        QVERIFY(opened.isEmpty());
        // Switched on by hand, because the settings reply turned it off and a click would
        // otherwise never reach the code under test.
        wizard()->findChild<QPushButton *>(u"saIgLogin"_s)->setEnabled(true);
        press(u"saIgLogin"_s);
        const QString dashboard = server->origin() + u"/dashboard#marketing-social-accounts"_s;
        // The user can still paste the address into a browser, and the message says that it was
        // copied.
        QCOMPARE(QGuiApplication::clipboard()->text(), dashboard);
        QCOMPARE(snack(), i18n::tr("mkt2.sa.waEsLinkCopied"));
        // No login can have begun, so there is nothing to wait for.
        QVERIFY(!wizard()->isPolling());
    }

    void credentialsClearedOnClose()
    {
        server->onJson(GET, accountPath(6) + u"/credentials"_s, test::envelope(test::j(R"({"bot_token": "secret-1"})")));
        QVERIFY(openWizard(account(6, u"telegram"_s, u"Bot"_s)));
        QTRY_COMPARE(field(u"bot_token"_s)->text(), u"secret-1"_s);
        // No log line shows a stored secret.
        QVERIFY(!log_redaction::redact(u"reply: secret-1"_s).contains(u"secret-1"));
        // Starts with a text that is not empty, so an empty value at the end proves that the field
        // was really cleared. It is shared because the connection lasts as long as the test
        // object.
        auto last = std::make_shared<QString>(u"untouched"_s);
        connect(field(u"bot_token"_s), &QLineEdit::textChanged, this, [last](const QString &text) { *last = text; });
        press(u"saCancel"_s);
        QCOMPARE(finished().kind, Result::Kind::none);
        QTRY_COMPARE(*last, QString());
    }

    // The page reloads after a browser connection and names the platform.
    void connectedResultOnThePage_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("message");
        QTest::newRow("facebook") << u"facebook"_s << u"mkt2.sa.fbConnected"_s;
        QTest::newRow("instagram") << u"instagram"_s << u"mkt2.sa.igConnected"_s;
        QTest::newRow("whatsapp") << u"whatsapp"_s << u"mkt2.sa.waConnected"_s;
    }
    void connectedResultOnThePage()
    {
        QFETCH(QString, platform);
        QFETCH(QString, message);
        // Decides what the accounts list returns: one account while false, and the new one beside
        // it once it is true. The page's load and the wizard's poll both read this reply.
        auto connected = std::make_shared<bool>(false);
        server->respond(GET, kAccounts, [connected, platform](const test::RecordedRequest &) {
            QList<Json> rows = {account(1, u"telegram"_s, u"Bot"_s)};
            if (*connected)
                rows.append(account(2, platform, u"New"_s));
            return test::ScriptedReply::json(list(rows));
        });
        server->onJson(POST, kAuthUrl, authReply(u"https://auth.example.am/x"_s));
        server->onJson(GET, kFbConfig, fbConfig(true));
        QVERIFY(ScreenFixture::signIn(u"manager"_s, {u"integrations.manage"_s}) && showWindow(QSize(1200, 900)));
        // The page opens the wizard itself here, so pending stays empty and the outcome is read
        // from what the page shows.
        auto *screen = place(new SocialAccountsScreen(window.get()));
        QTRY_VERIFY(!screen->isLoading());
        QPushButton *add = nullptr;
        QTRY_VERIFY(add = shown<QPushButton>(u"saNew"_s));
        add->click();
        QTRY_VERIFY(wizard());
        QVERIFY(taken->waitForIdle());   // the wizard's settings are in
        toConnectStep(platform);
        // Each platform starts its browser login with a different button, but the poll that
        // follows ends in the same kind of result.
        press(platform == u"facebook" ? u"saFbConnect"_s : platform == u"instagram" ? u"saIgViaFb"_s : u"saWaConnect"_s);
        // The new account may appear only once the poll is running. If it were already in the
        // baseline, it wouldn't count as new and the wizard would never close.
        QTRY_VERIFY(wizard()->isPolling());
        *connected = true;
        QVERIFY(waitDialog());
        QCOMPARE(dialogMessage(), i18n::tr(message));
        QCOMPARE(dialogTitle(), i18n::tr("common.done"));
        // The page's own list must grow from one to two, which shows that it loaded again after
        // the connection.
        QTRY_COMPARE(screen->accounts().size(), 2);
    }
};

KELO_TEST_MAIN(TestSocialAccountsWizard)
#include "test_social_accounts_wizard.moc"

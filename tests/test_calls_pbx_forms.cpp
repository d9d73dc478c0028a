// The PBX account form (its bodies, the secret made here or by the server, the
// numbers and their operators) and the call-AI rule form (its body, the
// account it keeps, the templates).
#include "await.h"
#include "call_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "areas/calls/pbx_area.h"
#include "i18n/i18n.h"
#include "screens/calls/pbx_account_form.h"
#include "screens/calls/pbx_rule_form.h"
#include "utils/detached.h"
#include "widgets/rule_template_catalog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::calls;

namespace {

// Fills in the account and rule forms as a user would and checks the exact JSON bodies that reach
// a fake server. The stored rows below are parsed into typed records, handed to a form that opens
// as a route over the window, and the form's widgets are then found by object name. A test scripts
// the replies it needs, changes fields, presses a button and compares the request, the notice and
// what the form shows afterwards. The forms share the PbxArea made in init().
const QString kAccount = u"/api/v1/pbx-accounts/1"_s;
const QString kNumbers = u"/api/v1/pbx-accounts/1/numbers"_s;

// Language and lead switches differ from what a new account sends (hy-AM, true, false), so the
// edit test can tell stored values from defaults. The secret has to stay equal to kSecret, which
// the address checks use. The number belongs to user 9, who is not in kUsers.
const QByteArray kStored = R"({"id": 1, "account_label": "VIVA Main", "provider": "viva",
    "webhook_secret": "3f9075b2712ed6bdbae8ae5c77d4a307b1848eebb2b282b1", "atc_base_url": "https:\/\/pbx.am\/crmapi\/v1",
    "atc_auth_key": "key-1", "ai_enabled": true, "ai_system_prompt": "Be brief", "transcript_language": "ru-RU",
    "auto_create_lead": false, "sync_auto_create_lead": true, "is_active": true,
    "numbers": [{"id": 11, "phone_number": "+37410555000", "extension": "101", "label": "Sales",
                 "assigned_user_id": 9, "assigned_user": {"first_name": "Lia", "last_name": "Ray"}}]})";

// Order matters: tests choose by position, so in the new number's drop-down 0 is user 7 and 1 is
// user 8. The second user has an e-mail but no name.
const QList<User> kUsers = {User{7, u"ann@shop.am"_s, u"Ann"_s, u"Bee"_s, {}, {}, {}}, User{8, u"bo@shop.am"_s, {}, {}, {}, {}, {}}};

// Points to account 9, which is not among kRuleAccounts, and is inactive with a description, so
// that a save which lost one of these would show in the body.
const QByteArray kStoredRule = R"({"id": 4, "pbx_account_id": 9, "name": "Gone", "description": "Stored",
    "instructions": "Tag it", "is_active": false})";
// The second account has its id as text and no label. It must still be offered, shown as a dash,
// and be sent as the number 2.
const QByteArray kRuleAccounts = R"([{"id": 1, "account_label": "VIVA Main"}, {"id": "2"}])";

QString text(const char *key) { return i18n::tr(key); }

} // namespace

// Runs every form test against a fresh server session and a fresh area. Form pointers held by the
// tests are borrowed from the open route, and must not be used after that route has closed.
class TestCallsPbxForms : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<PbxArea> area_;

    // Without a value the form is for a new account, otherwise it edits the given one. The task
    // behind the form runs detached and ends in its own time, while the form itself is looked up
    // at once and so has to be open when detached() returns.
    PbxAccountForm *openAccount(std::optional<Json> account)
    {
        const std::optional<PbxAccount> typed = account ? std::optional<PbxAccount>(PbxAccount::fromJson(*account)) : std::nullopt;
        utils::detached(pbx::openAccountForm(window.get(), area_.get(), typed, kUsers), "test account form");
        return inRoute<PbxAccountForm>(u"pbxAccountForm"_s);
    }

    // Works like openAccount(), with the two accounts of kRuleAccounts as the choices. A rule may
    // name an account that is not among them.
    PbxRuleForm *openRule(std::optional<Json> rule)
    {
        QList<PbxAccount> accounts;
        for (const Json &row : test::j(kRuleAccounts))
            accounts.append(PbxAccount::fromJson(row));
        const std::optional<PbxRule> typed = rule ? std::optional<PbxRule>(PbxRule::fromJson(*rule)) : std::nullopt;
        utils::detached(pbx::openRuleForm(window.get(), area_.get(), typed, accounts), "test rule form");
        return inRoute<PbxRuleForm>(u"pbxRuleForm"_s);
    }

    template <typename W>
    W *in(const QWidget *form, const QString &name) const
    {
        // Aborts the run when the widget is missing, so callers can use the result without a check
        // for null. For widgets that may rightly be absent, use findChild() directly.
        W *w = form->findChild<W *>(name);
        if (!w)
            qFatal("no %s in the form", qPrintable(name));
        return w;
    }

    // The user is a position in the drop-down, not a user id, and -1 leaves no one chosen. The
    // texts go in untrimmed, which lets tests pass blanks.
    void fillNumber(PbxAccountForm *form, const QString &number, const QString &extension, const QString &label, int user)
    {
        in<QLineEdit>(form, u"pbxNewNumber"_s)->setText(number);
        in<QLineEdit>(form, u"pbxNewExtension"_s)->setText(extension);
        in<QLineEdit>(form, u"pbxNewLabel"_s)->setText(label);
        in<QComboBox>(form, u"pbxNewOperator"_s)->setCurrentIndex(user);
    }

private Q_SLOTS:
    void init()
    {
        startClient();
        QVERIFY(showWindow(QSize(900, 1000)));
        QVERIFY(signIn(u"staff"_s, {u"integrations.manage"_s}));
        // Made anew for each test, so nothing that one test loaded is left for the next.
        area_ = std::make_unique<PbxArea>();
    }

    void cleanup()
    {
        // The area is released last, because the forms were given a raw pointer to it.
        endClient();
        area_.reset();
    }

    void newAccountSendsWhatItShowsWithItsSecret()
    {
        server->onJson(POST, kAccounts, test::envelope(test::j(R"({"id": 5})")));
        PbxAccountForm *form = openAccount(std::nullopt);
        QVERIFY(form);
        // A number is added under the path of a stored account, and a new account has no id yet,
        // so the form leaves these fields out.
        QVERIFY(!form->findChild<QLineEdit *>(u"pbxNewNumber"_s));
        // 48 lower-case hex digits, which is 24 bytes.
        const QRegularExpression hex(u"^[0-9a-f]{48}$"_s);
        const QString first = form->secret();
        QVERIFY2(hex.match(first).hasMatch(), qPrintable(first));
        // The spaces around the name and the address are there to be trimmed: the body below has
        // "Main line" and the bare URL.
        in<QLineEdit>(form, u"pbxFormLabel"_s)->setText(u"  Main line "_s);
        in<QLineEdit>(form, u"pbxFormBaseUrl"_s)->setText(u" https://pbx.am/crmapi/v1 "_s);
        in<QLineEdit>(form, u"pbxFormAuthKey"_s)->setText(u"key-1"_s);
        in<QPlainTextEdit>(form, u"pbxFormAiPrompt"_s)->setPlainText(u"Be brief"_s);
        // Hidden fields keep their texts and are still sent.
        QComboBox *provider = in<QComboBox>(form, u"pbxFormProvider"_s);
        // Found by its data, so the test does not depend on the order or the wording of the
        // providers.
        provider->setCurrentIndex(provider->findData(u"ucom"_s));
        // isVisibleTo() asks whether the field is hidden within the form, regardless of whether
        // the window is on the screen.
        QVERIFY(!in<QLineEdit>(form, u"pbxFormBaseUrl"_s)->isVisibleTo(form));
        in<QCheckBox>(form, u"pbxFormAi"_s)->setChecked(false);
        QVERIFY(!in<QPlainTextEdit>(form, u"pbxFormAiPrompt"_s)->isVisibleTo(form));
        // A new account's secret is made here, without a request.
        in<QToolButton>(form, u"pbxFormRegenerate"_s)->click();
        const QString second = form->secret();
        QVERIFY(hex.match(second).hasMatch());
        // Two secrets made one after the other must differ; the secret field and the address must
        // both follow the second one.
        QVERIFY(second != first);
        QCOMPARE(in<QLineEdit>(form, u"pbxFormSecret"_s)->text(), second);
        QCOMPARE(in<QLineEdit>(form, u"pbxFormWebhook"_s)->text(), ApiClient::instance().baseUrl() + u"/api/pbx-webhook/"_s + second);
        // Covers opening the form as well as the new secret: the server has heard of neither.
        QVERIFY(server->requests().isEmpty());

        in<QPushButton>(form, u"pbxFormSave"_s)->click();
        QTRY_COMPARE(requests(POST, kAccounts).size(), 1);
        // Language, lead switches and the active flag were not touched, so these are the defaults
        // of a new account. The base URL, key and prompt are sent although their fields do not
        // apply to the chosen settings.
        const Json expected = test::j(R"({"provider": "ucom", "account_label": "Main line",
            "atc_base_url": "https:\/\/pbx.am\/crmapi\/v1", "atc_auth_key": "key-1", "ai_enabled": false,
            "ai_system_prompt": "Be brief", "transcript_language": "hy-AM", "auto_create_lead": true,
            "sync_auto_create_lead": false, "is_active": true, "webhook_secret": ""})");
        Json withSecret = expected;
        // The secret is random, so the expected body can only be completed at run time, with the
        // one shown last.
        withSecret["webhook_secret"] = second;
        QCOMPARE(test::dumped(lastBody(POST, kAccounts)), test::dumped(withSecret));
        QTRY_VERIFY(!route());
        QTRY_COMPARE(snack(), text("pbx.accountCreated"));
    }

    void editSendsTheStoredValuesWithoutTheSecret()
    {
        server->onJson(PUT, kAccount, test::envelope(Json::object()));
        PbxAccountForm *form = openAccount(test::j(kStored));
        QCOMPARE(in<QLineEdit>(form, u"pbxFormWebhook"_s)->text(), ApiClient::instance().baseUrl() + u"/api/pbx-webhook/"_s + kSecret);
        in<QPushButton>(form, u"pbxFormSave"_s)->click();
        QTRY_COMPARE(requests(PUT, kAccount).size(), 1);
        // Every setting comes back as it was stored. Neither the secret nor the numbers are part
        // of the body: they are changed through requests of their own.
        QCOMPARE(test::dumped(lastBody(PUT, kAccount)), test::dumped(test::j(R"({"provider": "viva",
            "account_label": "VIVA Main", "atc_base_url": "https:\/\/pbx.am\/crmapi\/v1", "atc_auth_key": "key-1",
            "ai_enabled": true, "ai_system_prompt": "Be brief", "transcript_language": "ru-RU",
            "auto_create_lead": false, "sync_auto_create_lead": true, "is_active": true})")));
        QTRY_VERIFY(!route());
        QTRY_COMPARE(snack(), text("pbx.accountUpdated"));
    }

    void refusedSavesKeepTheForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");   // 0: nothing is sent
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << QString() << 0 << text("pbx.nameRequired");
        QTest::newRow("blank name") << u"   "_s << 0 << text("pbx.nameRequired");
        QTest::newRow("server refuses") << u"Main"_s << 422 << u"Label already used"_s;
    }
    void refusedSavesKeepTheForm()
    {
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Scripted for all rows, though only the last one reaches it. The blank names have to be
        // stopped in the form, as the request count shows.
        server->onJson(POST, kAccounts, test::failure("Label already used"), 422);
        PbxAccountForm *form = openAccount(std::nullopt);
        in<QLineEdit>(form, u"pbxFormLabel"_s)->setText(name);
        in<QPushButton>(form, u"pbxFormSave"_s)->click();
        QTRY_COMPARE(snack(), message);
        QCOMPARE(requests(POST, kAccounts).size(), status ? 1 : 0);
        QVERIFY(inRoute<PbxAccountForm>(u"pbxAccountForm"_s));
        // A form left busy would keep the user from correcting the name and saving again.
        QVERIFY(!form->isBusy());
        // The name stays exactly as typed: even the three blanks are not trimmed away in the
        // field.
        QCOMPARE(in<QLineEdit>(form, u"pbxFormLabel"_s)->text(), name);
    }

    void regeneratingAStoredSecret_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("secret");
        const QString fresh = u"00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff00ff"_s;
        // The new secret is read from the top level of the reply only. In the next row it sits
        // inside data, and the form keeps the old one although the request succeeded.
        QTest::newRow("top-level secret") << true << (R"({"success": true, "webhook_secret": ")" + fresh.toLatin1() + R"("})") << 200 << fresh;
        QTest::newRow("inside data only") << true << (R"({"success": true, "data": {"webhook_secret": ")" + fresh.toLatin1() + R"("}})") << 200 << kSecret;
        QTest::newRow("refused") << true << QByteArray(R"({"success": false, "error": "Not now"})") << 409 << kSecret;
        QTest::newRow("cancelled") << false << QByteArray("{}") << 200 << kSecret;
    }
    void regeneratingAStoredSecret()
    {
        QFETCH(bool, confirm);
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, secret);
        const QString path = kAccount + u"/regenerate-secret"_s;
        server->onJson(POST, path, test::j(reply), status);
        PbxAccountForm *form = openAccount(test::j(kStored));
        // Unlike for a new account, the server makes the secret here, and the user is asked first.
        in<QToolButton>(form, u"pbxFormRegenerate"_s)->click();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, text("pbx.regenConfirm"));
        answerDialog(confirm);
        // The request must have arrived before the counts below are compared. After a cancel there
        // is nothing to wait for.
        if (confirm)
            QVERIFY(taken->waitFor(POST, path, 1));
        if (status != 200)
            QTRY_COMPARE(snack(), u"Not now"_s);
        // A cancel sends nothing: the request would go as the question closes.
        QTRY_VERIFY(!dialog());
        QCOMPARE(requests(POST, path).size(), confirm ? 1 : 0);
        // The form's value, the secret field and the address have to agree, whether the secret was
        // replaced or kept.
        QCOMPARE(form->secret(), secret);
        QCOMPARE(in<QLineEdit>(form, u"pbxFormSecret"_s)->text(), secret);
        QVERIFY(in<QLineEdit>(form, u"pbxFormWebhook"_s)->text().endsWith(u"/api/pbx-webhook/"_s + secret));
    }

    void addButtonNeedsAllFourInputs_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("enabled");
        // Each other row spoils exactly one input. Position 0 is a real user, so the rows with 0
        // do have an operator; only -1 means none.
        QTest::newRow("all four") << u"+37410111222"_s << u"102"_s << u"Support"_s << 1 << true;
        QTest::newRow("no operator") << u"+37410111222"_s << u"102"_s << u"Support"_s << -1 << false;
        QTest::newRow("blank extension") << u"+37410111222"_s << u"  "_s << u"Support"_s << 0 << false;
        QTest::newRow("no label") << u"+37410111222"_s << u"102"_s << QString() << 0 << false;
        QTest::newRow("blank number") << u" "_s << u"102"_s << u"Support"_s << 0 << false;
    }
    void addButtonNeedsAllFourInputs()
    {
        QFETCH(QString, number);
        QFETCH(QString, extension);
        QFETCH(QString, label);
        QFETCH(int, user);
        QFETCH(bool, enabled);
        // Opened on a stored account, since the form for a new one has no number fields.
        PbxAccountForm *form = openAccount(test::j(kStored));
        QPushButton *add = in<QPushButton>(form, u"pbxAddNumber"_s);
        // The button starts disabled, so the enabled row shows that filling the fields switches it
        // on.
        QVERIFY(!add->isEnabled());
        fillNumber(form, number, extension, label, user);
        QCOMPARE(add->isEnabled(), enabled);
    }

    void addingANumberReloadsOnlyTheNumbers()
    {
        server->onJson(POST, kNumbers, test::envelope(test::j(R"({"id": 12})")));
        // The label in this reply differs on purpose from the one typed below, to show that the
        // reload takes over the numbers and nothing else.
        server->onJson(GET, kAccount, test::envelope(test::j(R"({"id": 1, "account_label": "Renamed on the server",
            "numbers": [{"id": 11, "phone_number": "+37410555000"}, {"id": 12, "phone_number": "+37410111222",
                         "extension": "102", "label": "Support", "assigned_user_id": 8}]})")));
        PbxAccountForm *form = openAccount(test::j(kStored));
        in<QLineEdit>(form, u"pbxFormLabel"_s)->setText(u"Typed here"_s);
        // The number and the label carry spaces that must not reach the body. Position 1 is user
        // 8, the assigned_user_id expected below.
        fillNumber(form, u" +37410111222 "_s, u"102"_s, u"Support "_s, 1);
        in<QPushButton>(form, u"pbxAddNumber"_s)->click();
        // The form fetches the account after the number was posted, so once this GET is seen the
        // POST body can be read.
        QTRY_COMPARE(requests(GET, kAccount).size(), 1);
        QCOMPARE(test::dumped(lastBody(POST, kNumbers)),
                 test::dumped(test::j(R"({"phone_number": "+37410111222", "extension": "102", "label": "Support", "assigned_user_id": 8})")));
        QTRY_COMPARE(form->numbers().size(), 2);
        // Counts the rows that are shown, so old rows that are hidden but not yet deleted do not
        // disturb the count.
        QTRY_COMPARE(test::shownChildren<QWidget>(form, u"pbxNumberRow"_s).size(), 2);
        // After a successful add the inputs are empty again and no operator is chosen, which
        // disables the button until the next number is complete.
        for (const char *field : {"pbxNewNumber", "pbxNewExtension", "pbxNewLabel"})
            QVERIFY2(in<QLineEdit>(form, QString::fromLatin1(field))->text().isEmpty(), field);
        QCOMPARE(in<QComboBox>(form, u"pbxNewOperator"_s)->currentIndex(), -1);
        QVERIFY(!in<QPushButton>(form, u"pbxAddNumber"_s)->isEnabled());
        // A change not yet saved survives the reload: not "Renamed on the server", but what the
        // user typed.
        QCOMPARE(in<QLineEdit>(form, u"pbxFormLabel"_s)->text(), u"Typed here"_s);
    }

    void attachingAnOperator_data()
    {
        QTest::addColumn<int>("patchStatus");
        QTest::addColumn<int>("entry");    // 0: "nobody", then one per user
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("puts");
        // A number's own drop-down begins with "nobody", so users are shifted by one against the
        // drop-down for a new number: entry 1 is user 7, entry 2 is user 8.
        QTest::newRow("patch taken") << 200 << 2 << QByteArray(R"({"assigned_user_id": 8})") << 0;
        QTest::newRow("patch refused: put") << 400 << 1 << QByteArray(R"({"assigned_user_id": 7})") << 1;
        QTest::newRow("nobody is null") << 200 << 0 << QByteArray(R"({"assigned_user_id": null})") << 0;
    }
    void attachingAnOperator()
    {
        QFETCH(int, patchStatus);
        QFETCH(int, entry);
        QFETCH(QByteArray, body);
        QFETCH(int, puts);
        const QString path = kNumbers + u"/11"_s;
        // In the refused row the PATCH answers 400, and the form must then send the same body as a
        // PUT. With a 200 no PUT may follow.
        server->onJson(PATCH, path, patchStatus == 200 ? test::envelope(Json::object()) : test::failure("Use PUT"), patchStatus);
        server->onJson(PUT, path, test::envelope(Json::object()));
        server->onJson(GET, kAccount, test::envelope(test::j(kStored)));
        PbxAccountForm *form = openAccount(test::j(kStored));
        // Attached to a user the company no longer lists: the server's name, the choice "nobody".
        QComboBox *choice = in<QComboBox>(form, u"pbxNumberChoice"_s);
        QCOMPARE(choice->currentText(), text("pbx.nobody"));
        QCOMPARE(in<QLabel>(form, u"pbxNumberOperator"_s)->text(), u"Lia Ray"_s);
        // Setting the index in code does not emit activated(), which Qt keeps for choices by the
        // user, so the test emits it. In the "nobody" row the index is 0 already, and the signal
        // alone has to send the request.
        choice->setCurrentIndex(entry);
        emit choice->activated(entry);
        // The account is fetched only after the write has ended, with its fallback if there was
        // one. Waiting for it makes the counts below final.
        QTRY_COMPARE(requests(GET, kAccount).size(), 1);
        // Detaching sends an explicit null; leaving the key out would not match.
        QCOMPARE(test::dumped(lastBody(PATCH, path)), test::dumped(test::j(body)));
        QCOMPARE(requests(PUT, path).size(), puts);
        if (puts)
            QCOMPARE(test::dumped(lastBody(PUT, path)), test::dumped(test::j(body)));
    }

    void deletingANumberAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void deletingANumberAsksFirst()
    {
        QFETCH(bool, confirm);
        const QString path = kNumbers + u"/11"_s;
        server->onJson(DELETE, path, test::envelope(Json::object()));
        // The reply has no label, only an empty list of numbers, as the numbers are all that this
        // reload needs.
        server->onJson(GET, kAccount, test::envelope(test::j(R"({"id": 1, "numbers": []})")));
        PbxAccountForm *form = openAccount(test::j(kStored));
        in<QToolButton>(form, u"pbxDeleteNumber"_s)->click();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, text("pbx.deleteNumberConfirm"));
        answerDialog(confirm);
        if (confirm) {
            // The reload comes after the DELETE, so its arrival also covers the count of deletes
            // below.
            QVERIFY(taken->waitFor(GET, kAccount, 1));
            QTRY_VERIFY(form->numbers().isEmpty());
            QTRY_VERIFY(test::shownChild<QLabel>(form, u"pbxNoNumbers"_s));
        }
        QTRY_VERIFY(!dialog());
        QCOMPARE(requests(DELETE, path).size(), confirm ? 1 : 0);
        // A cancel must lead neither to a delete nor to a reload.
        QCOMPARE(requests(GET, kAccount).size(), confirm ? 1 : 0);
    }

    // ---- The rule form ---------------------------------------------------------------------

    void ruleBodies_data()
    {
        QTest::addColumn<QByteArray>("rule");    // empty: a new rule
        QTest::addColumn<int>("entry");          // -1: the drop-down untouched
        QTest::addColumn<QString>("shown");      // the drop-down's text before
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        // An untouched drop-down means all accounts and is sent as null, not left out; so is the
        // missing description.
        QTest::newRow("new rule") << QByteArray() << -1 << text("pbx.allAccounts") << POST << kRules
                                  << QByteArray(R"({"name": "Quotes", "instructions": "Make a task", "pbx_account_id": null, "is_active": true, "description": null})");
        // The account is gone from the list, so the drop-down shows "#9". Saving without touching
        // it must send 9 again and not widen the rule to all accounts.
        QTest::newRow("gone account kept") << kStoredRule << -1 << u"#9"_s << PUT << kRules + u"/4"_s
                                           << QByteArray(R"({"name": "Gone", "instructions": "Tag it", "pbx_account_id": 9, "is_active": false, "description": "Stored"})");
        // Entry 0 is the one way from the gone account to all accounts: the user has to choose it.
        QTest::newRow("all accounts chosen") << kStoredRule << 0 << u"#9"_s << PUT << kRules + u"/4"_s
                                             << QByteArray(R"({"name": "Gone", "instructions": "Tag it", "pbx_account_id": null, "is_active": false, "description": "Stored"})");
        // Entries are 0 for all accounts, 1 for account 1 and 2 for the account whose id came as
        // text. Its id is sent as the number 2.
        QTest::newRow("account of a text id") << kStoredRule << 2 << u"#9"_s << PUT << kRules + u"/4"_s
                                              << QByteArray(R"({"name": "Gone", "instructions": "Tag it", "pbx_account_id": 2, "is_active": false, "description": "Stored"})");
    }
    void ruleBodies()
    {
        QFETCH(QByteArray, rule);
        QFETCH(int, entry);
        QFETCH(QString, shown);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        server->onJson(method, path, test::envelope(Json::object()));
        PbxRuleForm *form = openRule(rule.isEmpty() ? std::nullopt : std::optional<Json>(test::j(rule)));
        QComboBox *account = in<QComboBox>(form, u"pbxRuleAccount"_s);
        QCOMPARE(account->currentText(), shown);
        // Holds for each row, so the entry for the gone account does not push the listed accounts
        // from their places.
        QCOMPARE(account->itemText(2), u"—"_s);
        if (rule.isEmpty()) {
            // The blanks and the line break at the ends must be trimmed before sending: the body
            // has "Quotes" and "Make a task".
            in<QLineEdit>(form, u"pbxRuleName"_s)->setText(u" Quotes "_s);
            in<QPlainTextEdit>(form, u"pbxRuleInstructions"_s)->setPlainText(u"Make a task\n"_s);
        }
        if (entry >= 0)
            account->setCurrentIndex(entry);
        in<QPushButton>(form, u"pbxRuleSave"_s)->click();
        QTRY_COMPARE(requests(method, path).size(), 1);
        QCOMPARE(test::dumped(lastBody(method, path)), test::dumped(test::j(body)));
        QTRY_VERIFY(!route());
        // A saved rule closes its form without a notice, unlike a saved account.
        QCOMPARE(snack(), QString());
    }

    void refusedRulesKeepTheForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("instructions");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank name") << u"  "_s << u"Make a task"_s << 0 << text("pbx.ruleFieldsRequired");
        // Instructions of blanks and line breaks only count as empty.
        QTest::newRow("blank instructions") << u"Quotes"_s << u" \n "_s << 0 << text("pbx.ruleFieldsRequired");
        QTest::newRow("server refuses") << u"Quotes"_s << u"Make a task"_s << 1 << u"Too many rules"_s;
    }
    void refusedRulesKeepTheForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, instructions);
        QFETCH(int, sent);
        QFETCH(QString, message);
        // Scripted for the blank rows too, where no request may be made; the sent column tells how
        // many are expected.
        server->onJson(POST, kRules, test::failure("Too many rules"), 422);
        PbxRuleForm *form = openRule(std::nullopt);
        in<QLineEdit>(form, u"pbxRuleName"_s)->setText(name);
        in<QPlainTextEdit>(form, u"pbxRuleInstructions"_s)->setPlainText(instructions);
        in<QPushButton>(form, u"pbxRuleSave"_s)->click();
        QTRY_COMPARE(snack(), message);
        QCOMPARE(requests(POST, kRules).size(), sent);
        QVERIFY(inRoute<PbxRuleForm>(u"pbxRuleForm"_s));
        // The button has to be enabled again after a refusal, or the user could not try once more.
        QVERIFY(in<QPushButton>(form, u"pbxRuleSave"_s)->isEnabled());
    }

    void templatesReplaceBothTexts()
    {
        // The stored rule starts with both texts filled, so a template that filled only empty
        // fields would fail here.
        PbxRuleForm *form = openRule(test::j(kStoredRule));
        // A null name makes findChild() match by type alone, which finds the catalog whatever its
        // object name is.
        auto *catalog = in<RuleTemplateCatalog>(form, QString());
        // Groups of one variation: a note, then a tag; the call wording of each.
        for (const char *variation : {"note_generic", "tag_generic"}) {
            // The number is the group's position as tap() takes it: 3 for the note, 4 for the tag.
            // It changes if groups are reordered.
            const int group = QByteArray(variation) == "note_generic" ? 3 : 4;
            // The second round starts from the texts of the first, so it also shows that one
            // template replaces another.
            utils::detached(catalog->tap(group), "test template");
            const QString v = QString::fromLatin1(variation);
            // For "tag_generic" the name comes from the key "ruleTpl.v.tag_generic.n" and the
            // instructions from "ruleTpl.p.tag_generic.t". Only the name is waited for, so both
            // texts must be set together.
            QTRY_COMPARE(in<QLineEdit>(form, u"pbxRuleName"_s)->text(), i18n::tr(u"ruleTpl.v."_s + v + u".n"_s));
            QCOMPARE(in<QPlainTextEdit>(form, u"pbxRuleInstructions"_s)->toPlainText(), i18n::tr(u"ruleTpl.p."_s + v + u".t"_s));
        }
    }
};

KELO_TEST_MAIN(TestCallsPbxForms)
#include "test_calls_pbx_forms.moc"

// The company's AI provider keys: nothing asked without the right, the rows
// as the list gives them (a key only by its last four), "Add Key" while a
// provider has none, the dialog's checks and its PUT or PATCH, pausing and
// deleting, and a typed key kept out of the log and of the dialog's reopening.
#include "await.h"
#include "company_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/company/ai_keys_area.h"
#include "i18n/i18n.h"
#include "models/ai_key.h"
#include "screens/company/ai_keys_section.h"
#include "ui/elided_label.h"
#include "ui/modal_route.h"
#include "ui/switch_toggle.h"
#include "utils/log_redaction.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::company;

namespace {

const QString kClaude = u"/api/v1/company/ai-keys/claude"_s;
const QString kAKey = u"sk-ant-0123456789abcd"_s;

} // namespace

class TestAiKeys : public QObject, test::company::PageFixture
{
    Q_OBJECT

    AiKeysSection *section_ = nullptr;

    void open(bool canManage = true)
    {
        section_ = place(new AiKeysSection(canManage, window.get()));
        addStretch();
        waitLoaded(section_);
    }

    void openForm(const char *button)
    {
        QVERIFY(press(QString::fromLatin1(button)));
        QTRY_VERIFY(inRoute<QLineEdit>(u"aikKey"_s));
        // The dialog has placed its first focus.
        test::drainEvents();
    }

    void saveForm()
    {
        inRoute<QPushButton>(u"aikSave"_s)->click();
        QVERIFY(taken->waitForIdle());
    }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }

    void init()
    {
        startClient();
        QVERIFY(showWindow(QSize(800, 900)));
    }

    void cleanup()
    {
        closeWhatIsOpen();
        section_ = nullptr;
        endClient();
    }

    void rowsShowTheLastFourOnly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("summary");
        QTest::newRow("everything") << u"{'key_last4': '1234', 'model': 'm', 'updated_at': '2024-01-02T10:20:30Z'}"_s
                                    << u"••••1234  ·  m  ·  2024-01-02"_s;
        QTest::newRow("no last four, no model") << u"{'key_last4': '', 'updated_at': '2024-01-02'}"_s
                                                << u"••••????  ·  2024-01-02"_s;
        QTest::newRow("a short date whole") << u"{'key_last4': 'abcd', 'model': '', 'updated_at': 'today'}"_s
                                            << u"••••abcd  ·  today"_s;
        QTest::newRow("nothing but the key") << u"{'key_last4': 'zz99'}"_s << u"••••zz99"_s;
    }
    void rowsShowTheLastFourOnly()
    {
        QFETCH(QString, key);
        QFETCH(QString, summary);
        QCOMPARE(AiKey::fromJson(quoted(qPrintable(key))).summary(), summary);
    }

    void theProviderANewKeyStartsOn_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("provider");   // empty: no "Add Key"
        QTest::newRow("none stored") << QStringList{} << u"claude"_s;
        QTest::newRow("claude and gemini stored") << QStringList{u"claude"_s, u"gemini"_s} << u"openai"_s;
        // A stored key is replaced only from its own row.
        QTest::newRow("all three stored") << QStringList{u"openai"_s, u"claude"_s, u"gemini"_s} << u""_s;
    }
    void theProviderANewKeyStartsOn()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, provider);
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s}));
        Json keys = Json::array();
        for (const QString &id : stored)
            keys.push_back(aiKeys({qPrintable(id)}).front());
        server->onJson(GET, kAiKeys, test::envelope(keys));
        open();
        QCOMPARE(shownAll(u"aikSummary"_s).size(), stored.size());
        if (provider.isEmpty()) {
            QVERIFY(!shown(u"aikAdd"_s));
            return;
        }
        openForm("aikAdd");
        QCOMPARE(inRoute<QComboBox>(u"aikProvider"_s)->currentData().toString(), provider);
        QVERIFY(inRoute<QComboBox>(u"aikProvider"_s)->isEnabled());
        QCOMPARE(inRoute<QLabel>(u"aikConsoleHint"_s)->text(),
                 i18n::trv(u"aik.getKeyAt"_s, {{u"url"_s, ai_keys::consoleHost(provider)}}));
    }

    void withoutTheRightNothingIsAsked()
    {
        QVERIFY(signIn(u"staff"_s, {u"company.edit"_s}));
        server->onJson(GET, kAiKeys, test::envelope(aiKeys({"claude"})));
        open(false);
        QCOMPARE(shownLabelText(u"aikNoPermission"_s), i18n::tr("aik.noPermission"));
        QVERIFY(!shown(u"aikAdd"_s));
        QVERIFY(!shown(u"aikSummary"_s));
        QCOMPARE(asked(GET, kAiKeys), 0);
        // Nor does the area send anything when asked.
        AiKeysArea area;
        area.start();
        const auto toggled = test::await(area.setActive(u"claude"_s, false));
        QCOMPARE(toggled.value.value_or(std::nullopt), std::optional<QString>(i18n::tr("aik.noPermission")));
        const auto saved = test::await(area.save(AiKeyInput{u"claude"_s, kAKey, QString(), false}));
        QVERIFY(saved.value.value_or(std::nullopt).has_value());
        QCOMPARE(asked(GET, kAiKeys) + asked(PATCH, kClaude) + asked(PUT, kAiKeys), 0);
    }

    void aFailedListShowsItsTextWithARetry()
    {
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s}));
        server->onJson(GET, kAiKeys, test::failure("Keys are offline"), 503);
        open();
        QCOMPARE(shownLabelText(u"aikErrorText"_s), u"Keys are offline"_s);
        server->clearRoutes();
        server->onJson(GET, kAiKeys, test::envelope(Json::array()));
        QVERIFY(press(u"aikRetry"_s));
        QTRY_COMPARE(shownLabelText(u"aikNone"_s), i18n::tr("aik.noKeys"));
    }

    void theKeysLength_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");   // empty: sent
        QTest::newRow("none for a new key") << u"   "_s << i18n::tr("aik.keyRequired");
        QTest::newRow("7 characters") << u"1234567"_s << i18n::tr("aik.keyTooShort");
        QTest::newRow("8 characters, blanks around") << u" 12345678 "_s << u""_s;
    }
    void theKeysLength()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s}));
        server->onJson(GET, kAiKeys, test::envelope(Json::array()));
        server->onJson(PUT, kAiKeys, test::envelope(Json::object()));
        open();
        openForm("aikAdd");
        inRoute<QLineEdit>(u"aikKey"_s)->setText(typed);
        forgetRequests();
        saveForm();
        if (!refusal.isEmpty()) {
            QCOMPARE(faultShown(inRoute<QLineEdit>(u"aikKey"_s)), refusal);
            QCOMPARE(asked(PUT, kAiKeys), 0);
            return;
        }
        QTRY_VERIFY(!route());
        QCOMPARE(dumped(lastBody(PUT, kAiKeys)), dumped(quoted("{'provider': 'claude', 'api_key': '12345678', 'model': null}")));
        QTRY_COMPARE(snack(), i18n::tr("aik.saved"));
        QTRY_COMPARE(requests(GET, kAiKeys).size(), 1);
    }

    // A stored key: its provider fixed, its model prefilled, its key field empty.
    void editingAStoredKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("body");
        QTest::newRow("the model only") << u""_s << u" opus "_s << PATCH << u"{'model': 'opus'}"_s;
        QTest::newRow("the model emptied") << u""_s << u""_s << PATCH << u"{'model': null}"_s;
        QTest::newRow("a new key replaces it") << u"sk-ant-newkey01"_s << u"m"_s << PUT
                                               << u"{'provider': 'claude', 'api_key': 'sk-ant-newkey01', 'model': 'm'}"_s;
    }
    void editingAStoredKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, model);
        QFETCH(QString, method);
        QFETCH(QString, body);
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s}));
        server->onJson(GET, kAiKeys, test::envelope(aiKeys({"claude"})));
        server->onJson(PUT, kAiKeys, test::envelope(Json::object()));
        server->onJson(PATCH, kClaude, test::envelope(Json::object()));
        open();
        openForm("aikEdit_claude");
        QVERIFY(!inRoute<QComboBox>(u"aikProvider"_s)->isEnabled());
        QCOMPARE(inRoute<QLineEdit>(u"aikModel"_s)->text(), u"m"_s);
        QCOMPARE(inRoute<QLineEdit>(u"aikKey"_s)->text(), u""_s);
        QCOMPARE(inRoute<QLineEdit>(u"aikKey"_s)->echoMode(), QLineEdit::Password);
        QVERIFY(inRoute<QLabel>(u"aikKeepHint"_s)->text().contains(u"••••1234"_s));
        inRoute<QLineEdit>(u"aikKey"_s)->setText(key);
        inRoute<QLineEdit>(u"aikModel"_s)->setText(model);
        forgetRequests();
        saveForm();
        QTRY_VERIFY(!route());
        const QString path = method == PATCH ? kClaude : kAiKeys;
        QCOMPARE(requests(method, path).size(), 1);
        QCOMPARE(dumped(lastBody(method, path)), dumped(quoted(qPrintable(body))));
        QCOMPARE(asked(method == PATCH ? PUT : PATCH, method == PATCH ? kAiKeys : kClaude), 0);
    }

    void whileSavingTheDialogStays()
    {
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s}));
        server->onJson(GET, kAiKeys, test::envelope(Json::array()));
        server->on(PUT, kAiKeys, test::ScriptedReply::json(test::envelope(Json::object())).held());
        open();
        openForm("aikAdd");
        inRoute<QLineEdit>(u"aikKey"_s)->setText(kAKey);
        inRoute<QPushButton>(u"aikSave"_s)->click();
        QVERIFY(server->waitForHeld(1));
        QVERIFY(!inRoute<QPushButton>(u"aikCancel"_s)->isEnabled());
        QTest::keyClick(route(), Qt::Key_Escape);
        test::drainEvents();
        QVERIFY(route());
        server->releaseAll();
        QTRY_VERIFY(!route());
    }

    void anotherProviderKeepsTheTypedModel()
    {
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s}));
        server->onJson(GET, kAiKeys, test::envelope(Json::array()));
        open();
        openForm("aikAdd");
        inRoute<QLineEdit>(u"aikModel"_s)->setText(u"gpt-x"_s);
        choose(inRoute<QComboBox>(u"aikProvider"_s), 2);
        QCOMPARE(inRoute<QLineEdit>(u"aikModel"_s)->text(), u"gpt-x"_s);
        QCOMPARE(inRoute<QLineEdit>(u"aikKey"_s)->placeholderText(), ai_keys::keyFormatHint(u"openai"_s));
    }

    // A typed key is masked in every log line once sent, and a reopened dialog starts empty.
    void aTypedKeyIsNeverShownBack()
    {
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s}));
        server->onJson(GET, kAiKeys, test::envelope(Json::array()));
        server->onJson(PUT, kAiKeys, test::failure("The provider refused this key"), 422);
        open();
        openForm("aikAdd");
        inRoute<QLineEdit>(u"aikKey"_s)->setText(kAKey);
        saveForm();
        QTRY_COMPARE(snack(), u"The provider refused this key"_s);
        // Refused: the dialog keeps what was typed for another try.
        QCOMPARE(inRoute<QLineEdit>(u"aikKey"_s)->text(), kAKey);
        QVERIFY(!log_redaction::redact(u"body: "_s + kAKey).contains(kAKey));
        route()->finish(QVariant());
        QTRY_VERIFY(!route());
        openForm("aikAdd");
        QCOMPARE(inRoute<QLineEdit>(u"aikKey"_s)->text(), u""_s);
    }

    void pausingWaitsForTheServer()
    {
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s}));
        server->onJson(GET, kAiKeys, test::envelope(aiKeys({"claude"})));
        server->onJson(PATCH, kClaude, test::envelope(Json::object()));
        open();
        forgetRequests();
        server->clearRoutes();
        server->on(GET, kAiKeys, test::ScriptedReply::json(test::envelope(quoted("[{'provider': 'claude', 'is_active': false}]"))).held());
        server->onJson(PATCH, kClaude, test::envelope(Json::object()));
        auto *active = shown<SwitchToggle>(u"aikActive_claude"_s);
        active->click();
        QVERIFY(server->waitForHeld(1));
        QCOMPARE(dumped(lastBody(PATCH, kClaude)), dumped(quoted("{'is_active': false}")));
        // The switch shows the server's state until the reload is in.
        QVERIFY(shown<SwitchToggle>(u"aikActive_claude"_s)->isChecked());
        server->releaseAll();
        // The rows are built anew from the reload and show a turn later.
        QTRY_VERIFY(shown<SwitchToggle>(u"aikActive_claude"_s) && !shown<SwitchToggle>(u"aikActive_claude"_s)->isChecked());
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void deleteAsksFirst()
    {
        QFETCH(bool, confirm);
        QVERIFY(signIn(u"owner"_s, {u"company.settings.manage"_s}));
        server->onJson(GET, kAiKeys, test::envelope(aiKeys({"claude"})));
        server->onJson(DELETE, kClaude, test::envelope(Json()));
        open();
        forgetRequests();
        QVERIFY(press(u"aikDelete_claude"_s));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, i18n::tr("aik.deleteTitle"));
        QVERIFY(dialog()->message.contains(u"Claude (Anthropic)"_s));
        QVERIFY(answerDialogAndWait(confirm));
        QVERIFY(taken->waitForIdle());
        QCOMPARE(asked(DELETE, kClaude), confirm ? 1 : 0);
        if (confirm) {
            QTRY_COMPARE(snack(), i18n::tr("aik.removed"));
            QCOMPARE(requests(GET, kAiKeys).size(), 1);
        }
    }
};

KELO_TEST_MAIN(TestAiKeys)
#include "test_ai_keys.moc"

// The PBX accounts page over its PbxArea: the error view, the webhook
// addresses (masked for readers), the scope of a rule, deletes after a
// confirm, copying an address, and the buttons that open the account and
// rule forms. (How the lists load is tested on the area.)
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
#include "screens/calls/pbx_accounts_screen.h"
#include "ui/elided_label.h"
#include "ui/modal_route.h"
#include "ui/responsive.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;

using namespace test::calls;

// Drives the accounts page against a fake HTTP server and checks what the user sees next to what
// was requested. A test signs in with or without integrations.manage, scripts replies for the
// account and rule lists, then opens the page and finds its widgets by object name. Replies have
// to be scripted before open(), which waits for the load to end. Many checks count requests: one
// GET for a list means the first load, two mean that the page reloaded.
class TestCallsPbx : public QObject, test::ScreenFixture
{
    Q_OBJECT

    PbxAccountsScreen *screen_ = nullptr;

    // Needs both list replies scripted beforehand, since it waits for the area to stop loading. A
    // failed QTRY_VERIFY returns only from this helper, so the calling test carries on to its own
    // checks.
    void open()
    {
        screen_ = place(new PbxAccountsScreen(window.get()));
        QTRY_VERIFY(!screen_->area()->isLoading());
        // What the load built is shown on the next turn.
        test::drainEvents();
    }

    // A card's button, or the entry of the account card's menu of that name.
    void press(const QString &name)
    {
        // A visible button wins. Only when no tool button of that name is shown is the name looked
        // up as a menu action.
        if (QToolButton *button = shown<QToolButton>(name)) {
            button->click();
            return;
        }
        QAction *entry = window->findChild<QAction *>(name);
        // A QAction has no place on the screen of its own, so the visible menu button stands as
        // proof that the user could reach the entry.
        QVERIFY2(entry && shown(u"pbxAccountMore"_s), qPrintable(name));
        entry->trigger();
    }

    QStringList shownTexts(const QString &name) const
    {
        QStringList out;
        for (QLabel *label : shownAll<QLabel>(name))
            out << label->text();
        return out;
    }

    // The comparisons need the whole address, so they rely on text() giving the unshortened string
    // even where the label draws less of it.
    QStringList shownAddresses() const
    {
        QStringList out;
        for (ElidedLabel *line : shownAll<ElidedLabel>(u"pbxWebhook"_s))
            out << line->text();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        startClient();
        QVERIFY(showWindow(QSize(600, 900)));
    }

    // The screen was given the window as its parent, so the pointer is only borrowed. It is
    // cleared so that no test starts with the screen of the one before.
    void cleanup()
    {
        screen_ = nullptr;
        endClient();
    }

    void theListsShowScopesAndAddresses()
    {
        QVERIFY(signIn(u"staff"_s, {u"integrations.manage"_s}));
        // The accounts reply is held back so that the page stays in its loading state long enough
        // for the spinner to be seen. The rules are answered at once, which must not end the
        // loading.
        server->on(GET, kAccounts, test::ScriptedReply::json(test::envelope(test::j(kAccountRows))).held());
        server->onJson(GET, kRules, test::envelope(test::j(kRuleRows)));
        // Placed by hand rather than through open(), which would wait for a load that cannot
        // finish while the reply is held.
        screen_ = place(new PbxAccountsScreen(window.get()));
        // The request has to have reached the server first, so that releaseAll() has a reply to
        // let go.
        QVERIFY(server->waitForHeld(1));
        QTRY_VERIFY(shown(u"pbxSpinner"_s));
        server->releaseAll();
        QTRY_VERIFY(!screen_->area()->isLoading());
        // One rule reads as covering all accounts; the other is named by its account id, as "#9".
        QCOMPARE(shownTexts(u"pbxRuleScope"_s), (QStringList{i18n::tr("pbx.allAccounts"), u"#9"_s}));
        // With the manage right the address ends in the full secret. The reader test below checks
        // the masked form of the same address.
        QCOMPARE(shownAddresses(), (QStringList{ApiClient::instance().baseUrl() + u"/api/pbx-webhook/"_s + kSecret}));
    }

    void oneFailingListShowsOnlyTheError_data()
    {
        QTest::addColumn<bool>("accountsFail");
        QTest::newRow("accounts") << true;
        QTest::newRow("rules") << false;
    }
    void oneFailingListShowsOnlyTheError()
    {
        // Each row fails one list while the other one succeeds, so a page that showed the half
        // that did load would be caught.
        QFETCH(bool, accountsFail);
        QVERIFY(signIn(u"staff"_s, {u"integrations.manage"_s}));
        oneListFails(*server, accountsFail);
        open();
        QTRY_VERIFY(shown<QLabel>(u"pbxErrorText"_s));
        QCOMPARE(shown<QLabel>(u"pbxErrorText"_s)->text(), u"PBX service down"_s);
        // Holds in the "accounts" row too, where the rules themselves arrived.
        QVERIFY(!shown(u"pbxRules"_s));
        // Retry loads both again.
        server->onJson(GET, kAccounts, test::envelope(test::j(kAccountRows)));
        // Both paths get good replies, so the retry can succeed whichever list had failed.
        server->onJson(GET, kRules, test::envelope(test::j(kRuleRows)));
        shown<QPushButton>(u"pbxRetry"_s)->click();
        QTRY_VERIFY(shown(u"pbxRules"_s));
        QVERIFY(!shown<QLabel>(u"pbxErrorText"_s));
    }

    void listsThatAreNoListsShowAsEmpty()
    {
        QVERIFY(signIn(u"staff"_s, {u"integrations.manage"_s}));
        // Here data is an object instead of an array, and the rules reply below has no data at
        // all. Both count as successful and empty, so the page shows its normal sections and not
        // the error view.
        server->onJson(GET, kAccounts, test::envelope(test::j(R"({"id": 1})")));
        server->onJson(GET, kRules, test::j(R"({"success": true})"));
        open();
        QVERIFY(shown<QLabel>(u"pbxNoAccounts"_s));
        QVERIFY(shown(u"pbxRules"_s));
    }

    void readersSeeTheSecretMasked()
    {
        // No rights are passed, which makes this user a reader; the lists still load and show.
        QVERIFY(signIn(u"staff"_s));
        server->onJson(GET, kAccounts, test::envelope(test::j(kAccountRows)));
        server->onJson(GET, kRules, test::envelope(test::j(kRuleRows)));
        open();
        const QStringList addresses = shownAddresses();
        QCOMPARE(addresses.size(), 1);
        // Only the secret is hidden: the base URL and the path in front of it stay readable, as
        // the next check shows.
        QVERIFY(!addresses.first().contains(kSecret));
        QVERIFY(addresses.first().startsWith(ApiClient::instance().baseUrl() + u"/api/pbx-webhook/"_s));
        // The menu button is in the list as well, so the account actions cannot be reached through
        // the menu either. The name is passed as the failure message to tell which button was
        // visible.
        for (const char *name : {"pbxCopyWebhook", "pbxDeleteAccount", "pbxDeleteRule", "pbxAccountMore", "pbxEditRule",
                                 "pbxAddAccount", "pbxNewRule"})
            QVERIFY2(!shown(QString::fromLatin1(name)), name);
    }

    void aChangeOfRightsShowsTheButtons()
    {
        QVERIFY(signIn(u"staff"_s));
        server->onJson(GET, kAccounts, test::envelope(test::j(kAccountRows)));
        server->onJson(GET, kRules, test::envelope(test::j(kRuleRows)));
        open();
        QVERIFY(!shown(u"pbxAddAccount"_s));
        // The same user, now with the right. Nothing on the page changes until the refresh below
        // has fetched this reply.
        server->onJson(GET, test::kBootstrapPath, test::envelope(test::bootstrapData(u"staff"_s, {u"integrations.manage"_s})));
        QVERIFY(test::await(state->refreshBootstrap()).ok());
        QTRY_VERIFY(shown(u"pbxAddAccount"_s));
        QVERIFY(shown(u"pbxNewRule"_s));
        // Still the one GET from opening: new rights change the buttons over the data already
        // loaded, without another load.
        QCOMPARE(requests(GET, kAccounts).size(), 1);
    }

    void deletesAskThenReload_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        // The id at the end of each path is that of the row whose button is pressed: account 1,
        // rule 3.
        QTest::newRow("account") << u"pbxDeleteAccount"_s << u"/api/v1/pbx-accounts/1"_s;
        QTest::newRow("rule") << u"pbxDeleteRule"_s << u"/api/v1/pbx-accounts/rules/3"_s;
    }
    void deletesAskThenReload()
    {
        QFETCH(QString, button);
        QFETCH(QString, path);
        QVERIFY(signIn(u"staff"_s, {u"integrations.manage"_s}));
        server->onJson(GET, kAccounts, test::envelope(test::j(kAccountRows)));
        server->onJson(GET, kRules, test::envelope(test::j(kRuleRows)));
        server->onJson(DELETE, path, test::envelope(Json::object()));
        open();
        press(button);
        QTRY_VERIFY(inRoute<QPushButton>(u"appDialogConfirm"_s));
        // The request may go out only after the confirm, so none is there while the question is
        // open.
        QVERIFY(requests(DELETE, path).isEmpty());
        inRoute<QPushButton>(u"appDialogConfirm"_s)->click();
        QTRY_COMPARE(requests(DELETE, path).size(), 1);
        // The first load plus the reload. Both lists are fetched again whichever kind of row was
        // deleted.
        QTRY_COMPARE(requests(GET, kAccounts).size(), 2);
        QTRY_COMPARE(requests(GET, kRules).size(), 2);
    }

    void buttonsOpenTheFormsAndReloadAfter_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("name");   // the name field's text
        QTest::newRow("new account") << u"pbxAddAccount"_s << u"pbxAccountForm"_s << QString();
        QTest::newRow("new rule") << u"pbxNewRule"_s << u"pbxRuleForm"_s << QString();
        QTest::newRow("edit rule") << u"pbxEditRule"_s << u"pbxRuleForm"_s << u"Quotes"_s;
    }
    // The page reloads once the form has closed, and the keyboard is back on
    // the button that opened it, built anew with the lists.
    void buttonsOpenTheFormsAndReloadAfter()
    {
        QFETCH(QString, button);
        QFETCH(QString, form);
        QFETCH(QString, name);
        QVERIFY(signIn(u"staff"_s, {u"integrations.manage"_s}));
        server->onJson(GET, kAccounts, test::envelope(test::j(kAccountRows)));
        server->onJson(GET, kRules, test::envelope(test::j(kRuleRows)));
        open();
        // A QPointer turns null when its button is destroyed, which is how the rebuild is noticed
        // further down.
        QPointer<QAbstractButton> opener = shown<QAbstractButton>(button);
        QVERIFY(opener);
        // click() does not move the focus, so it is set by hand; otherwise there would be no focus
        // to bring back to this button.
        opener->setFocus(Qt::TabFocusReason);
        // press() knows only tool buttons and menu entries, so push buttons are clicked here.
        if (QPushButton *push = shown<QPushButton>(button))
            push->click();
        else
            press(button);
        QTRY_VERIFY(inRoute<QWidget>(form));
        // The two forms name their name field differently.
        QLineEdit *nameField = inRoute<QLineEdit>(form == u"pbxRuleForm" ? u"pbxRuleName"_s : u"pbxFormLabel"_s);
        QCOMPARE(nameField->text(), name);
        QCOMPARE(requests(GET, kAccounts).size(), 1);
        // Closes the form without saving. The reload follows all the same, so it does not depend
        // on a saved change.
        responsive::maybePop(inRoute<QWidget>(form));
        QTRY_VERIFY(!route());
        QTRY_COMPARE(requests(GET, kAccounts).size(), 2);
        QTRY_VERIFY(!opener);   // the lists were built anew
        QWidget *focus = window->focusWidget();
        // The focus widget is read anew on each try, because the rebuild may replace it while
        // waiting. As the old button is gone by now, a match on the name means the new one.
        QTRY_VERIFY((focus = window->focusWidget()) && focus->isVisible() && focus->objectName() == button);
    }

    void editOpensTheWholeAccount_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("label");    // empty: no form opens
        QTest::addColumn<int>("numbers");
        // The numbers array holds one object and one plain string; the string is dropped, so one
        // row is expected.
        QTest::newRow("whole account") << QByteArray(R"({"success": true, "data": {"id": 1, "account_label": "VIVA Full",
            "numbers": [{"id": 11, "phone_number": "+37410999999"}, "x"]}})") << 200 << u"VIVA Full"_s << 1;
        // (A reply without data opens the row: tested on the area.)
        QTest::newRow("failure: no form") << QByteArray(R"({"success": false, "error": "Account locked"})") << 423 << QString() << 0;
    }
    void editOpensTheWholeAccount()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, label);
        QFETCH(int, numbers);
        QVERIFY(signIn(u"staff"_s, {u"integrations.manage"_s}));
        server->onJson(GET, kAccounts, test::envelope(test::j(kAccountRows)));
        server->onJson(GET, kRules, test::envelope(Json::array()));
        server->onJson(GET, kAccounts + u"/1"_s, test::j(reply), status);
        open();
        press(u"pbxEditAccount"_s);
        // Edit first fetches the account by its id, instead of opening the form at once on the row
        // from the list.
        QTRY_COMPARE(requests(GET, kAccounts + u"/1"_s).size(), 1);
        if (label.isEmpty()) {
            // The server's error text is shown to the user. Waiting for it first makes the check
            // for no form meaningful, as the reply has been handled by then.
            QTRY_COMPARE(snack(), u"Account locked"_s);
            QVERIFY(!route());
            return;
        }
        QTRY_VERIFY(inRoute<QWidget>(u"pbxAccountForm"_s));
        QCOMPARE(inRoute<QLineEdit>(u"pbxFormLabel"_s)->text(), label);
        QCOMPARE(route()->findChildren<QWidget *>(u"pbxNumberRow"_s).size(), numbers);
    }

    void copyPutsTheAddressOnTheClipboard()
    {
        QVERIFY(signIn(u"staff"_s, {u"integrations.manage"_s}));
        server->onJson(GET, kAccounts, test::envelope(test::j(kAccountRows)));
        server->onJson(GET, kRules, test::envelope(Json::array()));
        open();
        shown<QToolButton>(u"pbxCopyWebhook"_s)->click();
        // The address is on the clipboard as soon as click() returns, so no waiting is needed; the
        // notice may come a little later.
        QCOMPARE(QGuiApplication::clipboard()->text(), ApiClient::instance().baseUrl() + u"/api/pbx-webhook/"_s + kSecret);
        QTRY_COMPARE(snack(), i18n::tr("pbx.copied"));
    }
};

// The class with Q_OBJECT is declared in this .cpp file, so the moc output has to be included
// below it.
KELO_TEST_MAIN(TestCallsPbx)
#include "test_calls_pbx.moc"

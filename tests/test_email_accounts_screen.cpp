// The mailboxes page: the status of each account, what each permission
// offers in the table and on the cards, the edit that fetches the record
// first, the test and delete actions and their reloads, the report of a save
// whose test failed, the two layouts, the inbox's way in, and the demo
// server's mailboxes.
#include "await.h"
#include "demo_fixture.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/email/email_accounts_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/email/account_form_sheet.h"
#include "screens/email/connection_test_report.h"
#include "screens/email/email_accounts_screen.h"
#include "screens/email/email_screen.h"
#include "theme.h"
#include "ui/plain_tooltip.h"
#include "ui/snack_bar.h"
#include "widgets/app_dialog.h"
#include "widgets/entity_list.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

// The list is read from this path and a new account is posted to it. One account adds its id, and
// its connection test adds "/test" after that, as in "/2/test".
const QString kAccounts = u"/api/v1/email-accounts"_s;

// Takes a plain literal, unlike the helpers that take a QString; the key is read as Latin-1, so
// keys have to stay within that range.
QString text(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

// Each row covers a case: 1 is connected with AI on, 2 has an error whose text contains markup,
// and 3 belongs to a user, is inactive despite "connected", and lacks both a label and the AI
// flag. Tests use the positions, so card 0 is id 1, card 1 is id 2 and card 2 is id 3.
const QByteArray kRows = R"([
    {"id": 1, "account_label": "Sales", "email_address": "sales@sevan.am", "owner_type": "company",
     "is_active": true, "connection_status": "connected", "ai_enabled": true},
    {"id": 2, "account_label": "Support", "email_address": "support@sevan.am", "owner_type": "company",
     "is_active": true, "connection_status": "error", "last_error_message": "<b>535</b> login failed", "ai_enabled": false},
    {"id": 3, "email_address": "ani@gmail.com", "owner_type": "user", "owner_user_name": "Ani Grigoryan",
     "is_active": false, "connection_status": "connected"}])";

} // namespace

// Most tests call open(), which costs one GET of the list, then narrow() if they need the cards,
// and run an action through a card's menu. Reloads are proved by counting GETs of kAccounts: 1
// after open(), 2 after an action that reloads. An additional load in open() would therefore break
// many of the counts below.
class TestEmailAccountsScreen : public QObject, test::ScreenFixture
{
    Q_OBJECT

    EmailAccountsScreen *screen_ = nullptr;

    // The reply has to be scripted before the screen is made, because the screen begins to load by
    // itself.
    void open(const Json &rows = test::j(kRows))
    {
        server->onJson(GET, kAccounts, test::envelope(rows));
        screen_ = place(new EmailAccountsScreen);
        QTRY_VERIFY(!screen_->isLoading());
        // What the load built is shown on the next turn.
        test::drainEvents();
    }

    // The entries of each card's ⋮ menu, by their values; "-" for a card without one.
    QStringList cardMenus() const
    {
        QStringList menus;
        for (QWidget *card : test::shownChildren<QWidget>(screen_, u"emailAccCard"_s)) {
            auto *more = card->findChild<QToolButton *>(u"emailAccCardMore"_s);
            QStringList values;
            if (more) {
                for (const QAction *a : more->menu()->actions())
                    values << a->data().toString();
            }
            // The dash keeps a card without a menu button apart from one whose menu is empty,
            // which would give an empty string.
            menus << (more ? values.join(u',') : u"-"_s);
        }
        return menus;
    }

    // Triggers the action directly, without opening the menu. It works on the shown cards, so
    // narrow() must come first, and a value that the menu lacks triggers nothing: the test then
    // fails at its next wait.
    void runCardAction(int card, const QString &value)
    {
        auto *more = test::shownChildren<QWidget>(screen_, u"emailAccCard"_s).at(card)->findChild<QToolButton *>(u"emailAccCardMore"_s);
        for (QAction *a : more->menu()->actions()) {
            if (a->data().toString() == value)
                a->trigger();
        }
    }

    // 600 pixels is well below the switch at 760 that layoutSwitchesAt760() pins down. A failed
    // wait returns from this helper alone, not from the test that called it.
    void narrow() { window->resize(600, 800); QTRY_VERIFY(screen_->table()->isNarrow()); }

private Q_SLOTS:
    // Signs in as a manager by default; whatEachPermissionOffers() signs in again with other
    // permissions before it opens the screen.
    void init()
    {
        startClient();
        QVERIFY(signIn(u"admin"_s, {u"integrations.manage"_s}));
        QVERIFY(showWindow(QSize(1200, 800)));
    }

    void cleanup()
    {
        // The pointer is cleared before the client ends, so the next test cannot start with the
        // screen of this one.
        screen_ = nullptr;
        endClient();
    }

    // The rows fix an order of precedence: the inactive flag is looked at before the connection
    // status, so an inactive account with an error is "inactive" and has no tip. Any status other
    // than connected or error, including a missing one, counts as pending. The last row also shows
    // that the string "1" is read as active, since it would be labelled inactive otherwise.
    void statusOfAnAccount_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("tip");
        QTest::newRow("inactive whatever its status") << QByteArray(R"({"is_active": false, "connection_status": "error"})")
                                                      << text("emailAcc.stInactive") << palette::red << QString();
        QTest::newRow("connected") << QByteArray(R"({"is_active": true, "connection_status": "connected"})")
                                   << text("emailAcc.stConnected") << palette::green << QString();
        QTest::newRow("error with its reason") << QByteArray(R"({"is_active": true, "connection_status": "error", "last_error_message": "auth"})")
                                               << text("common.error") << palette::red << u"auth"_s;
        QTest::newRow("any other status") << QByteArray(R"({"is_active": true, "connection_status": "syncing"})")
                                          << text("emailAcc.stPending") << palette::amber << QString();
        QTest::newRow("no status") << QByteArray(R"({"is_active": "1"})") << text("emailAcc.stPending") << palette::amber << QString();
    }

    void statusOfAnAccount()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, label);
        QFETCH(QColor, color);
        QFETCH(QString, tip);
        // Built from JSON as the list would be, so the reading of loose values such as "1" is
        // tested along with the pill.
        const EmailAccountRecord account = EmailAccountRecord::fromJson(test::j(row));
        const PillInfo pill = email_accounts_screen::statusPill(account);
        QCOMPARE(pill.label, label);
        QCOMPARE(pill.color, color);
        QVERIFY(pill.dot);
        // No tip and an empty tip are treated alike here, which lets the table use an empty string
        // for both.
        QCOMPARE(email_accounts_screen::statusTip(account).value_or(QString()), tip);
    }

    // Compares the first six columns: label, address, type, owner, status and AI. mid(0, 6) leaves
    // out whatever follows them.
    void tableShowsEachAccount()
    {
        open();
        QAbstractItemModel *model = screen_->table()->middlePart()->model();
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), u"Email"_s);
        QCOMPARE(model->headerData(5, Qt::Horizontal).toString(), u"AI"_s);
        QCOMPARE(test::rowTexts(model, 0).mid(0, 6),
                 (QStringList{u"Sales"_s, u"sales@sevan.am"_s, text("emailAcc.typeCompany"), u"—"_s,
                              text("emailAcc.stConnected"), text("emailAcc.aiBadge")}));
        // Account 3 has no label, so its first cell shows a dash, and its missing AI flag reads as
        // off. In the row above, the dash stands for the owner that a company mailbox does not
        // have.
        QCOMPARE(test::rowTexts(model, 2).mid(0, 6),
                 (QStringList{u"—"_s, u"ani@gmail.com"_s, text("emailAcc.typeUser"), u"Ani Grigoryan"_s,
                              text("emailAcc.stInactive"), text("emailAcc.aiOff")}));
    }

    // The same three accounts in the narrow layout, where some things differ from the table: a
    // missing label leaves the card's title empty instead of showing a dash.
    void cardsShowEachAccount()
    {
        open();
        narrow();
        const QList<QWidget *> cards = test::shownChildren<QWidget>(screen_, u"emailAccCard"_s);
        QCOMPARE(cards.size(), 3);
        QCOMPARE(cards.at(2)->findChild<QLabel *>(u"emailAccCardTitle"_s)->text(), QString());
        // Address, type and owner are joined with " · ".
        QCOMPARE(cards.at(2)->findChild<QLabel *>(u"emailAccCardSubtitle"_s)->text(),
                 u"ani@gmail.com · "_s + text("emailAcc.typeUser") + u" · Ani Grigoryan"_s);
        // The error's reason as plain text; inactive cards faded; AI pill only when on.
        Pill *status = cards.at(1)->findChild<Pill *>(u"emailAccCardStatus"_s);
        QCOMPARE(status->label(), text("common.error"));
        // Qt would render a tooltip that looks like HTML, so the server's "<b>535</b>" has to pass
        // through plainToolTip() to appear as it was written.
        QCOMPARE(status->toolTip(), ui::plainToolTip(u"<b>535</b> login failed"_s));
        QVERIFY(!cards.at(0)->graphicsEffect());
        // The first card has no effect at all, so fading is tied to the inactive account and not
        // applied to every card with a neutral value.
        auto *faded = qobject_cast<QGraphicsOpacityEffect *>(cards.at(2)->graphicsEffect());
        QVERIFY(faded && qFuzzyCompare(faded->opacity(), 0.55));
        // Two pills are the status and the AI pill; with AI off the status pill is left alone,
        // hence one.
        QCOMPARE(cards.at(0)->findChildren<Pill *>().size(), 2);
        QCOMPARE(cards.at(1)->findChildren<Pill *>().size(), 1);
    }

    // The menu column lists the action values in their order in the menu, joined by commas; "-"
    // means that the card has no menu button.
    void whatEachPermissionOffers_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("menu");
        QTest::newRow("manage") << QStringList{u"integrations.manage"_s} << true << u"edit,rules,test,delete"_s;
        QTest::newRow("view only: rules") << QStringList{u"email.view"_s} << false << u"rules"_s;
        QTest::newRow("neither: no menu") << QStringList{} << false << u"-"_s;
    }

    void whatEachPermissionOffers()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, add);
        QFETCH(QString, menu);
        // Has to come before open(), so that the screen is built for this user and not for the
        // admin from init().
        QVERIFY(signIn(u"staff"_s, permissions));
        open();
        QVERIFY(shown<QPushButton>(u"emailAccInbox"_s));
        QCOMPARE(bool(shown<QPushButton>(u"emailAccAdd"_s)), add);
        narrow();
        // The menu is the same on all three cards: it depends on the permissions, not on the
        // account's owner or status.
        QCOMPARE(cardMenus(), (QStringList{menu, menu, menu}));
    }

    // Checks both sides of the limit: 759 is still narrow, 760 is the first wide width.
    void layoutSwitchesAt760()
    {
        open();
        // The limit applies to the table's width, not the window's, so the difference is measured
        // and added. With a margin of 40, for example, the window is set to 799 to give the table
        // 759.
        const int margin = window->width() - screen_->table()->width();
        window->resize(759 + margin, 800);
        // The width is waited for first; the layout is then read without a wait, so it must have
        // switched along with the resize.
        QTRY_COMPARE(screen_->table()->width(), 759);
        QVERIFY(screen_->table()->isNarrow());
        window->resize(760 + margin, 800);
        QTRY_COMPARE(screen_->table()->width(), 760);
        QVERIFY(!screen_->table()->isNarrow());
    }

    // A successful reply without "data" counts as an empty list, not as an error. The reply is
    // scripted by hand because open() would wrap its rows in an envelope.
    void listWithoutDataIsEmpty()
    {
        server->onJson(GET, kAccounts, Json{{"success", true}});
        screen_ = place(new EmailAccountsScreen);
        QTRY_VERIFY(!screen_->isLoading());
        QVERIFY(shown<QLabel>(u"emailAccEmpty"_s));
        QCOMPARE(shown<QLabel>(u"emailAccEmpty"_s)->text(), text("emailAcc.noAccounts"));
    }

    // Shows the server's message, and the retry button loads again.
    void failedLoadOffersARetry()
    {
        server->onJson(GET, kAccounts, test::failure("Service unavailable"), 503);
        screen_ = place(new EmailAccountsScreen);
        QTRY_VERIFY(shown<QLabel>(u"emailAccErrorText"_s));
        QCOMPARE(shown<QLabel>(u"emailAccErrorText"_s)->text(), u"Service unavailable"_s);
        // Replaces the failing reply before the click; otherwise the retry would meet the 503
        // again.
        server->onJson(GET, kAccounts, test::envelope(test::j(kRows)));
        shown<QPushButton>(u"emailAccRetry"_s)->click();
        QTRY_COMPARE(screen_->area()->rows().size(), 3);
    }

    // The full record carries a different label from the row's "Sales", so the name field reveals
    // where the form got its data. When the reply has no data the form falls back to the row that
    // is already loaded.
    void editFetchesTheRecordFirst_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("label");   // the form's name field; empty: no form, a snack
        QTest::newRow("the full record") << 200 << QByteArray(R"({"success": true, "data": {"id": 1, "account_label": "Sales full record"}})") << u"Sales full record"_s;
        QTest::newRow("no data: the row") << 200 << QByteArray(R"({"success": true})") << u"Sales"_s;
        QTest::newRow("refused: a snack") << 404 << QByteArray(R"({"success": false, "error": "Account not found"})") << QString();
    }

    void editFetchesTheRecordFirst()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, label);
        open();
        narrow();
        // Scripted for the single record's path, so the list reply from open() stays in force
        // beside it.
        server->onJson(GET, kAccounts + u"/1"_s, test::j(reply), status);
        runCardAction(0, u"edit"_s);
        QTRY_COMPARE(requests(GET, kAccounts + u"/1"_s).size(), 1);
        if (label.isEmpty()) {
            // The refusal ends the action in the event that shows it.
            QTRY_COMPARE(snack(), u"Account not found"_s);
            QVERIFY(!inRoute<AccountFormSheet>(u"emailAccForm"_s));
            return;
        }
        QTRY_VERIFY(inRoute<AccountFormSheet>(u"emailAccForm"_s));
        QCOMPARE(inRoute<QLineEdit>(u"emailAccLabel"_s)->text(), label);
        route()->reject();
        QTRY_VERIFY(!route());   // deleted once the action has resumed
        // Still the single load from open(): closing the form by reject() must not reload the
        // list.
        QCOMPARE(taken->sent(GET, kAccounts), 1);
        QCOMPARE(requests(GET, kAccounts).size(), 1);   // a cancelled form changes nothing
    }

    // The report has one line for each leg. A leg that failed without a message, or is missing
    // because the reply has no data, gets the general failure text. One failed leg is enough to
    // change the icon from success to warning, and in the first row nothing is said about a sender
    // leg that the reply does not contain.
    void testReportsThenReloads_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("icon");
        QTest::newRow("passed, no sender leg") << QByteArray(R"({"success": true, "data": {"imap": {"success": true}, "smtp": {"success": true}}})")
                                               << u"✓ IMAP OK\n✓ SMTP OK"_s << app_dialog::styleFor(ConfirmType::success).icon;
        QTest::newRow("smtp failed") << QByteArray(R"({"success": true, "data": {"imap": {"success": true}, "smtp": {"success": false, "message": "auth"}}})")
                                     << u"✓ IMAP OK\n✗ SMTP: auth"_s << app_dialog::styleFor(ConfirmType::warning).icon;
        QTest::newRow("no data") << QByteArray(R"({"success": true})")
                                 << u"✗ IMAP: "_s + text("emailAcc.testFailed") + u"\n✗ SMTP: "_s + text("emailAcc.testFailed")
                                 << app_dialog::styleFor(ConfirmType::warning).icon;
    }

    void testReportsThenReloads()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QFETCH(QString, icon);
        open();
        narrow();
        // The reply is held back, so the test can see the "testing" message while the request is
        // still running. An immediate reply could replace it before it is observed.
        server->on(POST, kAccounts + u"/2/test"_s, test::ScriptedReply::json(test::j(reply)).held());
        runCardAction(1, u"test"_s);
        QTRY_COMPARE(snack(), text("emailAcc.testing"));
        // Releasing makes sense once the request has arrived, so that is awaited first.
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(POST, kAccounts + u"/2/test"_s));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, text("emailAcc.testTitle"));
        QCOMPARE(dialog()->message, message);
        QCOMPARE(dialog()->icon, icon);
        // No reload while the report is open.
        QCOMPARE(taken->sent(GET, kAccounts), 1);
        QCOMPARE(requests(GET, kAccounts).size(), 1);
        answerDialog(true);
        // The reload follows the answer to the report, taking the count from 1 to 2.
        QTRY_COMPARE(requests(GET, kAccounts).size(), 2);
    }

    // A refused request differs from a test that ran and failed: there is no report dialog, just a
    // snack with the server's message, and the list is left as it is.
    void refusedTestReloadsNothing()
    {
        open();
        narrow();
        server->onJson(POST, kAccounts + u"/2/test"_s, test::failure("Account is locked"), 423);
        runCardAction(1, u"test"_s);
        QTRY_VERIFY(requests(POST, kAccounts + u"/2/test"_s).size() == 1);
        QTRY_COMPARE(snack(), text("emailAcc.testing"));
        // The progress message is dismissed by hand, so the wait below does not depend on how long
        // it would stay.
        SnackBar::current(window.get())->dismiss();
        // The refusal ends the action in the event that shows it.
        QTRY_COMPARE(snack(), u"Account is locked"_s);
        QVERIFY(!dialog());
        QCOMPARE(taken->sent(GET, kAccounts), 1);
        QCOMPARE(requests(GET, kAccounts).size(), 1);
    }

    void deleteAsksThenReloads_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    // Card 2 is account 3, whose DELETE path is scripted. Confirming sends one request and then
    // reloads the list, so the GETs go from 1 to 2; cancelling leaves them at 1.
    void deleteAsksThenReloads()
    {
        QFETCH(bool, confirm);
        open();
        narrow();
        server->onJson(DELETE, kAccounts + u"/3"_s, test::envelope(nullptr));
        runCardAction(2, u"delete"_s);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, text("emailAcc.deleteConfirm"));
        QCOMPARE(dialog()->title, text("common.delete"));
        QCOMPARE(dialog()->icon, app_dialog::styleFor(ConfirmType::danger).icon);
        QVERIFY(answerDialogAndWait(confirm));
        if (confirm) {
            QTRY_COMPARE(requests(DELETE, kAccounts + u"/3"_s).size(), 1);
            QTRY_COMPARE(requests(GET, kAccounts).size(), 2);
        } else {
            QCOMPARE(taken->sent(DELETE, kAccounts + u"/3"_s), 0);
            QVERIFY(requests(DELETE, kAccounts + u"/3"_s).isEmpty());
            QCOMPARE(requests(GET, kAccounts).size(), 1);
        }
    }

    // Follows a new account through its whole path: the POST returns id 9, that id is tested, and
    // the SMTP leg fails. The failure is known before the list has reloaded but must wait for it.
    void failedTestAfterSaveIsShownAfterTheReload()
    {
        open();
        server->onJson(POST, kAccounts, test::envelope(test::j(R"({"id": 9})")));
        server->onJson(POST, kAccounts + u"/9/test"_s,
                       test::envelope(test::j(R"({"imap": {"success": true}, "smtp": {"success": false, "message": "auth"}})")));
        // Set after open(), so the first load gets its reply at once and the reload caused by the
        // save is the one held back.
        server->on(GET, kAccounts, test::ScriptedReply::json(test::envelope(test::j(kRows))).held());
        shown<QPushButton>(u"emailAccAdd"_s)->click();
        QTRY_VERIFY(inRoute<AccountFormSheet>(u"emailAccForm"_s));
        // Fills the fields by object name: label, address, and a host and password for each of the
        // two servers.
        for (const auto &[name, value] : QList<std::pair<QString, QString>>{
                 {u"emailAccLabel"_s, u"New"_s}, {u"emailAccEmail"_s, u"new@sevan.am"_s},
                 {u"emailAccImapHost"_s, u"mail.sevan.am"_s}, {u"emailAccSmtpHost"_s, u"mail.sevan.am"_s},
                 {u"emailAccImapPass"_s, u"a"_s}, {u"emailAccSmtpPass"_s, u"b"_s}})
            inRoute<QLineEdit>(name)->setText(value);
        inRoute<QPushButton>(u"emailAccFormSave"_s)->click();
        // The second GET shows that the save has reached its reload. That reply is still held,
        // which is what gives the next check for a missing dialog its meaning.
        QTRY_COMPARE(requests(GET, kAccounts).size(), 2);
        QVERIFY(server->waitForHeld(1));
        QVERIFY(!dialog());
        QVERIFY(server->release(GET, kAccounts));
        QTRY_VERIFY(dialog());
        // Not waited for: by the time the dialog is up, the loading must already be over.
        QVERIFY(!screen_->isLoading());
        QCOMPARE(dialog()->title, text("emailAcc.testTitle"));
        QCOMPARE(dialog()->message, u"✓ IMAP OK\n✗ SMTP: auth"_s);
        QCOMPARE(dialog()->icon, app_dialog::styleFor(ConfirmType::warning).icon);
        answerDialog(true);
    }

    // Counts the list's GETs through three steps: 1 from the inbox itself, 2 when the accounts
    // page opens over it, 3 when that page closes. Each step is awaited before the next one
    // begins, so the counts cannot run into each other.
    void inboxOpensThePageAndReloadsOnItsClose()
    {
        server->onJson(GET, kAccounts, test::envelope(test::j(kRows)));
        // The inbox also asks for threads, statistics and a stream, so each of them needs a reply
        // before it is placed.
        server->onJson(GET, u"/api/v1/email/threads"_s, test::envelope(Json::array()));
        server->onJson(GET, u"/api/v1/email/stats"_s, test::envelope(Json::object()));
        server->onStream(GET, u"/api/v1/email/stream"_s);
        auto *inbox = place(new EmailScreen(window.get()));
        QTRY_VERIFY(!inbox->isLoading());
        QTRY_COMPARE(requests(GET, kAccounts).size(), 1);
        auto *manage = shown<QToolButton>(u"emailManageAccounts"_s);
        QCOMPARE(manage->toolTip(), text("emailAcc.manage"));
        manage->click();
        QTRY_VERIFY(inRoute<EmailAccountsScreen>(u"emailAccountsScreen"_s));
        QTRY_COMPARE(requests(GET, kAccounts).size(), 2);
        route()->reject();
        QTRY_COMPARE(requests(GET, kAccounts).size(), 3);
        // Closing the page reloads the threads together with the accounts; the statistics stay at
        // their single request.
        QTRY_COMPARE(requests(GET, u"/api/v1/email/threads"_s).size(), 2);
        QCOMPARE(requests(GET, u"/api/v1/email/stats"_s).size(), 1);
    }

    // Runs against the demo server's own data instead of scripted replies, so it checks that the
    // seeds cover each status and that the demo's tests, saves and rules agree with what the
    // screen's readers expect.
    void demoServerSeedsEveryKind()
    {
        test::DemoFixture demo;
        // Targets are given without the "/api/v1" prefix that the paths of the other tests carry.
        const auto call = [&](const QString &method, const QString &target, Json body = nullptr) {
            return demo.api(method, target, std::move(body));
        };
        const Json accounts = call(GET, u"/email-accounts"_s).body["data"];
        QStringList kinds;
        // Joins the pill's label and the raw owner type into one string, so a single comparison
        // checks the kinds and their order. The positions are used again below.
        for (const Json &a : accounts)
            kinds << email_accounts_screen::statusPill(EmailAccountRecord::fromJson(a)).label + u'/' + models::textAt(a, "owner_type");
        QCOMPARE(kinds, (QStringList{text("emailAcc.stConnected") + u"/company"_s, text("emailAcc.stInactive") + u"/company"_s,
                                     text("common.error") + u"/company"_s, text("emailAcc.stPending") + u"/user"_s}));
        // The third account is the one with the error, and its tip must give a reason.
        QVERIFY(!email_accounts_screen::statusTip(EmailAccountRecord::fromJson(accounts.at(2))).value_or(QString()).isEmpty());

        QStringList reports;
        for (const Json &a : accounts) {
            const DemoReply tested = call(POST, u"/email-accounts/%1/test"_s.arg(models::asInt(a["id"])));
            QCOMPARE(tested.status, 200);
            // Empty when no leg failed, which is recorded as "ok" below.
            const std::optional<QString> report =
                email_accounts_screen::emailTestFailureText(EmailConnectionTest::fromJson(tested.body["data"]));
            // Takes the second line of the report, the one for SMTP: from "✓ IMAP OK\n✗ SMTP:
            // auth" it keeps "✗ SMTP: auth".
            reports << (report ? report->section(u'\n', 1, 1) : u"ok"_s);
        }
        QCOMPARE(reports.at(0), u"ok"_s);
        QVERIFY(reports.at(1).startsWith(u"✗ SMTP"_s));   // no outgoing server
        QVERIFY(reports.at(2).startsWith(u"✗ SMTP: 535"_s));
        QCOMPARE(reports.at(3), u"ok"_s);

        // A new SMTP password fixes the failing login; passwords are never answered.
        Json change = call(GET, u"/email-accounts/3"_s).body["data"];
        // The whole record is read, changed and sent back, with the password as an added field,
        // since the read record does not contain one.
        change["smtp_password"] = "new secret";
        QCOMPARE(call(PUT, u"/email-accounts/3"_s, change).status, 200);
        QVERIFY(!call(GET, u"/email-accounts/3"_s).body["data"].contains("smtp_password"));
        // Testing again now gives no failure text.
        QVERIFY(!email_accounts_screen::emailTestFailureText(
            EmailConnectionTest::fromJson(call(POST, u"/email-accounts/3/test"_s).body["data"])));
        // The passed test must also have been stored: the account that was listed with an error is
        // now read back as connected.
        QCOMPARE(models::textAt(call(GET, u"/email-accounts/3"_s).body["data"], "connection_status"), u"connected"_s);

        const Json rules = call(GET, u"/email/rules?account_id=1"_s).body["data"];
        // Makes sure the loop below has something to check and that rules.at(0) exists.
        QVERIFY(rules.size() >= 2);
        for (const Json &r : rules)
            QCOMPARE(models::asInt(r["email_account_id"]), 1);
        QVERIFY(!models::textAt(rules.at(0), "description").isEmpty());
    }
};

// Supplies the main for this test program. The generated moc file follows the class because its
// Q_OBJECT stands in a .cpp file and not in a header.
KELO_TEST_MAIN(TestEmailAccountsScreen)
#include "test_email_accounts_screen.moc"

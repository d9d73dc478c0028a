// The mailbox form: what it starts with, what a save sends or why it sends
// nothing, the connection test after a save and the report it closes with,
// the provider autofill, the sender-domain warning and the test report text.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/email/email_accounts_area.h"
#include "i18n/i18n.h"
#include "ui/elided_label.h"
#include "screens/email/account_form_sheet.h"
#include "screens/email/connection_test_report.h"
#include "screens/email/email_accounts_screen.h"
#include "widgets/app_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

// Runs the mailbox form in a real window against a scripted server, finding its fields by object
// name. openForm() starts the form as a task that ends only when the form closes, so a form test
// either lets a save close it or rejects the route, then awaits the task. The awaited value is an
// optional inside an optional: the outer one says that the task finished; the inner one is empty
// after a cancel, an empty string after a save with nothing to report, and otherwise the text of
// the failed connection test. The last test needs no form and checks the report text alone.
const QString kAccounts = u"/api/v1/email-accounts"_s;

// Expected texts are looked up by key, so a change of wording in the translations does not break
// the tests.
QString text(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

// A shown dialog is compared by its icon, so the expected type is first turned into the icon it is
// styled with.
QString icon(ConfirmType type) { return app_dialog::styleFor(type).icon; }

// A complete stored account. Its id 5 decides the routes an edit uses, /5 and /5/test. It holds no
// passwords, and its null from_name must go back as null.
const QByteArray kStored = R"({"id": 5, "account_label": "Sales", "email_address": "sales@sevan.am",
    "from_name": null, "owner_type": "company", "imap_host": "mail.sevan.am", "imap_port": 993,
    "imap_user": "sales@sevan.am", "imap_mailbox": "INBOX", "imap_secure": true, "smtp_host": "mail.sevan.am",
    "smtp_port": 465, "smtp_user": "sales@sevan.am", "smtp_secure": true, "ai_enabled": false,
    "ai_system_prompt": null, "auto_create_lead": false, "is_active": true})";

} // namespace

// Makes the type known to QVariant, which QTest::addColumn and QFETCH need to carry it in
// testReportText(). It has to stand at global scope.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestEmailAccountsForm : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<EmailAccountsArea> area_;

    // A stored account is read as the mailboxes page reads it.
    QCoro::Task<std::optional<QString>> openForm(std::optional<Json> account = std::nullopt)
    {
        // Without a record the form adds an account; with one it edits. The two differ in the
        // request they send and in whether the test button is there.
        std::optional<EmailAccountRecord> record;
        if (account)
            record = EmailAccountRecord::fromJson(*account);
        auto task = account_form::open(window.get(), area_.get(), std::move(record));
        // QTRY_VERIFY contains a bare return, which does not compile in a function that returns a
        // task. Inside the lambda it leaves only the lambda, so the task is returned even when the
        // form did not appear.
        [&] { QTRY_VERIFY(inRoute<AccountFormSheet>(u"emailAccForm"_s)); }();
        return task;
    }

    // Tests also use this to see whether the form is still open, as after a refused save.
    AccountFormSheet *sheet() const { return inRoute<AccountFormSheet>(u"emailAccForm"_s); }
    QLineEdit *edit(const QString &name) const { return inRoute<QLineEdit>(name); }
    QCheckBox *box(const QString &name) const { return inRoute<QCheckBox>(name); }

    // Real key presses run the handlers that follow typing, which setText() would partly skip. The
    // field is cleared first because some start filled, such as the port with 993; an empty value
    // just leaves it cleared.
    void type(const QString &name, const QString &value)
    {
        QLineEdit *field = edit(name);
        field->clear();
        QTest::keyClicks(field, value);
    }

    // Name, address, both hosts and both passwords: a save without questions.
    void fillComplete()
    {
        type(u"emailAccLabel"_s, u" Sales "_s);
        type(u"emailAccEmail"_s, u"sales@sevan.am"_s);
        type(u"emailAccImapHost"_s, u"mail.sevan.am"_s);
        type(u"emailAccSmtpHost"_s, u"mail.sevan.am"_s);
        type(u"emailAccImapPass"_s, u"imap-pw"_s);
        type(u"emailAccSmtpPass"_s, u"smtp-pw"_s);
    }

    // click() does nothing on a disabled button, so a test that waits for the result of a save
    // also shows that Save was enabled.
    void pressSave()
    {
        inRoute<QPushButton>(u"emailAccFormSave"_s)->click();
    }

private Q_SLOTS:
    // Runs before every test row, so each gets a fresh client, window and area, and nothing loaded
    // by one row reaches the next.
    void init()
    {
        startClient();
        QVERIFY(signIn(u"admin"_s, {u"integrations.manage"_s}));
        QVERIFY(showWindow(QSize(1100, 900)));
        area_ = std::make_unique<EmailAccountsArea>();
    }

    // The form was given a bare pointer to the area, so the area goes last, after the client has
    // been shut down.
    void cleanup()
    {
        endClient();
        area_.reset();
    }

    // Also covers cancelling: rejecting the untouched form must end the task without an error and
    // without a result.
    void newFormStartsWithDefaults()
    {
        auto task = openForm();
        for (const auto &[name, value] : QList<std::pair<QString, QString>>{
                 {u"emailAccImapPort"_s, u"993"_s}, {u"emailAccSmtpPort"_s, u"465"_s},
                 {u"emailAccMailbox"_s, u"INBOX"_s}, {u"emailAccLabel"_s, QString()},
                 {u"emailAccImapPass"_s, QString()}, {u"emailAccSmtpPass"_s, QString()}})
            QCOMPARE(edit(name)->text(), value);
        QCOMPARE(edit(u"emailAccImapPass"_s)->echoMode(), QLineEdit::Password);
        QCOMPARE(edit(u"emailAccSmtpPass"_s)->echoMode(), QLineEdit::Password);
        QVERIFY(box(u"emailAccImapSsl"_s)->isChecked() && box(u"emailAccSmtpSsl"_s)->isChecked());
        QVERIFY(box(u"emailAccActive"_s)->isChecked());
        QVERIFY(!box(u"emailAccAi"_s)->isChecked() && !box(u"emailAccAutoLead"_s)->isChecked());
        QCOMPARE(inRoute<QComboBox>(u"emailAccOwnerType"_s)->currentData().toString(), u"company"_s);
        // The prompt belongs to the AI switch, which starts off, so its field is hidden.
        QVERIFY(!inRoute<QPlainTextEdit>(u"emailAccAiPrompt"_s)->isVisible());
        // The connection test works on a stored account, and a new form has none yet.
        QVERIFY(!inRoute<QPushButton>(u"emailAccFormTest"_s));
        // Its title stands in the dialog frame's header, with room under it before the first field.
        auto *title = inRoute<ElidedLabel>(u"dialogShellTitle"_s);
        QVERIFY(title && title->text() == text("emailAcc.addAccount"));
        // Both points are mapped into the dialog so they can be compared: the top of the first
        // field minus the bottom of the title must be at least 16. Retried because the layout may
        // still be settling.
        QTRY_VERIFY(edit(u"emailAccLabel"_s)->mapTo(route(), QPoint()).y() - title->mapTo(route(), QPoint(0, title->height())).y() >= 16);
        route()->reject();
        const auto outcome = test::await(std::move(task));
        // ok() with an empty inner optional is a cancel; a save would have left a string there,
        // even if an empty one.
        QVERIFY(outcome.ok() && !outcome.value->has_value());
    }

    // Each record leaves out nearly everything, so one value at a time shows how it is read. An
    // unusable port falls back to the default, a port sent as text is accepted, and a mailbox that
    // is empty is kept while a missing one becomes INBOX.
    void editReadsTheRecord_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        QTest::newRow("port null") << QByteArray(R"({"id": 1, "imap_port": null})") << u"emailAccImapPort"_s << u"993"_s;
        QTest::newRow("port letters") << QByteArray(R"({"id": 1, "imap_port": "abc"})") << u"emailAccImapPort"_s << u"993"_s;
        QTest::newRow("port as text") << QByteArray(R"({"id": 1, "smtp_port": "587"})") << u"emailAccSmtpPort"_s << u"587"_s;
        QTest::newRow("empty mailbox stays empty") << QByteArray(R"({"id": 1, "imap_mailbox": ""})") << u"emailAccMailbox"_s << QString();
        QTest::newRow("missing mailbox") << QByteArray(R"({"id": 1})") << u"emailAccMailbox"_s << u"INBOX"_s;
        QTest::newRow("stored password never shown") << QByteArray(R"({"id": 1, "imap_password": "secret"})")
                                                     << u"emailAccImapPass"_s << QString();
    }

    // Even a password that arrives in the record is not put into its field; the placeholder tells
    // the user about it instead.
    void editReadsTheRecord()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, field);
        QFETCH(QString, shown);
        auto task = openForm(test::j(record));
        QCOMPARE(edit(field)->text(), shown);
        QCOMPARE(edit(u"emailAccImapPass"_s)->placeholderText(), text("emailAcc.passwordKeep"));
        // Booleans missing from the record read false; owner only "user" exactly.
        QVERIFY(!box(u"emailAccActive"_s)->isChecked() && !box(u"emailAccImapSsl"_s)->isChecked());
        QCOMPARE(inRoute<QComboBox>(u"emailAccOwnerType"_s)->currentData().toString(), u"company"_s);
        route()->reject();
        test::await(std::move(task));
    }

    // The body is compared as text, so the order of the keys counts, and so does a key that must
    // be missing.
    void saveSendsTheBody_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("sent");
        // The password fields were left empty, so neither password key is sent. An empty password
        // here would look like a wish to replace the stored one.
        QTest::newRow("edit: no passwords, fallbacks, nulls")
            << true
            << u"{\"account_label\":\"Sales\",\"email_address\":\"sales@sevan.am\",\"from_name\":null,\"owner_type\":\"user\","
               "\"imap_host\":\"mail.sevan.am\",\"imap_port\":993,\"imap_user\":\"sales@sevan.am\",\"imap_mailbox\":\"INBOX\","
               "\"imap_secure\":true,\"smtp_host\":\"mail.sevan.am\",\"smtp_port\":465,\"smtp_user\":\"sales@sevan.am\","
               "\"smtp_secure\":true,\"ai_enabled\":true,\"ai_system_prompt\":\"Be brief\",\"auto_create_lead\":false,"
               "\"is_active\":true}"_s;
        // Passwords go out exactly as typed, with the spaces of " p w " kept, while name,
        // addresses and hosts are trimmed. Users left empty are sent as empty strings and not as
        // null.
        QTest::newRow("add: passwords as typed")
            << false
            << u"{\"account_label\":\"Sales\",\"email_address\":\"sales@sevan.am\",\"from_name\":\"Sevan\",\"owner_type\":\"user\","
               "\"imap_host\":\"mail.sevan.am\",\"imap_port\":993,\"imap_user\":\"\",\"imap_password\":\" p w \","
               "\"imap_mailbox\":\"INBOX\",\"imap_secure\":true,\"smtp_host\":\"mail.sevan.am\",\"smtp_port\":465,"
               "\"smtp_user\":\"\",\"smtp_password\":\"x\",\"smtp_secure\":true,\"ai_enabled\":true,"
               "\"ai_system_prompt\":\"Be brief\",\"auto_create_lead\":false,\"is_active\":true}"_s;
    }

    // One test covers add and edit, as both must treat ports, mailbox, owner and prompt alike and
    // differ only in request, id and passwords.
    void saveSendsTheBody()
    {
        QFETCH(bool, edit);
        QFETCH(QString, sent);
        // The reply to the update carries no id, so the connection test that follows must take 5
        // from the account being edited. The reply to an add gives the new id, 9.
        server->onJson(PUT, kAccounts + u"/5"_s, test::envelope(nullptr));
        server->onJson(POST, kAccounts, test::envelope(test::j(R"({"id": 9})")));
        server->onJson(POST, kAccounts + u"/5/test"_s, test::envelope(test::j(R"({"imap": {"success": true}, "smtp": {"success": true}})")));
        server->onJson(POST, kAccounts + u"/9/test"_s, test::envelope(test::j(R"({"imap": {"success": true}, "smtp": {"success": true}})")));
        auto task = openForm(edit ? std::optional<Json>(test::j(kStored)) : std::nullopt);
        if (!edit) {
            type(u"emailAccLabel"_s, u"  Sales "_s);
            type(u"emailAccEmail"_s, u"sales@sevan.am "_s);
            type(u"emailAccFromName"_s, u" Sevan"_s);
            type(u"emailAccImapHost"_s, u"mail.sevan.am"_s);
            type(u"emailAccSmtpHost"_s, u" mail.sevan.am"_s);
            type(u"emailAccImapPass"_s, u" p w "_s);
            type(u"emailAccSmtpPass"_s, u"x"_s);
        }
        // Three unusable values that the save must replace: abc becomes port 993, the empty SMTP
        // port becomes 465, and a mailbox of spaces becomes INBOX.
        type(u"emailAccImapPort"_s, u"abc"_s);
        type(u"emailAccSmtpPort"_s, QString());
        type(u"emailAccMailbox"_s, u"  "_s);
        // The second entry is the personal owner, sent as "user"; a new form starts on "company".
        inRoute<QComboBox>(u"emailAccOwnerType"_s)->setCurrentIndex(1);
        box(u"emailAccAi"_s)->setChecked(true);
        inRoute<QPlainTextEdit>(u"emailAccAiPrompt"_s)->setPlainText(u" Be brief\n"_s);
        pressSave();
        const auto outcome = test::await(std::move(task));
        // The empty string inside both optionals means saved, tested and nothing to report.
        QCOMPARE(outcome.value, std::optional<std::optional<QString>>(QString()));
        QCOMPARE(test::dumped(lastBody(edit ? PUT : POST, edit ? kAccounts + u"/5"_s : kAccounts)), sent);
        QCOMPARE(requests(POST, kAccounts + (edit ? u"/5/test"_s : u"/9/test"_s)).size(), 1);
        // Both routes have a reply ready, so a request to the wrong one would succeed quietly;
        // this is the check that notices it.
        QVERIFY(requests(edit ? POST : PUT, edit ? kAccounts : kAccounts + u"/5"_s).isEmpty());
    }

    // Spaces alone count as blank. With both fields blank, the name is the first fault because it
    // comes first in the form.
    void blankNameOrAddressIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("firstFault");
        QTest::newRow("blank name") << u"   "_s << u"a@b.am"_s << u"emailAccLabel"_s;
        QTest::newRow("blank address") << u"Sales"_s << u" "_s << u"emailAccEmail"_s;
        QTest::newRow("both blank") << QString() << QString() << u"emailAccLabel"_s;
    }

    // What is missing shows at its field, the first one focused: no alert
    // to dismiss before the field can be filled.
    void blankNameOrAddressIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, firstFault);
        auto task = openForm();
        // Everything else is filled in first, so the missing name or address is the only reason
        // for the save to stop and no question about missing settings can come up.
        fillComplete();
        type(u"emailAccLabel"_s, name);
        type(u"emailAccEmail"_s, address);
        pressSave();
        QTRY_COMPARE(faultShown(route()->findChild<QLineEdit *>(firstFault)), text("common.required"));
        QVERIFY(!dialog());
        QCOMPARE(taken->sent(POST, kAccounts), 0);
        QVERIFY(requests(POST, kAccounts).isEmpty());
        QVERIFY(sheet());
        route()->reject();
        test::await(std::move(task));
    }

    // Missing hosts and passwords do not forbid a save, unlike a missing name or address; they
    // only need a yes. The test first says no and then yes on the same form.
    void missingSettingsAreConfirmed()
    {
        server->onJson(POST, kAccounts, test::envelope(test::j(R"({"id": 9})")));
        auto task = openForm();
        type(u"emailAccLabel"_s, u"Sales"_s);
        type(u"emailAccEmail"_s, u"sales@sevan.am"_s);
        type(u"emailAccImapHost"_s, u"mail.sevan.am"_s);
        pressSave();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, text("emailAcc.missingTitle"));
        // The IMAP host is filled in and so is not listed. The three others appear in a fixed
        // order: hosts before passwords.
        QCOMPARE(dialog()->message, text("emailAcc.missingIntro") + u"\n\n• SMTP Host\n• IMAP Password\n• SMTP Password\n\n"_s
                                        + text("emailAcc.missingWarn"));
        QVERIFY(answerDialogAndWait(false));
        QCOMPARE(taken->sent(POST, kAccounts), 0);
        QVERIFY(requests(POST, kAccounts).isEmpty());
        // A no must also end the saving state, or the form would stay locked.
        QVERIFY(sheet() && !sheet()->isSaving());

        // The earlier no is not remembered as an answer: the same save asks again.
        pressSave();
        QTRY_VERIFY(dialog());
        answerDialog(true);
        // Without an SMTP host there is nothing to test.
        QCOMPARE(test::await(std::move(task)).value, std::optional<std::optional<QString>>(QString()));
        QCOMPARE(requests(POST, kAccounts).size(), 1);
        QVERIFY(requests(POST, kAccounts + u"/9/test"_s).isEmpty());
    }

    // The tests column is the number of connection tests expected, and result is the text the form
    // closes with. The account is stored in all rows, so a failed test is reported but does not
    // undo the save.
    void saveClosesWithTheTestReport_data()
    {
        QTest::addColumn<QByteArray>("created");
        QTest::addColumn<int>("testStatus");
        QTest::addColumn<QByteArray>("testReply");
        QTest::addColumn<int>("tests");
        QTest::addColumn<QString>("result");
        // Once one leg fails the report lists both, so the user also sees that IMAP works.
        QTest::newRow("test failed") << QByteArray(R"({"success": true, "data": {"id": 9}})") << 200
                                     << QByteArray(R"({"success": true, "data": {"imap": {"success": true}, "smtp": {"success": false, "message": "auth"}}})")
                                     << 1 << u"✓ IMAP OK\n✗ SMTP: auth"_s;
        QTest::newRow("test passed") << QByteArray(R"({"success": true, "data": {"id": 9}})") << 200
                                     << QByteArray(R"({"success": true, "data": {"imap": {"success": true}, "smtp": {"success": true}}})")
                                     << 1 << QString();
        // A reply without data gives no id, so there is no account to test and the form closes as
        // after a plain save.
        QTest::newRow("no data: no test") << QByteArray(R"({"success": true})") << 200 << QByteArray("{}") << 0 << QString();
        // Here the test request itself fails, so there are no legs to list; the text is a general
        // line followed by the server's own error.
        QTest::newRow("test could not run") << QByteArray(R"({"success": true, "data": {"id": 9}})") << 502
                                            << QByteArray(R"({"success": false, "error": "Mail server unreachable"})")
                                            << 1 << text("emailAcc.testFailed") + u": Mail server unreachable"_s;
    }

    void saveClosesWithTheTestReport()
    {
        QFETCH(QByteArray, created);
        QFETCH(int, testStatus);
        QFETCH(QByteArray, testReply);
        QFETCH(int, tests);
        QFETCH(QString, result);
        server->onJson(POST, kAccounts, test::j(created));
        // The delay keeps the test running long enough for the busy label and the disabled Cancel
        // to be seen.
        server->on(POST, kAccounts + u"/9/test"_s, test::ScriptedReply::json(test::j(testReply), testStatus).delayed(150));
        auto task = openForm();
        fillComplete();
        pressSave();
        if (tests) {
            QTRY_COMPARE(sheet()->busyLabel(), text("emailAcc.testingConn"));
            // The account is already stored at this point, so leaving now would look like a cancel
            // although it exists.
            QVERIFY(!inRoute<QPushButton>(u"emailAccFormCancel"_s)->isEnabled());
        }
        QCOMPARE(test::await(std::move(task)).value, std::optional<std::optional<QString>>(result));
        QCOMPARE(requests(POST, kAccounts + u"/9/test"_s).size(), tests);
    }

    // A refusal by the server leaves the form open and ready for another try, with all that was
    // typed.
    void refusedSaveKeepsTheSheet()
    {
        server->onJson(POST, kAccounts, test::failure("Address already connected"), 422);
        auto task = openForm();
        fillComplete();
        pressSave();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, u"Address already connected"_s);
        QCOMPARE(dialog()->title, text("common.error"));
        answerDialog(true);
        QVERIFY(sheet() && !sheet()->isSaving());
        // Stored passwords are not shown again, so a typed one that got lost here would have to be
        // entered anew.
        QCOMPARE(edit(u"emailAccSmtpPass"_s)->text(), u"smtp-pw"_s);
        QVERIFY(inRoute<QPushButton>(u"emailAccFormSave"_s)->isEnabled());
        route()->reject();
        test::await(std::move(task));
    }

    // The report lists both legs even when both pass, unlike after a save, where success says
    // nothing. One failed leg is enough to turn the success icon into a warning.
    void testButtonTestsTheStoredAccount_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("icon");
        QTest::newRow("passed") << QByteArray(R"({"imap": {"success": true}, "smtp": {"success": true}})")
                                << u"✓ IMAP OK\n✓ SMTP OK"_s << icon(ConfirmType::success);
        QTest::newRow("failed") << QByteArray(R"({"imap": {"success": false, "message": "timeout"}, "smtp": {"success": true}})")
                                << u"✗ IMAP: timeout\n✓ SMTP OK"_s << icon(ConfirmType::warning);
    }

    // The test button concerns what is stored: typed changes are neither saved by it nor lost.
    void testButtonTestsTheStoredAccount()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QFETCH(QString, icon);
        server->on(POST, kAccounts + u"/5/test"_s, test::ScriptedReply::json(test::envelope(test::j(reply))).delayed(100));
        auto task = openForm(test::j(kStored));
        // A change that is not saved, so that a PUT slipped in before the test would show up
        // below.
        type(u"emailAccImapHost"_s, u"typed.but.unsaved"_s);
        inRoute<QPushButton>(u"emailAccFormTest"_s)->click();
        QTRY_COMPARE(sheet()->busyLabel(), text("emailAcc.testing"));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, text("emailAcc.testTitle"));
        QCOMPARE(dialog()->message, message);
        QCOMPARE(dialog()->icon, icon);
        // Checked while the alert is still open: the busy state ends with the reply, not with the
        // closing of the alert.
        QVERIFY(!sheet()->isSaving());
        answerDialog(true);
        QVERIFY(requests(PUT, kAccounts + u"/5"_s).isEmpty());
        route()->reject();
        test::await(std::move(task));
    }

    void autofillFromTheAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("imapPort");
        QTest::addColumn<QString>("smtpPort");
        QTest::addColumn<QStringList>("filled");   // IMAP host, SMTP host, IMAP port, SMTP port, IMAP user, SMTP user
        QTest::newRow("unknown domain, capitals") << u" Me@Unknown.AM "_s << u"1143"_s << QString()
            << QStringList{u"mail.unknown.am"_s, u"mail.unknown.am"_s, u"1143"_s, u"465"_s, u"me@unknown.am"_s, u"me@unknown.am"_s};
        // 465 is the port a new form starts with, so it does not count as the user's choice and
        // gives way to the provider's 587.
        QTest::newRow("a 587 provider") << u"ann@outlook.com"_s << u"993"_s << u"465"_s
            << QStringList{u"outlook.office365.com"_s, u"smtp.office365.com"_s, u"993"_s, u"587"_s, u"ann@outlook.com"_s, u"ann@outlook.com"_s};
        // 2525 is not a default, so it is taken as typed on purpose and kept.
        QTest::newRow("a 465 provider, typed port kept") << u"ann@gmail.com"_s << u"993"_s << u"2525"_s
            << QStringList{u"imap.gmail.com"_s, u"smtp.gmail.com"_s, u"993"_s, u"2525"_s, u"ann@gmail.com"_s, u"ann@gmail.com"_s};
        QTest::newRow("no @: nothing") << u"ann"_s << u"993"_s << u"465"_s
            << QStringList{QString(), QString(), u"993"_s, u"465"_s, QString(), QString()};
        QTest::newRow("nothing after @") << u"ann@"_s << u"993"_s << u"465"_s
            << QStringList{QString(), QString(), u"993"_s, u"465"_s, QString(), QString()};
    }

    // Calls the autofill directly, so the outcome does not depend on focus. The ports are typed
    // before the address because they are part of what the autofill decides on.
    void autofillFromTheAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, imapPort);
        QFETCH(QString, smtpPort);
        QFETCH(QStringList, filled);
        auto task = openForm();
        type(u"emailAccImapPort"_s, imapPort);
        type(u"emailAccSmtpPort"_s, smtpPort);
        type(u"emailAccEmail"_s, address);
        sheet()->autofillHosts();
        const QStringList fields{u"emailAccImapHost"_s, u"emailAccSmtpHost"_s, u"emailAccImapPort"_s,
                                 u"emailAccSmtpPort"_s, u"emailAccImapUser"_s, u"emailAccSmtpUser"_s};
        QStringList shown;
        for (const QString &f : fields)
            shown << edit(f)->text();
        QCOMPARE(shown, filled);
        route()->reject();
        test::await(std::move(task));
    }

    // An edited account may have hosts chosen by hand, so only the add form fills them in by
    // itself.
    void autofillRunsOnLeavingTheAddressOnlyOnAdd_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("add") << false;
        QTest::newRow("edit") << true;
    }

    void autofillRunsOnLeavingTheAddressOnlyOnAdd()
    {
        QFETCH(bool, edit);
        // Focus changes are delivered only in an active window, so the window is shown again as
        // active before the form opens.
        QVERIFY(showWindow(QSize(1100, 900), test::Shown::active));
        auto task = openForm(edit ? std::optional<Json>(test::j(R"({"id": 5})")) : std::nullopt);
        // The fetched bool named edit hides the method of that name, hence this-> here and below.
        QLineEdit *address = this->edit(u"emailAccEmail"_s);
        address->setFocus();
        QTest::keyClicks(address, u"ann@gmail.com"_s);
        // Moving the focus to another field is what leaves the address and sets off the autofill.
        this->edit(u"emailAccFromName"_s)->setFocus();
        QTRY_VERIFY(!address->hasFocus());
        QCOMPARE(this->edit(u"emailAccImapHost"_s)->text(), edit ? QString() : u"imap.gmail.com"_s);
        // The button fills in either case.
        inRoute<QWidget>(u"emailAccForm"_s)->findChild<QLineEdit *>(u"emailAccEmail"_s)->actions().last()->trigger();
        // No wait is needed: triggering the action fills the fields before it returns, in the edit
        // form too.
        QCOMPARE(this->edit(u"emailAccImapHost"_s)->text(), u"imap.gmail.com"_s);
        route()->reject();
        test::await(std::move(task));
    }

    void senderDomainWarningFollowsBothFields_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("smtpUser");
        QTest::addColumn<bool>("shown");
        QTest::newRow("different domains") << u"sales@sevan.am"_s << u"me@gmail.com "_s << true;
        // Only the domains count, without regard to capitals, so a different name before the @ is
        // no reason to warn.
        QTest::newRow("same domain in capitals") << u"sales@sevan.am"_s << u"OTHER@SEVAN.AM"_s << false;
        // Without a domain on either side there is nothing to compare, so the warning stays away.
        QTest::newRow("user without @") << u"sales@sevan.am"_s << u"sales"_s << false;
        QTest::newRow("no address") << QString() << u"me@gmail.com"_s << false;
    }

    void senderDomainWarningFollowsBothFields()
    {
        QFETCH(QString, address);
        QFETCH(QString, smtpUser);
        QFETCH(bool, shown);
        // A record with only an id leaves both fields empty, so the warning depends on nothing but
        // what is typed.
        auto task = openForm(test::j(R"({"id": 5})"));
        type(u"emailAccEmail"_s, address);
        type(u"emailAccSmtpUser"_s, smtpUser);
        QWidget *warning = inRoute<QWidget>(u"emailAccWarning"_s);
        // Read without waiting, since the warning follows each change of the text at once.
        QCOMPARE(warning->isVisible(), shown);
        if (shown)
            QCOMPARE(inRoute<QLabel>(u"emailAccWarningText"_s)->text(),
                     i18n::trv(u"emailAcc.senderMismatchBody"_s, {{u"from"_s, address.trimmed()}, {u"user"_s, smtpUser.trimmed()}}));
        // With the same text in both fields the domains must agree, so a warning shown before has
        // to go again, and one not shown must stay hidden.
        type(u"emailAccSmtpUser"_s, address);
        QVERIFY(!warning->isVisible());
        route()->reject();
        test::await(std::move(task));
    }

    void testReportText_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<std::optional<QString>>("report");
        QTest::newRow("smtp fails") << QByteArray(R"({"imap": {"success": true}, "smtp": {"success": false, "message": "auth"}})")
                                    << std::optional<QString>(u"✓ IMAP OK\n✗ SMTP: auth"_s);
        // A leg missing from the reply counts as failed, with a general text in place of the
        // server's message.
        QTest::newRow("imap leg missing") << QByteArray(R"({"smtp": {"success": true}})")
                                          << std::optional<QString>(u"✗ IMAP: "_s + text("emailAcc.testFailed") + u"\n✓ SMTP OK"_s);
        // A leg that is no object is a failure even if it is true, while inside an object the text
        // "true" passes as success.
        QTest::newRow("leg not an object") << QByteArray(R"({"imap": true, "smtp": {"success": "true"}})")
                                           << std::optional<QString>(u"✗ IMAP: "_s + text("emailAcc.testFailed") + u"\n✓ SMTP OK"_s);
        // The sender leg is optional: when it is there and fails, it adds a line of its own; when
        // it is absent, it is neither reported nor counted as a failure.
        QTest::newRow("sender fails") << QByteArray(R"({"imap": {"success": true}, "smtp": {"success": true}, "sender": {"success": false}})")
                                      << std::optional<QString>(u"✓ IMAP OK\n✓ SMTP OK\n✗ "_s + text("emailAcc.senderLeg") + u": "_s + text("emailAcc.testFailed"));
        QTest::newRow("all pass, sender too") << QByteArray(R"({"imap": {"success": true}, "smtp": {"success": true}, "sender": {"success": true}})")
                                              << std::optional<QString>();
        // The number 1 passes as success as well, so a server that does not send real booleans is
        // still understood.
        QTest::newRow("all pass, no sender leg") << QByteArray(R"({"imap": {"success": 1}, "smtp": {"success": true}})")
                                                 << std::optional<QString>();
    }

    // nullopt says that every leg passed and there is no text to show, so the caller need not
    // search the report for a failure.
    void testReportText()
    {
        QFETCH(QByteArray, data);
        QFETCH(std::optional<QString>, report);
        QCOMPARE(email_accounts_screen::emailTestFailureText(EmailConnectionTest::fromJson(test::j(data))), report);
    }
};

// The .moc include after this is needed because the test class with Q_OBJECT is declared in this
// .cpp and has no header of its own.
KELO_TEST_MAIN(TestEmailAccountsForm)
#include "test_email_accounts_form.moc"

// The AI reply rules of a mailbox and the template catalog they start from:
// the groups and their chips, choosing a variation, the placeholder the form
// selects, the language of the texts, and the rules sheet's load, save,
// refusal and delete, by permission.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/email/email_rules_area.h"
#include "i18n/i18n.h"
#include "models/rule_templates.h"
#include "screens/email/rules_sheet.h"
#include "ui/chips.h"
#include "widgets/app_dialog.h"
#include "widgets/rule_template_catalog.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

// The list is read from this path and a new rule is posted to it; one rule is addressed by adding
// its id, as in kRules + "/11".
const QString kRules = u"/api/v1/email/rules"_s;

// Looks the key up at the moment of the call, so the result follows the language set at that time.
// Expected texts go through the same lookup as the catalog, which keeps the tests free of
// translated strings.
QString text(const QString &key) { return i18n::tr(key); }

// The two rows differ where the tests need it: rule 11 is active and has a description, rule 12 is
// inactive with an empty one. Tests address them by position, so row 0 must stay id 11 and row 1
// id 12; the PUT and DELETE paths are written out with those ids.
const QByteArray kRuleRows = R"([
    {"id": 11, "email_account_id": 4, "name": "Price inquiries", "description": "Prices and delivery",
     "instructions": "Reply with the price list.", "is_active": true},
    {"id": 12, "email_account_id": 4, "name": "Old rule", "description": "", "instructions": "Tag it.", "is_active": false}])";

// The order is part of what is tested: entry i must match group i of the catalog and the i-th
// chip. The tests rely on 0 being send_reply, 7 create_task and 8 create_request.
const QStringList kGroupKeys{u"send_reply"_s,   u"create_lead"_s,   u"update_contact"_s,      u"add_note"_s,
                             u"add_tag"_s,      u"assign_contact"_s, u"convert_lead"_s,       u"create_task"_s,
                             u"create_request"_s, u"create_notification"_s, u"set_summary"_s};

} // namespace

// Tests work at two levels. Those about the list open the whole sheet with openRules() and must
// end with closeAll(); those about templates and validation put a single form in the window with
// placeForm(). Replies are scripted on the server before the action that asks for them, and
// widgets are found by object name, so renaming one in the sheet breaks the lookups here.
class TestEmailAccountsRules : public QObject, test::ScreenFixture
{
    Q_OBJECT

    EmailRulesSheet *rules() const { return inRoute<EmailRulesSheet>(u"emailRules"_s); }
    // Searches the window afresh on each call and gives null when there is no form, so
    // QTRY_VERIFY(!form()) waits until the form object is gone from the window, not just hidden.
    // With several forms the last one found is returned.
    RuleFormSheet *form() const
    {
        const QList<RuleFormSheet *> forms = window->findChildren<RuleFormSheet *>(u"emailRuleForm"_s);
        return forms.isEmpty() ? nullptr : forms.last();
    }

    // Opens the sheet for mailbox 4, the account that kRuleRows belongs to, and returns once the
    // first load has ended, whether it succeeded or failed. The caller has to script the GET reply
    // beforehand and hand the returned task to closeAll().
    QCoro::Task<> openRules(bool canManage)
    {
        auto task = rules_sheet::open(window.get(), rules_sheet::Account{4, u"Sales"_s, canManage});
        // QTRY_VERIFY leaves its function with a plain return, which a function returning a task
        // cannot contain, hence the void lambda. A failed wait therefore leaves just the lambda:
        // the test is marked as failed, but the task is still returned and the caller goes on.
        [&] {
            QTRY_VERIFY(rules());
            QTRY_VERIFY(!rules()->isLoading());
        }();
        return task;
    }

    // Rejects the open routes round by round until none is left, then waits for the task from
    // openRules(). Several rounds may be needed, since a route can remain after the first one has
    // gone.
    void closeAll(QCoro::Task<> task)
    {
        // value(0) gives null for an empty list, which ends the loop. The QPointer turns null when
        // the route is deleted, so the wait below can test it without touching a dead object.
        while (const QPointer<ModalRoute> open = window->findChildren<ModalRoute *>().value(0)) {
            for (ModalRoute *r : window->findChildren<ModalRoute *>())
                r->reject();
            // A route that holds (its save runs) stays shown; the others go once their awaiter has resumed.
            if (open->isVisible() || !QTest::qWaitFor([&] { return !open; }))
                break;
        }
        // Awaited after the routes are closed: the task belongs to the sheet that was opened, and
        // waiting for it with the sheet still up would hold the test.
        test::await(std::move(task));
    }

    // The forms from placeForm() get a raw pointer to this area, so it must stay alive as long as
    // one of them is in use. init() makes a new one for each run and cleanup() releases it after
    // endClient().
    std::unique_ptr<EmailRulesArea> area_;

    // A rule form on its own, saving into the rules of mailbox 4.
    RuleFormSheet *placeForm() { return place(new RuleFormSheet(area_.get(), std::nullopt)); }

    // Collects the shown chips; tests index the result by the positions of kGroupKeys, so
    // chips().at(7) is create_task.
    QList<Chip *> chips() const { return shownAll<Chip>(u"ruleTplChip"_s); }

private Q_SLOTS:
    // Made once, before the first init(), which already calls L10n::instance(). The test object is
    // its parent and deletes it at the end.
    void initTestCase() { new L10n(this); }

    // Qt Test runs this before each data row, not just each function, so request counts, the
    // window and the area start anew for every row.
    void init()
    {
        startClient();
        L10n::instance()->setLanguage(u"en"_s);
        // All tests here sign in with the manage permission. The viewer case differs by the
        // canManage flag given to openRules(), not by the session.
        QVERIFY(signIn(u"admin"_s, {u"integrations.manage"_s}));
        QVERIFY(showWindow(QSize(1100, 900)));
        area_ = std::make_unique<EmailRulesArea>(4);
    }

    void cleanup()
    {
        endClient();
        area_.reset();
        // Reset here as well as in init(), because a _data function runs before the init() of its
        // rows: pickingATemplate_data() already looks up texts, and after a Russian test it would
        // otherwise store Russian names and compare them with an English form.
        L10n::instance()->setLanguage(u"en"_s);
    }

    // Checks the catalog as data first and then as chips. A group with several variations carries
    // their number after its title, as in " · 3" for create_task, while send_reply with its single
    // variation shows the bare title.
    void catalogShowsElevenGroupsInOrder()
    {
        const QList<RuleTemplateGroup> groups = rules_sheet::emailRuleActionGroups();
        // A wrong size ends the test here, before the loop indexes kGroupKeys with the positions
        // of the groups.
        QCOMPARE(groups.size(), 11);
        for (int i = 0; i < groups.size(); ++i)
            QCOMPARE(groups.at(i).title, text(u"ruleTpl.g."_s + kGroupKeys.at(i)));
        placeForm();
        const QList<Chip *> shown = chips();
        QCOMPARE(shown.size(), 11);
        QCOMPARE(shown.at(0)->text(), text(u"ruleTpl.g.send_reply"_s));
        QCOMPARE(shown.at(7)->text(), text(u"ruleTpl.g.create_task"_s) + u" · 3"_s);
        QCOMPARE(shown.at(8)->text(), text(u"ruleTpl.g.create_request"_s) + u" · 2"_s);
        QCOMPARE(shown.at(7)->accessibleDescription(), text(u"ruleTpl.g.create_task.d"_s));
    }

    void chipTooltipShowsAfterItsDelay()
    {
        // Replaces the window from init() with an active one, since Qt normally shows tooltips
        // just for widgets of an active window.
        QVERIFY(showWindow(QSize(1100, 900), test::Shown::active));
        placeForm();
        Chip *chip = chips().at(7);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), chip->mapToGlobal(QPointF(5, 5)));
        QTest::mouseMove(chip, QPoint(5, 5));
        QElapsedTimer resting;
        // Started before the enter event is sent, so the measured time cannot come out shorter
        // than the chip's own wait. A delay of 500 ms, for example, would require at least 475 ms
        // here.
        resting.start();
        QCoreApplication::sendEvent(chip, &enter);
        // Right after the event nothing may show yet; a tip shown directly by the enter handler
        // would fail here.
        QVERIFY(!QToolTip::isVisible());
        QTRY_VERIFY(QToolTip::isVisible());
        // Not before the delay (a coarse timer may fire up to 5% early).
        QVERIFY2(resting.elapsed() >= RuleTemplateCatalog::kTipDelayMs * 95 / 100, qPrintable(QString::number(resting.elapsed())));
        QCOMPARE(QToolTip::text(), text(u"ruleTpl.g.create_task.d"_s));
        // The tooltip is shared by the whole application, so one left open could be seen by a
        // later test.
        QToolTip::hideText();
    }

    // The prefix argument, here "p", selects the set of instructions: "ruleTpl.p.task_generic.t"
    // instead of the "ruleTpl.e" text that the email groups use. Label, description and rule name
    // come from the shared "ruleTpl.v" keys, whatever the prefix.
    void telephonyGroupsUseTheirOwnInstructions()
    {
        const RuleTemplateGroup group = rule_templates::ruleTemplateGroup(u"create_task"_s, u"checklist"_s, Qt::red, u"p"_s,
                                                                          {u"task_callback"_s, u"task_generic"_s});
        QCOMPARE(group.description, text(u"ruleTpl.g.create_task.d"_s));
        QCOMPARE(group.variations.size(), 2);
        const RuleTemplateVariation &v = group.variations.at(1);
        QCOMPARE(v.label, text(u"ruleTpl.v.task_generic"_s));
        QCOMPARE(v.description, text(u"ruleTpl.v.task_generic.d"_s));
        QCOMPARE(v.ruleName, text(u"ruleTpl.v.task_generic.n"_s));
        QCOMPARE(v.instructions, text(u"ruleTpl.p.task_generic.t"_s));
        // Proves that the two sets really differ in text; if they were equal, the comparison above
        // would pass with either prefix.
        QVERIFY(v.instructions != text(u"ruleTpl.e.task_generic.t"_s));
    }

    // The groups are asked for again after each switch, so a catalog that kept the texts of its
    // first call would return Russian the second time and fail. Group 7, variation 0 is the
    // generic task.
    void templatesFollowTheLanguage()
    {
        L10n::instance()->setLanguage(u"ru"_s);
        const QString russian = rules_sheet::emailRuleActionGroups().at(7).variations.at(0).instructions;
        QCOMPARE(russian, text(u"ruleTpl.e.task_generic.t"_s));
        L10n::instance()->setLanguage(u"en"_s);
        const QString english = rules_sheet::emailRuleActionGroups().at(7).variations.at(0).instructions;
        QVERIFY(english != russian);
        QCOMPARE(english, text(u"ruleTpl.e.task_generic.t"_s));
    }

    // The caret column is a character offset into the text. In the first row "Create a task for "
    // takes 18 characters and "[First Last]" 12, so the selection ends at 30; the second
    // placeholder is left alone. In the last row the bracket pair starts at 5 and ends at 8, and
    // the earlier "]" is skipped.
    void placeholderSelection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("caret");
        QTest::newRow("first placeholder") << u"Create a task for [First Last] within [1 day]."_s << u"[First Last]"_s << 30;
        QTest::newRow("no bracket: caret at the end") << u"Reply politely."_s << QString() << 15;
        QTest::newRow("[ without ]: caret before it") << u"Tag it as [urgent"_s << QString() << 10;
        QTest::newRow("] before [ does not count") << u"a] b [c]"_s << u"[c]"_s << 8;
    }

    void placeholderSelection()
    {
        // This local variable hides the text() helper for the rest of the function, so no
        // translation can be looked up below.
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QFETCH(int, caret);
        // The focus check at the end needs an active window; the one from init() is not asked to
        // be active.
        QVERIFY(showWindow(QSize(1100, 900), test::Shown::active));
        RuleFormSheet *sheet = placeForm();
        sheet->findChild<QLineEdit *>(u"emailRuleNameField"_s)->setText(u"typed before"_s);
        // Of the four values the third goes to the name field, replacing what was typed, and the
        // fourth to the instructions.
        sheet->applyTemplate({u"Label"_s, u"Desc"_s, u"Rule name"_s, text});
        auto *instructions = sheet->findChild<QPlainTextEdit *>(u"emailRuleInstructionsField"_s);
        QCOMPARE(sheet->findChild<QLineEdit *>(u"emailRuleNameField"_s)->text(), u"Rule name"_s);
        QCOMPARE(instructions->toPlainText(), text);
        QCOMPARE(instructions->textCursor().selectedText(), selected);
        // With a selection, position() is its moving end, so the caret has to stand behind the
        // closing bracket.
        QCOMPARE(instructions->textCursor().position(), caret);
        QTRY_VERIFY(instructions->hasFocus());
    }

    // Chip 0 has one variation and chip 7 has three, the second of which, card 1, is the urgent
    // task.
    void pickingATemplate_data()
    {
        QTest::addColumn<int>("chip");
        QTest::addColumn<int>("card");      // -1: the chooser is cancelled; -2: no chooser
        QTest::addColumn<QString>("name");  // empty: left as typed
        QTest::newRow("one variation applies at once") << 0 << -2 << text(u"ruleTpl.v.reply_generic.n"_s);
        QTest::newRow("three: the chosen one") << 7 << 1 << text(u"ruleTpl.v.task_urgent.n"_s);
        QTest::newRow("cancelled chooser changes nothing") << 7 << -1 << QString();
    }

    void pickingATemplate()
    {
        QFETCH(int, chip);
        QFETCH(int, card);
        QFETCH(QString, name);
        RuleFormSheet *sheet = placeForm();
        auto *nameField = sheet->findChild<QLineEdit *>(u"emailRuleNameField"_s);
        // A name typed beforehand separates the outcomes: a chosen template overwrites it, a
        // cancelled chooser leaves "Mine".
        nameField->setText(u"Mine"_s);
        chips().at(chip)->click();
        if (card == -2) {
            // A chooser would open in the click.
            QVERIFY(!route());
        } else {
            QTRY_VERIFY(inRoute<QWidget>(u"ruleTplChooser"_s));
            QCOMPARE(inRoute<QLabel>(u"ruleTplChooserTitle"_s)->text(),
                     text(u"ruleTpl.pick"_s) + u" — "_s + text(u"ruleTpl.g.create_task"_s));
            const QList<QWidget *> cards = route()->findChildren<QWidget *>(u"ruleTplCard"_s);
            // Also guards cards.at(card) below, since a failed comparison ends the test.
            QCOMPARE(cards.size(), 3);
            if (card >= 0)
                QTest::mouseClick(cards.at(card), Qt::LeftButton);
            else
                inRoute<QPushButton>(u"ruleTplCancel"_s)->click();
            QTRY_VERIFY(!route());
        }
        QTRY_COMPARE(nameField->text(), name.isEmpty() ? u"Mine"_s : name);
        QVERIFY(!route());
    }

    void sheetListsTheRules_data()
    {
        QTest::addColumn<bool>("manage");
        QTest::newRow("manager") << true;
        QTest::newRow("viewer") << false;
    }

    // Runs the same two rows with and without canManage. Both cards are listed either way; the New
    // button and the edit and delete buttons of each card depend on the flag.
    void sheetListsTheRules()
    {
        QFETCH(bool, manage);
        server->onJson(GET, kRules, test::envelope(test::j(kRuleRows)));
        auto task = openRules(manage);
        QCOMPARE(lastRequest(GET, kRules)->queryValue(u"account_id"_s), u"4"_s);
        QCOMPARE(inRoute<QLabel>(u"emailRulesTitle"_s)->text(), text(u"emailAcc.systemRules"_s) + u" — Sales"_s);
        QTRY_COMPARE(test::shownChildren<QWidget>(route(), u"emailRuleCard"_s).size(), 2);
        // Two cards but one description label: rule 12 has an empty description, and no label is
        // shown for it.
        QCOMPARE(test::shownChildren<QLabel>(route(), u"emailRuleDescription"_s).size(), 1);
        QCOMPARE(test::shownChild<QLabel>(route(), u"emailRuleDescription"_s)->text(), u"Prices and delivery"_s);
        QCOMPARE(bool(test::shownChild<QPushButton>(route(), u"emailRulesNew"_s)), manage);
        QCOMPARE(test::shownChildren<QToolButton>(route(), u"emailRuleEdit"_s).size(), manage ? 2 : 0);
        QCOMPARE(test::shownChildren<QToolButton>(route(), u"emailRuleDelete"_s).size(), manage ? 2 : 0);
        closeAll(std::move(task));
    }

    // The failed load must end the loading state too, otherwise openRules() would time out. The
    // message shown is the server's own.
    void failedLoadOffersARetry()
    {
        server->onJson(GET, kRules, test::failure("Rules unavailable"), 500);
        auto task = openRules(true);
        QLabel *error = nullptr;
        QTRY_VERIFY((error = test::shownChild<QLabel>(route(), u"emailRulesErrorText"_s)));
        QTRY_COMPARE(error->text(), u"Rules unavailable"_s);
        // Scripted before the click, so that the retry gets the new reply. An empty list then
        // shows the empty state in place of the error.
        server->onJson(GET, kRules, test::envelope(Json::array()));
        test::shownChild<QPushButton>(route(), u"emailRulesRetry"_s)->click();
        QTRY_VERIFY(test::shownChild<QLabel>(route(), u"emailRulesEmpty"_s));
        closeAll(std::move(task));
    }

    // The expected body is compared as one dumped string, so key order and the explicit null
    // count. The form has no part in the description: a new rule sends null, and an edit has to
    // send back the text of the loaded rule, or saving would lose it.
    void savingARule_data()
    {
        QTest::addColumn<int>("rule");          // -1: a new one
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::newRow("new rule") << -1 << POST << kRules
            << u"{\"email_account_id\":4,\"description\":null,\"name\":\"Refunds\",\"instructions\":\"Escalate [who]\",\"is_active\":false}"_s;
        QTest::newRow("edit keeps the description") << 0 << PUT << kRules + u"/11"_s
            << u"{\"email_account_id\":4,\"description\":\"Prices and delivery\",\"name\":\"Refunds\",\"instructions\":\"Escalate [who]\",\"is_active\":false}"_s;
    }

    void savingARule()
    {
        QFETCH(int, rule);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        server->onJson(GET, kRules, test::envelope(test::j(kRuleRows)));
        server->onJson(POST, kRules, test::envelope(test::j(R"({"id": 13})")));
        server->onJson(PUT, kRules + u"/11"_s, test::envelope(nullptr));
        auto task = openRules(true);
        QTRY_VERIFY(test::shownChild<QPushButton>(route(), u"emailRulesNew"_s));
        if (rule < 0)
            test::shownChild<QPushButton>(route(), u"emailRulesNew"_s)->click();
        else
            test::shownChildren<QToolButton>(route(), u"emailRuleEdit"_s).at(rule)->click();
        QTRY_VERIFY(form());
        // Holds for both rows: a new rule starts active, and the edited rule 11 is active in
        // kRuleRows. Unchecking it below then shows up as false in the body.
        QCOMPARE(form()->findChild<QCheckBox *>(u"emailRuleActive"_s)->isChecked(), true);
        // The spaces around the name and the line break after the instructions must be gone from
        // the body: "  Refunds " is sent as "Refunds".
        form()->findChild<QLineEdit *>(u"emailRuleNameField"_s)->setText(u"  Refunds "_s);
        form()->findChild<QPlainTextEdit *>(u"emailRuleInstructionsField"_s)->setPlainText(u"Escalate [who]\n"_s);
        form()->findChild<QCheckBox *>(u"emailRuleActive"_s)->setChecked(false);
        // Counted before the save, so the check at the end stands for exactly one reload caused by
        // it.
        const qsizetype loadsBefore = requests(GET, kRules).size();
        form()->findChild<QPushButton *>(u"emailRuleSave"_s)->click();
        QTRY_VERIFY(!form());
        QCOMPARE(test::dumped(lastBody(method, path)), body);
        QTRY_COMPARE(requests(GET, kRules).size(), loadsBefore + 1);
        closeAll(std::move(task));
    }

    // A refusal shows the server's message and leaves the form open with its input, so the user
    // can try again without typing anew.
    void refusedSaveKeepsTheForm()
    {
        server->onJson(GET, kRules, test::envelope(Json::array()));
        server->onJson(POST, kRules, test::failure("Too many rules"), 422);
        auto task = openRules(true);
        test::shownChild<QPushButton>(route(), u"emailRulesNew"_s)->click();
        QTRY_VERIFY(form());
        form()->findChild<QLineEdit *>(u"emailRuleNameField"_s)->setText(u"Refunds"_s);
        form()->findChild<QPlainTextEdit *>(u"emailRuleInstructionsField"_s)->setPlainText(u"Escalate"_s);
        form()->findChild<QPushButton *>(u"emailRuleSave"_s)->click();
        QTRY_COMPARE(snack(), u"Too many rules"_s);
        QVERIFY(form());
        // The save button is used again below, so the first save has to be over before that.
        QTRY_VERIFY(!form()->isSaving());
        QCOMPARE(form()->findChild<QLineEdit *>(u"emailRuleNameField"_s)->text(), u"Refunds"_s);
        QCOMPARE(form()->findChild<QPlainTextEdit *>(u"emailRuleInstructionsField"_s)->toPlainText(), u"Escalate"_s);
        // Saved on the second try, the form closes.
        server->onJson(POST, kRules, test::envelope(test::j(R"({"id": 13})")));
        form()->findChild<QPushButton *>(u"emailRuleSave"_s)->click();
        QTRY_VERIFY(!form());
        QCOMPARE(requests(POST, kRules).size(), 2);
        closeAll(std::move(task));
    }

    // Both inputs are non-empty but consist of white space, so a plain check for an empty string
    // would let them through.
    void blankRuleIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("instructions");
        QTest::newRow("name of spaces") << u"   "_s << u"Do it"_s;
        QTest::newRow("no instructions") << u"Refunds"_s << u"\n "_s;
    }

    // The form refuses before any request: it shows an error dialog, and once that is answered the
    // form is neither saving nor has it posted.
    void blankRuleIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, instructions);
        RuleFormSheet *sheet = placeForm();
        sheet->findChild<QLineEdit *>(u"emailRuleNameField"_s)->setText(name);
        sheet->findChild<QPlainTextEdit *>(u"emailRuleInstructionsField"_s)->setPlainText(instructions);
        sheet->findChild<QPushButton *>(u"emailRuleSave"_s)->click();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, text(u"emailAcc.ruleRequired"_s));
        QCOMPARE(dialog()->title, text(u"common.error"_s));
        QCOMPARE(dialog()->icon, app_dialog::styleFor(ConfirmType::error).icon);
        answerDialog(true);
        // A save would have gone out in the click.
        QCOMPARE(taken->sent(POST, kRules), 0);
        QVERIFY(requests(POST, kRules).isEmpty());
        QVERIFY(!sheet->isSaving());
    }

    void deletingARule_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    // The second delete button belongs to rule 12, whose path is scripted above. Confirming sends
    // one DELETE and then reloads the list once; cancelling sends nothing.
    void deletingARule()
    {
        QFETCH(bool, confirm);
        server->onJson(GET, kRules, test::envelope(test::j(kRuleRows)));
        server->onJson(DELETE, kRules + u"/12"_s, test::envelope(nullptr));
        auto task = openRules(true);
        QTRY_COMPARE(test::shownChildren<QToolButton>(route(), u"emailRuleDelete"_s).size(), 2);
        const qsizetype loads = requests(GET, kRules).size();
        test::shownChildren<QToolButton>(route(), u"emailRuleDelete"_s).at(1)->click();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, text(u"emailAcc.deleteRuleConfirm"_s));
        QCOMPARE(dialog()->icon, app_dialog::styleFor(ConfirmType::danger).icon);
        QVERIFY(answerDialogAndWait(confirm));
        if (confirm) {
            QTRY_COMPARE(requests(DELETE, kRules + u"/12"_s).size(), 1);
            QTRY_COMPARE(requests(GET, kRules).size(), loads + 1);
        } else {
            QCOMPARE(taken->sent(DELETE, kRules + u"/12"_s), 0);
            QVERIFY(requests(DELETE, kRules + u"/12"_s).isEmpty());
        }
        closeAll(std::move(task));
    }
};

// Supplies the program's main. The moc file is included after the class because Q_OBJECT is used
// in a .cpp file, and the generated code needs the full class definition.
KELO_TEST_MAIN(TestEmailAccountsRules)
#include "test_email_accounts_rules.moc"

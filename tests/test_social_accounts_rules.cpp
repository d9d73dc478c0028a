// The AI reply rules of a social account: the sheet's load and cards, the
// catalogue's chips and picker, applying a template, the save body, the
// required fields and a refused save, and delete.
#include "test_social_accounts_fixture.h"
#include "test_main.h"

#include "models/readers.h"
#include "screens/social_accounts/social_accounts_screen.h"
#include "screens/social_accounts/social_rules.h"
#include "ui/elided_label.h"
#include "widgets/pill.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using social_test::account;
using social_test::kAccounts;
using social_test::list;

namespace {

// Loads of the list and saves of a new rule both go to this path. An existing rule's own path adds
// its id, so rulePath(7) ends in rules/7.
const QString kRules = u"/api/v1/social-accounts/rules"_s;
QString rulePath(qint64 id) { return kRules + u'/' + QString::number(id); }

// One row as the rules list returns it. An empty description is written as JSON null, not as an
// empty text, and the active flag as the number 1 or 0, though a save sends it as a boolean. The
// account id matches the account that openSheet() puts on the screen.
Json rule(qint64 id, const QString &name, bool active = true, const QString &description = QString())
{
    Json r = Json::object();
    r["id"] = id;
    r["social_account_id"] = 5;
    r["name"] = name;
    r["description"] = description.isEmpty() ? Json() : Json(description);
    r["instructions"] = "Reply politely.";
    r["is_active"] = active ? 1 : 0;
    return r;
}

} // namespace

// The tests drive the real accounts screen against the scripted server. openSheet() gets from the
// card to the loaded rules, openDialog() from there to the form of one rule, and the small
// accessors below then reach into whichever route is on top. That makes the order of calls matter:
// an accessor for the sheet finds nothing while the form covers it. Checks are made on shown
// widgets, looked up by object name, and on the requests the server recorded.
class TestSocialAccountsRules : public QObject, social_test::SocialFixture
{
    Q_OBJECT

    // The sheet of account 5, opened from its card, after its first load.
    [[nodiscard]] bool openSheet(const Json &rules, const QString &name = u"Ararat Home"_s)
    {
        // Both replies are scripted before the screen is placed, so its first load and the sheet's
        // find them ready.
        server->onJson(GET, kAccounts, list({account(5, u"facebook"_s, name)}));
        server->onJson(GET, kRules, rules);
        if (!ScreenFixture::signIn(u"manager"_s, {u"integrations.manage"_s}) || !showWindow(QSize(1200, 900)))
            return false;
        auto *screen = place(new SocialAccountsScreen(window.get()));
        QPushButton *open = nullptr;
        // The assignment inside the condition is meant: each turn stores what it found, and the
        // wait ends when the pointer is no longer null.
        if (!QTest::qWaitFor([screen, &open] { return (open = test::shownChild<QPushButton>(screen, u"saCardRules"_s)); }))
            return false;
        open->click();
        // Loaded, and what it shows is up: its cards, or the message of no or failed rules.
        const Json &data = models::member(rules, "data");
        // A refused reply carries no data array and so counts as zero cards, the same as an empty
        // list.
        const qsizetype count = data.is_array() ? qsizetype(data.size()) : 0;
        return QTest::qWaitFor([this, count] {
            // The sheet is looked up anew on each turn, since it is null until its route is up.
            if (!sheet() || sheet()->isLoading())
                return false;
            // With two rows the wait ends at exactly two shown cards. With none it ends when the
            // message label shows, so a caller can read either at once.
            return count > 0 ? test::shownChildren<QWidget>(sheet(), u"ruleCard"_s).size() == count
                             : inTop<QLabel>(u"rulesMessage"_s) != nullptr;
        });
    }
    // Null while another route, such as the edit dialog or the delete question, lies over the
    // sheet, because only the top route is searched.
    RulesSheet *sheet() const { return inTop<RulesSheet>(u"rulesSheet"_s); }
    RuleEditDialog *dialog() const { return inTop<RuleEditDialog>(u"ruleEditDialog"_s); }
    // A negative index presses the button for a new rule, any other the edit button of that card.
    // The index isn't checked, so the card must exist.
    [[nodiscard]] bool openDialog(int cardIndex = -1)
    {
        if (cardIndex < 0)
            inTop<QPushButton>(u"rulesNew"_s)->click();
        else
            test::shownChildren<QWidget>(sheet(), u"ruleCard"_s).at(cardIndex)->findChild<QToolButton *>(u"ruleEdit"_s)->click();
        return QTest::qWaitFor([this] { return dialog(); });
    }
    // This and the two accessors below use dialog() without a null check. Call them only after
    // openDialog() has returned true and with no picker on top.
    QPushButton *chip(const QString &key) const { return dialog()->findChild<QPushButton *>(u"ruleGroup_"_s + key); }
    QLineEdit *nameField() const { return dialog()->findChild<QLineEdit *>(u"ruleNameField"_s); }
    QPlainTextEdit *instructions() const { return dialog()->findChild<QPlainTextEdit *>(u"ruleInstructionsField"_s); }

private Q_SLOTS:
    // Comes before the first init(), because startSocial() sets the language through
    // L10n::instance().
    void initTestCase() { new L10n(this); }
    void init() { startSocial(); }
    void cleanup()
    {
        // The routes close one by one, the newest first, each gone before the next.
        while (ModalRoute *open = top()) {
            // A QPointer turns null only when its object is deleted, so the wait below is for the
            // route's end and not just for its hiding.
            const QPointer<ModalRoute> closing(open);
            open->reject();
            QTRY_VERIFY(!closing);
        }
        endSocial();
    }

    void sheetLoads()
    {
        // The second row differs from the first in both respects, inactive and described, so each
        // optional part of a card is checked once present and once absent.
        QVERIFY(openSheet(list({rule(1, u"Delivery answers"_s), rule(2, u"Tag wholesale"_s, false, u"Hotels"_s)})));
        const auto get = lastRequest(GET, kRules);
        QCOMPARE(test::queryItemsOf(*get), QStringList{u"account_id=5"_s});
        QCOMPARE(inTop<ElidedLabel>(u"rulesTitle"_s)->text(), i18n::tr("mkt2.sa.rules") + u" · Ararat Home"_s);
        const QList<QWidget *> cards = test::shownChildren<QWidget>(sheet(), u"ruleCard"_s);
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards.at(0)->findChild<ElidedLabel *>(u"ruleName"_s)->text(), u"Delivery answers"_s);
        // The lookup takes no account of visibility: an active rule's card must not contain the
        // pill at all, not even hidden. The same goes for the missing description.
        QVERIFY(!cards.at(0)->findChild<Pill *>(u"ruleDisabled"_s));
        QVERIFY(!cards.at(0)->findChild<QLabel *>(u"ruleDescription"_s));
        QCOMPARE(cards.at(1)->findChild<Pill *>(u"ruleDisabled"_s)->label(), i18n::tr("mkt2.sa.ruleDisabled"));
        QCOMPARE(cards.at(1)->findChild<QLabel *>(u"ruleDescription"_s)->text(), u"Hotels"_s);
    }

    void sheetTitleAndMessages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        // A leading * marks a translation key, which the test looks up without the star. Other
        // text is the server's own error and must appear word for word.
        QTest::addColumn<QString>("message");
        QTest::newRow("no rules; the key names an unnamed account")
            << QString() << QByteArray(R"({"success": true, "data": []})") << 200 << u"facebook"_s << u"*mkt2.sa.noRules"_s;
        QTest::newRow("a failed load") << u"Page"_s << QByteArray(R"({"success": false, "error": "Rules are off"})") << 500
                                       << u"Page"_s << u"Rules are off"_s;
    }
    void sheetTitleAndMessages()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(QString, message);
        server->onJson(GET, kRules, test::j(reply), status);
        QVERIFY(openSheet(test::j(reply), name));
        server->onJson(GET, kRules, test::j(reply), status);
        // An account without a name is titled by its platform key, here facebook.
        QCOMPARE(inTop<ElidedLabel>(u"rulesTitle"_s)->text(), i18n::tr("mkt2.sa.rules") + u" · "_s + title);
        QTRY_VERIFY(inTop<QLabel>(u"rulesMessage"_s));
        QCOMPARE(inTop<QLabel>(u"rulesMessage"_s)->text(), message.startsWith(u'*') ? i18n::tr(message.mid(1)) : message);
    }

    // The labels are read in catalogue order, so the positions below also fix the order of the
    // groups. A group with several variations shows their number in brackets, one with a single
    // variation shows its bare name.
    void chipLabels()
    {
        QVERIFY(openSheet(list({})));
        QVERIFY(openDialog());
        QStringList labels;
        for (const RuleGroup &group : social_accounts_screen::ruleActionGroups())
            labels.append(chip(group.key)->text());
        const auto name = [](const char *key) { return i18n::tr(key); };
        QCOMPARE(labels.size(), 12);
        QCOMPARE(labels.at(0), name("socacc.rule.sendReply.name"));
        QCOMPARE(labels.at(3), name("socacc.rule.updateContact.name") + u" (2)"_s);
        QCOMPARE(labels.at(8), name("socacc.rule.createTask.name") + u" (3)"_s);
        QCOMPARE(labels.at(9), name("socacc.rule.createRequest.name") + u" (2)"_s);
        QCOMPARE(labels.at(11), name("socacc.rule.aiSummary.name"));
        int variations = 0;
        for (const RuleGroup &group : social_accounts_screen::ruleActionGroups())
            variations += int(group.variations.size());
        // The three groups with a number have 2, 3 and 2 variations, seven together, which leaves
        // nine for the other nine groups.
        QCOMPARE(variations, 16);
        QCOMPARE(chip(u"create_task"_s)->toolTip().isEmpty(), false);
    }

    // A one-variation group fills both fields over what was typed and selects
    // the first bracketed part.
    void applyTemplate()
    {
        QVERIFY(openSheet(list({})));
        QVERIFY(openDialog());
        // Both fields are filled first, so the checks show that the template replaces text and
        // doesn't only fill gaps.
        nameField()->setText(u"typed"_s);
        instructions()->setPlainText(u"typed too"_s);
        chip(u"add_tag"_s)->click();
        QCOMPARE(dialog()->selectedGroup(), std::optional<QString>(u"add_tag"_s));
        QCOMPARE(nameField()->text(), i18n::tr("socacc.var.tagGeneric.defName"));
        const QString tmpl = i18n::tr("socacc.var.tagGeneric.template");
        QCOMPARE(instructions()->toPlainText(), tmpl);
        const qsizetype open = tmpl.indexOf(u'[');
        QVERIFY(open >= 0);
        const QString selected = instructions()->textCursor().selectedText();
        // The selection includes both brackets, hence the + 1. In "Tag [x] now" they stand at 4
        // and 6, so three characters from 4 give "[x]".
        QCOMPARE(selected, tmpl.mid(open, tmpl.indexOf(u']', open) - open + 1));
        // Edited by hand afterwards, the chip stays chosen.
        nameField()->setText(u"My tags"_s);
        QVERIFY(chip(u"add_tag"_s)->property("selected").toBool());
        QVERIFY(!chip(u"add_note"_s)->property("selected").toBool());
    }

    // A group with several variations asks which one to use. Cancelling must leave the fields and
    // the chosen group untouched, and the same chip must work again afterwards.
    void pickerOfSeveralVariations()
    {
        QVERIFY(openSheet(list({})));
        QVERIFY(openDialog());
        chip(u"create_task"_s)->click();
        QTRY_VERIFY(inTop(u"rulePicker"_s));
        QCOMPARE(test::shownChildren<QPushButton>(top(), QString()).size(), 4);   // three variations and cancel
        // Variations are numbered from 0, so 2 is the last of the three.
        QCOMPARE(inTop<QPushButton>(u"ruleVariation_2"_s)->accessibleName(), i18n::tr("socacc.var.taskQuote.name"));
        inTop<QPushButton>(u"rulePickerCancel"_s)->click();
        QTRY_VERIFY(!inTop(u"rulePicker"_s));
        QVERIFY(nameField()->text().isEmpty());
        QVERIFY(!dialog()->selectedGroup());

        chip(u"create_task"_s)->click();
        QTRY_VERIFY(inTop(u"rulePicker"_s));
        inTop<QPushButton>(u"ruleVariation_1"_s)->click();
        // The choice may reach the dialog a little after the click, so the first check waits. Once
        // the name is in, the other values can be read directly.
        QTRY_COMPARE(nameField()->text(), i18n::tr("socacc.var.taskUrgent.defName"));
        QCOMPARE(instructions()->toPlainText(), i18n::tr("socacc.var.taskUrgent.template"));
        QCOMPARE(dialog()->selectedGroup(), std::optional<QString>(u"create_task"_s));
    }

    void saveBodies_data()
    {
        QTest::addColumn<int>("card");   // -1: a new rule
        QTest::addColumn<QString>("expected");
        // The bodies are compared as whole texts, so the order of the keys counts as well as their
        // values. A new rule sends its description as null.
        QTest::newRow("new") << -1
                             << uR"({"social_account_id":5,"name":"Night replies","description":null,"instructions":"Answer after 20:00.","is_active":false})"_s;
        QTest::newRow("edit keeps the stored description")
            << 0 << uR"({"social_account_id":5,"name":"Night replies","description":"Hotels","instructions":"Answer after 20:00.","is_active":false})"_s;
    }
    void saveBodies()
    {
        QFETCH(int, card);
        QFETCH(QString, expected);
        QVERIFY(openSheet(list({rule(7, u"Old"_s, true, u"Hotels"_s)})));
        QVERIFY(openDialog(card));
        // The blanks around both texts and the final line break must be gone from the body, while
        // the spaces inside stay.
        nameField()->setText(u"  Night replies "_s);
        instructions()->setPlainText(u" Answer after 20:00.\n"_s);
        dialog()->findChild<QCheckBox *>(u"ruleActive"_s)->setChecked(false);
        // Card 0 is the rule with id 7: an edit is a PUT to its own path, a new rule a POST to the
        // list's path.
        const QString method = card < 0 ? POST : PUT;
        const QString path = card < 0 ? kRules : rulePath(7);
        server->onJson(method, path, test::envelope(nullptr));
        // Counted before the save, so the last check can demand exactly one more load of the list
        // afterwards.
        const int loads = int(server->requestsTo(GET, kRules).size());
        dialog()->findChild<QPushButton *>(u"ruleSave"_s)->click();
        QTRY_VERIFY(!dialog());
        QCOMPARE(test::dumped(lastBody(method, path)), expected);
        QTRY_COMPARE(int(server->requestsTo(GET, kRules).size()), loads + 1);
    }

    void requiredAndRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // Each row leaves only one field blank, so each of the two checks has to refuse by itself.
        // Spaces and line breaks alone count as blank.
        QTest::newRow("blank name") << u"   "_s << u"Do it"_s;
        QTest::newRow("blank instructions") << u"Rule"_s << u" \n "_s;
    }
    void requiredAndRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QVERIFY(openSheet(list({})));
        QVERIFY(openDialog());
        nameField()->setText(name);
        instructions()->setPlainText(text);
        auto *save = dialog()->findChild<QPushButton *>(u"ruleSave"_s);
        save->click();
        QCOMPARE(snack(), i18n::tr("mkt2.sa.ruleRequired"));
        // A request sent by mistake might still be on its way, so the test waits for quiet before
        // it checks that none arrived.
        QVERIFY(taken->waitForIdle());
        QVERIFY(server->requestsTo(POST, kRules).isEmpty());

        // A refusal keeps the dialog and what was typed, and allows another try.
        nameField()->setText(u"Rule"_s);
        instructions()->setPlainText(u"Do it"_s);
        // The reply is held back so that the saving state lasts long enough to be seen: the button
        // is disabled and shows only the dots until the release below.
        server->on(POST, kRules, test::ScriptedReply::json(test::failure("Too many rules"), 422).held());
        save->click();
        QVERIFY(!save->isEnabled());
        QCOMPARE(save->text(), u"…"_s);
        // The request must have reached the server before its reply can be released.
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(POST, kRules));
        QTRY_VERIFY(dialog()->isSaving() == false && save->isEnabled());
        QTRY_COMPARE(snack(), u"Too many rules"_s);
        QCOMPARE(save->text(), i18n::tr("common.save"));
        QCOMPARE(nameField()->text(), u"Rule"_s);
    }

    // The delete button opens a question that names the rule. Confirming it sends one DELETE to
    // the rule's own path and then loads the list again.
    void deleteAsks()
    {
        QVERIFY(openSheet(list({rule(3, u"Tag wholesale"_s)})));
        server->onJson(DELETE, rulePath(3), test::envelope(nullptr));
        const int loads = int(server->requestsTo(GET, kRules).size());
        test::shownChildren<QWidget>(sheet(), u"ruleCard"_s).first()->findChild<QToolButton *>(u"ruleDelete"_s)->click();
        QVERIFY(waitDialog());
        QCOMPARE(dialogTitle(), i18n::tr("mkt2.sa.rules"));
        QCOMPARE(dialogMessage(), u"Tag wholesale"_s);
        QVERIFY(confirmDialog());
        QTRY_COMPARE(int(server->requestsTo(GET, kRules).size()), loads + 1);
        QCOMPARE(server->requestsTo(DELETE, rulePath(3)).size(), 1);
    }
};

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
KELO_TEST_MAIN(TestSocialAccountsRules)
#include "test_social_accounts_rules.moc"

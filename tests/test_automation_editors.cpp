// The direct editors of an automation: the field mapper's references, options,
// warnings and rewrite, the action card's texts and variables, and the
// schedule editor's values and what each of them sends.
#include "await.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/automations/editors.h"
#include "theme.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

// The paths belong to automation 3, so the editors below have to be made with that id for the
// scripted replies to match.
const QString kCondition = u"/api/v1/automations/3/condition"_s;
const QString kActionMessage = u"/api/v1/automations/3/action-message"_s;
const QString kSchedule = u"/api/v1/automations/3/schedule"_s;

// The list mixes the cases the mapper must tell apart. A missing populated counts as filled, the
// entry that is no object is dropped, and a field with empty sql can still be chosen. Tier stands
// in the custom list, but its kind makes its id column:Tier.
AutomationFields available()
{
    return AutomationFields::fromJson(test::j(R"({"columns": [
        {"key": "status", "label": "Status", "populated": true, "sql": "c.status"},
        {"key": "state", "label": "State", "populated": false, "sql": "c.state"},
        {"key": "name", "label": "Name", "sql": "c.display_name"},
        {"key": "nosql", "label": "No SQL", "sql": ""},
        "not a field"],
        "custom": [{"key": "budget", "label": "Budget", "populated": false, "sql": "c.custom_fields->>'$.budget'"},
                   {"key": "Tier", "label": "Tier", "kind": "column", "sql": "c.tier"}]})"));
}

// Puts the references into one line, such as "column:status=c.status|C.Status", so that a data row
// can hold them as text. The order of the references and of their spellings is part of the
// comparison.
QString refsText(const QList<AutFieldRef> &refs)
{
    QStringList out;
    for (const AutFieldRef &ref : refs)
        out.append(ref.id() + u'=' + ref.matches.join(u'|'));
    return out.join(u"; "_s);
}

} // namespace

// The three editors are handled the same way: a test signs in, scripts the server's reply, places
// the editor in the window and works it through child widgets found by object name. It then
// compares the body that was sent, the callback and the message shown. The mapper has one step
// more, a question to confirm before its request goes out.
class TestAutomationEditors : public QObject, test::ScreenFixture
{
    Q_OBJECT

    [[nodiscard]] bool start(const QStringList &permissions = {u"automations.edit"_s})
    {
        return signIn(u"manager"_s, permissions) && showWindow(QSize(800, 700));
    }

    // The dialog is looked for in the whole window and not in the editor. The result is null while
    // no dialog is open, which the tests use both to wait for one and to show that none came.
    QPushButton *confirmButton() const { return window->findChild<QPushButton *>(u"appDialogConfirm"_s); }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }
    void init() { startClient(); }
    void cleanup() { endClient(); }

    void references_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("refs");
        // The id is in small letters while the spellings are kept as written. The third reference
        // repeats the first one exactly and adds nothing.
        QTest::newRow("one column, two spellings") << u"c.status = 'x' AND C.Status <> 'y' OR c.status = 'z'"_s
                                                  << u"column:status=c.status|C.Status"_s;
        // Both forms fall under one key in small letters. The arrow form is listed first although
        // it stands last in the text, because the forms are searched one after the other.
        QTest::newRow("one custom key, two forms")
            << u"json_extract(c.custom_fields, '$.Budget') > 1 and c.custom_fields->>'$.budget' < 9"_s
            << u"custom:budget=c.custom_fields->>'$.budget'|json_extract(c.custom_fields, '$.Budget')"_s;
        // These four columns are never offered for mapping, so a condition made of them alone
        // gives no references. mapperReadOnly shows what the mapper then does.
        QTest::newRow("fixed columns only") << u"c.id = 1 and c.company_id = 2 and c.is_active = 1 and c.contact_type = 'x'"_s
                                            << QString();
        // A name is read to its end, so name_full is not taken for name, and abc.name does not
        // count as the alias c.
        QTest::newRow("whole names only") << u"c.name = 'a' and c.name_full = 'b' and abc.name = 1"_s
                                          << u"column:name=c.name; column:name_full=c.name_full"_s;
    }

    void references()
    {
        QFETCH(QString, sql);
        QFETCH(QString, refs);
        QCOMPARE(refsText(automation_screens::autParseConditionFields(sql)), refs);
    }

    void messageVariables()
    {
        // Blanks inside the braces and the custom_fields prefix are dropped, and the second
        // first_name is not repeated. A name with a blank in it, as in x y, is no variable.
        QCOMPARE(automation_screens::msgVars(u"Hi {{ first_name }}, on {{custom_fields.appointment_date}} {{first_name}} {{ x y }}"_s),
                 (QStringList{u"first_name"_s, u"appointment_date"_s}));
    }

    void mapperRows()
    {
        QVERIFY(start());
        // Three references make three rows: the custom budget, the column status and the column
        // Tier.
        auto *mapper = place(new AutFieldMapper(3, u"c.status = 'a' and c.custom_fields->>'$.budget' > 1 and c.Tier = 2"_s,
                                                available(), true, {}));
        const QList<QWidget *> rows = test::shownChildren<QWidget>(mapper, u"autFieldRow"_s);
        QCOMPARE(rows.size(), 3);
        // The custom-field scans run before the column scan.
        QCOMPARE(rows.at(0)->property("refId").toString(), u"custom:budget"_s);
        auto *box = rows.at(1)->findChild<QComboBox *>(u"autFieldChoice"_s);
        QStringList options;
        for (int i = 0; i < box->count(); ++i)
            options.append(box->itemText(i) + u'=' + box->itemData(i).toString());
        // The group titles are entries of the box too, with a data value that starts with
        // __group_. The warning sign marks the fields whose populated is false; Name has no such
        // value and gets no sign.
        QCOMPARE(options, (QStringList{i18n::tr("a2.fmColumns") + u"=__group_column"_s, u"Status=column:status"_s,
                                       u"State ⚠=column:state"_s, u"Name=column:name"_s, u"No SQL=column:nosql"_s,
                                       i18n::tr("a2.fmCustom") + u"=__group_custom"_s, u"Budget ⚠=custom:budget"_s,
                                       u"Tier=column:Tier"_s}));
        QCOMPARE(box->currentData().toString(), u"column:status"_s);
        const auto warning = [&rows](int row) {
            auto *label = rows.at(row)->findChild<QLabel *>(u"autFieldWarning"_s);
            return label ? label->text() : QString();
        };
        // Budget is known but empty, so it has the warning for empty fields. Status is filled and
        // has none.
        QCOMPARE(warning(0), u"⚠ "_s + i18n::tr("a2.fmEmptyWarn"));
        QCOMPARE(warning(1), QString());
        // "Tier" is listed, but "tier" is not the same key.
        QCOMPARE(warning(2), u"? "_s + i18n::tr("a2.fmUnknownWarn"));
        // A combo box picks its first entry by itself when it is filled. It has to be set back to
        // no choice here, or the row would show a field the condition does not use.
        QCOMPARE(rows.at(2)->findChild<QComboBox *>(u"autFieldChoice"_s)->currentIndex(), -1);
        auto *save = mapper->findChild<QPushButton *>(u"autFieldMapperSave"_s);
        QVERIFY(!save->isEnabled());
        // A group title is no choice.
        chooseData(box, u"__group_custom"_s);
        // The title is picked through the box's data like a field, but it must not count as a
        // change. The real field chosen next is what turns the save button on.
        QVERIFY(!mapper->changed());
        chooseData(box, u"column:state"_s);
        QVERIFY(save->isEnabled());
    }

    void rewrite_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("refId");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("rewritten");
        // C.Name is replaced too, because the spellings of one reference change together. The
        // longer name_full and the c.name% inside the quotes stay as they are.
        QTest::newRow("only whole references")
            << u"c.name = 'a' or c.name_full like 'c.name%' or C.Name is null"_s << u"column:name"_s << u"column:status"_s
            << u"c.status = 'a' or c.name_full like 'c.name%' or c.status is null"_s;
        // A doubled quote and a quote after a backslash both leave the quoted text open. A search
        // that ended it there would also change the c.name inside the quotes; the one to change is
        // the last, which stands outside.
        QTest::newRow("quoted text is no reference")
            << u"c.note = 'it''s c.name' or c.tag = 'a\\'c.name' or c.name <> ''"_s << u"column:name"_s
            << u"column:status"_s << u"c.note = 'it''s c.name' or c.tag = 'a\\'c.name' or c.status <> ''"_s;
        // The extract call and the arrow form are each replaced as a whole by c.state, also when
        // the custom_fields column has no alias in front.
        QTest::newRow("both custom forms")
            << u"json_extract(custom_fields, '$.budget') > 1 and custom_fields->'$.budget' < 5"_s << u"custom:budget"_s
            << u"column:state"_s << u"c.state > 1 and c.state < 5"_s;
        // A field without sql has nothing to put in place of the reference. The test reads a
        // missing result as empty text, so the expected text is empty.
        QTest::newRow("a field without sql") << u"c.status = 1"_s << u"column:status"_s << u"column:nosql"_s << QString();
    }

    void rewrite()
    {
        QFETCH(QString, sql);
        QFETCH(QString, refId);
        QFETCH(QString, choice);
        QFETCH(QString, rewritten);
        QVERIFY(start());
        auto *mapper = place(new AutFieldMapper(3, sql, available(), true, {}));
        for (QWidget *row : test::shownChildren<QWidget>(mapper, u"autFieldRow"_s)) {
            // Just the row of the wanted reference is changed; in the first case the row for
            // name_full keeps its field, which is why its text comes back untouched.
            if (row->property("refId").toString() == refId)
                chooseData(row->findChild<QComboBox *>(u"autFieldChoice"_s), choice);
        }
        QCOMPARE(mapper->rewriteSql().value_or(QString()), rewritten);
    }

    void mapperSave()
    {
        QVERIFY(start());
        server->onJson(PATCH, kCondition, test::envelope(Json()));
        int saved = 0;
        auto *mapper = place(new AutFieldMapper(3, u"c.status = 'x'"_s, available(), true, [&saved] { ++saved; }));
        QWidget *row = nullptr;
        // The rows are polled for, since they need not show at once after the mapper is placed.
        // The assignment inside the check keeps the row that was found.
        QTRY_VERIFY(row = test::shownChild<QWidget>(mapper, u"autFieldRow"_s));
        chooseData(row->findChild<QComboBox *>(u"autFieldChoice"_s), u"column:state"_s);
        // This click opens the question; the request goes out after the confirmation further down.
        mapper->findChild<QPushButton *>(u"autFieldMapperSave"_s)->click();
        QTRY_VERIFY(confirmButton());
        QLabel *question = nullptr;
        QVERIFY(question = window->findChild<QLabel *>(u"appDialogMessage"_s));
        // The question shows the full rewritten SQL, so the user agrees to the same text that is
        // then sent.
        QCOMPARE(question->text(), i18n::trv(u"a2.fmConfirm"_s, {{u"sql"_s, u"c.state = 'x'"_s}}));
        confirmButton()->click();
        QTRY_COMPARE(saved, 1);
        QCOMPARE(test::dumped(lastBody(PATCH, kCondition)), uR"({"condition_sql":"c.state = 'x'"})"_s);
        QTRY_COMPARE(snack(), i18n::tr("a2.fmSaved"));
        // The rows are those of the saved text, unchanged. They are made again
        // on the save and show in the next turn of the event loop.
        QTRY_VERIFY(row = test::shownChild<QWidget>(mapper, u"autFieldRow"_s));
        // The saved text is now the mapper's starting point: its row points at state, and with no
        // open change the button is off again.
        QCOMPARE(row->property("refId").toString(), u"column:state"_s);
        QVERIFY(!mapper->findChild<QPushButton *>(u"autFieldMapperSave"_s)->isEnabled());
    }

    void mapperNothingToRewrite()
    {
        QVERIFY(start());
        auto *mapper = place(new AutFieldMapper(3, u"c.status = 'x'"_s, available(), true, {}));
        // The choice counts as a change, so the button can be clicked, but there is no SQL to
        // write. The answer is a message, with neither a question nor a request.
        chooseData(test::shownChild<QComboBox>(mapper, u"autFieldChoice"_s), u"column:nosql"_s);
        mapper->findChild<QPushButton *>(u"autFieldMapperSave"_s)->click();
        QTRY_COMPARE(snack(), i18n::tr("a2.fmNoChange"));
        QVERIFY(!confirmButton());
        QVERIFY(requests(PATCH, kCondition).isEmpty());
    }

    void mapperReadOnly()
    {
        QVERIFY(start({}));
        auto *mapper = place(new AutFieldMapper(3, u"c.status = 'x'"_s, available(), false, {}));
        // Without the right to edit there is no save button at all, not just a disabled one. The
        // fields can still be read in the disabled boxes.
        QVERIFY(!mapper->findChild<QPushButton *>(u"autFieldMapperSave"_s));
        QVERIFY(!test::shownChild<QComboBox>(mapper, u"autFieldChoice"_s)->isEnabled());
        // The id column is one of those left out of the mapping, so this mapper has no row and
        // hides itself, even though it was made editable.
        auto *none = place(new AutFieldMapper(3, u"c.id = 1"_s, available(), true, {}));
        QVERIFY(!none->isVisible());
    }

    void actionSave_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("body");
        QTest::newRow("sms") << R"({"type": "send_sms", "message": "Hi"})"_ba << u"autActionMessage"_s
                             << uR"({"index":2,"message":"Hi there"})"_s;
        // An e-mail sends its subject and body. The message in the same action is left out, while
        // the unchanged subject goes along.
        QTest::newRow("e-mail") << R"({"type": "send_email", "subject": "S", "body": "Hi", "message": "m"})"_ba
                                << u"autActionBody"_s << uR"({"index":2,"subject":"S","body":"Hi there"})"_s;
    }

    void actionSave()
    {
        QFETCH(QByteArray, action);
        QFETCH(QString, field);
        QFETCH(QString, body);
        QVERIFY(start());
        // The reply's list differs from the typed text on purpose: the callback must hand on the
        // server's list and not one put together from the edit.
        const Json actions = test::j(R"([{"type": "send_sms", "message": "new"}])");
        Json data = Json::object();
        data["actions"] = actions;
        server->onJson(PATCH, kActionMessage, test::envelope(data));
        Json handed;
        // The second argument is the place of the action in the automation, and it comes back as
        // "index":2 in the body.
        auto *card = place(new AutActionCard(3, 2, test::j(action), true, [&handed](Json list) { handed = list; }));
        auto *save = card->findChild<QPushButton *>(u"autActionSave"_s);
        QVERIFY(!save->isEnabled());
        auto *edit = card->findChild<QPlainTextEdit *>(field);
        edit->setPlainText(u"Hi there"_s);
        QVERIFY(save->isEnabled());
        save->click();
        QTRY_COMPARE(test::dumped(handed), test::dumped(actions));
        QCOMPARE(test::dumped(lastBody(PATCH, kActionMessage)), body);
        QTRY_COMPARE(snack(), i18n::tr("a2.actSaved"));
        // After the save the typed text is the stored one, so the button has nothing left to do.
        QVERIFY(!save->isEnabled());
    }

    void actionVariablesAndReadOnly()
    {
        QVERIFY(start({}));
        auto *card = place(new AutActionCard(3, 0, test::j(R"({"type": "send_sms",
            "message": "Hi {{ first_name }}, see you {{custom_fields.appointment_date}}"})"), false, {}));
        QStringList chips;
        for (QLabel *chip : test::shownChildren<QLabel>(card, u"autActionVar"_s))
            chips.append(chip->text());
        // The chips show the plain names: the blanks and the custom_fields prefix of the message
        // are gone.
        QCOMPARE(chips, (QStringList{u"{{first_name}}"_s, u"{{appointment_date}}"_s}));
        // The hint is there because the message uses the appointment date.
        QVERIFY(test::shownChild<QLabel>(card, u"autActionApptHint"_s));
        QVERIFY(card->findChild<QPlainTextEdit *>(u"autActionMessage"_s)->isReadOnly());
        QVERIFY(!card->findChild<QPushButton *>(u"autActionSave"_s));
        QVERIFY(!card->findChild<QLabel *>(u"autActionEditable"_s));
        auto *update = place(new AutActionCard(3, 1, test::j(R"({"type": "update_field"})"), true, {}));
        // With neither field nor value given, just the sign between two empty texts is left. This
        // kind of action has no save button even when editing is allowed.
        QCOMPARE(update->findChild<QLabel *>(u"autActionField"_s)->text(), u" = "_s);
        QVERIFY(!update->findChild<QPushButton *>(u"autActionSave"_s));
    }

    void schedule_data()
    {
        QTest::addColumn<QByteArray>("automation");
        QTest::addColumn<bool>("enabledAtOnce");
        QTest::addColumn<bool>("timeShown");
        QTest::addColumn<QString>("weekday");
        QTest::addColumn<QString>("body");
        // A schedule in minutes is opened as daily. That already differs from what is stored, so
        // the button is on before anything is touched, and the missing time is filled in as 8:00.
        QTest::newRow("minutes opens as daily")
            << R"({"id": 3, "schedule_frequency": "minutes"})"_ba << true << true << QString()
            << uR"({"schedule_frequency":"daily","schedule_hour":8,"schedule_minute":0})"_s;
        // Day 7 is shown with the weekday text whose key ends in 6, while the number sent stays 7:
        // the shift is for display alone.
        QTest::newRow("weekly day 7, time changed")
            << R"({"id": 3, "schedule_frequency": "weekly", "schedule_day_of_week": 7, "schedule_hour": 9})"_ba << false << true
            << i18n::tr("a2.wd.6")
            << uR"({"schedule_frequency":"weekly","schedule_hour":10,"schedule_minute":30,"schedule_day_of_week":7})"_s;
        // The empty body sends this row through the steps that switch the frequency in schedule().
        QTest::newRow("hourly hides the time")
            << R"({"id": 3, "schedule_frequency": "hourly", "schedule_hour": 5, "schedule_minute": 7, "schedule_day_of_month": 3})"_ba
            << false << false << QString() << QString();
    }

    void schedule()
    {
        QFETCH(QByteArray, automation);
        QFETCH(bool, enabledAtOnce);
        QFETCH(bool, timeShown);
        QFETCH(QString, weekday);
        QFETCH(QString, body);
        QVERIFY(start());
        server->onJson(PATCH, kSchedule, test::envelope(Json()));
        int saved = 0;
        auto *editor = place(new AutScheduleEditor(AutomationItem::fromJson(test::j(automation)), [&saved] { ++saved; }));
        auto *save = editor->findChild<QPushButton *>(u"autScheduleSave"_s);
        QCOMPARE(save->isEnabled(), enabledAtOnce);
        auto *time = editor->findChild<QPushButton *>(u"autScheduleTime"_s);
        QCOMPARE(time->isVisible(), timeShown);
        auto *weekdayBox = editor->findChild<QComboBox *>(u"autScheduleWeekday"_s);
        // A hidden box still has a current text, so it is compared as empty unless the box can be
        // seen.
        QCOMPARE(weekdayBox->isVisible() ? weekdayBox->currentText() : QString(), weekday);
        if (!weekday.isEmpty()) {
            time->click();
            QTimeEdit *picker = nullptr;
            QTRY_VERIFY((picker = window->findChild<QTimeEdit *>(u"timePickerEdit"_s)));
            // The stored automation has an hour but no minute, and the picker opens with minute 0.
            QCOMPARE(picker->time(), QTime(9, 0));
            picker->setTime(QTime(10, 30));
            window->findChild<QPushButton *>(u"pickerOk"_s)->click();
            QTRY_VERIFY(save->isEnabled());
        }
        if (body.isEmpty()) {
            auto *frequency = editor->findChild<QComboBox *>(u"autScheduleFrequency"_s);
            chooseData(frequency, u"daily"_s);
            body = uR"({"schedule_frequency":"daily","schedule_hour":5,"schedule_minute":7})"_s;
            QVERIFY(time->isVisible());
            chooseData(frequency, u"monthly"_s);
            body = uR"({"schedule_frequency":"monthly","schedule_hour":5,"schedule_minute":7,"schedule_day_of_month":3})"_s;
            // Hourly hides the time but does not clear it. The hour 5 and minute 7 of the stored
            // schedule survive the two switches and are sent along.
            chooseData(frequency, u"hourly"_s);
            body = uR"({"schedule_frequency":"hourly","schedule_hour":5,"schedule_minute":7})"_s;
            // Back where it started: nothing to save.
            QVERIFY(!save->isEnabled());
            // The new automation replaces what the form is compared with, not what the form holds.
            // It still says hourly at 5:07, which differs from the daily schedule handed in, so
            // there is something to save again.
            editor->setAutomation(AutomationItem::fromJson(test::j(R"({"id": 3, "schedule_frequency": "daily"})")));
        }
        QVERIFY(save->isEnabled());
        save->click();
        QTRY_COMPARE(saved, 1);
        QCOMPARE(test::dumped(lastBody(PATCH, kSchedule)), body);
        QTRY_COMPARE(snack(), i18n::tr("a2.schedSaved"));
    }

    void saveIsOffWhileItRunsAndBackAfterARefusal_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("path");
        QTest::newRow("field mapper") << u"mapper"_s << kCondition;
        QTest::newRow("action card") << u"action"_s << kActionMessage;
        QTest::newRow("schedule") << u"schedule"_s << kSchedule;
    }

    // What was typed stays after a refusal, so the button comes back to save it again.
    void saveIsOffWhileItRunsAndBackAfterARefusal()
    {
        QFETCH(QString, editor);
        QFETCH(QString, path);
        QVERIFY(start());
        // The refusal is held back at the server, which keeps the request open long enough to look
        // at the editor while it saves.
        server->on(PATCH, path, test::ScriptedReply::json(test::failure("Locked"), 409).held());
        // The shared base type lets one test ask the three editors whether they are saving.
        AutEditor *shown = nullptr;
        QPushButton *save = nullptr;
        if (editor == u"mapper") {
            shown = place(new AutFieldMapper(3, u"c.status = 'x'"_s, available(), true, {}));
            chooseData(test::shownChild<QComboBox>(shown, u"autFieldChoice"_s), u"column:state"_s);
            save = shown->findChild<QPushButton *>(u"autFieldMapperSave"_s);
        } else if (editor == u"action") {
            shown = place(new AutActionCard(3, 0, test::j(R"({"type": "send_sms", "message": "Hi"})"), true, {}));
            shown->findChild<QPlainTextEdit *>(u"autActionMessage"_s)->setPlainText(u"Hello"_s);
            save = shown->findChild<QPushButton *>(u"autActionSave"_s);
        } else {
            shown = place(new AutScheduleEditor(AutomationItem::fromJson(test::j(R"({"id": 3, "schedule_frequency": "daily"})")), {}));
            chooseData(shown->findChild<QComboBox *>(u"autScheduleFrequency"_s), u"hourly"_s);
            save = shown->findChild<QPushButton *>(u"autScheduleSave"_s);
        }
        QVERIFY(save->isEnabled());
        save->click();
        // The mapper asks before it saves; the other two send on the click.
        if (editor == u"mapper") {
            QTRY_VERIFY(confirmButton());
            confirmButton()->click();
        }
        QTRY_VERIFY(shown->isSaving());
        QVERIFY(!save->isEnabled());
        // The request must have reached the server before its reply can be let go.
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(PATCH, path));
        // The text of the failure reply is what the user gets to see.
        QTRY_COMPARE(snack(), u"Locked"_s);
        QVERIFY(!shown->isSaving());
        QVERIFY(save->isEnabled());
        // One click made one request: the refusal is not followed by a second try.
        QCOMPARE(requests(PATCH, path).size(), 1);
    }
};

KELO_TEST_MAIN(TestAutomationEditors)
#include "test_automation_editors.moc"

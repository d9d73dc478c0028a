// The automations pages: the list and its row actions, the detail sheet with
// its cards and buttons, the run history's chips and the log of all runs with
// its filters and statistics.
#include "automation_fixtures.h"
#include "await.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/automations/editors.h"
#include "screens/automations/runs.h"
#include "screens/automations/automations_screen.h"
#include "widgets/ai_sheets.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "widgets/app_dialog.h"
#include "areas/automations/automations_area.h"
#include "models/readers.h"
#include "widgets/filter_bar.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::automations;

namespace {

const QString kList = u"/api/v1/automations"_s;
// Row buttons and sheet buttons depend on these rights, so openList() uses the full set unless a
// test passes fewer.
const QStringList kAll = {u"automations.view"_s, u"automations.create"_s, u"automations.edit"_s, u"automations.delete"_s};

// The order matters, as the tests reach the rows by position: 0 is the active Welcome, 1 is the
// draft. The draft has no run_count, which the subtitle shows as 0.
Json rows()
{
    return test::j(R"([{"id": 3, "name": "Welcome", "status": "active", "trigger_type": "event", "trigger_event": "contact.created",
                        "run_count": 4},
                       {"id": 4, "name": "Draft one", "status": "draft", "trigger_type": "schedule"}])");
}

QString tv(const char *key, const i18n::TrArgs &args) { return i18n::trv(QString::fromLatin1(key), args); }

} // namespace

// Most tests go through openList(), which signs in, scripts the list and waits for its two cards,
// and through openDetail(), which opens the sheet of the first one. They then click, answer the
// dialogs and count the requests at the test server. The counts show when the list, the runs or
// the fields are loaded again, so an extra or missing load fails a test.
class TestAutomationScreens : public QObject, test::ScreenFixture
{
    Q_OBJECT
    QPointer<AutomationsScreen> page;   // gone with the window

    // The steps build on each other: the session first, then the replies, then the window and the
    // page. With the replies in place beforehand, the page's first load already finds its rows.
    [[nodiscard]] bool openList(const QStringList &permissions = kAll)
    {
        if (!signIn(u"manager"_s, permissions))
            return false;
        server->onJson(GET, kList, test::envelope(rows()));
        // The empty run list is for the detail sheet, which asks for the runs of its automation
        // when it opens.
        server->onJson(GET, kRuns, test::envelope(Json::array()));
        if (!showWindow(QSize(640, 800)))
            return false;
        page = place(new AutomationsScreen);
        // The cards made for the rows show in the next turn of the event loop.
        return QTest::qWaitFor([this] { return page->area()->automations().size() == 2 && shownAll(u"automationCard"_s).size() == 2; });
    }

    // Gives null while the card or the button is not there, so a caller can poll it. A row without
    // rights has no such buttons and gives null too.
    QToolButton *rowButton(int row, const char *name) const
    {
        const QList<QWidget *> cards = shownAll(u"automationCard"_s);
        return row < cards.size() ? cards.at(row)->findChild<QToolButton *>(QString::fromLatin1(name)) : nullptr;
    }

    // Null means that no sheet is open; the delete test waits for that.
    AutomationDetailSheet *detail() const { return window->findChild<AutomationDetailSheet *>(); }

    // Goes through the edit button of the first row, so it needs a session with the right to edit.
    // It returns once the sheet holds its automation, not just when the sheet appears.
    [[nodiscard]] bool openDetail(const Json &reply)
    {
        server->onJson(GET, kOne, reply);
        QToolButton *edit = nullptr;
        if (!QTest::qWaitFor([&edit, this] { return (edit = rowButton(0, "autRowEdit")) != nullptr; }))
            return false;
        edit->click();
        return QTest::qWaitFor([this] { return detail() && detail()->automation(); });
    }


private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }
    void init() { startClient(); }
    void cleanup() { endClient(); }

    void actionChips_data()
    {
        QTest::addColumn<QByteArray>("outcome");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icon");
        const QString sms = i18n::tr("a2.actSms") + u": "_s;
        // A result can be a plain word, as here, or an object with ok and a reason, as in the next
        // rows.
        QTest::newRow("dedup") << R"({"type": "send_sms", "result": "skipped_dedup"})"_ba << sms + i18n::tr("a2.chip.dedup")
                               << u"fast_forward"_s;
        QTest::newRow("ok") << R"({"type": "send_email", "result": {"ok": true}})"_ba
                            << i18n::tr("a2.actEmail") + u": "_s + i18n::tr("a2.chip.sent") << u"check"_s;
        // Here ok is false, yet the chip is a skip and not a failure: the reason decides the text
        // and the icon.
        QTest::newRow("duplicate recipient") << R"({"type": "send_sms", "result": {"ok": false, "reason": "skipped_duplicate_recipient"}})"_ba
                                             << sms + i18n::tr("a2.chip.dup") << u"fast_forward"_s;
        // The text "0" is read as false, and the reason follows the failure word in brackets.
        QTest::newRow("fail with reason") << R"({"type": "send_sms", "result": {"ok": "0", "reason": "No phone"}})"_ba
                                          << sms + i18n::tr("a2.chip.fail") + u" (No phone)"_s << u"close"_s;
        QTest::newRow("fail without reason") << R"({"type": "send_sms", "result": {"ok": false}})"_ba
                                             << sms + i18n::tr("a2.chip.fail") << u"close"_s;
        // A type without a translation is shown by its own name, and a word that is not a known
        // skip counts as sent.
        QTest::newRow("another text counts as sent") << R"({"type": "webhook", "result": "queued"})"_ba
                                                     << u"webhook: "_s + i18n::tr("a2.chip.sent") << u"check"_s;
    }

    void actionChips()
    {
        QFETCH(QByteArray, outcome);
        QFETCH(QString, text);
        QFETCH(QString, icon);
        const AutActionChip chip = automation_screens::actionChip(AutomationActionOutcome::fromJson(test::j(outcome)));
        QCOMPARE(chip.text, text);
        QCOMPARE(chip.icon, icon);
    }

    void runHistory()
    {
        QVERIFY(showWindow(QSize(700, 600)));
        Json reply = Json::object();
        // The first run covers the odd entries of a log: a contact without actions, one with an
        // action that has no result, one whose action is no object, and an entry that is no
        // contact at all. The second run has no log.
        reply["data"] = test::arrayOf({
            test::j(R"({"triggered_by": "manual", "contacts_matched": 2, "actions_executed": 1, "actions_failed": 2,
                        "run_log": [{"contact_id": 5, "actions": []}, {"contact_id": 6, "actions": [{"type": "send_sms"}]},
                                    {"contact_id": 7, "actions": ["x"]}, "skip"]})"),
            test::j(R"({"triggered_by": "webhook", "contacts_matched": 1})")});
        // The contacts come as an object keyed by the id as text. Contact 6 alone is in it, so the
        // other two have no name to show.
        reply["contacts"] = test::j(R"({"6": {"name": "Ann", "email": "", "phone": "+374"}})");
        auto *history = place(new AutRunHistory(AutomationRuns::fromReply(reply)));
        const QList<ElidedLabel *> summaries = test::shownChildren<ElidedLabel>(history, u"autRunSummary"_s);
        QCOMPARE(summaries.size(), 2);
        QCOMPARE(summaries.at(0)->text(), i18n::tr("a2.found") + u": 2 · "_s + i18n::tr("a2.sent") + u": 1 · "_s
                                              + i18n::tr("a2.failedN") + u": 2"_s);
        // A source that is not known is shown as the server wrote it.
        QCOMPARE(test::shownChildren<QLabel>(history, u"autRunSource"_s).at(1)->text(), u"webhook"_s);
        // Only the run with a log unfolds; its contacts come once it is open.
        QVERIFY(test::shownChildren<QWidget>(history, u"autRunContact"_s).isEmpty());
        QList<QWidget *> headers = test::shownChildren<QWidget>(history, u"expansionHeader"_s);
        QCOMPARE(headers.size(), 1);
        QTest::mouseClick(headers.at(0), Qt::LeftButton);
        QStringList names;
        for (QLabel *name : test::shownChildren<QLabel>(history, u"autRunContactName"_s))
            names.append(name->text());
        // A contact that is missing from the reply goes by its number, such as #5. The last log
        // entry, a bare text, makes no line.
        QCOMPARE(names, (QStringList{u"#5"_s, u"Ann"_s, u"#7"_s}));
        // An empty e-mail is a value: no detail line.
        QVERIFY(test::shownChildren<QWidget>(history, u"autRunContactDetail"_s).isEmpty());
        QStringList chips;
        for (QLabel *chip : test::shownChildren<QLabel>(history, u"autActionChipText"_s))
            chips.append(chip->text());
        // Three contacts give two chips. Contact 5 has an empty list and gets the note for no
        // actions, and contact 6 counts as sent without a result. Contact 7 has an entry that
        // cannot be read, which gives neither a chip nor that note.
        QCOMPARE(chips, (QStringList{i18n::tr("a2.chip.noActions"), i18n::tr("a2.actSms") + u": "_s + i18n::tr("a2.chip.sent")}));
        // A history without runs shows a note in place of the list.
        place(new AutRunHistory(AutomationRuns()));
        QVERIFY(shown(u"autNoRuns"_s));
    }

    void runsScreenFilters()
    {
        QVERIFY(signIn(u"manager"_s, {u"automations.runs.view"_s}));
        server->onJson(GET, kList, test::envelope(test::j(R"([{"id": 3, "name": "Welcome"}, {"id": 4, "name": null}])")));
        // The reply is made per request, because the page it returns is built from the request
        // itself.
        server->respond(GET, kAllRuns, [](const test::RecordedRequest &r) {
            return test::ScriptedReply::json(test::pageOf({test::j(R"({"automation_name": "Welcome", "contacts_matched": 3})")}, r));
        });
        server->onJson(GET, kRunStats, test::envelope(test::j(R"({"total_runs": 60, "actions_failed": 4})")));
        QVERIFY(showWindow(QSize(1100, 800)));
        auto *screen = place(new AutomationRunsScreen);
        // The number of statistics requests marks the steps of this test: one at the start, two
        // after a date is picked, three after it is cleared.
        QTRY_COMPARE(requests(GET, kRunStats).size(), 1);
        // This list fills the filter and asks for 100 entries at once. The automations page sends
        // no query of its own, as listRequest shows.
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kList)), QStringList{u"limit=100"_s});
        // The automation options: a null name is offered as a dash.
        QStringList options;
        // The options come with the list's reply, which need not have arrived together with the
        // statistics.
        QTRY_VERIFY(!screen->automationOptions().isEmpty());
        for (const ListFilter &option : screen->automationOptions())
            options.append(option.label + u'=' + option.id);
        QCOMPARE(options, (QStringList{u"Welcome=3"_s, u"—=4"_s}));
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kAllRuns)), (QStringList{u"page=1"_s, u"limit=25"_s}));

        screen->findChild<QPushButton *>(u"autRunsDate"_s)->click();
        QCalendarWidget *calendar = nullptr;
        QTRY_VERIFY((calendar = window->findChild<QCalendarWidget *>(u"datePickerCalendar"_s)));
        calendar->setSelectedDate(QDate(2024, 3, 5));
        window->findChild<QPushButton *>(u"pickerOk"_s)->click();
        QTRY_COMPARE(requests(GET, kRunStats).size(), 2);
        QVERIFY(test::queryItemsOf(*lastRequest(GET, kAllRuns)).contains(u"date=2024-03-05"_s));
        // The date goes to the runs and to the statistics alike, but the statistics get no page or
        // limit.
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kRunStats)), QStringList{u"date=2024-03-05"_s});
        QCOMPARE(screen->findChild<QPushButton *>(u"autRunsDate"_s)->text(), u"2024-03-05"_s);
        // The button to clear the date can be seen just while a date is set; clearing it loads
        // both again without the date.
        auto *clear = screen->findChild<QToolButton *>(u"autRunsClearDate"_s);
        QVERIFY(clear->isVisible());
        clear->click();
        QTRY_COMPARE(requests(GET, kRunStats).size(), 3);
        QVERIFY(!test::queryItemsOf(*lastRequest(GET, kAllRuns)).contains(u"date=2024-03-05"_s));
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kRunStats)), QStringList());
        QVERIFY(!clear->isVisible());
    }

    void scheduleLabels_data()
    {
        QTest::addColumn<QByteArray>("automation");
        QTest::addColumn<QString>("label");
        // Without a stored time the label falls back to 08:00.
        QTest::newRow("daily without time") << R"({"schedule_frequency": "daily"})"_ba << tv("a2.schedDaily", {{u"t"_s, u"08:00"_s}});
        // Hour and minute are filled up to two digits, so 5 and 7 become 05:07.
        QTest::newRow("daily 05:07") << R"({"schedule_frequency": "daily", "schedule_hour": 5, "schedule_minute": 7})"_ba
                                     << tv("a2.schedDaily", {{u"t"_s, u"05:07"_s}});
        QTest::newRow("weekly day 7") << R"({"schedule_frequency": "weekly", "schedule_day_of_week": 7})"_ba
                                      << tv("a2.schedWeekly", {{u"d"_s, u"a2.wd.7"_s}, {u"t"_s, u"08:00"_s}});
        // The hour is stored and the minute is not, which makes 09:00.
        QTest::newRow("monthly") << R"({"schedule_frequency": "monthly", "schedule_day_of_month": 15, "schedule_hour": 9})"_ba
                                 << tv("a2.schedMonthly", {{u"n"_s, u"15"_s}, {u"t"_s, u"09:00"_s}});
        // Hourly has a fixed text and shows no time.
        QTest::newRow("hourly") << R"({"schedule_frequency": "hourly"})"_ba << i18n::tr("a2.freq.hourly");
        // Without a frequency there is no label, not even the fallback time.
        QTest::newRow("none") << "{}"_ba << QString();
    }

    void scheduleLabels()
    {
        QFETCH(QByteArray, automation);
        QFETCH(QString, label);
        QCOMPARE(automation_screens::autScheduleLabel(AutomationItem::fromJson(test::j(automation))), label);
    }

    void templateGroups()
    {
        int templates = 0;
        for (const AiTemplateGroup &group : automation_screens::autTplGroups()) {
            for (const QString &tmpl : group.templates) {
                ++templates;
                // The key is made of the group and the template. Each template needs three texts:
                // the bare key, the one ending in .d and the one ending in .t.
                const QString key = u"att."_s + group.key + u'.' + tmpl;
                // A key without a text comes back as the key itself, so a result equal to the key
                // means that a translation is missing.
                for (const QString &suffix : {QString(), u".d"_s, u".t"_s})
                    QVERIFY2(i18n::tr(key + suffix) != key + suffix, qPrintable(key + suffix));
            }
        }
        // The fixed number notices a template that is lost from the groups. Whoever adds one has
        // to raise it and supply its three texts.
        QCOMPARE(templates, 46);
    }

    void listRequest()
    {
        QVERIFY(openList());
        QCOMPARE(lastRequest(GET, kList)->rawQuery, QString());
        QStringList subtitles;
        for (ElidedLabel *label : shownAll<ElidedLabel>(u"automationCardSubtitle"_s))
            subtitles.append(label->text());
        // The event contact.created is looked up with an underscore in place of the dot. The draft
        // has no event, so its line goes straight from the trigger to the count.
        QCOMPARE(subtitles, (QStringList{i18n::tr("a2.event") + u" · "_s + i18n::tr("a2.ev.contact_created") + u" · 4 ×"_s,
                                         i18n::tr("a2.schedule") + u" · 0 ×"_s}));
    }

    void runningFromTheList()
    {
        QVERIFY(openList());
        server->onJson(POST, kRun, test::envelope(test::j(R"({"contacts_matched": 5, "actions_executed": 4, "actions_failed": 1})")));
        rowButton(1, "autRowRun")->click();
        QTRY_COMPARE(dialogMessage(), tv("a2.cantRun", {{u"s"_s, i18n::tr("a2.draft")}}));
        confirmDialog();
        // A draft is refused with a dialog that names its status. Confirming that dialog just
        // closes it, and nothing is sent.
        QVERIFY(server->requestsTo(POST, u"/api/v1/automations/4/run"_s).isEmpty());

        rowButton(0, "autRowRun")->click();
        QTRY_COMPARE(dialogMessage(), i18n::tr("a2.runConfirm"));
        const QColor info = app_dialog::styleFor(ConfirmType::info).confirm;
        // Starting a run is asked about in the colour of an information, which is looked for in
        // the style of the confirm button.
        QVERIFY(window->findChild<QPushButton *>(u"appDialogConfirm"_s)->styleSheet().contains(theme::css(info)));
        confirmDialog();
        QTRY_COMPARE(dialogMessage(), tv("a2.runSummary", {{u"m"_s, u"5"_s}, {u"e"_s, u"4"_s}, {u"f"_s, u"1"_s}}));
        QCOMPARE(requests(POST, kRun).size(), 1);
        // The run request carries no body; the automation is named by the path alone.
        QVERIFY(!lastRequest(POST, kRun)->json);
        // The list is not loaded again while the summary is open. The reload follows when it is
        // confirmed, so the count goes from one to two.
        QCOMPARE(requests(GET, kList).size(), 1);
        confirmDialog();
        QTRY_COMPARE(requests(GET, kList).size(), 2);
    }

    void detailCards()
    {
        QVERIFY(openList());
        QVERIFY(openDetail(automation("draft")));
        auto *title = detail()->findChild<QLabel *>(u"autActionsCardTitle"_s);
        // The title counts both actions of the automation, though just one of them gets an
        // AutActionCard.
        QCOMPARE(title->text(), i18n::tr("auto.actions") + u" (2)"_s);
        QStringList cards;
        for (QWidget *w : detail()->findChildren<AutActionCard *>())
            cards.append(w->objectName());
        // The name of a card holds the place of the action, counted from 0, and its type. The one
        // at place 1 is the second action.
        QCOMPARE(cards, QStringList{u"act-1-send_sms"_s});
        QTRY_COMPARE(requests(GET, kRuns).size(), 1);
        QVERIFY(taken->waitForIdle());   // the fields would be asked for with the detail's loads
        QVERIFY(requests(GET, kFields).isEmpty());
        // This automation has no condition to map, so the sheet neither asks for the fields nor
        // makes a mapper. fieldsOnlyForACondition shows the other case.
        QVERIFY(!detail()->findChild<AutFieldMapper *>());
        QVERIFY(detail()->findChild<AutScheduleEditor *>());

        server->onJson(PATCH, u"/api/v1/automations/3/status"_s, test::envelope(Json()));
        detail()->findChild<QToolButton *>(u"automationToggle"_s)->click();
        QTRY_COMPARE(requests(PATCH, u"/api/v1/automations/3/status"_s).size(), 1);
        // The draft is switched to active, not to paused.
        QCOMPARE(test::dumped(lastBody(PATCH, u"/api/v1/automations/3/status"_s)), uR"({"status":"active"})"_s);
        QTRY_COMPARE(detail()->automation()->status, u"active"_s);
        // The button is named after what the next click does: once the automation is active, it
        // offers to pause it.
        QCOMPARE(detail()->findChild<QToolButton *>(u"automationToggle"_s)->accessibleName(), i18n::tr("auto.paused"));
    }

    void fieldsOnlyForACondition()
    {
        QVERIFY(openList());
        // The reply has to be in place before the sheet opens, because the sheet asks for the
        // fields by itself when there is a condition.
        server->onJson(GET, kFields, test::envelope(test::j(R"({"columns": [{"key": "status", "label": "Status"}]})")));
        QVERIFY(openDetail(automation("active", "c.status = 'x'")));
        QTRY_VERIFY(detail()->findChild<AutFieldMapper *>());
        QCOMPARE(requests(GET, kFields).size(), 1);
    }

    void buttonsByPermission_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QStringList>("rowButtons");
        QTest::addColumn<QStringList>("sheetButtons");
        QTest::newRow("view only") << QStringList{u"automations.view"_s} << QStringList()
                                   << QStringList{u"automationClose"_s};
        // The names are compared in order, so moving a button in the row or in the sheet changes
        // the expected lists as well.
        QTest::newRow("everything") << kAll
                                    << QStringList{u"autRowEdit"_s, u"autRowToggle"_s, u"autRowRun"_s, u"autRowDelete"_s}
                                    << QStringList{u"automationToggle"_s, u"automationRunNow"_s, u"automationAiEdit"_s,
                                                   u"automationDelete"_s, u"automationClose"_s};
    }

    void buttonsByPermission()
    {
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, rowButtons);
        QFETCH(QStringList, sheetButtons);
        QVERIFY(openList(permissions));
        // The button to create stands on the page and not in a row, and hangs on its own right.
        QCOMPARE(bool(page->findChild<QPushButton *>(u"automationsAiCreate"_s)), permissions.contains(u"automations.create"_s));
        QStringList names;
        for (QToolButton *b : shownAll(u"automationCard"_s).at(0)->findChildren<QToolButton *>())
            names.append(b->objectName());
        QCOMPARE(names, rowButtons);
        server->onJson(GET, kOne, automation("active"));
        // The card itself is clicked here, since openDetail() needs the edit button, which the
        // first case does not have.
        QTest::mouseClick(shownAll(u"automationCard"_s).at(0), Qt::LeftButton);
        QTRY_VERIFY(detail() && detail()->automation());
        names.clear();
        for (QToolButton *b : detail()->findChildren<QToolButton *>()) {
            // The sheet holds other tool buttons too, inside its cards. The start of the name
            // picks out its own, and those hidden for lack of a right are skipped.
            if (b->isVisibleTo(detail()) && b->objectName().startsWith(u"automation"_s))
                names.append(b->objectName());
        }
        QCOMPARE(names, sheetButtons);
    }

    void runNowFromTheSheet()
    {
        QVERIFY(openList());
        QVERIFY(openDetail(automation("active")));
        // The reply is held so that the running state can be seen. It is an empty object, which
        // the summary further down shows as three zeros.
        server->on(POST, kRun, test::ScriptedReply::json(test::envelope(Json::object())).held());
        QToolButton *runNow = nullptr;
        QVERIFY(runNow = detail()->findChild<QToolButton *>(u"automationRunNow"_s));
        runNow->click();
        QTRY_COMPARE(dialogMessage(), i18n::tr("a2.runConfirm"));
        confirmDialog();
        QTRY_VERIFY(detail()->isRunning());
        QVERIFY(!runNow->isEnabled());
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(POST, kRun));
        QTRY_COMPARE(dialogMessage(), tv("a2.runSummary", {{u"m"_s, u"0"_s}, {u"e"_s, u"0"_s}, {u"f"_s, u"0"_s}}));
        // The reply is in, but the button stays off until the summary is closed, so a second run
        // cannot be started behind the dialog.
        QVERIFY(!runNow->isEnabled());
        // The loads are counted before the summary is closed, because closing it is what loads the
        // runs once more.
        const int runLoads = int(requests(GET, kRuns).size());
        confirmDialog();
        QTRY_VERIFY(runNow->isEnabled());
        QTRY_COMPARE(requests(GET, kRuns).size(), runLoads + 1);
        // After a run just the run list is fetched again; the automation is still the one loaded
        // when the sheet opened.
        QCOMPARE(requests(GET, kOne).size(), 1);
    }

    void deleteFromTheSheet()
    {
        QVERIFY(openList());
        QVERIFY(openDetail(automation("active")));
        server->onJson(DELETE, kOne, test::envelope(Json()));
        detail()->findChild<QToolButton *>(u"automationDelete"_s)->click();
        // The question shows the name of the automation, so the user sees which one is about to
        // go.
        QTRY_COMPARE(dialogMessage(), u"Welcome"_s);
        confirmDialog();
        QTRY_VERIFY(!detail());
        QTRY_COMPARE(requests(GET, kList).size(), 2);
        // Waiting until all is quiet and counting again catches a second reload that would come
        // late, for example one from the delete and one from the closing sheet.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(GET, kList).size(), 2);
    }

    void creatingWithTheAi()
    {
        QVERIFY(openList());
        // Creating uses the same path as the list. The replies are kept apart by method, so the
        // list's GET still gives the two rows.
        server->onJson(POST, kList, test::envelope(Json()));
        page->findChild<QPushButton *>(u"automationsAiCreate"_s)->click();
        AiCreateSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = window->findChild<AiCreateSheet *>()));
        sheet->findChild<QPlainTextEdit *>(u"aiCreatePrompt"_s)->setPlainText(u"Greet new leads"_s);
        sheet->findChild<QPushButton *>(u"aiCreateSubmit"_s)->click();
        QTRY_COMPARE(requests(POST, kList).size(), 1);
        // The prompt is sent as the message, with nothing else in the body.
        QCOMPARE(test::dumped(lastBody(POST, kList)), uR"({"message":"Greet new leads"})"_s);
        QTRY_COMPARE(snack(), i18n::tr("act.done"));
        // A created automation loads the list a second time, so that the page can show it.
        QTRY_COMPARE(requests(GET, kList).size(), 2);
    }
};

KELO_TEST_MAIN(TestAutomationScreens)
#include "test_automation_screens.moc"

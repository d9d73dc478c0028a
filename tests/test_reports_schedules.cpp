// The schedules sheet of a report: the summaries, the cards, the add request
// for each frequency, the checks, deleting, and a first load that fails.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "report_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "models/report.h"
#include "screens/reports/report_schedules.h"
#include "theme.h"
#include "widgets/app_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::reports;
using test::shownChildren;


// Drives the schedules sheet of report 12 against a scripted server, then checks the widgets it
// shows and the requests it sent. A test sets its replies first and builds the sheet second,
// because the sheet loads its data without being told to. After that it works the form through
// widgets found by object name. The sheet pointer is shared by the helpers and stays null until
// open() or firstLoadFails() has placed one, so no helper may run before that. Qt Test calls
// init() and cleanup() around each data row, so rows do not share a client.
class TestReportsSchedules : public QObject, test::ScreenFixture
{
    Q_OBJECT
    ReportSchedulesSheet *sheet = nullptr;

    // Sets both replies, shows the window and places the sheet. A usersStatus other than 200 turns
    // the users reply into a failure envelope.
    [[nodiscard]] bool open(const Json &scheduleList, int usersStatus = 200)
    {
        server->onJson(GET, kUsers, usersStatus == 200 ? test::envelope(users()) : test::failure("down"), usersStatus);
        server->onJson(GET, kSchedules, test::envelope(scheduleList));
        if (!showWindow(QSize(700, 900)))
            return false;
        sheet = place(new ReportSchedulesSheet(12));
        // Waits for the recipient boxes, which come from the users reply. The schedule list may
        // still be on its way, so tests that read cards have to poll for them.
        return QTest::qWaitFor([this] { return !shownChildren<QCheckBox>(sheet, u"schedRecipient"_s).isEmpty(); });
    }

    QStringList cardTexts(const char *name) const { return textsOf(shownChildren<QLabel>(sheet, QString::fromLatin1(name))); }

    // Clicks the box, so it toggles: a second call with the same id unticks it. An id with no box
    // does nothing.
    void tick(qint64 id)
    {
        for (QCheckBox *box : shownChildren<QCheckBox>(sheet, u"schedRecipient"_s)) {
            if (box->property("userId").toLongLong() == id)
                box->click();
        }
    }

    // findChild also finds hidden boxes, so a value can be chosen in a picker that the current
    // frequency does not show.
    void choose(const char *box, const QVariant &value)
    {
        chooseData(sheet->findChild<QComboBox *>(QString::fromLatin1(box)), value);
    }

    // A click on a disabled button has no effect in Qt; adding() relies on this for its second
    // press.
    void add() { sheet->findChild<QPushButton *>(u"schedAdd"_s)->click(); }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }

    void init() { startClient(); }

    void cleanup()
    {
        // The pointer is raw, so it is cleared here instead of being left dangling for the next
        // test.
        sheet = nullptr;
        endClient();
    }

    void summaries_data()
    {
        QTest::addColumn<QByteArray>("schedule");
        QTest::addColumn<QString>("summary");
        // A missing day falls back to Sunday for weekly and to 1 for monthly. A missing hour gives
        // 0:00, and a missing frequency means daily, where the day_of_week of 2 is ignored. The
        // Friday row passes its day as the text "5", which must read like a number.
        QTest::newRow("weekly without a day") << R"({"frequency": "weekly", "hour_of_day": 8})"_ba
                                              << u"Weekly · Sunday · 8:00"_s;
        QTest::newRow("monthly without a day") << R"({"frequency": "monthly", "hour_of_day": 14})"_ba
                                               << u"Monthly · 1 · 14:00"_s;
        QTest::newRow("no frequency") << R"({"day_of_week": 2})"_ba << u"Daily · 0:00"_s;
        QTest::newRow("weekly Friday") << R"({"frequency": "weekly", "day_of_week": "5", "hour_of_day": 23})"_ba
                                       << u"Weekly · Friday · 23:00"_s;
    }

    void summaries()
    {
        QFETCH(QByteArray, schedule);
        QFETCH(QString, summary);
        QCOMPARE(reports_screen::scheduleSummary(ReportSchedule::fromJson(test::j(schedule))), summary);
    }

    void cards()
    {
        QVERIFY(open(schedules()));
        // The cards arrive with a separate reply from the one open() waited for, hence the
        // polling. Once the summaries match, the other labels can be compared directly.
        QTRY_COMPARE(cardTexts("scheduleSummary"), (QStringList{u"Weekly · Wednesday · 9:00"_s, u"Monthly · 1 · 14:00"_s}));
        // Id 9 is no user; user 5 has no name, so the e-mail stands in.
        QCOMPARE(cardTexts("scheduleRecipients"),
                 (QStringList{u"Sent to: Ann Bee, #9, sam@shop.am"_s, i18n::tr("a2.noRecipients")}));
        // Two cards but one label: a card can go without a next run.
        QCOMPARE(cardTexts("scheduleNext").size(), 1);
        QVERIFY(cardTexts("scheduleNext").front().startsWith(i18n::tr("a2.next") + u": "_s));
        QCOMPARE(sheet->findChild<QComboBox *>(u"schedHour"_s)->currentText(), u"08:00"_s);
        QCOMPARE(sheet->findChild<QComboBox *>(u"schedHour"_s)->count(), 24);
        // The box text is the name with the e-mail in brackets. A missing name becomes a dash, and
        // a missing e-mail leaves the brackets empty.
        QStringList boxes;
        for (QCheckBox *box : shownChildren<QCheckBox>(sheet, u"schedRecipient"_s))
            boxes.append(box->text());
        QCOMPARE(boxes, (QStringList{u"Ann Bee (ann@shop.am)"_s, u"— (sam@shop.am)"_s, u"Gor Sahakyan ()"_s}));
    }

    void noSchedules()
    {
        QVERIFY(open(Json::array()));
        QTRY_VERIFY(test::shownChild<QLabel>(sheet, u"schedNone"_s));
        QCOMPARE(test::shownChild<QLabel>(sheet, u"schedNone"_s)->text(), i18n::tr("a2.noSchedules"));
    }

    void adding_data()
    {
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<QString>("body");
        // The body is compared as text, so the order of the keys counts too. The day field that
        // does not belong to the frequency is sent as null, not left out.
        QTest::newRow("daily") << u"daily"_s
                               << uR"({"frequency":"daily","hour_of_day":17,"day_of_week":null,"day_of_month":null,"recipient_user_ids":[8,3]})"_s;
        QTest::newRow("weekly") << u"weekly"_s
                                << uR"({"frequency":"weekly","hour_of_day":17,"day_of_week":4,"day_of_month":null,"recipient_user_ids":[8,3]})"_s;
        QTest::newRow("monthly") << u"monthly"_s
                                 << uR"({"frequency":"monthly","hour_of_day":17,"day_of_week":null,"day_of_month":20,"recipient_user_ids":[8,3]})"_s;
    }

    void adding()
    {
        QFETCH(QString, frequency);
        QFETCH(QString, body);
        // The reply is held back until release(), which gives the test time to look at the sheet
        // while the add is still running.
        server->on(POST, kSchedules, test::ScriptedReply::json(test::envelope(Json())).held());
        QVERIFY(open(Json::array()));
        choose("schedFrequency", frequency);
        QCOMPARE(test::shownChild<QComboBox>(sheet, u"schedWeekday"_s) != nullptr, frequency == u"weekly");
        QCOMPARE(test::shownChild<QComboBox>(sheet, u"schedMonthDay"_s) != nullptr, frequency == u"monthly");
        // All three pickers are set whatever the frequency is. A null in the body therefore shows
        // that the hidden choice was dropped, not that it was never made.
        choose("schedHour", 17);
        choose("schedWeekday", 4);
        choose("schedMonthDay", 20);
        // The ids are sent in the order of ticking: 8, 5, 3, then 5 again leaves [8,3], which is
        // neither sorted nor the order of the boxes.
        tick(8);
        tick(5);
        tick(3);
        tick(5);   // unticked again
        add();
        QTRY_COMPARE(requests(POST, kSchedules).size(), 1);
        QVERIFY(!sheet->findChild<QPushButton *>(u"schedAdd"_s)->isEnabled());
        add();
        QCOMPARE(taken->sent(POST, kSchedules), 1);   // no second add while the first runs
        QCOMPARE(test::dumped(lastBody(POST, kSchedules)), body);
        // The request must have reached the server before its reply can be released.
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(POST, kSchedules));
        // The first GET came from opening the sheet, the second follows the successful add.
        QTRY_COMPARE(requests(GET, kSchedules).size(), 2);   // reloaded
        QTRY_VERIFY(sheet->findChild<QPushButton *>(u"schedAdd"_s)->isEnabled());
        QCOMPARE(requests(POST, kSchedules).size(), 1);
        // The form keeps its choices and ticks.
        QCOMPARE(sheet->findChild<QComboBox *>(u"schedHour"_s)->currentData().toInt(), 17);
        QTRY_COMPARE(shownChildren<QCheckBox>(sheet, u"schedRecipient"_s).size(), 3);
        // The boxes stand in the order of the user list, so the unticked user 5 is the middle one.
        QList<bool> ticked;
        for (QCheckBox *box : shownChildren<QCheckBox>(sheet, u"schedRecipient"_s))
            ticked.append(box->isChecked());
        QCOMPARE(ticked, (QList<bool>{true, false, true}));
    }

    void addingNeedsARecipient()
    {
        QVERIFY(open(Json::array()));
        add();
        // Compared without polling: the check runs within the click itself. The idle wait below
        // then gives a stray request time to show up before the test claims there was none.
        QCOMPARE(snack(), i18n::tr("a2.pickRecipient"));
        QVERIFY(taken->waitForIdle());
        QVERIFY(requests(POST, kSchedules).isEmpty());
    }

    void refusedAdd()
    {
        server->on(POST, kSchedules, test::ScriptedReply::json(test::failure("Limit reached"), 422));
        QVERIFY(open(Json::array()));
        tick(3);
        add();
        // The server's own message is shown, the button can be used again, and the list is not
        // reloaded: the one GET is from opening.
        QTRY_COMPARE(snack(), u"Limit reached"_s);
        QVERIFY(sheet->findChild<QPushButton *>(u"schedAdd"_s)->isEnabled());
        QCOMPARE(requests(GET, kSchedules).size(), 1);
    }

    void deleting_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    void deleting()
    {
        QFETCH(bool, confirm);
        // Schedule 4 belongs to the first card, whose delete button is clicked below.
        server->onJson(DELETE, kSchedules + u"/4"_s, test::envelope(Json()));
        QVERIFY(open(schedules()));
        QTRY_COMPARE(shownChildren<QToolButton>(sheet, u"scheduleDelete"_s).size(), 2);
        shownChildren<QToolButton>(sheet, u"scheduleDelete"_s).front()->click();
        QPushButton *yes = nullptr;
        // The assignment is intended: the lookup is repeated until the dialog's button exists.
        QTRY_VERIFY(yes = window->findChild<QPushButton *>(u"appDialogConfirm"_s));
        QLabel *title = nullptr;
        QLabel *message = nullptr;
        QVERIFY((title = window->findChild<QLabel *>(u"appDialogTitle"_s)) && (message = window->findChild<QLabel *>(u"appDialogMessage"_s)));
        QCOMPARE(title->text(), i18n::tr("common.delete"));
        QCOMPARE(message->text(), i18n::tr("a2.deleteSchedule"));
        const QColor danger = app_dialog::styleFor(ConfirmType::danger).confirm;
        QVERIFY(yes->styleSheet().contains(theme::css(danger)));
        QPushButton *answer = nullptr;
        QVERIFY(answer = window->findChild<QPushButton *>(confirm ? u"appDialogConfirm"_s : u"appDialogCancel"_s));
        answer->click();
        // Without this wait the cancelled row could pass simply because nothing had been sent yet.
        QTRY_VERIFY(!route());   // the answer has been acted on
        if (confirm)
            QTRY_COMPARE(requests(GET, kSchedules).size(), 2);
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(DELETE, kSchedules + u"/4"_s).size(), confirm ? 1 : 0);
    }

    void firstLoadFails()
    {
        // open() is not used, since it would script a list that loads. The users reply still
        // succeeds, so one failed request can be told apart from the other.
        server->onJson(GET, kUsers, test::envelope(users()));
        server->on(GET, kSchedules, test::ScriptedReply::json(test::failure("Report is locked"), 423));
        QVERIFY(showWindow(QSize(700, 900)));
        sheet = place(new ReportSchedulesSheet(12));
        QTRY_VERIFY(test::shownChild<QLabel>(sheet, u"schedErrorText"_s));
        QCOMPARE(test::shownChild<QLabel>(sheet, u"schedErrorText"_s)->text(), u"Report is locked"_s);
        QVERIFY(!test::shownChild<QWidget>(sheet, u"schedSpinner"_s));
        // The form below still works.
        QTRY_COMPARE(shownChildren<QCheckBox>(sheet, u"schedRecipient"_s).size(), 3);
        // Replaces the failing reply before the retry, so the same request now brings two
        // schedules and the error text has to go.
        server->onJson(GET, kSchedules, test::envelope(schedules()));
        QPushButton *retry = nullptr;
        QVERIFY(retry = test::shownChild<QPushButton>(sheet, u"schedRetry"_s));
        retry->click();
        QTRY_COMPARE(cardTexts("scheduleSummary").size(), 2);
        QVERIFY(!test::shownChild<QLabel>(sheet, u"schedErrorText"_s));
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included below, after
// the class.
KELO_TEST_MAIN(TestReportsSchedules)
#include "test_reports_schedules.moc"

// The task form: the create and edit bodies, times read with a zone, the
// assignee kept when it is not offered, picking and clearing the two times,
// the title check, failures and the busy guard.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "task_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/tasks/task_form.h"
#include "theme.h"
#include "ui/chips.h"
#include "ui/modal_route.h"
#include "ui/snack_bar.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>

using namespace Qt::Literals::StringLiterals;
using namespace test::verbs;
using namespace test::tasks;

namespace {

using test::dumped;

// A task as the list reads it.
TaskItem stored(const char *json) { return TaskItem::fromServer(test::j(json)); }

} // namespace

// Drives the form through its widgets and checks the request that reaches the server. A test opens
// the form with openForm(), which returns a task still waiting for the answer, works the fields,
// presses Save or Cancel, and then awaits that task: true after a save, false after a cancel. The
// client and the sign-in are shared by the whole class, while init() gives each test new routes,
// an empty request log and its own window.
class TestTaskForm : public QObject, test::ScreenFixture
{
    Q_OBJECT

    QWidget *form() const { return window->findChild<QWidget *>(u"taskForm"_s); }
    // Looks inside the form only, so a widget of a picker standing over it is never found here;
    // inPicker() is for those.
    template <typename W = QWidget>
    W *find(const QString &name) const { return test::childOf<W>(form(), name); }
    // A widget of the picker standing over the form.
    template <typename W>
    W *inPicker(const QString &name) const
    {
        // The form stands in a modal route of its own, so that route is passed over, as are hidden
        // ones, which may still exist after closing. The result is null when no picker has the
        // widget, and pick() uses this to wait until a picker has gone.
        for (ModalRoute *route : window->findChildren<ModalRoute *>()) {
            if (route->isVisible() && !route->findChild<QWidget *>(u"taskForm"_s)) {
                if (W *w = route->findChild<W *>(name))
                    return w;
            }
        }
        return nullptr;
    }

    // Not a coroutine itself: it starts the form, waits until it is visible and hands the
    // unfinished task on. The caller must keep the task and await it after closing the form.
    // QVERIFY cannot be used here because it returns without a value, so a form that does not open
    // gives a warning.
    QCoro::Task<bool> openForm(std::optional<TaskItem> task = std::nullopt)
    {
        auto opened = task_form::open(window.get(), std::move(task));
        if (!QTest::qWaitFor([this] { return form() && form()->isVisible(); }))
            qWarning("the form did not open");
        return opened;
    }

    // Chooses by the text the user sees, not by position, so the tests do not depend on the order
    // of the entries.
    void choose(const QString &name, const QString &itemText) { chooseText(find<QComboBox>(name), itemText); }
    void typeTitle(const QString &text) { typeInto(find<QLineEdit>(u"taskTitle"_s), text); }
    void click(const QString &name) { clickOn(find<QPushButton>(name)); }

    // Opens the picker of a date field and answers it: a day or a cancel, then
    // a time or a cancel.
    void pick(const QString &field, QDate day, QTime time)
    {
        // The widgets of a date field share its name as a prefix: taskDueDate has taskDueDateBox
        // to open the picker and taskDueDateClear to empty it.
        click(field + u"Box"_s);
        QTRY_VERIFY(inPicker<QCalendarWidget>(u"datePickerCalendar"_s));
        // An invalid day stands for cancelling the date picker. No time picker follows, so the
        // helper ends here and the given time is not used.
        if (!day.isValid()) {
            QTest::mouseClick(inPicker<QPushButton>(u"pickerCancel"_s), Qt::LeftButton);
            QTRY_VERIFY(!inPicker<QCalendarWidget>(u"datePickerCalendar"_s));
            return;
        }
        inPicker<QCalendarWidget>(u"datePickerCalendar"_s)->setSelectedDate(day);
        QTest::mouseClick(inPicker<QPushButton>(u"pickerOk"_s), Qt::LeftButton);
        QTRY_VERIFY(inPicker<QTimeEdit>(u"timePickerEdit"_s));
        // An invalid time cancels only the second picker. The day has been accepted by then, so
        // the field still gets a value, and the wait for the Clear button below holds in both
        // cases.
        if (time.isValid()) {
            inPicker<QTimeEdit>(u"timePickerEdit"_s)->setTime(time);
            QTest::mouseClick(inPicker<QPushButton>(u"pickerOk"_s), Qt::LeftButton);
        } else {
            QTest::mouseClick(inPicker<QPushButton>(u"pickerCancel"_s), Qt::LeftButton);
        }
        QTRY_VERIFY(!inPicker<QTimeEdit>(u"timePickerEdit"_s));
        // The value has arrived.
        QTRY_VERIFY(find<QPushButton>(field + u"Clear"_s) && find<QPushButton>(field + u"Clear"_s)->isVisible());
    }


private Q_SLOTS:
    // Runs once for the class. The time zone comes first, before other code works with local
    // times.
    void initTestCase()
    {
        // Four hours east of UTC, so a time read with a zone differs from its local form.
        qputenv("TZ", "AMT-4");
        // In this notation the sign is reversed, so "AMT-4" lies four hours ahead of UTC. The
        // check stops the run early if the setting was not taken up, as the expected times below
        // would then be wrong.
        QCOMPARE(QDateTime(QDate(2025, 3, 5), QTime(12, 0)).offsetFromUtc(), 4 * 3600);
        theme::applyToApp(theme::buildAppThemeNamed(u"light"_s));
        startClient();
        // The company's users are given at sign-in and fill the assignee list. Ids 8 and 9 are
        // among them, 99 is not.
        QVERIFY(signIn(u"manager"_s, {u"tasks.view"_s, u"tasks.create"_s}, companyUsers()));
    }

    void init()
    {
        // The client outlives each test, so the routes and requests of the previous one are
        // removed here. Otherwise the failure test's replies would carry over, and the checks for
        // an empty request log would see old entries.
        server->clearRoutes();
        forgetRequests();
        server->onJson(POST, kTasks, test::envelope(test::j(R"({"id": 50})")));
        server->onJson(PUT, kTask42, test::envelope(test::j(R"({"id": 42})")));
        // The window has to be active, because a test checks that the title has the keyboard
        // focus.
        QVERIFY(showWindow(QSize(1000, 900), test::Shown::active));
    }

    void cleanup()
    {
        // The window goes first and the pending events after it, so that deferred deletions are
        // done before the next test opens its own.
        window.reset();
        test::drainEvents();
    }

    void createSendsTheBody_data()
    {
        // A new task without a due date sends no due_date key at all, while an empty reminder is
        // sent as null. The notification flags are sent as 1 and 0, not as true and false.
        QTest::addColumn<bool>("fill");
        QTest::addColumn<QString>("expected");
        QTest::newRow("only a title") << false
            << dumped(test::j(R"({"title": "Call Aram", "description": null, "priority": "medium",
                "status": "pending", "related_entity_type": null, "assigned_to": null, "reminder_at": null,
                "notify_bell": 1, "notify_sms": 1, "notify_email": 1})"));
        QTest::newRow("every choice made") << true
            << dumped(test::j(R"({"title": "Call Aram", "description": "Bring the samples", "priority": "high",
                "status": "in_progress", "related_entity_type": "lead", "assigned_to": 9, "reminder_at": null,
                "notify_bell": 1, "notify_sms": 0, "notify_email": 1})"));
    }

    void createSendsTheBody()
    {
        // One body serves both rows. The first changes nothing but the title, so it shows the
        // form's defaults; the second makes a choice in each field except the two times.
        QFETCH(bool, fill);
        QFETCH(QString, expected);
        auto saved = openForm();
        QTRY_VERIFY(form() && form()->isVisible());
        QCOMPARE(find<QLabel>(u"taskFormHeading"_s)->text(), i18n::tr(u"tasks.new"_s));
        QCOMPARE(find<QPushButton>(u"taskSave"_s)->text(), i18n::tr(u"tasks.create"_s));
        QTRY_COMPARE(QApplication::focusWidget(), find<QLineEdit>(u"taskTitle"_s));
        QCOMPARE(find<QComboBox>(u"taskAssignee"_s)->currentText(), i18n::tr(u"tasks.selectUser"_s));
        for (const QString &chip : {u"taskNotifyBell"_s, u"taskNotifySms"_s, u"taskNotifyEmail"_s})
            QVERIFY(find<Chip>(chip)->isChecked());

        // The spaces around the title and the description are typed on purpose: the expected
        // bodies hold both texts trimmed.
        typeTitle(u"  Call Aram  "_s);
        if (fill) {
            QTest::keyClicks(find<QPlainTextEdit>(u"taskDescription"_s), u"  Bring the samples "_s);
            choose(u"taskPriority"_s, i18n::tr(u"priority.high"_s));
            choose(u"taskStatus"_s, i18n::tr(u"status.in_progress"_s));
            choose(u"taskAssignee"_s, u"cid@shop.am"_s);   // no name: the e-mail
            choose(u"taskRelated"_s, i18n::tr(u"tasks.related.lead"_s));
            // The three chips start out checked, so one click turns SMS off and its flag becomes
            // 0.
            QTest::mouseClick(find<Chip>(u"taskNotifySms"_s), Qt::LeftButton);
        }
        click(u"taskSave"_s);
        // The task ends once the save has been answered and the form has closed, so the request
        // can be read without further waiting.
        test::expectValue(test::await(std::move(saved)), true);
        QCOMPARE(dumped(lastBody(POST, kTasks)), expected);
        QVERIFY(server->requestsTo(PUT, kTask42).isEmpty());
    }

    void editSendsThePut_data()
    {
        // Each row gives a stored task, the assignee shown for it and the body expected when it is
        // saved untouched. In the first row, user 99 and the status "rejected" are not offered by
        // the form and yet must be sent back unchanged, or opening and saving a task would alter
        // it. A description of blanks becomes null.
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("assigneeShown");
        QTest::addColumn<QString>("expected");
        // 08:30 UTC is 12:30 here; 10:00 at +04:00 is 10:00 here.
        QTest::newRow("zoned times, unlisted assignee, SMS off, status outside the list")
            << uR"({"id": 42, "title": "Fix the sofa", "description": "  ", "priority": "urgent",
                    "status": "rejected", "due_date": "2025-03-05T08:30:00Z", "assigned_to": 99,
                    "related_entity_type": "deal", "reminder_at": "2025-03-04T10:00:00+04:00",
                    "notify_bell": 1, "notify_sms": 0, "notify_email": null})"_s
            << i18n::tr(u"tasks.selectUser"_s)
            << dumped(test::j(R"({"title": "Fix the sofa", "description": null, "priority": "urgent",
                "status": "rejected", "related_entity_type": "deal", "assigned_to": 99,
                "due_date": "2025-03-05 12:30:00", "reminder_at": "2025-03-04 10:00:00",
                "notify_bell": 1, "notify_sms": 0, "notify_email": 1})"));
        // Missing values get their defaults: priority medium, status pending, bell and e-mail on.
        // A flag of 2 counts as on and is sent as 1. A time without a zone is taken as local, so
        // 09:15 stays 09:15.
        QTest::newRow("local due date, no reminder, flags missing or 2")
            << uR"({"id": 42, "title": "Fix the sofa", "description": "Leg", "due_date": "2025-03-05 09:15:00",
                    "assigned_to": 8, "notify_sms": 2})"_s
            << u"Bob Cho"_s
            << dumped(test::j(R"({"title": "Fix the sofa", "description": "Leg", "priority": "medium",
                "status": "pending", "related_entity_type": null, "assigned_to": 8,
                "due_date": "2025-03-05 09:15:00", "reminder_at": null,
                "notify_bell": 1, "notify_sms": 1, "notify_email": 1})"));
        // A task that never had a due date gets no due_date key. This differs from clearedTimes(),
        // where removing a date sends null. The bell's 0 shows that a flag which is off is not
        // mistaken for a missing one.
        QTest::newRow("no due date: no key")
            << uR"({"id": 42, "title": "Fix the sofa", "notify_bell": 0})"_s
            << i18n::tr(u"tasks.selectUser"_s)
            << dumped(test::j(R"({"title": "Fix the sofa", "description": null, "priority": "medium",
                "status": "pending", "related_entity_type": null, "assigned_to": null, "reminder_at": null,
                "notify_bell": 0, "notify_sms": 1, "notify_email": 1})"));
    }

    void editSendsThePut()
    {
        QFETCH(QString, task);
        QFETCH(QString, assigneeShown);
        QFETCH(QString, expected);
        auto saved = openForm(stored(task.toUtf8().constData()));
        QTRY_VERIFY(form() && form()->isVisible());
        QCOMPARE(find<QLabel>(u"taskFormHeading"_s)->text(), i18n::tr(u"tasks.editTitle"_s));
        QCOMPARE(find<QPushButton>(u"taskSave"_s)->text(), i18n::tr(u"common.saveChanges"_s));
        QCOMPARE(find<QLineEdit>(u"taskTitle"_s)->text(), u"Fix the sofa"_s);
        QCOMPARE(find<QComboBox>(u"taskAssignee"_s)->currentText(), assigneeShown);
        // Nothing is edited before saving, so a difference between the task and the body comes
        // from reading or writing it.
        click(u"taskSave"_s);
        test::expectValue(test::await(std::move(saved)), true);
        QCOMPARE(dumped(lastBody(PUT, kTask42)), expected);
        QVERIFY(server->requestsTo(POST, kTasks).isEmpty());
    }

    void timesArePicked_data()
    {
        QTest::addColumn<QDate>("day");      // invalid: the date picker is cancelled
        QTest::addColumn<QTime>("time");     // invalid: the time picker is cancelled
        QTest::addColumn<QString>("sent");   // the due_date sent; empty: no key
        // The seconds are sent as 00. Cancelling the time after choosing a day keeps the day at
        // midnight, while cancelling the day leaves the field empty and the key out.
        QTest::newRow("a day and a time") << QDate(2026, 6, 10) << QTime(14, 45) << u"2026-06-10 14:45:00"_s;
        QTest::newRow("time picker cancelled: midnight") << QDate(2026, 6, 10) << QTime() << u"2026-06-10 00:00:00"_s;
        QTest::newRow("date picker cancelled: nothing") << QDate() << QTime() << QString();
    }

    void timesArePicked()
    {
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        QFETCH(QString, sent);
        auto saved = openForm();
        QTRY_VERIFY(form() && form()->isVisible());
        typeTitle(u"Count the chairs"_s);
        pick(u"taskDueDate"_s, day, time);
        click(u"taskSave"_s);
        test::expectValue(test::await(std::move(saved)), true);
        const Json body = lastBody(POST, kTasks);
        // The presence of the key is checked apart from its value, since a null due_date would
        // mean something else than a missing one.
        QCOMPARE(body.contains("due_date"), !sent.isEmpty());
        if (!sent.isEmpty())
            QCOMPARE(models::asString(body["due_date"]), sent);
    }

    // An empty field proposes this time tomorrow; a set one starts on its value.
    void pickerStartsWhereItShould()
    {
        auto saved = openForm(stored(R"({"id": 42, "title": "Fix", "reminder_at": "2025-02-01 16:20:00"})"));
        QTRY_VERIFY(form() && form()->isVisible());
        // Read before the picker opens, so the time it proposes is the same or slightly later.
        const QDateTime before = QDateTime::currentDateTime().addDays(1);
        click(u"taskDueDateBox"_s);
        QTRY_VERIFY(inPicker<QCalendarWidget>(u"datePickerCalendar"_s));
        auto *calendar = inPicker<QCalendarWidget>(u"datePickerCalendar"_s);
        QCOMPARE(calendar->selectedDate(), before.date());
        // The limits are checked as well, since a calendar silently moves a day outside them to
        // the nearest one allowed.
        QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2035, 1, 1));
        QTest::mouseClick(inPicker<QPushButton>(u"pickerOk"_s), Qt::LeftButton);
        QTRY_VERIFY(inPicker<QTimeEdit>(u"timePickerEdit"_s));
        const QTime proposed = inPicker<QTimeEdit>(u"timePickerEdit"_s)->time();
        // The picker works in whole minutes, so the seconds are dropped before comparing. If the
        // minute turns while the picker opens, 10:15:59 gives 10:15 here and 10:16 there, which is
        // the 60 seconds allowed.
        QVERIFY2(qAbs(proposed.secsTo(QTime(before.time().hour(), before.time().minute()))) <= 60,
                 qPrintable(proposed.toString()));
        QTest::mouseClick(inPicker<QPushButton>(u"pickerCancel"_s), Qt::LeftButton);
        QTRY_VERIFY(!inPicker<QTimeEdit>(u"timePickerEdit"_s));

        click(u"taskReminderBox"_s);
        QTRY_VERIFY(inPicker<QCalendarWidget>(u"datePickerCalendar"_s));
        QCOMPARE(inPicker<QCalendarWidget>(u"datePickerCalendar"_s)->selectedDate(), QDate(2025, 2, 1));
        QTest::mouseClick(inPicker<QPushButton>(u"pickerOk"_s), Qt::LeftButton);
        QTRY_VERIFY(inPicker<QTimeEdit>(u"timePickerEdit"_s));
        // The reminder's stored day and time both come back, so pressing OK twice leaves the value
        // as it was.
        QCOMPARE(inPicker<QTimeEdit>(u"timePickerEdit"_s)->time(), QTime(16, 20));
        QTest::mouseClick(inPicker<QPushButton>(u"pickerOk"_s), Qt::LeftButton);
        QTRY_VERIFY(!inPicker<QTimeEdit>(u"timePickerEdit"_s));
        click(u"taskCancel"_s);
        test::expectValue(test::await(std::move(saved)), false);
        // Picking times changes only the form. After Cancel nothing has been sent, neither a save
        // nor a request from the pickers.
        QVERIFY(server->requests().isEmpty());
    }

    // A cleared due date and a cleared reminder are both sent as null.
    void clearedTimes()
    {
        auto saved = openForm(stored(R"({"id": 42, "title": "Fix", "due_date": "2025-03-05 09:00:00",
                                         "reminder_at": "2025-03-05 08:00:00"})"));
        // The Clear button is visible only while its field has a value, so its disappearing
        // straight after the click shows that the value is gone.
        for (const QString &field : {u"taskDueDateClear"_s, u"taskReminderClear"_s}) {
            QVERIFY(find<QPushButton>(field)->isVisible());
            click(field);
            QVERIFY(!find<QPushButton>(field)->isVisible());
        }
        click(u"taskSave"_s);
        test::expectValue(test::await(std::move(saved)), true);
        const Json body = lastBody(PUT, kTask42);
        // A missing key would not tell the server to remove the date, so each key has to be
        // present with null.
        QVERIFY(body.contains("due_date") && body["due_date"].is_null());
        QVERIFY(body.contains("reminder_at") && body["reminder_at"].is_null());
    }

    void blankTitleIsRefused()
    {
        auto saved = openForm();
        QTRY_VERIFY(form() && form()->isVisible());
        // Blanks are used rather than an empty field, to show that the title is trimmed before it
        // is checked.
        typeTitle(u"   "_s);
        QTest::keyClicks(find<QPlainTextEdit>(u"taskDescription"_s), u"kept"_s);
        click(u"taskSave"_s);
        QTRY_COMPARE(faultShown(find(u"taskTitle"_s)), i18n::tr(u"tasks.titleRequired"_s));
        // Checked before the request log, because a request still under way would make an empty
        // log prove little.
        QVERIFY(idle());   // refused at the field: nothing asked for
        QVERIFY(server->requests().isEmpty());
        QVERIFY(form()->isVisible());
        QCOMPARE(find<QPlainTextEdit>(u"taskDescription"_s)->toPlainText(), u"kept"_s);
        // After a refusal the form can still be left in the usual way, and it then answers false.
        click(u"taskCancel"_s);
        test::expectValue(test::await(std::move(saved)), false);
    }

    // A refusal keeps the sheet open with its values; one request per press
    // while it runs; the next try closes it.
    void failureKeepsTheSheet()
    {
        // The success reply set by init() has to go first, or it could answer in place of the
        // refusal. The two replies that follow are used in order: the first POST is refused, the
        // second accepted. The delay of 200 ms leaves time to look at the form while it is busy.
        server->clearRoutes();
        server->on(POST, kTasks, test::ScriptedReply::json(test::failure("Title too long"), 400).delayed(200));
        server->onJson(POST, kTasks, test::envelope(test::j(R"({"id": 50})")));
        auto saved = openForm();
        QTRY_VERIFY(form() && form()->isVisible());
        typeTitle(u"Call Aram"_s);
        click(u"taskSave"_s);
        // Checked without waiting, so both buttons have to be disabled within the click itself. A
        // later change would leave a moment in which a second press could send the task twice.
        QVERIFY(!find<QPushButton>(u"taskSave"_s)->isEnabled());
        QVERIFY(!find<QPushButton>(u"taskCancel"_s)->isEnabled());
        // Pressed while the first request is running. The count of 1 below shows that it sent
        // nothing.
        click(u"taskSave"_s);
        QTRY_VERIFY(SnackBar::current(window.get()));
        QCOMPARE(SnackBar::current(window.get())->message(), u"Title too long"_s);
        QCOMPARE(server->requestsTo(POST, kTasks).size(), 1);
        QVERIFY(form()->isVisible());
        // The form has to be usable again after the refusal, with the title as typed, so that the
        // user can correct it and try once more.
        QVERIFY(find<QPushButton>(u"taskSave"_s)->isEnabled());
        QCOMPARE(find<QLineEdit>(u"taskTitle"_s)->text(), u"Call Aram"_s);
        click(u"taskSave"_s);
        test::expectValue(test::await(std::move(saved)), true);
        // One refused request and one accepted; the press made in between added none.
        QCOMPARE(server->requestsTo(POST, kTasks).size(), 2);
    }
};

// Supplies the main function of this test program. The moc output is included after it because the
// class is declared in this source file.
KELO_TEST_MAIN(TestTaskForm)
#include "test_task_form.moc"

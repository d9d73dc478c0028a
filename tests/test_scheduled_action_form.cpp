// The customer task form: the create and update bodies it sends, its checks,
// the schedule picking, the worker chips and a refused save.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/customers/scheduled_action_form.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/chips.h"
#include "ui/modal_route.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

// Creating posts to this path and updating puts to it with the task id appended. The stubs in
// init() and the checks share it.
const QString kCommunications = u"/api/v1/customer-interactions/communications"_s;

// Users 3, 9 and 17 of the company; 3 has no name.
Json companyUsers()
{
    Json data = Json::object();
    // The first name of user 3 is one blank, not an empty string, so the form has to trim a name
    // before deciding that there is none and showing the e-mail.
    data["users"] = test::j(R"([{"id": 3, "email": "aram@shop.am", "first_name": " ", "last_name": ""},
                                {"id": 9, "email": "gor@shop.am", "first_name": "Gor", "last_name": "Sahakyan"},
                                {"id": 17, "email": "lilit@shop.am", "first_name": "Lilit", "last_name": ""}])");
    return data;
}

// Task 77, stored with the workers 5 and 2 (5 is no longer a company user).
ScheduledAction storedTask()
{
    // The worker ids arrive as a string that itself holds JSON, "[5, 2]", not as an array, and the
    // notify flag is a number. The Z makes the time UTC, while the form shows and sends local
    // time.
    return ScheduledAction::fromJson(test::j(R"({"id": 77, "channel": "viber", "message_title": "Call Ani",
        "message_body": "About the sofa", "status": "in_progress", "scheduled_at": "2025-03-14T09:05:00Z",
        "notify_all_workers": 0, "notify_worker_ids": "[5, 2]"})"));
}

} // namespace

// Each test opens the sheet with openForm(), works its controls through field(), chip() and
// pick(), calls save() and then reads what reached the fake server. The open sheet is a running
// coroutine held in opened; it finishes when the sheet closes, so either the test or cleanup() has
// to await it, and not both.
class TestScheduledActionForm : public QObject, test::ScreenFixture
{
    Q_OBJECT
    std::optional<QCoro::Task<bool>> opened;

    // Looked up afresh each time and null once the sheet has gone, so it also tells whether the
    // form is still open.
    ScheduledActionFormSheet *form() const { return window->findChild<ScheduledActionFormSheet *>(); }
    // Null means either that the form is closed or that it has no such control. Tests use the
    // second meaning to check that a control is not offered, which is sound only after openForm()
    // has succeeded.
    template <typename W>
    W *field(const QString &name) const
    {
        ScheduledActionFormSheet *sheet = form();
        return sheet ? sheet->findChild<W *>(name) : nullptr;
    }
    // Chips are named after the user id. An id that is not among the company users has no chip, so
    // this gives null for the stored worker 5.
    Chip *chip(qint64 id) const { return field<Chip>(u"worker_"_s + QString::number(id)); }

    // Reports failure as a bool instead of using QVERIFY inside, so that a wrapping QVERIFY in the
    // test stops the test itself.
    [[nodiscard]] bool openForm(std::optional<ScheduledAction> item, std::optional<PickedContact> preset)
    {
        if (!showWindow(QSize(1000, 900)))
            return false;
        // The task is kept because its result arrives only when the sheet closes; createBody()
        // reads it after the save.
        opened.emplace(scheduled_action_form::open(window.get(), std::move(item), std::move(preset)));
        return QTest::qWaitFor([this] { return form() && form()->isVisible(); });
    }

    // Picks a day and a time through the two pickers; none cancels that picker.
    void pick(std::optional<QDate> day, std::optional<QTime> time, QDate *shownDay = nullptr,
              QTime *shownTime = nullptr)
    {
        // If the day is none, the time argument is not looked at, because cancelling the date
        // picker ends the whole pick.
        auto *schedule = field<QPushButton>(u"actionSchedule"_s);
        QVERIFY(schedule);
        schedule->click();
        QCalendarWidget *calendar = nullptr;
        // The lambda also sets calendar, which stays null until the picker exists. Existing is not
        // enough: it must be visible before it is used.
        QVERIFY(QTest::qWaitFor([&] {
            return (calendar = window->findChild<QCalendarWidget *>(u"datePickerCalendar"_s)) && calendar->isVisible();
        }));
        // Read before the day is changed, so the caller learns what the picker proposed.
        if (shownDay)
            *shownDay = calendar->selectedDate();
        QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2035, 1, 1));
        // The buttons are searched within this picker's own route, because the date and the time
        // picker use the same button names.
        ModalRoute *dateRoute = ModalRoute::of(calendar);
        QVERIFY(dateRoute && dateRoute->findChild<QPushButton *>(u"pickerCancel"_s)
                && dateRoute->findChild<QPushButton *>(u"pickerOk"_s));
        if (!day) {
            dateRoute->findChild<QPushButton *>(u"pickerCancel"_s)->click();
            // Waits until the picker is gone; otherwise a following pick() could find the old
            // calendar by its name.
            QTRY_VERIFY(!window->findChild<QCalendarWidget *>(u"datePickerCalendar"_s));
            return;
        }
        calendar->setSelectedDate(*day);
        // Accepting the day opens the time picker, which is waited for in the same way.
        dateRoute->findChild<QPushButton *>(u"pickerOk"_s)->click();
        QTimeEdit *edit = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            return (edit = window->findChild<QTimeEdit *>(u"timePickerEdit"_s)) && edit->isVisible();
        }));
        if (shownTime)
            *shownTime = edit->time();
        ModalRoute *timeRoute = ModalRoute::of(edit);
        QVERIFY(timeRoute && timeRoute->findChild<QPushButton *>(time ? u"pickerOk"_s : u"pickerCancel"_s));
        if (time)
            edit->setTime(*time);
        timeRoute->findChild<QPushButton *>(time ? u"pickerOk"_s : u"pickerCancel"_s)->click();
        // The choice is complete only when the second picker has closed, so the caller can read
        // the button text or save straight away.
        QTRY_VERIFY(!window->findChild<QTimeEdit *>(u"timePickerEdit"_s));
    }

    // Returns right after the click. The request goes out through the event loop, so callers poll
    // the server or the fault text afterwards.
    void save()
    {
        auto *button = field<QPushButton>(u"actionSave"_s);
        QVERIFY(button);
        button->click();
    }


private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }

    void init()
    {
        startClient();
        // Signs in with the rights to create and to edit tasks. The company users go along as
        // sign-in data, and the worker chips are made from them.
        QVERIFY(signIn(u"manager"_s, {u"customer_tasks.create"_s, u"customer_tasks.edit"_s}, companyUsers()));
        // Fails early if the users did not load; otherwise the tests would stumble over missing
        // chips.
        QCOMPARE(state->bootstrap()->users.size(), 3);
        server->onJson(POST, kCommunications, test::envelope(test::j(R"({"id": 101})")));
        server->onJson(PUT, kCommunications + u"/77"_s, test::envelope(test::j("{}")));
        // Drops the requests made while signing in, so that later counts cover the form alone.
        forgetRequests();
    }

    void cleanup()
    {
        // The window is tested before form(), which dereferences it. Rejecting the sheet lets the
        // waiting coroutine finish; without that the await below would have nothing to end it.
        if (opened && window && form())
            ModalRoute::of(form())->reject();
        // The task must end before endClient() runs, because the form works with the client taken
        // down there.
        if (opened)
            test::await(std::move(*opened));
        opened.reset();
        endClient();
    }

    void createBody_data()
    {
        QTest::addColumn<bool>("notifyOff");
        QTest::addColumn<QList<qint64>>("chips");
        QTest::addColumn<bool>("backOn");
        QTest::addColumn<QByteArray>("notifyPart");
        // With everyone notified, the key for the worker ids is left out of a create body
        // altogether. The update body differs and sends null.
        QTest::newRow("everyone notified") << false << QList<qint64>{} << false << QByteArray(R"("notify_all_workers": 1)");
        QTest::newRow("off, nobody chosen") << true << QList<qint64>{} << false << QByteArray(R"("notify_all_workers": 0)");
        // The ids keep the order of the clicks, 17 before 3, and are not sorted. They are sent as
        // a string holding JSON.
        QTest::newRow("off, chosen 17 then 3")
            << true << QList<qint64>{17, 3} << false
            << QByteArray(R"("notify_all_workers": 0, "notify_worker_ids": "[17, 3]")");
        // The second click on 9 takes it out again, which leaves 17 alone.
        QTest::newRow("chosen, then one deselected")
            << true << QList<qint64>{9, 17, 9} << false
            << QByteArray(R"("notify_all_workers": 0, "notify_worker_ids": "[17]")");
        // Worker 9 is still chosen when everyone is switched on again, but must not be sent.
        QTest::newRow("chosen, then everyone again") << true << QList<qint64>{9} << true
                                                     << QByteArray(R"("notify_all_workers": 1)");
    }

    void createBody()
    {
        QFETCH(bool, notifyOff);
        QFETCH(QList<qint64>, chips);
        QFETCH(bool, backOn);
        QFETCH(QByteArray, notifyPart);
        QVERIFY(openForm(std::nullopt, PickedContact{42, u"Ani Hakobyan"_s}));
        QCOMPARE(field<QPushButton>(u"actionCustomer"_s)->text(), u"Ani Hakobyan"_s);
        // A new task has no status to choose; the control exists only when editing.
        QVERIFY(!field<QComboBox>(u"actionStatus"_s));
        // The title gets the focus through the event loop after the sheet is shown, hence the
        // polling before anything is typed.
        QTRY_COMPARE(QApplication::focusWidget(), field<QLineEdit>(u"actionTitle"_s));
        // Typed with blanks at both ends, while the expected body has the title without them.
        QTest::keyClicks(field<QLineEdit>(u"actionTitle"_s), u"  Call about the sofa  "_s);
        QComboBox *channel = field<QComboBox>(u"actionChannel"_s);
        QCOMPARE(channel->count(), 11);
        QCOMPARE(channel->currentData().toString(), u"phone"_s);
        channel->setCurrentIndex(channel->findData(u"whatsapp"_s));
        // setCurrentIndex() does not emit activated(), which Qt sends only for a choice made by
        // the user, so the test emits it to stand for one.
        Q_EMIT channel->activated(channel->currentIndex());
        pick(QDate(2025, 3, 14), QTime(9, 5));

        QWidget *workers = field<QWidget>(u"notifyWorkers"_s);
        QVERIFY(!workers->isVisible());
        if (notifyOff)
            field<QCheckBox>(u"notifyAll"_s)->click();
        QCOMPARE(workers->isVisible(), notifyOff);
        QCOMPARE(chip(3)->text(), u"aram@shop.am"_s);   // no name: the e-mail
        QCOMPARE(chip(9)->text(), u"Gor Sahakyan"_s);
        for (qint64 id : chips)
            chip(id)->click();
        if (backOn)
            field<QCheckBox>(u"notifyAll"_s)->click();
        save();

        QTRY_COMPARE(server->requestsTo(POST, kCommunications).size(), 1);
        const Json body = *server->requestsTo(POST, kCommunications).front().json;
        // The time goes out as picked, as local wall time with seconds 00 and no zone. The
        // untouched text is sent as an empty string, not left out.
        const Json expected = test::j(R"({"contact_id": 42, "action_type": "scheduled_action", "channel": "whatsapp",
            "message_title": "Call about the sofa", "message_content": "", "scheduled_at": "2025-03-14 09:05:00", )"
                                      + notifyPart + "}");
        // Both sides are compared as text, so a missing or extra key, or a true in place of 1,
        // shows up directly in the failure message.
        QCOMPARE(QString::fromStdString(body.dump()), QString::fromStdString(expected.dump()));
        const auto result = test::await(std::move(*opened));
        // The task has been moved from and awaited. Clearing it keeps cleanup() from awaiting it a
        // second time.
        opened.reset();
        QVERIFY(result.ok());
        QVERIFY(*result.value);   // closed with true after the save
    }

    void updateBody_data()
    {
        QTest::addColumn<QList<qint64>>("chips");
        QTest::addColumn<bool>("allOn");
        QTest::addColumn<QByteArray>("ids");
        QTest::addColumn<int>("notifyAll");
        // The stored ids come first and the new one is appended. Neither 5 nor 2 has a chip, so
        // the form must carry them along unseen instead of rebuilding the list from the checked
        // chips.
        QTest::newRow("stored ids kept, 9 added") << QList<qint64>{9} << false << QByteArray(R"("[5, 2, 9]")") << 0;
        QTest::newRow("stored ids untouched") << QList<qint64>{} << false << QByteArray(R"("[5, 2]")") << 0;
        // An update names the key with null, so the stored list is cleared; leaving the key out
        // would not tell the server so.
        QTest::newRow("everyone: ids null") << QList<qint64>{9} << true << QByteArray("null") << 1;
    }

    void updateBody()
    {
        QFETCH(QList<qint64>, chips);
        QFETCH(bool, allOn);
        QFETCH(QByteArray, ids);
        QFETCH(int, notifyAll);
        // A preset customer beside a task is ignored: an edit never changes the customer.
        QVERIFY(openForm(storedTask(), PickedContact{42, u"Ani"_s}));
        QVERIFY(!field<QPushButton>(u"actionCustomer"_s));
        QCOMPARE(field<QPushButton>(u"actionSave"_s)->text(), u"Save changes"_s);
        QCOMPARE(field<QLineEdit>(u"actionTitle"_s)->text(), u"Call Ani"_s);
        QCOMPARE(field<QPlainTextEdit>(u"actionBody"_s)->toPlainText(), u"About the sofa"_s);
        QVERIFY(!field<QCheckBox>(u"notifyAll"_s)->isChecked());
        QVERIFY(field<QWidget>(u"notifyWorkers"_s)->isVisible());
        QVERIFY(!chip(9)->isChecked());
        QComboBox *channel = field<QComboBox>(u"actionChannel"_s);
        QCOMPARE(channel->currentData().toString(), u"viber"_s);   // kept though not offered
        QComboBox *status = field<QComboBox>(u"actionStatus"_s);
        QCOMPARE(status->currentData().toString(), u"in_progress"_s);
        status->setCurrentIndex(status->findData(u"completed"_s));
        Q_EMIT status->activated(status->currentIndex());
        // Blanks alone count as no text, so the expected body has an empty string that replaces
        // the stored text.
        field<QPlainTextEdit>(u"actionBody"_s)->setPlainText(u"  "_s);
        for (qint64 id : chips)
            chip(id)->click();
        if (allOn)
            field<QCheckBox>(u"notifyAll"_s)->click();
        save();

        QTRY_COMPARE(server->requestsTo(PUT, kCommunications + u"/77"_s).size(), 1);
        const Json body = *server->requestsTo(PUT, kCommunications + u"/77"_s).front().json;
        // The stored time is UTC but is sent back as local wall time, even though it was not
        // touched. The expected value is worked out at run time since this test sets no zone: one
        // hour east of UTC, 09:05 becomes 10:05.
        const QString local = QDateTime(QDate(2025, 3, 14), QTime(9, 5), Qt::UTC).toLocalTime()
                                  .toString(u"yyyy-MM-dd HH:mm:00"_s);
        const Json expected = test::j(QByteArray(R"({"message_title": "Call Ani", "channel": "viber", "status": "completed",
            "message_body": "", "scheduled_at": ")") + local.toUtf8() + "\", \"notify_all_workers\": "
                                      + QByteArray::number(notifyAll) + ", \"notify_worker_ids\": " + ids + "}");
        // The expected body holds no contact id, so the preset customer 42 must not leak into an
        // update.
        QCOMPARE(QString::fromStdString(body.dump()), QString::fromStdString(expected.dump()));
        QVERIFY(server->requestsTo(POST, kCommunications).isEmpty());
    }

    // Switching to everyone and back only hides the chips; the choice of 17 has to survive and no
    // other chip may become checked.
    void notifySwitchKeepsTheChosenWorkers()
    {
        QVERIFY(openForm(std::nullopt, PickedContact{42, u"Ani"_s}));
        field<QCheckBox>(u"notifyAll"_s)->click();
        chip(17)->click();
        field<QCheckBox>(u"notifyAll"_s)->click();
        QVERIFY(!field<QWidget>(u"notifyWorkers"_s)->isVisible());
        field<QCheckBox>(u"notifyAll"_s)->click();
        QVERIFY(chip(17)->isChecked());
        QVERIFY(!chip(9)->isChecked());
    }

    void checksInOrder_data()
    {
        QTest::addColumn<bool>("customer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("scheduled");
        QTest::addColumn<QString>("fault");     // the control that shows the first fault
        QTest::addColumn<QString>("message");
        // All three inputs are missing, and the customer's message has to be the one shown, so
        // that check comes first.
        QTest::newRow("nothing given: the customer first") << false << u"   "_s << false << u"actionCustomer"_s
                                                           << u"Select customer"_s;
        QTest::newRow("blank title") << true << u"   "_s << true << u"actionTitle"_s << u"Title is required"_s;
        QTest::newRow("no date") << true << u"Call"_s << false << u"actionSchedule"_s
                                 << u"Choose the scheduled date"_s;
    }

    void checksInOrder()
    {
        QFETCH(bool, customer);
        QFETCH(QString, title);
        QFETCH(bool, scheduled);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QVERIFY(openForm(std::nullopt, customer ? std::optional(PickedContact{42, u"Ani"_s}) : std::nullopt));
        // The star marks a required field. It belongs to the button text only and is not part of
        // the fault message.
        if (!customer)
            QCOMPARE(field<QPushButton>(u"actionCustomer"_s)->text(), u"Select customer *"_s);
        field<QLineEdit>(u"actionTitle"_s)->setText(title);
        if (scheduled)
            pick(QDate(2025, 6, 2), QTime(15, 30));
        save();
        QTRY_COMPARE(faultShown(field<QWidget>(fault)), message);
        QCOMPARE(asked(POST, kCommunications), 0);
        QVERIFY(server->requestsTo(POST, kCommunications).isEmpty());
        // A refused check must leave the button usable, so the user can correct the input and save
        // again.
        QVERIFY(field<QPushButton>(u"actionSave"_s)->isEnabled());
    }

    void schedulePicking()
    {
        QVERIFY(openForm(std::nullopt, PickedContact{42, u"Ani"_s}));
        QPushButton *button = field<QPushButton>(u"actionSchedule"_s);
        QCOMPARE(button->text(), u"Scheduled date *"_s);
        QDate day;
        QTime time;
        pick(QDate(2026, 1, 20), std::nullopt, &day, &time);   // the time picker cancelled
        // With nothing chosen yet, the pickers propose the current day and 10:00.
        QCOMPARE(day, QDate::currentDate());
        QCOMPARE(time, QTime(10, 0));
        QCOMPARE(button->text(), u"Scheduled date *"_s);   // none stays none
        // Cancelling in the date picker is the other way out, and it must leave the schedule empty
        // as well.
        pick(std::nullopt, std::nullopt);
        QCOMPARE(button->text(), u"Scheduled date *"_s);

        pick(QDate(2026, 1, 20), QTime(8, 45));
        const QDateTime chosen(QDate(2026, 1, 20), QTime(8, 45));
        QCOMPARE(button->text(), i18n::fmtShortDateTime(chosen));
        // The proposals are now those of 20 January at 08:45, not the current day and 10:00 seen
        // above.
        pick(QDate(2026, 2, 1), QTime(9, 0), &day, &time);   // the next pick starts from the chosen time
        QCOMPARE(day, QDate(2026, 1, 20));
        QCOMPARE(time, QTime(8, 45));
    }

    void editProposesItsOwnLocalTime()
    {
        QVERIFY(openForm(storedTask(), std::nullopt));
        const QDateTime local = QDateTime(QDate(2025, 3, 14), QTime(9, 5), Qt::UTC).toLocalTime();
        QDate day;
        QTime time;
        // The time picker is cancelled because the test is about the proposals alone; nothing is
        // saved.
        pick(QDate(2025, 3, 15), std::nullopt, &day, &time);
        QCOMPARE(day, local.date());
        QCOMPARE(time, QTime(local.time().hour(), local.time().minute()));
    }

    void replacingThePresetCustomer()
    {
        server->onJson(u"GET"_s, u"/api/v1/contacts"_s, test::envelope(test::j(R"([{"id": 8, "first_name": "Aram",
            "last_name": "Petrosyan", "contact_type": "lead"}])")));
        QVERIFY(openForm(std::nullopt, PickedContact{42, u"Ani"_s}));
        field<QPushButton>(u"actionCustomer"_s)->click();
        QWidget *row = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (row = window->findChild<QWidget *>(u"pickerRow"_s)) && row->isVisible(); }));
        // The picker must ask without a contact type, so customers and leads are both offered; the
        // contact in the reply is a lead.
        QVERIFY(!server->requestsTo(u"GET"_s, u"/api/v1/contacts"_s).front().hasQuery(u"contact_type"_s));
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_COMPARE(field<QPushButton>(u"actionCustomer"_s)->text(), u"Aram Petrosyan"_s);
        field<QLineEdit>(u"actionTitle"_s)->setText(u"Visit"_s);
        pick(QDate(2025, 3, 14), QTime(9, 5));
        save();
        QTRY_COMPARE(server->requestsTo(POST, kCommunications).size(), 1);
        // The id must change along with the name on the button: 8 from the picked row, no longer
        // the preset 42.
        QCOMPARE(server->requestsTo(POST, kCommunications).front().json->at("contact_id"), Json(8));
    }
};

KELO_TEST_MAIN(TestScheduledActionForm)
#include "test_scheduled_action_form.moc"

// The request form: the create body, and the edit of a request whose stored
// values the form does not offer.
#include "record_form_fixture.h"
#include "test_main.h"

#include "ui/elided_label.h"

#include <QApplication>
#include <QLabel>

using namespace forms_test;

// Drives the request form through its widgets and checks the JSON that a save sends. Each test
// opens the form as a task, waits until it is shown, reads or works the fields by object name,
// clicks save, lets the task end and then compares the last body the server got. The server's
// answers are scripted before the form opens, because the form asks for the statuses by itself.
class TestRequestForm : public RecordFormCase
{
    Q_OBJECT

private Q_SLOTS:
    void createSendsEveryKey()
    {
        // An empty Json opens the form for a new request; a stored record, as in the next test,
        // opens it for editing.
        auto task = open(u"request"_s, Json());
        QVERIFY(formShown(u"request"_s));
        QCOMPARE(find<ElidedLabel>(u"dialogShellTitle"_s)->text(), trk("act.newRequest"));
        QCOMPARE(find<QComboBox>(u"requestAssignee"_s)->currentText(), trk("common.unassigned"));
        QTRY_COMPARE(QApplication::focusWidget(), find<QWidget>(u"requestCustomer"_s));
        QVERIFY(pickCustomer(u"requestCustomer"_s));
        QVERIFY(!server->requestsTo(GET, kContacts).first().hasQuery(u"contact_type"_s));   // leads too
        // The blanks around the typed text are deliberate: the expected body holds it trimmed.
        QVERIFY(type(u"requestSubject"_s, u"  Ten office chairs "_s));
        QVERIFY(choose(u"requestType"_s, u"quote_request"_s));
        QVERIFY(choose(u"requestPriority"_s, u"urgent"_s));
        QVERIFY(choose(u"requestAssignee"_s, 7));
        const QDate nextWeek = QDate::currentDate().addDays(7);
        QVERIFY(pickDate(u"requestDesiredDate"_s, nextWeek));
        QVERIFY(type(u"requestEstimatedValue"_s, u"1500"_s));
        QVERIFY(choose(u"requestSourceChannel"_s, u"phone"_s));
        QVERIFY(type(u"requestDescription"_s, u" grey "_s));
        QVERIFY(click(u"recordSave"_s));
        QCOMPARE(ending(std::move(task)), kSaved);

        // No lines is fine for a request.
        Json expected = test::j(R"({"contact_id": 12, "request_type": "quote_request", "priority": "urgent",
            "desired_date": "DAY", "subject": "Ten office chairs", "description": "grey", "source_channel": "phone",
            "estimated_value": 1500.0, "assigned_to": 7, "status": "pending", "notes": "", "items": []})");
        // The date is worked out at run time, so it replaces the DAY placeholder in the literal.
        expected["desired_date"] = day(nextWeek);
        QCOMPARE(dumped(lastBody(POST, kRequests)), dumped(expected));
        QCOMPARE(server->requestsTo(GET, kStatuses).first().queryValue(u"entity_type"_s), u"request"_s);
    }

    // Stored values outside the offered ones: type, priority and status fall
    // back, an unknown channel and assignee are kept, a zero value shows empty.
    void editNormalisesStoredValues()
    {
        auto task = open(u"request"_s, storedRequest());
        QVERIFY(formShown(u"request"_s));
        QCOMPARE(find<ElidedLabel>(u"dialogShellTitle"_s)->text(), trk("common.edit") + u" · REQ-40"_s);
        QCOMPARE(find<QComboBox>(u"requestType"_s)->currentText(), trk("recf.rt.product_inquiry"));
        QCOMPARE(find<QComboBox>(u"requestPriority"_s)->currentText(), trk("recf.prio.normal"));
        QCOMPARE(find<QComboBox>(u"req-status-fallback"_s)->currentText(), trk("rec.pending"));
        auto *channel = find<QComboBox>(u"requestSourceChannel"_s);
        QCOMPARE(channel->count(), 7);
        QCOMPARE(channel->currentData().toString(), u"app"_s);
        // No entry stands for the stored assignee, yet the body below still carries 99, so saving
        // cannot rely on the combo's selection alone.
        QCOMPARE(find<QComboBox>(u"requestAssignee"_s)->currentIndex(), -1);
        QCOMPARE(find<QLineEdit>(u"requestEstimatedValue"_s)->text(), QString());
        QCOMPARE(find<QLabel>(u"requestDesiredDateText"_s)->text(), u"2026-03-05"_s);
        QVERIFY(click(u"recordSave"_s));
        QCOMPARE(ending(std::move(task)), kSaved);
        // The fallbacks the combos show are what gets written back, and the empty value field goes
        // out as null rather than 0.
        QCOMPARE(dumped(lastBody(PUT, kRequests + u"/40"_s)),
                 dumped(test::j(R"({"contact_id": 12, "request_type": "product_inquiry", "priority": "normal",
                     "desired_date": "2026-03-05", "subject": "Office chairs", "description": "Ten chairs",
                     "source_channel": "app", "estimated_value": null, "assigned_to": 99, "status": "pending",
                     "notes": "", "items": [{"product_id": 3, "item_name": "Chair", "quantity": 10.0, "unit": "pcs",
                     "special_requirements": null}]})")));
    }

    // With the company's statuses loaded the chosen one's id goes out; unlike
    // the order form, a new request preselects none, not even "Completed".
    void configuredStatusIsSentAsItsId()
    {
        // Scripted before open(), so that the form's first request for statuses already gets them.
        scriptJson(GET, kStatuses, listOf(R"([{"id": 21, "status_name": "New"}, {"id": 22, "status_name": "Completed"}])"));
        auto task = open(u"request"_s, Json());
        QVERIFY(formShown(u"request"_s));
        QVERIFY(statusesLoaded());
        QTRY_VERIFY(find<QComboBox>(u"req-status-dyn"_s));
        // Loaded statuses replace the fallback combo instead of standing beside it.
        QVERIFY(!find<QComboBox>(u"req-status-fallback"_s));
        QCOMPARE(find<QComboBox>(u"req-status-dyn"_s)->currentIndex(), -1);
        QVERIFY(choose(u"req-status-dyn"_s, u"21"_s));
        QVERIFY(pickCustomer(u"requestCustomer"_s));
        QVERIFY(type(u"requestSubject"_s, u"Sofa"_s));
        QVERIFY(click(u"recordSave"_s));
        QCOMPARE(ending(std::move(task)), kSaved);
        // The id arrives as the number 21 and goes out as the string "21".
        QCOMPARE(models::member(lastBody(POST, kRequests), "status"), Json("21"));
    }
};

// The Q_OBJECT class is defined in this source file, so its generated moc code has to be included
// below it.
KELO_TEST_MAIN(TestRequestForm)
#include "test_request_form.moc"

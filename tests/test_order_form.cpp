// The order form: the create and edit bodies, the request link (also to a
// request that is no longer open), payment modes and the total, and the
// status choice of configured statuses versus built-in words.
#include "record_form_fixture.h"
#include "test_main.h"

#include "ui/elided_label.h"
#include "ui/segmented_control.h"

#include <QCheckBox>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;
using namespace forms_test;

// Drives the order form through its widgets and compares what it shows and what it sends with
// expected values. A typical test scripts the server's replies, opens the form with a null record
// for a new order or a stored one for an edit, works the named controls, clicks save, waits for
// the form's task to end and then reads the last POST or PUT body. The replies have to be scripted
// before the form is opened, because it loads requests and statuses on its own. The server, the
// window and the helpers come from the bench base class and are set up again for each test and
// data row.
class TestOrderForm : public QObject, RecordFormBench
{
    Q_OBJECT

    void choosePayment(const QString &mode)
    {
        auto *payment = find<SegmentedControl>(u"orderPayment"_s);
        payment->setCurrent(mode);
        // Emitted by hand once the control already holds the mode, so a slot that reads the
        // control sees the new value. The form's fields, total and body react to this signal, so
        // the order of the two calls matters.
        Q_EMIT payment->currentChanged(mode);
    }

private Q_SLOTS:
    // Runs once before the tests; a failure here stops the whole class.
    void initTestCase() { QVERIFY(startSession()); }
    // Runs before each test function and each data row, so replies and requests of one row don't
    // reach the next.
    void init() { QVERIFY(startCase()); }
    void cleanup() { endCase(); }

    void createSendsEveryKey()
    {
        // The second request has only an id, and that as a string, to show what the form makes of
        // missing numbers and names.
        scriptJson(GET, kRequests, listOf(R"([{"id": 54, "request_number": "REQ-54",
            "customer_first_name": "Lilit", "customer_last_name": "Sargsyan"}, {"id": "56"}])"));
        auto task = open(u"order"_s, Json());
        QVERIFY(formShown(u"order"_s));
        QCOMPARE(find<ElidedLabel>(u"dialogShellTitle"_s)->text(), trk("rec.newOrder"));
        // The requests arrive after the form is shown, hence the retrying compare. Three entries
        // are the "no request" choice plus the two scripted requests.
        QTRY_COMPARE(find<QComboBox>(u"orderRequestLink"_s)->count(), 3);
        auto *link = find<QComboBox>(u"orderRequestLink"_s);
        QCOMPARE(link->itemText(0), trk("rec.noRequest"));
        QCOMPARE(link->itemText(1), u"REQ-54 · Lilit Sargsyan"_s);
        QCOMPARE(link->itemText(2), u"# · —"_s);
        // Only requests not yet converted to an order are asked for, which is why an edited
        // order's own request can be absent from the reply.
        QCOMPARE(server->requestsTo(GET, kRequests).first().rawQuery, u"limit=1000&is_converted=0"_s);
        QCOMPARE(find<QComboBox>(u"orderAssignee"_s)->currentText(), u"Ann Bee"_s);   // the signed-in user

        QVERIFY(pickCustomer(u"orderCustomer"_s));
        QCOMPARE(find<ElidedLabel>(u"orderCustomerName"_s)->text(), u"Narek Hakobyan"_s);
        QCOMPARE(server->requestsTo(GET, kContacts).first().queryValue(u"contact_type"_s), u"customer"_s);
        QVERIFY(choose(u"orderRequestLink"_s, 54));
        QVERIFY(choose(u"orderType"_s, u"service"_s));
        QVERIFY(choose(u"orderAssignee"_s, 8));
        QVERIFY(addProductLine());
        QVERIFY(type(u"orderDiscount"_s, u"1000"_s));
        QVERIFY(type(u"orderShipping"_s, u"500.5"_s));
        // One chair at 12000, less the 1000 discount, plus 500.5 shipping, gives 11500.50.
        QCOMPARE(find<QLabel>(u"orderTotal"_s)->text(), u"11,500.50 AMD"_s);
        choosePayment(u"partial"_s);
        // Partial payment shows the amount field and hides the due date, so the body below carries
        // amount_paid 5000 and a null payment_due_date.
        QVERIFY(find<QLineEdit>(u"orderAmountPaid"_s)->isVisible());
        QVERIFY(!find<QWidget>(u"orderDueDate"_s)->isVisible());
        QVERIFY(type(u"orderAmountPaid"_s, u"5000"_s));
        find<QCheckBox>(u"orderRequiresDelivery"_s)->setChecked(true);
        // Taken once and used for both the picked date and the expected body, so a run that passes
        // midnight still compares the same day.
        const QDate tomorrow = QDate::currentDate().addDays(1);
        QVERIFY(pickDate(u"orderRequestedDate"_s, tomorrow));
        // Outer spaces are trimmed before sending: this becomes "Abovyan 1". The customer notes
        // below hold spaces only and are sent as null, not as an empty string.
        QVERIFY(type(u"orderAddress1"_s, u"  Abovyan 1 "_s));
        QVERIFY(type(u"orderCity"_s, u"Yerevan"_s));
        QVERIFY(type(u"orderNotes"_s, u"  call first "_s));
        QVERIFY(type(u"orderCustomerNotes"_s, u"   "_s));
        QVERIFY(click(u"recordSave"_s));
        QCOMPARE(ending(std::move(task)), kSaved);

        // Fields left alone are expected as explicit nulls, not as absent keys. DAY is a
        // placeholder, replaced below with the picked date.
        Json expected = test::j(R"({"contact_id": 12, "source_request_id": 54, "order_type": "service",
            "requires_delivery": true, "delivery_type": "physical_delivery", "requested_delivery_date": "DAY",
            "promised_delivery_date": null, "delivery_address_line1": "Abovyan 1", "delivery_address_line2": null,
            "delivery_city": "Yerevan", "delivery_state_province": null, "delivery_postal_code": null,
            "delivery_country": null, "delivery_instructions": null, "payment_due_date": null, "assigned_to": 8,
            "status": "pending", "discount_amount": 1000.0, "shipping_amount": 500.5, "notes": "call first",
            "customer_notes": null, "currency": "AMD", "amount_paid": 5000.0,
            "items": [{"product_id": 3, "item_name": "Chair", "quantity": 1.0, "unit_price": 12000.0,
                       "discount_amount": 0.0, "tax_amount": 0.0}]})");
        expected["requested_delivery_date"] = day(tomorrow);
        // Compared as text, so the number's form counts too: 1000.0 and 1000 would differ.
        QCOMPARE(dumped(lastBody(POST, kOrders)), dumped(expected));
    }

    // The stored values come back unchanged: an unlisted type, a request that
    // is no longer open, the due date as its UTC day, delivery fields while
    // switched off.
    void editKeepsStoredValues()
    {
        // Only request 54 is offered while the stored order links to 55, so the form has to add an
        // entry for 55 itself.
        scriptJson(GET, kRequests, listOf(R"([{"id": 54, "request_number": "REQ-54"}])"));
        Json record = storedOrder();
        record["order_type"] = "standard";
        record["total_amount"] = 100;
        auto task = open(u"order"_s, record);
        QVERIFY(formShown(u"order"_s));
        QCOMPARE(find<ElidedLabel>(u"dialogShellTitle"_s)->text(), trk("common.edit") + u" · ORD-30"_s);
        QTRY_COMPARE(find<QComboBox>(u"orderRequestLink"_s)->count(), 3);
        auto *link = find<QComboBox>(u"orderRequestLink"_s);
        // The added entry has no request number to show and falls back to the id. It comes last
        // and is selected, otherwise saving would lose the link.
        QCOMPARE(link->itemText(2), u"#55"_s);
        QCOMPARE(link->currentIndex(), 2);
        auto *orderType = find<QComboBox>(u"orderType"_s);
        QCOMPARE(orderType->count(), 5);
        QCOMPARE(orderType->currentText(), trk("recf.ot.standard"));
        QCOMPARE(find<ElidedLabel>(u"orderCustomerName"_s)->text(), u"Narek Hakobyan"_s);
        QCOMPARE(find<QComboBox>(u"orderAssignee"_s)->currentText(), u"Bob Cho"_s);
        QCOMPARE(find<QLabel>(u"orderDueDateText"_s)->text(), u"2026-12-20"_s);
        QCOMPARE(find<QLineEdit>(u"orderDiscount"_s)->text(), u"2"_s);
        find<QCheckBox>(u"orderRequiresDelivery"_s)->setChecked(false);
        // Asks whether the field is hidden relative to the window, whatever the state of the
        // window itself. The address is still expected in the body: hiding the fields must not
        // clear them.
        QVERIFY(!find<QLineEdit>(u"orderAddress1"_s)->isVisibleTo(window.get()));
        QVERIFY(click(u"recordSave"_s));
        QCOMPARE(ending(std::move(task)), kSaved);

        const Json body = lastBody(PUT, kOrders + u"/30"_s);
        // The same number of keys as in the body of a new order.
        QCOMPARE(body.size(), size_t(24));
        const auto at = [&body](const char *key) { return dumped(models::member(body, key)); };
        QCOMPARE(at("source_request_id"), u"55"_s);
        QCOMPARE(at("order_type"), u"\"standard\""_s);
        QCOMPARE(at("requires_delivery"), u"false"_s);
        QCOMPARE(at("delivery_address_line1"), u"\"Abovyan 1\""_s);
        QCOMPARE(at("requested_delivery_date"), u"\"2026-12-21\""_s);
        QCOMPARE(at("payment_due_date"), u"\"2026-12-20\""_s);
        QCOMPARE(at("assigned_to"), u"8"_s);
        QCOMPARE(at("status"), u"\"processing\""_s);
        QCOMPARE(at("customer_notes"), u"null"_s);
        QCOMPARE(at("notes"), u"\"ring twice\""_s);
        QCOMPARE(at("discount_amount"), u"2.0"_s);
        QCOMPARE(models::member(body, "items").size(), size_t(2));
        // An edit goes out as a PUT to the order's own path and must not create a second order.
        QCOMPARE(sent(POST, kOrders), 0);
    }

    void paymentModeAndTotal_data()
    {
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("chosen");        // a mode chosen before saving, or empty
        QTest::addColumn<double>("sentPaid");
        // The stored 100 of 100 selects the mode, but the amount sent is recomputed from the lines
        // as 25.5.
        QTest::newRow("all paid") << 100.0 << 100.0 << u"paid"_s << QString() << 25.5;   // the form's own total
        QTest::newRow("part paid") << 40.0 << 100.0 << u"partial"_s << QString() << 40.0;
        QTest::newRow("nothing paid") << 0.0 << 100.0 << u"later"_s << QString() << 0.0;
        // With a stored total of zero, 5 paid counts as partial, not as fully paid.
        QTest::newRow("paid with no total") << 5.0 << 0.0 << u"partial"_s << QString() << 5.0;
        QTest::newRow("switched to paid") << 0.0 << 100.0 << u"later"_s << u"paid"_s << 25.5;
        QTest::newRow("partial drops the due date") << 0.0 << 100.0 << u"later"_s << u"partial"_s << 0.0;
    }

    void paymentModeAndTotal()
    {
        QFETCH(double, paid);
        QFETCH(double, total);
        QFETCH(QString, mode);
        QFETCH(QString, chosen);
        QFETCH(double, sentPaid);
        Json record = storedOrder();
        record["amount_paid"] = paid;
        record["total_amount"] = total;
        auto task = open(u"order"_s, record);
        QVERIFY(formShown(u"order"_s));
        auto *payment = find<SegmentedControl>(u"orderPayment"_s);
        QVERIFY(payment);
        QCOMPARE(payment->current(), mode);
        // The field takes the stored amount only in partial mode. A fully paid order shows 0 here
        // even though 100 is stored.
        QCOMPARE(find<QLineEdit>(u"orderAmountPaid"_s)->text(), mode == u"partial" ? QString::number(paid) : u"0"_s);
        // 2 × 10 − 1 + 0.5 and 1 × 3: 22.5, less 2, plus 5.
        QCOMPARE(find<QLabel>(u"orderTotal"_s)->text(), u"25.50 AMD"_s);
        if (!chosen.isEmpty())
            choosePayment(chosen);
        QVERIFY(click(u"recordSave"_s));
        QCOMPARE(ending(std::move(task)), kSaved);
        const Json body = lastBody(PUT, kOrders + u"/30"_s);
        QCOMPARE(models::member(body, "amount_paid"), Json(sentPaid));
        // The mode in force at saving decides: the due date is kept for "later" and sent as null
        // otherwise, also when the stored order had one.
        const bool later = (chosen.isEmpty() ? mode : chosen) == u"later";
        QCOMPARE(models::member(body, "payment_due_date"), later ? Json("2026-12-20") : Json());
    }

    // The status choice the request and delivery forms share, through the
    // order form: the company's own statuses replace the built-in words once
    // they arrive.
    void statusChoice_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("statuses");    // the reply's data; "fail": the load fails
        QTest::addColumn<QVariant>("picked");     // a choice made before saving, or none
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sent");
        // One id is a number and the other a string; both are sent as strings. The capitals show
        // that the name "completed" is matched without regard to case.
        const QString openDone = uR"([{"id": 3, "status_name": "Open"}, {"id": "4", "status_name": "COMPLETED"}])"_s;
        QTest::newRow("new, none configured") << false << u"[]"_s << QVariant() << u"order-status-fallback"_s
                                              << trk("rec.pending") << u"\"pending\""_s;
        QTest::newRow("new, completed preselected") << false << openDone << QVariant() << u"order-status-dyn"_s
                                                    << u"COMPLETED"_s << u"\"4\""_s;
        // With no status to preselect, the choice stays empty and null is sent instead of a
        // built-in word.
        QTest::newRow("new, none named completed") << false << uR"([{"id": 3, "status_name": "Open"}])"_s
                                                   << QVariant() << u"order-status-dyn"_s << QString() << u"null"_s;
        QTest::newRow("new, one chosen") << false << openDone << QVariant(u"3"_s) << u"order-status-dyn"_s
                                         << u"Open"_s << u"\"3\""_s;
        // The statuses loaded and there are none, so the stored word is sent although the record
        // also has status id 9.
        QTest::newRow("edit, word kept") << true << u"[]"_s << QVariant() << u"order-status-fallback"_s
                                         << trk("rec.processing") << u"\"processing\""_s;
        QTest::newRow("edit, word chosen") << true << u"[]"_s << QVariant(u"canceled"_s) << u"order-status-fallback"_s
                                           << trk("rec.canceled") << u"\"canceled\""_s;
        // Id 9 is not among the offered 3 and 4, so nothing is shown as selected, yet saving keeps
        // the stored id.
        QTest::newRow("edit, stored status not offered") << true << openDone << QVariant() << u"order-status-dyn"_s
                                                         << QString() << u"\"9\""_s;
        // Unlike an empty list, a failed load leaves open whether statuses are configured. The
        // word is shown, but the stored id 9 is sent unless the user picks a word, as in the next
        // row.
        QTest::newRow("edit, statuses failed: stored id kept") << true << u"fail"_s << QVariant()
                                                               << u"order-status-fallback"_s << trk("rec.processing")
                                                               << u"\"9\""_s;
        QTest::newRow("edit, statuses failed, word chosen") << true << u"fail"_s << QVariant(u"completed"_s)
                                                            << u"order-status-fallback"_s << trk("rec.completed")
                                                            << u"\"completed\""_s;
    }

    void statusChoice()
    {
        QFETCH(bool, edit);
        QFETCH(QString, statuses);
        QFETCH(QVariant, picked);
        QFETCH(QString, control);
        QFETCH(QString, shown);
        QFETCH(QString, sent);
        if (statuses == u"fail")
            scriptJson(GET, kStatuses, test::failure("boom"), 500);
        else
            scriptJson(GET, kStatuses, test::envelope(test::j(statuses.toUtf8())));
        Json record = storedOrder();
        record["status_id"] = 9;
        auto task = open(u"order"_s, edit ? record : Json());
        QVERIFY(formShown(u"order"_s));
        // The control depends on the reply, so the load has to finish before the controls are
        // looked up.
        QVERIFY(statusesLoaded());
        QCOMPARE(server->requestsTo(GET, kStatuses).first().queryValue(u"entity_type"_s), u"order"_s);
        QTRY_VERIFY(find<QComboBox>(control));
        // The two controls exclude each other: the one not expected must be gone, not just unused.
        QVERIFY(!find<QComboBox>(control.endsWith(u"dyn") ? u"order-status-fallback"_s : u"order-status-dyn"_s));
        if (picked.isValid())
            QVERIFY(choose(control, picked));
        QCOMPARE(find<QComboBox>(control)->currentText(), shown);
        // A new order starts empty and needs a customer and a line before saving; the stored order
        // brings its own.
        if (!edit) {
            QVERIFY(pickCustomer(u"orderCustomer"_s));
            QVERIFY(addProductLine());
        }
        QVERIFY(click(u"recordSave"_s));
        QCOMPARE(ending(std::move(task)), kSaved);
        const Json body = lastBody(edit ? PUT : POST, edit ? kOrders + u"/30"_s : kOrders);
        QCOMPARE(dumped(models::member(body, "status")), sent);
    }

    void withoutLinesIsRefused()
    {
        Json record = storedOrder();
        record["items"] = Json::array();
        auto task = open(u"order"_s, record);
        QVERIFY(formShown(u"order"_s));
        QVERIFY(click(u"recordSave"_s));
        QTRY_COMPARE(snack(), trk("rec.noItems"));
        QCOMPARE(asked(PUT, kOrders + u"/30"_s), 0);
        QCOMPARE(sent(PUT, kOrders + u"/30"_s), 0);
        // The refusal leaves the form open, so it has to be dismissed for the task to end, and it
        // then ends as closed, not saved.
        dismiss(u"order"_s);
        QCOMPARE(ending(std::move(task)), kClosed);
    }
};

KELO_TEST_MAIN(TestOrderForm)
#include "test_order_form.moc"

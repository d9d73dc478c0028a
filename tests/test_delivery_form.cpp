// The delivery form: the create body with the picked order's lines and
// prefills, the quantities checked against what remains of each line, the
// edit body, and the lines of the order picked last.
#include "record_form_fixture.h"
#include "test_main.h"

#include "ui/elided_label.h"

#include <QCheckBox>

using namespace forms_test;

// The tests script the order routes they need, open the form as a task, fill it by object name and
// read the body that was sent. A null record opens the form for a new delivery, a stored one for
// editing. The task ends with kSaved or kClosed.
class TestDeliveryForm : public RecordFormCase
{
    Q_OBJECT

private Q_SLOTS:
    void createSendsEveryKey()
    {
        // The two orders name their customer in different ways, in one field and in first and last
        // name. The second must be joined into one label, as the check of item 1 shows.
        scriptJson(GET, kOrders, listOf(R"([{"id": 5, "order_number": "ORD-5", "customer_name": "Anna"},
            {"id": 6, "order_number": "ORD-6", "customer_first_name": "Lilit", "customer_last_name": "Sargsyan"}])"));
        // What remains of a line is quantity less quantity_fulfilled: 4 - 1 = 3 chairs and 1 - 0 =
        // 1 desk. The order carries no phone, so the one typed into the form must survive the
        // prefill.
        scriptJson(GET, kOrders + u"/6"_s, test::envelope(test::j(R"({"id": 6, "customer_first_name": "Lilit",
            "customer_last_name": "Sargsyan", "delivery_address_line1": "Abovyan 1", "delivery_city": "Yerevan",
            "delivery_instructions": "Gate 2", "items": [
                {"id": 11, "item_name": "Chair", "quantity": 4, "quantity_fulfilled": 1},
                {"id": 12, "item_name": "Desk", "quantity": 1, "quantity_fulfilled": 0}]})")));
        auto task = open(u"delivery"_s, Json());
        QVERIFY(formShown(u"delivery"_s));
        QCOMPARE(find<ElidedLabel>(u"dialogShellTitle"_s)->text(), trk("deliv.new"));
        QTRY_COMPARE(find<QComboBox>(u"deliveryOrder"_s)->count(), 2);
        QCOMPARE(find<QComboBox>(u"deliveryOrder"_s)->itemText(1), u"ORD-6 · Lilit Sargsyan"_s);
        QCOMPARE(server->requestsTo(GET, kOrders).first().rawQuery, u"limit=100"_s);
        QCOMPARE(server->requestsTo(GET, kStatuses).first().queryValue(u"entity_type"_s), u"delivery"_s);
        // Typed before the order is picked, to show that the order's address overwrites a city
        // already there.
        QVERIFY(type(u"deliveryCity"_s, u"Gyumri"_s));
        // The spaces around the number are there to be trimmed: the expected body has it without
        // them.
        QVERIFY(type(u"deliveryRecipientPhone"_s, u" 091 123456 "_s));
        QVERIFY(choose(u"deliveryOrder"_s, 6));
        // The line fields exist only once the order's own reply has arrived, so this waits for one
        // instead of reading at once.
        QTRY_VERIFY(find<QLineEdit>(u"deliverQty_11"_s));
        // Lines start at 0, not at what remains. The desk line is left at 0 and so is missing from
        // the items sent.
        QCOMPARE(find<QLineEdit>(u"deliverQty_11"_s)->text(), u"0"_s);
        QCOMPARE(find<QLineEdit>(u"deliveryRecipient"_s)->text(), u"Lilit Sargsyan"_s);
        QCOMPARE(find<QLineEdit>(u"deliveryAddress1"_s)->text(), u"Abovyan 1"_s);
        QCOMPARE(find<QLineEdit>(u"deliveryCity"_s)->text(), u"Yerevan"_s);   // replaced with the address
        QCOMPARE(find<QPlainTextEdit>(u"deliveryInstructions"_s)->toPlainText(), u"Gate 2"_s);
        QVERIFY(type(u"deliverQty_11"_s, u"3"_s));   // all that remains
        QVERIFY(choose(u"deliveryType"_s, u"service_visit"_s));
        QVERIFY(find<QLineEdit>(u"deliveryServiceType"_s)->isVisible());
        QVERIFY(type(u"deliveryServiceType"_s, u"Assembly"_s));
        QVERIFY(choose(u"deliveryType"_s, u"courier"_s));   // hidden again, still sent
        QVERIFY(!find<QLineEdit>(u"deliveryServiceType"_s)->isVisible());
        // Three days from today, whatever weekday that is, so the date lies ahead on any day the
        // test runs.
        const QDate friday = QDate::currentDate().addDays(3);
        QVERIFY(pickDate(u"deliveryScheduledDate"_s, friday));
        // A blank package count is sent as 1, while the edit test shows that a typed 0 stays 0.
        QVERIFY(type(u"deliveryPackages"_s, QString()));
        find<QCheckBox>(u"deliverySignature"_s)->setChecked(true);
        QVERIFY(click(u"recordSave"_s));
        QCOMPARE(ending(std::move(task)), kSaved);

        // Bodies are compared as dumped text, so each untouched field must be there with its exact
        // empty value: null for most, an empty string for notes. A key that is missing or added
        // fails the test too.
        Json expected = test::j(R"({"order_id": 6, "delivery_type": "courier", "service_type": "Assembly",
            "scheduled_date": "DAY", "scheduled_time_start": null, "scheduled_time_end": null, "carrier": null,
            "tracking_number": null, "shipping_method": null, "number_of_packages": 1,
            "delivery_address_line1": "Abovyan 1", "delivery_address_line2": null, "delivery_city": "Yerevan",
            "delivery_state_province": null, "delivery_postal_code": null, "delivery_country": null,
            "recipient_name": "Lilit Sargsyan", "recipient_phone": "091 123456", "delivery_instructions": "Gate 2",
            "assigned_to": null, "status": "pending", "signature_required": true, "notes": "",
            "items": [{"order_item_id": 11, "quantity": 3.0}]})");
        // The date depends on the day of the run, so it is set here and not in the literal.
        expected["scheduled_date"] = day(friday);
        QCOMPARE(dumped(lastBody(POST, kDeliveries)), dumped(expected));
    }

    // An empty message means the save goes through and the body's items are compared. With a
    // message the save must be stopped, and the items column is not read.
    void quantities_data()
    {
        QTest::addColumn<QString>("chairs");   // 3 remain
        QTest::addColumn<QString>("desks");    // none remain: 2 ordered, 3 delivered
        QTest::addColumn<QString>("message");  // empty: saved
        QTest::addColumn<QString>("items");
        // The message ends with the name of the line at fault, so the user knows which quantity to
        // lower.
        const QString overChairs = trk("deliv.overQty") + u": Chair"_s;
        // A blank quantity counts as zero, and a delivery without any lines may still be saved.
        QTest::newRow("all zero or blank") << u"0"_s << QString() << QString() << u"[]"_s;
        QTest::newRow("part of a line") << u"1.5"_s << u"0"_s << QString()
                                        << uR"([{"order_item_id":11,"quantity":1.5}])"_s;
        // 4 chairs are asked for where 3 remain. The save is refused as a whole and the quantity
        // is not cut down to 3.
        QTest::newRow("one unit more stops all") << u"4"_s << u"0"_s << overChairs << QString();
        // The 2 chairs are within their 3, but 1 desk is more than nothing, so one bad line stops
        // the good one as well. That line has no item name, hence the "#" in the message.
        QTest::newRow("a line with nothing left") << u"2"_s << u"1"_s << trk("deliv.overQty") + u": #"_s
                                                  << QString();
    }

    void quantities()
    {
        QFETCH(QString, chairs);
        QFETCH(QString, desks);
        QFETCH(QString, message);
        QFETCH(QString, items);
        // A customer name of null shows as a dash, both in the order choice and in the recipient
        // field.
        scriptJson(GET, kOrders, listOf(R"([{"id": 5, "order_number": "ORD-5", "customer_name": null}])"));
        // The second line has had more delivered than ordered, 2 - 3 = -1, and must act as a line
        // with nothing left. It also lacks an item_name, which the last data row relies on.
        scriptJson(GET, kOrders + u"/5"_s, test::envelope(test::j(R"({"id": 5, "items": [
            {"id": 11, "item_name": "Chair", "quantity": 4, "quantity_fulfilled": 1},
            {"id": 12, "quantity": 2, "quantity_fulfilled": 3}]})")));
        auto task = open(u"delivery"_s, Json());
        QVERIFY(formShown(u"delivery"_s));
        QTRY_COMPARE(find<QComboBox>(u"deliveryOrder"_s)->count(), 1);
        QCOMPARE(find<QComboBox>(u"deliveryOrder"_s)->itemText(0), u"ORD-5 · —"_s);
        QVERIFY(choose(u"deliveryOrder"_s, 5));
        // Waiting for the last line's field means the first line's field can be typed into as
        // well.
        QTRY_VERIFY(find<QLineEdit>(u"deliverQty_12"_s));
        QCOMPARE(find<QLineEdit>(u"deliveryRecipient"_s)->text(), u"—"_s);
        QVERIFY(type(u"deliverQty_11"_s, chairs));
        QVERIFY(type(u"deliverQty_12"_s, desks));
        QVERIFY(click(u"recordSave"_s));
        if (message.isEmpty()) {
            QCOMPARE(ending(std::move(task)), kSaved);
            QCOMPARE(dumped(models::member(lastBody(POST, kDeliveries), "items")), items);
            return;
        }
        // The form itself refuses: the message appears and no delivery is posted.
        QTRY_COMPARE(snack(), message);
        QCOMPARE(asked(POST, kDeliveries), 0);
        QCOMPARE(sent(POST, kDeliveries), 0);
        // A refused save must leave the form usable. The same form is then corrected to zeros and
        // saved, which shows the check leaves nothing behind that blocks a second try.
        QVERIFY(find<QPushButton>(u"recordSave"_s)->isEnabled());
        QVERIFY(type(u"deliverQty_11"_s, u"0"_s));
        QVERIFY(type(u"deliverQty_12"_s, u"0"_s));
        QVERIFY(click(u"recordSave"_s));
        QCOMPARE(ending(std::move(task)), kSaved);
    }

    // The order stays as stored: no order choice, no lines, neither sent.
    void editSendsNoOrderOrLines()
    {
        // The stored delivery has id 50, which is where the PUT below goes, and its order is shown
        // as plain text instead of a choice.
        auto task = open(u"delivery"_s, storedDelivery());
        QVERIFY(formShown(u"delivery"_s));
        QCOMPARE(find<ElidedLabel>(u"dialogShellTitle"_s)->text(), trk("common.edit") + u" · DLV-50"_s);
        QCOMPARE(find<ElidedLabel>(u"deliveryOrderNumber"_s)->text(), u"ORD-30"_s);
        QVERIFY(!find<QComboBox>(u"deliveryOrder"_s));
        QCOMPARE(find<QComboBox>(u"deliveryType"_s)->currentData().toString(), u"physical_shipping"_s);
        QCOMPARE(find<QComboBox>(u"deliv-status-fallback"_s)->currentText(), trk("rec.pending"));
        QCOMPARE(find<QLineEdit>(u"deliveryPackages"_s)->text(), u"1"_s);
        QVERIFY(find<QCheckBox>(u"deliverySignature"_s)->isChecked());
        // Zero is a value of its own here and must reach the server as 0, not be taken for a blank
        // field.
        QVERIFY(type(u"deliveryPackages"_s, u"0"_s));
        QVERIFY(click(u"recordSave"_s));
        QCOMPARE(ending(std::move(task)), kSaved);
        // With no order to choose, the list of orders is not even asked for.
        QCOMPARE(sent(GET, kOrders), 0);
        // The body has neither order_id nor items, and the text comparison would fail if either
        // were sent. Values the test never touched, such as the carrier and the start time, go
        // back as they were stored.
        QCOMPARE(dumped(lastBody(PUT, kDeliveries + u"/50"_s)),
                 dumped(test::j(R"({"delivery_type": "physical_shipping", "service_type": null,
                     "scheduled_date": "2026-12-22", "scheduled_time_start": "10:00", "scheduled_time_end": null,
                     "carrier": "DHL", "tracking_number": null, "shipping_method": null, "number_of_packages": 0,
                     "delivery_address_line1": null, "delivery_address_line2": null, "delivery_city": "Yerevan",
                     "delivery_state_province": null, "delivery_postal_code": null, "delivery_country": null,
                     "recipient_name": "Narek", "recipient_phone": null, "delivery_instructions": null,
                     "assigned_to": null, "status": "pending", "signature_required": true, "notes": ""})")));
    }

    // A slow reply for an order picked first never replaces the lines of the
    // order picked after it.
    void latestOrderWins()
    {
        scriptJson(GET, kOrders, listOf(R"([{"id": 5, "order_number": "ORD-5"}, {"id": 6, "order_number": "ORD-6"}])"));
        // Both order replies are held, so the test decides when each one lands.
        script(GET, kOrders + u"/5"_s, test::ScriptedReply::json(test::envelope(test::j(
            R"({"id": 5, "items": [{"id": 51, "item_name": "Old", "quantity": 1}]})"))).held());
        script(GET, kOrders + u"/6"_s, test::ScriptedReply::json(test::envelope(test::j(
            R"({"id": 6, "items": [{"id": 61, "item_name": "New", "quantity": 1}]})"))).held());
        auto task = open(u"delivery"_s, Json());
        QVERIFY(formShown(u"delivery"_s));
        QTRY_COMPARE(find<QComboBox>(u"deliveryOrder"_s)->count(), 2);
        QVERIFY(choose(u"deliveryOrder"_s, 5));
        // The request for order 5 must be at the server before order 6 is picked, otherwise there
        // would be no late reply to test.
        QVERIFY(server->waitForHeld(1));
        QVERIFY(choose(u"deliveryOrder"_s, 6));
        // The reply for order 5 lands once order 6 is chosen: it shows nothing,
        // read while order 6's reply is still held.
        QVERIFY(server->release(GET, kOrders + u"/5"_s));
        // The client has to have taken the reply for order 5, or the missing field below could
        // just mean that it had not arrived.
        QVERIFY(taken->waitFor(GET, kOrders + u"/5"_s, 1));
        QVERIFY(server->waitForHeld(1));
        // Runs whatever that reply may have queued, so lines built a moment later would be found
        // by the next check.
        test::drainEvents();
        QVERIFY(!find<QLineEdit>(u"deliverQty_51"_s));
        QVERIFY(server->release(GET, kOrders + u"/6"_s));
        QTRY_VERIFY(find<QLineEdit>(u"deliverQty_61"_s));
        // Checked again after order 6's lines are in, in case the old lines came back beside them.
        QVERIFY(!find<QLineEdit>(u"deliverQty_51"_s));
        // Closing without a save ends the task with kClosed instead of kSaved.
        dismiss(u"delivery"_s);
        QCOMPARE(ending(std::move(task)), kClosed);
    }
};

KELO_TEST_MAIN(TestDeliveryForm)
#include "test_delivery_form.moc"

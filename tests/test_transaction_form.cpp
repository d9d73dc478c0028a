// The transaction form: the create body with the customer's orders and last
// payment, and the edit body, which carries no status.
#include "record_form_fixture.h"
#include "test_main.h"

#include "ui/elided_label.h"

#include <QLabel>

using namespace forms_test;

// Both cases script the replies first, as the form may ask for data as soon as it is open. The
// form then runs as a task while the case drives its widgets by object name, and the body sent is
// compared once the task has ended.
class TestTransactionForm : public RecordFormCase
{
    Q_OBJECT

private Q_SLOTS:
    void createSendsEveryKey()
    {
        scriptJson(GET, kOrders, listOf(R"([{"id": 5, "order_number": "ORD-5", "total_amount": 12000}])"));
        scriptJson(GET, kTransactions, listOf(R"([{"transaction_date": "2026-11-02", "amount": 1500,
            "currency": "USD", "payment_method": "crypto"}])"));
        // An empty record opens the create form, a stored one the edit form.
        auto task = open(u"transaction"_s, Json());
        QVERIFY(formShown(u"transaction"_s));
        QCOMPARE(find<ElidedLabel>(u"dialogShellTitle"_s)->text(), trk("rec.recordPayment"));
        QVERIFY(!find<QWidget>(u"transactionLastPayment"_s)->isVisibleTo(window.get()));
        QVERIFY(!find<QComboBox>(u"transactionOrder"_s)->isVisibleTo(window.get()));
        // Orders and payments belong to a customer, so neither is asked for, and both parts stay
        // hidden, until one is picked.
        QCOMPARE(sent(GET, kOrders) + sent(GET, kTransactions), 0);   // no customer yet
        QVERIFY(pickCustomer(u"transactionCustomer"_s));
        QCOMPARE(server->requestsTo(GET, kContacts).first().queryValue(u"contact_type"_s), u"customer"_s);
        // The requests run after the pick, so the case waits for the part to appear before it
        // reads the entries. Entry 0 stands for no order.
        QTRY_VERIFY(find<QComboBox>(u"transactionOrder"_s)->isVisibleTo(window.get()));
        QCOMPARE(find<QComboBox>(u"transactionOrder"_s)->itemText(0), trk("common.no"));
        // The scripted order carries no currency, and its 12000 is shown in AMD.
        QCOMPARE(find<QComboBox>(u"transactionOrder"_s)->itemText(1), u"ORD-5 · 12,000.00 AMD"_s);
        QTRY_VERIFY(find<QWidget>(u"transactionLastPayment"_s)->isVisibleTo(window.get()));
        QCOMPARE(find<QLabel>(u"transactionLastPaymentText"_s)->text(),
                 trk("rec.lastPayment") + u": "_s + i18n::fmtShortDate(QDateTime(QDate(2026, 11, 2), QTime(0, 0)))
                     + u" · 1,500.00 USD (Crypto)"_s);
        QCOMPARE(server->requestsTo(GET, kOrders).first().rawQuery, u"contact_id=12&limit=50"_s);
        // Sorted by date, newest first, and limited to one row, this yields the last payment; the
        // type filter keeps refunds out.
        QCOMPARE(server->requestsTo(GET, kTransactions).first().rawQuery,
                 u"contact_id=12&limit=1&sort=transaction_date&order=desc&transaction_type=payment"_s);
        QVERIFY(choose(u"transactionOrder"_s, 5));
        QVERIFY(choose(u"transactionType"_s, u"refund"_s));
        QVERIFY(choose(u"transactionMethod"_s, u"idram"_s));
        QVERIFY(choose(u"transactionCurrency"_s, u"USD"_s));
        // The amount is typed as text and sent as the number 1500.0. Below, a reference of blanks
        // only is sent as null, and the notes lose their outer blanks.
        QVERIFY(type(u"transactionAmount"_s, u"1500"_s));
        QVERIFY(type(u"transactionReference"_s, u"  "_s));
        QVERIFY(type(u"transactionNotes"_s, u" late "_s));
        QVERIFY(click(u"transactionSave"_s));
        QCOMPARE(ending(std::move(task)), kSaved);
        // The status is sent as "completed" although nothing in the form was set for it. DAY is
        // replaced below by today's date, which the untouched date field starts with.
        Json expected = test::j(R"({"contact_id": 12, "order_id": 5, "transaction_type": "refund",
            "payment_method": "idram", "amount": 1500.0, "currency": "USD", "transaction_date": "DAY",
            "payment_reference": null, "status": "completed", "notes": "late"})");
        expected["transaction_date"] = day(QDate::currentDate());
        QCOMPARE(dumped(lastBody(POST, kTransactions)), dumped(expected));
    }

    // Unlisted values show as extra entries and go back unchanged, as does an
    // order that is not among the customer's loaded ones.
    void editSendsNoStatus()
    {
        // The only loaded order is 5, while the stored transaction belongs to order 77.
        scriptJson(GET, kOrders, listOf(R"([{"id": 5, "order_number": "ORD-5", "total_amount": 100}])"));
        auto task = open(u"transaction"_s, storedTransaction());
        QVERIFY(formShown(u"transaction"_s));
        QCOMPARE(find<ElidedLabel>(u"dialogShellTitle"_s)->text(), trk("common.edit") + u" · TRX-60"_s);
        QCOMPARE(find<ElidedLabel>(u"transactionCustomerName"_s)->text(), u"Narek H"_s);
        // This local hides the fixture's type() helper for the rest of the case.
        auto *type = find<QComboBox>(u"transactionType"_s);
        // The four entries include the extra one for the stored chargeback.
        QCOMPARE(type->count(), 4);
        QCOMPARE(type->currentText(), u"Chargeback"_s);
        QCOMPARE(find<QLineEdit>(u"transactionAmount"_s)->text(), u"1500"_s);
        QCOMPARE(find<QLabel>(u"transactionDateText"_s)->text(), u"2026-12-01"_s);
        QTRY_VERIFY(find<QComboBox>(u"transactionOrder"_s)->isVisibleTo(window.get()));
        // No entry is selected, yet the save must send 77 and not null: an empty selection here
        // does not mean that the user cleared the order.
        QCOMPARE(find<QComboBox>(u"transactionOrder"_s)->currentIndex(), -1);   // order 77 is not among them
        QVERIFY(click(u"recordSave"_s));
        QCOMPARE(ending(std::move(task)), kSaved);
        // The whole body is compared, so a status key in it would fail the case. Nothing was
        // changed, so the stored values have to go back as they came.
        QCOMPARE(dumped(lastBody(PUT, kTransactions + u"/60"_s)),
                 dumped(test::j(R"({"contact_id": 12, "order_id": 77, "transaction_type": "chargeback",
                     "payment_method": "idram", "amount": 1500.0, "currency": "AMD", "transaction_date": "2026-12-01",
                     "payment_reference": "R-9", "notes": "first"})")));
    }
};

KELO_TEST_MAIN(TestTransactionForm)
#include "test_transaction_form.moc"

// What the order, request, delivery and transaction forms have in common: the
// days their date pickers offer, the checks before a save, numbers that do not
// parse, a record whose lines never loaded, and a refused save with the busy
// guard against a second submit.
#include "record_form_fixture.h"
#include "test_main.h"

#include "ui/date_time_pickers.h"

#include <QApplication>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;
using namespace forms_test;

// Runs the same checks over the order, request, delivery and transaction forms, with the form's
// kind as a data column. A test opens a form as a task, works on it through widget names and then
// ends it, by dismissing it or by a save that succeeds. The task's ending is compared with kClosed
// or kSaved, so a form that closes the wrong way fails even if its fields were right. Request
// counts on the fake server show whether a save really went out.
class TestRecordFormRules : public QObject, RecordFormBench
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once, before the _data functions, while init() runs later, before each
    // row. The trk() texts in the tables can therefore rely on the session but not on startCase().
    void initTestCase() { QVERIFY(startSession()); }
    void init() { QVERIFY(startCase()); }
    void cleanup() { endCase(); }

    void datePickerRanges_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        const QDate today = QDate::currentDate();
        const int year = today.year();
        QTest::newRow("order: from yesterday, on today") << u"order"_s << u"orderRequestedDate"_s << today
                                                         << today.addDays(-1) << QDate(year + 3, 1, 1);
        // The expected day is fixed while the range moves with the current year. In 2026 the range
        // runs from 2025-01-01 to 2029-01-01.
        QTest::newRow("request: on its day") << u"request"_s << u"requestDesiredDate"_s << QDate(2026, 3, 5)
                                             << QDate(year - 1, 1, 1) << QDate(year + 3, 1, 1);
        QTest::newRow("delivery: on its day") << u"delivery"_s << u"deliveryScheduledDate"_s << QDate(2026, 12, 22)
                                              << QDate(year - 1, 1, 1) << QDate(year + 3, 1, 1);
        // The upper limit is today itself, so the current day can still be picked.
        QTest::newRow("transaction: no future day") << u"transaction"_s << u"transactionDate"_s << today
                                                    << QDate(year - 3, 1, 1) << today;
    }

    void datePickerRanges()
    {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(QDate, initial);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        // The task is held while the form is open and moved into ending() at the end, after which
        // it must not be used again.
        auto task = open(kind, stored(kind));
        QVERIFY(formShown(kind));
        QCalendarWidget *calendar = openDatePicker(field);
        QVERIFY(calendar);
        QCOMPARE(calendar->minimumDate(), first);
        QCOMPARE(calendar->maximumDate(), last);
        // From 2028 on, the delivery range starts on 2027-01-01, later than the stored 2026-12-22.
        // Passing the expected day through clampDay keeps the row valid then.
        QCOMPARE(calendar->selectedDate(), pickers::clampDay(initial, first, last));
        // Cancelled, the field keeps its text.
        const QString before = find<QLabel>(field + u"Text"_s)->text();
        // Another day is selected first, so that cancelling has a change to drop.
        calendar->setSelectedDate(first);
        QVERIFY(closeDatePicker("pickerCancel"));
        QCOMPARE(find<QLabel>(field + u"Text"_s)->text(), before);
        dismiss(kind);
        QCOMPARE(ending(std::move(task)), kClosed);
    }

    void checksBeforeSaving_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("field");     // an input to retype first, or empty
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fault");     // the input that shows the fault
        QTest::addColumn<QString>("message");
        // Rows without edit open an empty form, where the missing customer or order is the first
        // fault found.
        QTest::newRow("order without customer") << u"order"_s << false << QString() << QString()
                                                << u"orderCustomer"_s << trk("rec.pickCustomer");
        QTest::newRow("request without customer") << u"request"_s << false << QString() << QString()
                                                  << u"requestCustomer"_s << trk("rec.pickCustomer");
        // Rows with edit start from a stored record, so the retyped field is the one thing wrong.
        // Three spaces count as blank.
        QTest::newRow("request with a blank subject") << u"request"_s << true << u"requestSubject"_s << u"   "_s
                                                      << u"requestSubject"_s << trk("validate.required");
        QTest::newRow("delivery without order") << u"delivery"_s << false << QString() << QString()
                                                << u"deliveryOrder"_s << trk("deliv.needOrder");
        QTest::newRow("transaction without customer") << u"transaction"_s << false << QString() << QString()
                                                      << u"transactionCustomer"_s << trk("rec.pickCustomer");
        // Zero is a readable number but not an accepted amount, and it gets the same message as a
        // blank field.
        QTest::newRow("transaction amount 0") << u"transaction"_s << true << u"transactionAmount"_s << u"0"_s
                                              << u"transactionAmount"_s << trk("rec.amountRequired");
        QTest::newRow("transaction amount blank") << u"transaction"_s << true << u"transactionAmount"_s << QString()
                                                  << u"transactionAmount"_s << trk("rec.amountRequired");
    }

    void checksBeforeSaving()
    {
        QFETCH(QString, kind);
        QFETCH(bool, edit);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        // An empty Json opens the form for a new record, a stored one opens it for editing.
        auto task = open(kind, edit ? stored(kind) : Json());
        QVERIFY(formShown(kind));
        // The test is on the field and not on the text, because the blank amount row has to type
        // an empty text.
        if (!field.isEmpty())
            QVERIFY(type(field, text));
        QVERIFY(click(u"recordSave"_s));
        QTRY_COMPARE(faultShown(find(fault)), message);
        // Creating uses POST and editing uses PUT. Adding both counts lets one check cover either
        // kind of row.
        QCOMPARE(asked(POST, collection(kind)) + asked(PUT, editPath(kind)), 0);
        QCOMPARE(sent(POST, collection(kind)) + sent(PUT, editPath(kind)), 0);
        // A failed check must leave the button usable, or the user could not save after correcting
        // the input.
        QVERIFY(find<QPushButton>(u"recordSave"_s)->isEnabled());
        dismiss(kind);
        QCOMPARE(ending(std::move(task)), kClosed);
    }

    // A record read from a list row has no lines: saving it would wipe them.
    void recordWithoutLoadedLinesIsNotSaved_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("order") << u"order"_s;
        QTest::newRow("request") << u"request"_s;
    }

    void recordWithoutLoadedLinesIsNotSaved()
    {
        QFETCH(QString, kind);
        Json row = stored(kind);
        // The key is removed, not emptied: an empty list would say that the record has no lines, a
        // missing one that they are unknown.
        row.erase("items");
        auto task = open(kind, row);
        QVERIFY(formShown(kind));
        QVERIFY(click(u"recordSave"_s));
        // No single input is at fault, so the message comes as a snack and not at a field.
        QTRY_COMPARE(snack(), trk("recf.linesNotLoaded"));
        QCOMPARE(asked(PUT, editPath(kind)), 0);
        QCOMPARE(sent(PUT, editPath(kind)), 0);
        dismiss(kind);
        QCOMPARE(ending(std::move(task)), kClosed);
    }

    // A text that reads as no number is shown at its field and nothing is sent;
    // fixed, the same form saves.
    void unreadableNumbersStopTheSave_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("sentValue");
        // An optional amount may be cleared, and it is then sent as zero instead of being left
        // out.
        QTest::newRow("order discount, cleared") << u"order"_s << u"orderDiscount"_s << u"1.2.3"_s << QString()
                                                 << QByteArray("discount_amount") << u"0.0"_s;
        QTest::newRow("order shipping, a lone point") << u"order"_s << u"orderShipping"_s << u"."_s << u"7"_s
                                                      << QByteArray("shipping_amount") << u"7.0"_s;
        QTest::newRow("request estimate") << u"request"_s << u"requestEstimatedValue"_s << u"1..5"_s << u"1.5"_s
                                          << QByteArray("estimated_value") << u"1.5"_s;
        // Twenty digits pass the input filter but exceed what a 64-bit integer holds, so the fault
        // shows only when the text is converted. The corrected count is sent as 3, without
        // decimals.
        QTest::newRow("delivery packages too large") << u"delivery"_s << u"deliveryPackages"_s
                                                     << u"99999999999999999999"_s << u"3"_s
                                                     << QByteArray("number_of_packages") << u"3"_s;
        QTest::newRow("transaction amount") << u"transaction"_s << u"transactionAmount"_s << u"1.2.3"_s << u"12.5"_s
                                            << QByteArray("amount") << u"12.5"_s;
    }

    void unreadableNumbersStopTheSave()
    {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, fixed);
        QFETCH(QByteArray, key);
        QFETCH(QString, sentValue);
        auto task = open(kind, stored(kind));
        QVERIFY(formShown(kind));
        // For the first row this types x1.2.3- and leaves 1.2.3 in the field. The filter works per
        // character, so a malformed number can still get in.
        QVERIFY(type(field, u"x"_s + text + u"-"_s));   // letters and signs do not get in
        QCOMPARE(find<QLineEdit>(field)->text(), text);
        auto *error = find<QLabel>(field + u"Error"_s);
        QVERIFY(error);
        QVERIFY(!error->isVisibleTo(window.get()));
        QVERIFY(click(u"recordSave"_s));
        // There is no waiting here: the check has to run within the click itself.
        QVERIFY(error->isVisibleTo(window.get()));
        QCOMPARE(error->text(), trk("validate.number"));
        // The cursor moves to the faulty input, so the user can correct it straight away.
        QCOMPARE(QApplication::focusWidget(), find<QWidget>(field));
        const QString put = editPath(kind);
        QCOMPARE(asked(PUT, put), 0);
        QCOMPARE(sent(PUT, put), 0);
        QVERIFY(type(field, fixed));
        // Editing the field clears its fault at once, before the next save.
        QVERIFY(!error->isVisibleTo(window.get()));
        QVERIFY(click(u"recordSave"_s));
        QCOMPARE(ending(std::move(task)), kSaved);
        // The dumped text is compared because it tells 7.0 from 7, which a comparison of numbers
        // would treat as equal.
        QCOMPARE(dumped(models::member(lastBody(PUT, put), key.constData())), sentValue);
    }

    // One click sends one request; a refusal keeps the form open with what was
    // typed, and the next try saves.
    void failedSaveKeepsTheForm_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::newRow("order") << u"order"_s << u"orderNotes"_s;
        QTest::newRow("request") << u"request"_s << u"requestNotes"_s;
        QTest::newRow("delivery") << u"delivery"_s << u"deliveryNotes"_s;
        QTest::newRow("transaction") << u"transaction"_s << u"transactionNotes"_s;
    }

    void failedSaveKeepsTheForm()
    {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        const QString put = editPath(kind);
        // The refusal comes after 300 ms, which leaves time to check the busy state and try a
        // second submit.
        script(PUT, put, test::ScriptedReply::json(test::failure("Record is locked"), 409).delayed(300));
        auto task = open(kind, stored(kind));
        QVERIFY(formShown(kind));
        QVERIFY(type(field, u"typed before"_s));
        // The pointer is used again after the refusal, so the form must keep this button and not
        // build a new one.
        auto *save = find<QPushButton>(u"recordSave"_s);
        QVERIFY(click(u"recordSave"_s));
        QVERIFY(!save->isEnabled());
        QVERIFY(find<QWidget>(u"recordSaveSpinner"_s)->isVisible());
        // The footer buttons exist in the transaction form. For the other kinds nothing is found
        // and the block is skipped.
        if (auto *footerSave = find<QPushButton>(u"transactionSave"_s)) {
            QVERIFY(!footerSave->isEnabled());
            QVERIFY(!find<QPushButton>(u"transactionCancel"_s)->isEnabled());
        }
        // A disabled button ignores clicks, so the signal is emitted directly. It gets past the
        // button and reaches the form's own guard.
        Q_EMIT save->clicked();   // a second submit while the first runs
        QTRY_COMPARE(snack(), u"Record is locked"_s);
        // Counted after the refusal has arrived, so a second request sent in the meantime would
        // show up here.
        QCOMPARE(sent(PUT, put), 1);
        QVERIFY(save->isEnabled());
        QCOMPARE(save->text(), trk("common.save"));
        QVERIFY(find<QWidget>(kind + u"Form"_s));
        QCOMPARE(find<QPlainTextEdit>(field)->toPlainText(), u"typed before"_s);

        // The new reply takes the place of the refusal for the same path, and the form is saved
        // again without retyping.
        scriptJson(PUT, put, test::envelope(test::j(R"({"id": 1})")));
        QVERIFY(click(u"recordSave"_s));
        QCOMPARE(ending(std::move(task)), kSaved);
        QCOMPARE(models::member(lastBody(PUT, put), "notes"), Json("typed before"));
        // One refused request and one accepted request, with none from the extra signal.
        QCOMPARE(sent(PUT, put), 2);
    }
};

KELO_TEST_MAIN(TestRecordFormRules)
#include "test_record_form_rules.moc"

// The record detail page: the load, its sections per kind, how each value is
// read and shown, the record's lines, and the failed load in a form route.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/customers/record_detail.h"
#include "theme.h"
#include "ui/modal_route.h"
#include "ui/progress_spinner.h"
#include "widgets/dialog_shell.h"
#include "widgets/entity_list.h"
#include "widgets/pill.h"

#include <QFrame>
#include <QLabel>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {


// Drives the record detail page against a scripted server and checks what the page then shows. A
// test registers the JSON reply for a record's URL, builds the page, waits for its content and
// reads frames, labels and pills back by object name. Those names join a prefix and a key, as in
// section_rec.items or value_rec.total, so a renamed widget fails here even if it looks the same.
// The lookup helpers read the shared page pointer, which show() sets, so they may run only after
// show() has succeeded. The last tests skip show(), because they need the states before or without
// content.
QString path(const QString &kind, int id) { return u"/api/v1/customer-interactions/"_s + kind + u'/' + QString::number(id); }

} // namespace

// QObject has to stay the first base class, because moc requires it when a class has several
// bases.
class TestRecordDetail : public QObject, test::ScreenFixture
{
    Q_OBJECT
    RecordDetailScreen *page = nullptr;

    // The page of one record, shown once its reply is in.
    [[nodiscard]] bool show(const QString &kind, const Json &record, int id = 5)
    {
        // The reply is registered before the page exists, because building the page is enough to
        // send the request. In the other order the request could meet a server with no answer for
        // it.
        server->onJson(GET, path(kind, id), test::envelope(record));
        if (!showWindow(QSize(760, 1600)))
            return false;
        // The title is the same for each kind of record, so the tests that go through show() do
        // not check it.
        page = place(new RecordDetailScreen(kind, id, u"ORD-0005"_s, window.get()));
        // The blocks widget marks a finished, successful load: it is absent after a refused one. A
        // load that fails therefore ends in false once the wait times out, and callers wrap the
        // result in QVERIFY.
        return QTest::qWaitFor([this] { return page->findChild<QWidget *>(u"recordDetailBlocks"_s) != nullptr; });
    }

    // Collects the section keys in the order findChildren walks the widget tree, which follows the
    // order of creation. The expected lists therefore check the order of the sections as well as
    // their presence.
    QStringList sections() const
    {
        QStringList names;
        for (QFrame *f : page->findChildren<QFrame *>()) {
            // QLabel derives from QFrame, so the search also returns labels, and the name prefix
            // sorts them out. The prefix has 8 characters: section_rec.items becomes rec.items.
            if (f->objectName().startsWith(u"section_"))
                names.append(f->objectName().mid(8));
        }
        return names;
    }

    // Gives null when the page has no such section. value() checks for that, while lineTexts() and
    // the pill lookups do not, so those need a record that is known to produce the section.
    QWidget *section(const QString &key) const { return page->findChild<QWidget *>(u"section_"_s + key); }

    // The value shown beside a label; in `sectionKey` when one is given.
    QString value(const QString &labelKey, const QString &sectionKey = QString()) const
    {
        // A key can occur twice on one page. An order with lines has rec.total in both its payment
        // section and its items section, and only a section key tells them apart.
        QWidget *in = sectionKey.isEmpty() ? page : section(sectionKey);
        if (!in)
            return u"<no section>"_s;
        const QList<QLabel *> found = in->findChildren<QLabel *>(u"value_"_s + labelKey);
        // Exactly one match is required. Any other count comes back as text such as <0 rows>,
        // which makes a failed comparison readable and also lets a data row expect that a label is
        // absent.
        return found.size() == 1 ? found.front()->text() : u"<%1 rows>"_s.arg(found.size());
    }

    // Returns the texts of one label per line, such as lineTitle, in page order. The section must
    // exist, since its pointer is used unchecked.
    QStringList lineTexts(const QString &name) const
    {
        QStringList texts;
        for (QLabel *l : section(u"rec.items"_s)->findChildren<QLabel *>(name))
            texts.append(l->text());
        return texts;
    }

private Q_SLOTS:
    // The expected texts, such as Yes, Pickup and Bank transfer, are English, so the language has
    // to be settled before a page is built.
    void initTestCase() { useEnglishLight(this); }

    // Qt Test runs init() and cleanup() around every data row. Two rows load requests/5 and each
    // expects exactly one recorded request, so no recorded request may carry over between rows.
    void init() { startClient(); }

    void cleanup() { endClient(); }

    // The column names and types must match the QFETCH calls in sectionsPerKind(), which are
    // resolved at run time.
    void sectionsPerKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("expected");
        // A raw JSON object that rows splice into an array: the text before it ends in an open
        // bracket and the text after it closes the array and the record.
        const QByteArray line = R"({"item_name": "Oak table", "quantity": 1})";
        // An empty record shows which sections a request has regardless of its data. The next row
        // adds the ones that depend on a field.
        QTest::newRow("request, bare") << u"requests"_s << QByteArray("{}")
                                       << QStringList{u"rec.mainInfo"_s, u"rec.extraInfo"_s};
        QTest::newRow("request, full")
            << u"requests"_s
            << QByteArray(R"({"subject": "Quote", "description": "Two tables", "notes": "Call first", "items": [)"
                          + line + "]}")
            << QStringList{u"rec.mainInfo"_s, u"rec.extraInfo"_s, u"req.subject"_s, u"common.description"_s,
                           u"rec.items"_s, u"contacts.notes"_s};
        // An empty array and an empty string count as absent, so neither the items nor the notes
        // section appears.
        QTest::newRow("order, bare") << u"orders"_s << QByteArray(R"({"items": [], "notes": ""})")
                                     << QStringList{u"rec.orderInfo"_s, u"rec.paymentInfo"_s, u"rec.deliveryInfo"_s,
                                                    u"rec.assignment"_s};
        // The string among the lines does not hide the section, because one real object is left.
        // Internal and customer notes get separate sections, in that order.
        QTest::newRow("order, lines and both notes")
            << u"orders"_s
            << QByteArray(R"({"notes": "Fragile", "customer_notes": "Ring twice", "items": ["text", )" + line + "]}")
            << QStringList{u"rec.orderInfo"_s,  u"rec.paymentInfo"_s,     u"rec.deliveryInfo"_s, u"rec.assignment"_s,
                           u"rec.items"_s,      u"rec.internalNotes"_s,   u"rec.customerNotes"_s};
        // The array has three entries, but none is an object, so the section is left out just as
        // for an empty array.
        QTest::newRow("order, only non-objects as lines")
            << u"orders"_s << QByteArray(R"({"items": [1, "x", null]})")
            << QStringList{u"rec.orderInfo"_s, u"rec.paymentInfo"_s, u"rec.deliveryInfo"_s, u"rec.assignment"_s};
        QTest::newRow("delivery") << u"deliveries"_s << QByteArray(R"({"notes": "Gate code 12", "items": [)" + line + "]}")
                                  << QStringList{u"rec.deliveryInfo"_s, u"rec.schedule"_s, u"rec.extraInfo"_s,
                                                 u"rec.items"_s, u"contacts.notes"_s};
        // The same line that gives a delivery its items section has no effect on a transaction.
        QTest::newRow("transaction, lines ignored")
            << u"transactions"_s << QByteArray(R"({"items": [)" + line + "]}")
            << QStringList{u"rec.mainInfo"_s, u"rec.paymentInfo"_s};
        // A kind without its own layout gets no section frames, although it has notes. They appear
        // as a plain row, which the generic rows of values_data() check.
        QTest::newRow("other kind: rows only") << u"quotes"_s << QByteArray(R"({"notes": "x"})") << QStringList{};
    }

    void sectionsPerKind()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, record);
        QFETCH(QStringList, expected);
        QVERIFY(show(kind, test::j(record)));
        // The list comparison is sensitive to order, so swapping two sections on the page fails
        // here.
        QCOMPARE(sections(), expected);
        // One page makes one request, without query parameters. The id matches the default that
        // show() uses.
        const QList<test::RecordedRequest> gets = server->requestsTo(GET, path(kind, 5));
        QCOMPARE(gets.size(), 1);
        QVERIFY(gets.front().rawQuery.isEmpty());
    }

    // An empty section column makes value() search the whole page, which the kinds without section
    // frames need.
    void values_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");

        // Names and their fallbacks.
        QTest::newRow("customer name") << u"orders"_s
                                       << QByteArray(R"({"customer_name": "Ani Hakobyan", "customer_first_name": "X"})")
                                       << u"rec.orderInfo"_s << u"rec.customer"_s << u"Ani Hakobyan"_s;
        // A null full name counts as missing, and the two parts are joined with a space.
        QTest::newRow("customer from its parts")
            << u"requests"_s << QByteArray(R"({"customer_name": null, "customer_first_name": "Aram", "customer_last_name": "Petrosyan"})")
            << u"rec.mainInfo"_s << u"rec.customer"_s << u"Aram Petrosyan"_s;
        QTest::newRow("customer unknown") << u"deliveries"_s << QByteArray("{}") << u"rec.deliveryInfo"_s
                                          << u"rec.customer"_s << u"—"_s;
        // The tags must appear literally. A label left on Qt's automatic format would take this
        // text for markup and show a bold word without them.
        QTest::newRow("markup stays text") << u"transactions"_s << QByteArray(R"({"customer_name": "<b>Bold</b>"})")
                                           << u"rec.mainInfo"_s << u"rec.customer"_s << u"<b>Bold</b>"_s;
        // With one part missing, the joined name carries no stray space.
        QTest::newRow("assignee from its parts")
            << u"orders"_s << QByteArray(R"({"assigned_first_name": "Lilit"})") << u"rec.assignment"_s
            << u"recf.assignedTo"_s << u"Lilit"_s;
        QTest::newRow("assignee unknown") << u"deliveries"_s << QByteArray("{}") << u"rec.schedule"_s
                                          << u"recf.assignedTo"_s << u"—"_s;
        QTest::newRow("processed by, from its parts")
            << u"transactions"_s << QByteArray(R"({"processed_by_first_name": "Gor", "processed_by_last_name": "Sahakyan"})")
            << u"rec.paymentInfo"_s << u"rec.processedBy"_s << u"Gor Sahakyan"_s;

        // Money: the record's currency, "AMD" when it has none; the estimate always in AMD.
        QTest::newRow("amount in the record's currency")
            << u"transactions"_s << QByteArray(R"({"amount": "12500.5", "currency": "USD"})") << u"rec.paymentInfo"_s
            << u"rec.amount"_s << u"12,500.50 USD"_s;
        // Amounts may arrive as JSON numbers, as here, or as text, as in the row above. Both are
        // grouped by thousands and shown with two decimals.
        QTest::newRow("no currency: AMD") << u"orders"_s << QByteArray(R"({"amount_due": 3000})") << u"rec.paymentInfo"_s
                                          << u"rec.amountDue"_s << u"3,000.00 AMD"_s;
        QTest::newRow("empty currency: AMD") << u"orders"_s << QByteArray(R"({"total_amount": 1, "currency": ""})")
                                             << u"rec.paymentInfo"_s << u"rec.total"_s << u"1.00 AMD"_s;
        // A missing amount is shown as zero, unlike a missing estimate, which is shown as a dash.
        QTest::newRow("missing amount: 0.00") << u"orders"_s << QByteArray(R"({"currency": "EUR"})")
                                              << u"rec.paymentInfo"_s << u"rec.amountPaid"_s << u"0.00 EUR"_s;
        // Zero is a real estimate and must not turn into the dash. The USD in the record has no
        // effect on this row.
        QTest::newRow("estimate 0") << u"requests"_s << QByteArray(R"({"estimated_value": 0, "currency": "USD"})")
                                    << u"rec.extraInfo"_s << u"req.estimatedValue"_s << u"0.00 AMD"_s;
        QTest::newRow("no estimate") << u"requests"_s << QByteArray(R"({"estimated_value": null})") << u"rec.extraInfo"_s
                                     << u"req.estimatedValue"_s << u"—"_s;

        // Coded values: the dictionary's text, else the code in readable form; plain values as stored.
        QTest::newRow("payment method translated") << u"transactions"_s << QByteArray(R"({"payment_method": "bank_transfer"})")
                                                   << u"rec.paymentInfo"_s << u"rec.payMethod"_s << u"Bank transfer"_s;
        // The readable form replaces the underscore with a space and raises the first letter:
        // crypto_x becomes Crypto x.
        QTest::newRow("payment method without entry") << u"transactions"_s << QByteArray(R"({"payment_method": "crypto_x"})")
                                                      << u"rec.paymentInfo"_s << u"rec.payMethod"_s << u"Crypto x"_s;
        QTest::newRow("no request type") << u"requests"_s << QByteArray("{}") << u"rec.mainInfo"_s << u"req.type"_s
                                         << u"—"_s;
        QTest::newRow("delivery's type translated") << u"deliveries"_s << QByteArray(R"({"delivery_type": "pickup"})")
                                                    << u"rec.deliveryInfo"_s << u"recf.deliveryType"_s << u"Pickup"_s;
        QTest::newRow("order's delivery type labelled too") << u"orders"_s << QByteArray(R"({"delivery_type": "pickup"})")
                                                            << u"rec.deliveryInfo"_s << u"recf.deliveryType"_s << u"Pickup"_s;
        QTest::newRow("order's own delivery type") << u"orders"_s << QByteArray(R"({"delivery_type": "physical_delivery"})")
                                                   << u"rec.deliveryInfo"_s << u"recf.deliveryType"_s << u"Physical delivery"_s;
        QTest::newRow("plain value missing") << u"deliveries"_s << QByteArray("{}") << u"rec.extraInfo"_s
                                             << u"deliv.carrier"_s << u"—"_s;
        // Only a missing plain value gets the dash. An empty string is stored data and stays
        // empty, so the two rows on the carrier expect different texts.
        QTest::newRow("plain value empty stays empty") << u"deliveries"_s << QByteArray(R"({"carrier": ""})")
                                                       << u"rec.extraInfo"_s << u"deliv.carrier"_s << QString();
        // The flag may arrive as the text 1 and still counts as set. The next row shows that a
        // missing flag reads as No.
        QTest::newRow("requires delivery") << u"orders"_s << QByteArray(R"({"requires_delivery": "1"})")
                                           << u"rec.deliveryInfo"_s << u"rec.requiresDelivery"_s << u"Yes"_s;
        QTest::newRow("no delivery needed") << u"orders"_s << QByteArray("{}") << u"rec.deliveryInfo"_s
                                            << u"rec.requiresDelivery"_s << u"No"_s;
        // Text that does not parse as a date is treated like no date and is not shown as it came.
        QTest::newRow("no date") << u"orders"_s << QByteArray(R"({"payment_due_date": "soon"})") << u"rec.paymentInfo"_s
                                 << u"rec.paymentDueDate"_s << u"—"_s;

        // The delivery's time slot.
        QTest::newRow("slot of both times") << u"deliveries"_s
                                            << QByteArray(R"({"scheduled_time_start": "10:00", "scheduled_time_end": "12:00"})")
                                            << u"rec.schedule"_s << u"deliv.timeSlot"_s << u"10:00 – 12:00"_s;
        // The separator belongs to a pair of times. With one time it is dropped, and an empty
        // start, as in the next row, counts as missing.
        QTest::newRow("slot of the start only") << u"deliveries"_s << QByteArray(R"({"scheduled_time_start": "10:00"})")
                                                << u"rec.schedule"_s << u"deliv.timeSlot"_s << u"10:00"_s;
        QTest::newRow("slot of the end only") << u"deliveries"_s
                                              << QByteArray(R"({"scheduled_time_start": "", "scheduled_time_end": "18:30"})")
                                              << u"rec.schedule"_s << u"deliv.timeSlot"_s << u"18:30"_s;
        QTest::newRow("no slot") << u"deliveries"_s << QByteArray("{}") << u"rec.schedule"_s << u"deliv.timeSlot"_s
                                 << u"—"_s;

        // The other kinds.
        QTest::newRow("generic total when present") << u"quotes"_s << QByteArray(R"({"total_amount": 0})") << QString()
                                                    << u"rec.total"_s << u"0.00 AMD"_s;
        // A null total produces no row at all, while the 0 in the row above produces one. The
        // expected text is the placeholder value() builds for zero matches.
        QTest::newRow("generic total absent when null") << u"quotes"_s << QByteArray(R"({"total_amount": null})")
                                                        << QString() << u"rec.total"_s << u"<0 rows>"_s;
        QTest::newRow("generic notes") << u"quotes"_s << QByteArray(R"({"notes": "Call back"})") << QString()
                                       << u"contacts.notes"_s << u"Call back"_s;
    }

    void values()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, record);
        QFETCH(QString, section);
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QVERIFY(show(kind, test::j(record)));
        QCOMPARE(value(label, section), expected);
        // The markup row proves the format of one label. This loop holds every label on the page
        // to plain text, so a newly added one cannot fall back to Qt's automatic format.
        for (QLabel *l : page->findChildren<QLabel *>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
    }

    void datesInTheUiLanguage()
    {
        // The first value is a bare day and the second a moment in UTC. The bare day is expected
        // to be formatted as midnight of that day.
        QVERIFY(show(u"requests"_s, test::j(R"({"desired_date": "2025-03-14", "created_at": "2025-03-01T08:30:00Z"})")));
        QCOMPARE(value(u"req.desiredDate"_s), i18n::fmtDate(QDateTime(QDate(2025, 3, 14), QTime(0, 0))));
        // The exact text could depend on the time zone of the machine. The year cannot: 1 March,
        // 08:30 UTC, lies in 2025 everywhere.
        QVERIFY(value(u"rec.createdAt"_s).contains(u"2025"_s));
    }

    void statusPill()
    {
        // The record has both a status code and a name. The pill must show the name, not the 12,
        // and take its colour from the record.
        QVERIFY(show(u"orders"_s, test::j("{\"status\": \"12\", \"status_name\": \"Packed\", \"status_color\": \"#3B82F6\"}")));
        auto *pill = section(u"rec.orderInfo"_s)->findChild<Pill *>(u"statusPill"_s);
        QVERIFY(pill);
        QCOMPARE(pill->label(), u"Packed"_s);
        QCOMPARE(pill->color(), QColor(u"#3B82F6"_s));
    }

    void orderLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("total");
        // A zero adds nothing to the subtitle, whether it arrives as a number or as text.
        QTest::newRow("whole quantity, no discount or tax")
            << QByteArray(R"({"item_name": "Oak table", "quantity": 3, "unit_price": 45000, "discount_amount": 0, "tax_amount": "0", "line_total": 135000})")
            << u"Oak table"_s << u"3 × 45,000.00 USD"_s << u"135,000.00 USD"_s;
        // The total is 2.5 × 1,000 less 100 plus 50, which gives 2,450. Discount and tax are
        // appended in that order, separated by a dot.
        QTest::newRow("fractional quantity, discount and tax")
            << QByteArray(R"({"product_name": "Linen", "quantity": 2.5, "unit_price": "1000", "discount_amount": "100", "tax_amount": 50, "line_total": 2450})")
            << u"Linen"_s << u"2.5 × 1,000.00 USD · Discount: 100.00 USD · Tax: 50.00 USD"_s << u"2,450.00 USD"_s;
        // An empty item name falls through to the product name. The total is 0.00 although 4 × 10
        // is 40, because it is read from line_total and not worked out.
        QTest::newRow("quantity as text")
            << QByteArray(R"({"item_name": "", "product_name": "Chair", "quantity": "4", "unit_price": 10})")
            << u"Chair"_s << u"4 × 10.00 USD"_s << u"0.00 USD"_s;
        QTest::newRow("unreadable quantity, no name")
            << QByteArray(R"({"quantity": "many", "unit_price": null})") << u"—"_s << u"0 × 0.00 USD"_s << u"0.00 USD"_s;
    }

    void orderLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, total);
        // The currency stands on the record and not on the line, yet every amount in the line must
        // use it.
        QVERIFY(show(u"orders"_s, test::j(R"({"currency": "USD", "items": [)" + line + "]}")));
        // Comparing with a list of one entry also proves that the record produced exactly one
        // line.
        QCOMPARE(lineTexts(u"lineTitle"_s), QStringList{title});
        QCOMPARE(lineTexts(u"lineSubtitle"_s), QStringList{subtitle});
        QCOMPARE(lineTexts(u"lineTrailing"_s), QStringList{total});
    }

    void orderTotals()
    {
        // The lamp is needed although nothing checks it: without a line there is no items section,
        // and value() would return its no-section text.
        QVERIFY(show(u"orders"_s, test::j(R"({"items": [{"item_name": "Lamp"}], "subtotal": 20000,
                                               "discount_amount": 0, "shipping_amount": "1500.5", "total_amount": 21500.5})")));
        // The lookups name the section because the payment section of an order also has a
        // rec.total row.
        const QString items = u"rec.items"_s;
        QCOMPARE(value(u"rec.subtotal"_s, items), u"20,000.00 AMD"_s);
        QCOMPARE(value(u"rec.discount"_s, items), u"-0.00 AMD"_s);   // the minus stands before 0.00 too
        QCOMPARE(value(u"rec.shipping"_s, items), u"1,500.50 AMD"_s);
        QCOMPARE(value(u"rec.total"_s, items), u"21,500.50 AMD"_s);
    }

    void requestAndDeliveryLines()
    {
        // The three lines take their titles from three different name fields. The subtitle is the
        // quantity, a space and the unit, followed by the special requirements if they are not
        // empty.
        QVERIFY(show(u"requests"_s, test::j(R"({"items": [
            {"custom_item_name": "Custom shelf", "quantity": 2, "unit": "pcs", "special_requirements": "Walnut"},
            {"item_name": "Sofa", "quantity": 1.5},
            {"product_name": "Rug", "quantity": "3", "unit": "m", "special_requirements": ""}]})")));
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(lineTexts(u"lineTitle"_s), (QStringList{u"Custom shelf"_s, u"Sofa"_s, u"Rug"_s}));
        QCOMPARE(lineTexts(u"lineSubtitle"_s), (QStringList{u"2 pcs · Walnut"_s, u"1.5 "_s, u"3 m"_s}));

        // From here page points at the second page, so the helpers read the delivery and no longer
        // the request.
        QVERIFY(show(u"deliveries"_s, test::j(R"({"items": [{"item_name": "Sofa", "quantity": 1, "status": "delivered"},
                                                              {"quantity": 2}]})")));
        QCOMPARE(lineTexts(u"lineTitle"_s), (QStringList{u"Sofa"_s, u"—"_s}));
        QCOMPARE(lineTexts(u"lineSubtitle"_s), (QStringList{u"1"_s, u"2"_s}));
        // Delivery lines end in a status pill, where order lines have a text label under the same
        // object name. The size is checked first because at() must not be given an index out of
        // range.
        const QList<Pill *> pills = section(u"rec.items"_s)->findChildren<Pill *>(u"lineTrailing"_s);
        QCOMPARE(pills.size(), 2);
        // The second line has no status and is shown as pending.
        QCOMPARE(pills.at(1)->label(), entity_list::statusPill(u"pending"_s).label);
        QCOMPARE(pills.at(0)->label(), entity_list::statusPill(u"delivered"_s).label);
    }

    void refusedLoadInAFormRoute()
    {
        server->onJson(GET, path(u"orders"_s, 9), test::failure("Order not found"), 404);
        QVERIFY(showWindow(QSize(1000, 800)));
        // The task is kept and not awaited yet, because it stays open as long as the dialog does.
        // Awaiting it here would block the test.
        QCoro::Task<void> opened = record_detail::open(window.get(), u"orders"_s, 9, u"ORD-0009"_s);
        QTRY_VERIFY(window->findChild<ModalRoute *>());
        auto *route = window->findChild<ModalRoute *>();
        auto *detail = route->findChild<RecordDetailScreen *>();
        QVERIFY(detail);
        QVERIFY(route->findChild<DialogShell *>());
        QCOMPARE(route->findChild<DialogShell *>()->title(), u"ORD-0009"_s);
        // The server's own message has to reach the label, so the wait is for the label and the
        // text is compared afterwards.
        QTRY_VERIFY(detail->findChild<QLabel *>(u"recordDetailError"_s));
        auto *error = detail->findChild<QLabel *>(u"recordDetailError"_s);
        QCOMPARE(error->text(), u"Order not found"_s);
        QCOMPARE(error->parentWidget()->height(), 120);
        // Polled, because the spinner may outlive the moment the error appears.
        QTRY_VERIFY(!detail->findChild<ProgressSpinner *>());
        QVERIFY(!detail->findChild<QWidget *>(u"recordDetailBlocks"_s));
        QCOMPARE(server->requestsTo(GET, path(u"orders"_s, 9)).size(), 1);   // no retry

        route->reject();   // the page returns nothing
        // A refused load must not surface as a failure of the route: closing the dialog ends the
        // task normally.
        QVERIFY(test::await(std::move(opened)).ok());
    }

    void spinnerWhileLoadingThenContent()
    {
        // The delay of 300 ms keeps the load running long enough for the spinner to be seen.
        server->on(GET, path(u"deliveries"_s, 3), test::ScriptedReply::json(test::envelope(test::j("{}"))).delayed(300));
        QVERIFY(showWindow(QSize(760, 1600)));
        // show() would return only after the content is in, too late for this test, so the page is
        // placed directly.
        page = place(new RecordDetailScreen(u"deliveries"_s, 3, u"DEL-3"_s, window.get()));
        QVERIFY(page->findChild<ProgressSpinner *>(u"recordDetailSpinner"_s));
        // The title comes from the constructor, so it is readable before the record has arrived.
        QCOMPARE(page->findChild<QLabel *>(u"recordDetailTitle"_s)->text(), u"DEL-3"_s);
        QTRY_VERIFY(page->findChild<QWidget *>(u"recordDetailBlocks"_s));
        QTRY_VERIFY(!page->findChild<ProgressSpinner *>());
    }

    void closedBeforeTheReply()
    {
        // A held reply stays on the server until release(), so the page can be deleted at a known
        // point in the load.
        server->on(GET, path(u"orders"_s, 4), test::ScriptedReply::json(test::envelope(test::j("{}"))).held());
        // Without a parent the page belongs to the test, which deletes it by hand. It is never
        // shown, yet it still sends its request.
        auto *detail = new RecordDetailScreen(u"orders"_s, 4, u"#"_s);
        // The request must have reached the server before the page goes, otherwise the test would
        // not cover a load in progress.
        QVERIFY(server->waitForHeld(1));
        delete detail;
        QVERIFY(server->release(GET, path(u"orders"_s, 4)));
        // Ending right after the release could finish the test before the late reply is handled,
        // and a use of the deleted page would go unnoticed.
        QVERIFY(taken->waitFor(GET, path(u"orders"_s, 4), 1));   // the reply lands on nothing
    }
};

KELO_TEST_MAIN(TestRecordDetail)
#include "test_record_detail.moc"

// The order and request line editors: amounts and subtotal, the number inputs,
// adding lines through the product picker, removing lines, and what the form's
// list holds afterwards.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/modal_route.h"
#include "widgets/line_items.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kProducts = u"/api/v1/products"_s;

// Each line gets product id 3, as only the picker test looks at ids. A `name` of nullopt makes a
// line without a name, which orderLinesShowTheirValues uses to see the text shown in its place.
OrderItem orderLine(std::optional<QString> name, double qty, double price, double discount, double tax)
{
    OrderItem item;
    item.productId = 3;
    item.itemName = std::move(name);
    item.quantity = qty;
    item.unitPrice = price;
    item.discountAmount = discount;
    item.taxAmount = tax;
    return item;
}

// Unit and special requirements stay unset here; a test that needs one sets it on the list before
// it builds the editor.
RequestItem requestLine(std::optional<QString> name, double qty)
{
    RequestItem item;
    item.productId = 3;
    item.itemName = std::move(name);
    item.quantity = qty;
    return item;
}

// The line as the form sends it, as text (a failure then shows both sides).
QByteArray sent(const auto &item) { return json::dump(item.toJson()); }

// Parsing the text and dumping it again gives it the same writer as sent(), so the spaces and line
// breaks in the raw strings make no difference to the comparison.
QByteArray expected(const QByteArray &text) { return json::dump(test::j(text)); }

} // namespace

// The tests drive the editor through real key and mouse events and then look in two places: the
// widgets, found by object name, and the list the editor was built on. Renaming an object in the
// editor therefore breaks the lookups here.
class TestLineItems : public QObject, test::ScreenFixture
{
    Q_OBJECT
    QList<OrderItem> orderItems;
    // The editor writes its edits straight into these lists, so a test fills one first, builds the
    // editor on it, and reads the result from the same list.
    QList<RequestItem> requestItems;
    // Counts the calls of the callback given to the editor. Order editors call it for edits as
    // well as for added and removed lines, request editors only for added and removed lines.
    int changes = 0;
    LineItemsEditor *editor = nullptr;

    // Fill `orderItems` before calling this. The currency passed here is the suffix the tests
    // expect on amounts and subtotal.
    LineItemsEditor *makeOrderEditor()
    {
        editor = new OrderItemsEditor(orderItems, [this] { ++changes; }, u"AMD"_s);
        return place(editor);
    }

    LineItemsEditor *makeRequestEditor()
    {
        editor = new RequestItemsEditor(requestItems, [this] { ++changes; });
        return place(editor);
    }

    // Looked up afresh on every call, because adding or removing a line can replace the boxes. The
    // tests use the position in this list as the line number, so the boxes must be found in line
    // order and a removed box must be gone at once.
    QList<QFrame *> boxes() const { return editor->findChildren<QFrame *>(u"lineBox"_s); }
    // A line's input or amount; none (a marker) while the line is not built.
    QLineEdit *input(int line, const QString &name) const
    {
        const QList<QFrame *> lines = boxes();
        return line < lines.size() ? lines.at(line)->findChild<QLineEdit *>(name) : nullptr;
    }
    QString amount(int line) const
    {
        const QList<QFrame *> lines = boxes();
        const QLabel *label = line < lines.size() ? lines.at(line)->findChild<QLabel *>(u"lineAmount"_s) : nullptr;
        return label ? label->text() : u"(no line %1)"_s.arg(line);
    }
    // For order editors only: a request editor has no subtotal label, and the lookup would give
    // null.
    QString subtotal() const { return editor->findChild<QLabel *>(u"subtotal"_s)->text(); }
    // isVisibleTo asks whether the label would show once the window does, so tests that never wait
    // for the window to be exposed can use it too.
    bool subtotalShown() const { return editor->findChild<QLabel *>(u"subtotal"_s)->isVisibleTo(window.get()); }
    QStringList names() const
    {
        QStringList list;
        for (QFrame *box : boxes()) {
            const auto *name = box->findChild<ElidedLabel *>(u"lineName"_s);
            list.append(name ? name->text() : u"(no name)"_s);
        }
        return list;
    }

    // Keys are sent one by one, so the input's filter sees each character and the line also takes
    // every value in between. An empty `text` just clears the input.
    void retype(QLineEdit *edit, const QString &text)
    {
        QVERIFY(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }


    // Opens the picker with the add button and picks the product at `row`, or
    // closes it with Escape when `row` is negative.
    void addThroughPicker(int row)
    {
        QTest::mouseClick(editor->findChild<QPushButton *>(u"addLine"_s), Qt::LeftButton);
        QTRY_VERIFY(route());
        // The count is tied to the two products that addingLinesThroughThePicker serves; with
        // another number of products this wait times out.
        QTRY_COMPARE(route()->findChildren<QWidget *>(u"pickerRow"_s).size(), 2);
        if (row < 0)
            QTest::keyClick(route(), Qt::Key_Escape);
        else
            QTest::mouseClick(route()->findChildren<QWidget *>(u"pickerRow"_s).at(row), Qt::LeftButton);
        // Waiting until the picker has closed lets the caller check the lines right after this
        // returns.
        QTRY_VERIFY(!route());
    }

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    void init()
    {
        startClient();
        QVERIFY(showWindow(QSize(900, 900)));
        // One test object runs all tests and data rows, so lists and counter would otherwise carry
        // over from the run before.
        orderItems.clear();
        requestItems.clear();
        changes = 0;
    }

    void cleanup()
    {
        endClient();
        editor = nullptr;
    }

    void emptyListShowsTheHint_data()
    {
        QTest::addColumn<bool>("order");
        QTest::newRow("order") << true;
        QTest::newRow("request") << false;
    }

    void emptyListShowsTheHint()
    {
        QFETCH(bool, order);
        order ? makeOrderEditor() : makeRequestEditor();
        // isVisible() below is true only when the window itself is shown, hence the wait.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *hint = editor->findChild<QLabel *>(u"noLines"_s);
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), i18n::tr(u"rec.noItems"_s));
        QVERIFY(boxes().isEmpty());
        QCOMPARE(editor->findChild<QPushButton *>(u"addLine"_s)->text(), i18n::tr(u"rec.addItem"_s));
        // An order editor keeps its subtotal label and hides it while there are no lines; a
        // request editor has no such label at all.
        if (order)
            QVERIFY(!subtotalShown());
        else
            QVERIFY(!editor->findChild<QLabel *>(u"subtotal"_s));
    }

    void orderLinesShowTheirValues()
    {
        orderItems = {orderLine(u"Cognac 5y"_s, 2, 10.5, 1, 0.25), orderLine(std::nullopt, 2, 10.5, 1, 0.25)};
        makeOrderEditor();
        QCOMPARE(names(), (QStringList{u"Cognac 5y"_s, i18n::tr(u"rec.item"_s)}));
        QCOMPARE(amount(0), u"20.25 AMD"_s);
        QCOMPARE(subtotal(), u"40.50 AMD"_s);
        QVERIFY(subtotalShown());
        QVERIFY(!editor->findChild<QLabel *>(u"noLines"_s)->isVisibleTo(window.get()));
        QCOMPARE(input(0, u"qty"_s)->text(), u"2"_s);
        QCOMPARE(input(0, u"unitPrice"_s)->text(), u"10.5"_s);
        QCOMPARE(input(0, u"discount"_s)->text(), u"1"_s);
        QCOMPARE(input(0, u"tax"_s)->text(), u"0.25"_s);
        QCOMPARE(input(0, u"unitPrice"_s)->accessibleName(), i18n::tr(u"rec.unitPrice"_s));
        // Filling the inputs from the list must not count as an edit, or a form would look changed
        // as soon as it opened.
        QCOMPARE(changes, 0);
    }

    // Line 0 starts as 2 × 10.5 − 1 + 0.25 = 20.25; line 1 stays at 20.25.
    void orderAmounts_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");     // the input's text after the filter
        QTest::addColumn<double>("value");      // what the line holds
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("subtotal");
        QTest::addColumn<bool>("invalid");
        QTest::newRow("quantity 3") << u"qty"_s << u"3"_s << u"3"_s << 3.0 << u"30.75 AMD"_s << u"51.00 AMD"_s << false;
        QTest::newRow("quantity 1.5") << u"qty"_s << u"1.5"_s << u"1.5"_s << 1.5 << u"15.00 AMD"_s << u"35.25 AMD"_s << false;
        QTest::newRow("quantity cleared") << u"qty"_s << QString() << QString() << 0.0 << u"-0.75 AMD"_s
                                          << u"19.50 AMD"_s << true;
        QTest::newRow("quantity .") << u"qty"_s << u"."_s << u"."_s << 0.0 << u"-0.75 AMD"_s << u"19.50 AMD"_s << true;
        // The filter works on single characters and lets points through, so this text stays in the
        // input and fails only when it is read as a number.
        QTest::newRow("quantity 1.2.3") << u"qty"_s << u"1.2.3"_s << u"1.2.3"_s << 0.0 << u"-0.75 AMD"_s
                                        << u"19.50 AMD"_s << true;
        QTest::newRow("quantity 1. reads as 1") << u"qty"_s << u"1."_s << u"1."_s << 1.0 << u"9.75 AMD"_s
                                                << u"30.00 AMD"_s << false;
        QTest::newRow("letters dropped") << u"qty"_s << u"a2b"_s << u"2"_s << 2.0 << u"20.25 AMD"_s
                                         << u"40.50 AMD"_s << false;
        // The comma is no decimal sign here: "-1,5" loses two characters and becomes 15, giving 2
        // × 15 − 1 + 0.25 = 29.25.
        QTest::newRow("comma and minus dropped") << u"unitPrice"_s << u"-1,5"_s << u"15"_s << 15.0
                                                 << u"29.25 AMD"_s << u"49.50 AMD"_s << false;
        // A negative amount is allowed and not marked invalid: 21 − 30 + 0.25 = −8.75.
        QTest::newRow("discount above the total") << u"discount"_s << u"30"_s << u"30"_s << 30.0 << u"-8.75 AMD"_s
                                                  << u"11.50 AMD"_s << false;
        QTest::newRow("tax with thousands") << u"tax"_s << u"1000.5"_s << u"1000.5"_s << 1000.5
                                            << u"1,020.50 AMD"_s << u"1,040.75 AMD"_s << false;
        // 400 nines are beyond the range of a double (about 1.8e308). The text stays, but the
        // price held is 0 and the input is marked invalid.
        QTest::newRow("overflow") << u"unitPrice"_s << u"9"_s.repeated(400) << u"9"_s.repeated(400) << 0.0
                                  << u"-0.75 AMD"_s << u"19.50 AMD"_s << true;
    }

    void orderAmounts()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(double, value);
        QFETCH(QString, amount);
        QFETCH(QString, subtotal);
        QFETCH(bool, invalid);
        orderItems = {orderLine(u"Cognac"_s, 2, 10.5, 1, 0.25), orderLine(u"Gata"_s, 2, 10.5, 1, 0.25)};
        makeOrderEditor();
        QLineEdit *edit = input(0, field);
        retype(edit, typed);
        QCOMPARE(edit->text(), shown);
        const OrderItem &line = orderItems.at(0);
        const double held = field == u"qty" ? line.quantity
                          : field == u"unitPrice" ? line.unitPrice
                          : field == u"discount" ? line.discountAmount
                                                 : line.taxAmount;
        QCOMPARE(held, value);
        // The fetched columns `amount` and `subtotal` hide the methods of the same names, so
        // `this->` is needed.
        QCOMPARE(this->amount(0), amount);
        QCOMPARE(this->subtotal(), subtotal);
        QCOMPARE(editor->hasInvalidInput(), invalid);
        QCOMPARE(edit->property("invalid").toBool(), invalid);
        // The input keeps its focus while typing: the box is not rebuilt.
        QCOMPARE(input(0, field), edit);
    }

    void eachOrderKeystrokeIsOneChange()
    {
        orderItems = {orderLine(u"Cognac"_s, 2, 10, 0, 0)};
        makeOrderEditor();
        QLineEdit *qty = input(0, u"qty"_s);
        qty->setFocus();
        QTest::keyClick(qty, Qt::Key_Backspace);
        QCOMPARE(changes, 1);
        QTest::keyClick(qty, Qt::Key_1);
        QTest::keyClick(qty, Qt::Key_Period);
        // The point counts as a change although the quantity stays 1: changes follow the text, not
        // the value.
        QCOMPARE(changes, 3);
        QCOMPARE(orderItems.at(0).quantity, 1.0);   // "1." so far
        QTest::keyClick(qty, Qt::Key_5);
        QCOMPARE(changes, 4);
        QCOMPARE(orderItems.at(0).quantity, 1.5);
        // A dropped character is no change.
        QTest::keyClick(qty, Qt::Key_X);
        QTest::keyClick(qty, Qt::Key_Comma);
        QCOMPARE(changes, 4);
        QCOMPARE(qty->text(), u"1.5"_s);
    }

    void requestEditsGoIntoTheLine()
    {
        requestItems = {requestLine(u"Flour"_s, 3)};
        requestItems[0].unit = u"kg"_s;
        makeRequestEditor();
        QCOMPARE(input(0, u"qty"_s)->text(), u"3"_s);
        QCOMPARE(input(0, u"unit"_s)->text(), u"kg"_s);
        QCOMPARE(input(0, u"special"_s)->text(), QString());

        retype(input(0, u"qty"_s), QString());
        // Unlike an order line, which falls to 0. The input is still marked invalid, so the form
        // can tell that the 1 was not typed.
        QCOMPARE(requestItems.at(0).quantity, 1.0);   // an emptied quantity stays at 1
        QVERIFY(editor->hasInvalidInput());
        QTest::keyClicks(input(0, u"qty"_s), u"2.5"_s);
        QCOMPARE(requestItems.at(0).quantity, 2.5);
        QVERIFY(!editor->hasInvalidInput());

        retype(input(0, u"unit"_s), QString());
        // An emptied unit becomes null, not an empty text, and is sent as null below.
        QCOMPARE(requestItems.at(0).unit, std::optional<QString>());
        QTest::keyClicks(input(0, u"special"_s), u" no gluten "_s);
        QCOMPARE(requestItems.at(0).specialRequirements, std::optional(u" no gluten "_s));
        // Typing in a request line never calls the callback; its values are simply in the list
        // when the form reads it.
        QCOMPARE(changes, 0);

        QCOMPARE(sent(requestItems.at(0)), expected(R"({"product_id": 3, "item_name": "Flour", "quantity": 2.5,
            "unit": null, "special_requirements": " no gluten "})"));
    }

    void addingLinesThroughThePicker_data()
    {
        QTest::addColumn<bool>("order");
        QTest::newRow("order") << true;
        QTest::newRow("request") << false;
    }

    void addingLinesThroughThePicker()
    {
        QFETCH(bool, order);
        server->onJson(u"GET"_s, kProducts, test::envelope(test::j(R"([
            {"id": 11, "product_name": "Ararat 10y", "price": 18000, "sale_price": 16500, "currency": "AMD"},
            {"id": 12, "product_name": "Lavash", "price": 350, "sale_price": null, "currency": "AMD"}])")));
        order ? makeOrderEditor() : makeRequestEditor();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        addThroughPicker(-1);   // dismissed: nothing added
        QCOMPARE(changes, 0);
        QVERIFY(boxes().isEmpty());

        addThroughPicker(0);
        addThroughPicker(0);   // the same product again is a line of its own
        addThroughPicker(1);
        QCOMPARE(changes, 3);
        QCOMPARE(names(), (QStringList{u"Ararat 10y"_s, u"Ararat 10y"_s, u"Lavash"_s}));
        QVERIFY(!editor->findChild<QLabel *>(u"noLines"_s)->isVisibleTo(window.get()));
        if (order) {
            // The sale price is used where there is one, else the price: 16500 + 16500 + 350 =
            // 33350.
            QCOMPARE(subtotal(), u"33,350.00 AMD"_s);
            QCOMPARE(sent(orderItems.at(0)), expected(R"({"product_id": 11, "item_name": "Ararat 10y",
                "quantity": 1.0, "unit_price": 16500.0, "discount_amount": 0.0, "tax_amount": 0.0})"));
            QCOMPARE(orderItems.at(2).unitPrice, 350.0);
        } else {
            QCOMPARE(sent(requestItems.at(2)), expected(R"({"product_id": 12, "item_name": "Lavash",
                "quantity": 1.0, "unit": null, "special_requirements": null})"));
            QCOMPARE(requestItems.size(), 3);
        }
    }

    void removingALine_data()
    {
        QTest::addColumn<bool>("order");
        QTest::newRow("order") << true;
        QTest::newRow("request") << false;
    }

    void removingALine()
    {
        QFETCH(bool, order);
        if (order) {
            // The prices 100, 20 and 3 make each sum unique, so the subtotal shows which lines are
            // left: 23 means B and C.
            orderItems = {orderLine(u"A"_s, 1, 100, 0, 0), orderLine(u"B"_s, 1, 20, 0, 0), orderLine(u"C"_s, 1, 3, 0, 0)};
            makeOrderEditor();
        } else {
            requestItems = {requestLine(u"A"_s, 1), requestLine(u"B"_s, 2), requestLine(u"C"_s, 3)};
            makeRequestEditor();
        }
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::mouseClick(boxes().at(0)->findChild<QToolButton *>(u"removeLine"_s), Qt::LeftButton);
        QCOMPARE(changes, 1);
        QCOMPARE(names(), (QStringList{u"B"_s, u"C"_s}));
        if (order) {
            QCOMPARE(orderItems.size(), 2);
            QCOMPARE(orderItems.at(0).itemName, std::optional(u"B"_s));
            QCOMPARE(subtotal(), u"23.00 AMD"_s);
            // The inputs of the rebuilt boxes write into the lines now at their place.
            retype(input(1, u"qty"_s), u"2"_s);
            // C has moved from place 2 to place 1. An input still bound to its old place would
            // miss it; here 20 + 2 × 3 = 26.
            QCOMPARE(orderItems.at(1).quantity, 2.0);
            QCOMPARE(subtotal(), u"26.00 AMD"_s);
        } else {
            QCOMPARE(requestItems.size(), 2);
            QCOMPARE(requestItems.at(1).itemName, std::optional(u"C"_s));
            QCOMPARE(input(1, u"qty"_s)->text(), u"3"_s);
        }
        // The remaining lines move up after each removal, so the first box is clicked each time
        // and looked up anew.
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(boxes().at(0)->findChild<QToolButton *>(u"removeLine"_s), Qt::LeftButton);
        QVERIFY(boxes().isEmpty());
        QVERIFY(order ? orderItems.isEmpty() : requestItems.isEmpty());
        QVERIFY(editor->findChild<QLabel *>(u"noLines"_s)->isVisibleTo(window.get()));
        if (order)
            QVERIFY(!subtotalShown());
    }
};

KELO_TEST_MAIN(TestLineItems)
#include "test_line_items.moc"

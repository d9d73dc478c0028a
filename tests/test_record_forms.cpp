// The order, request, delivery and transaction forms: the create and edit
// bodies, the checks before a save, the status choice of configured statuses
// versus built-in words, line quantities and totals, the order's request link,
// dates, number inputs, failed saves and the busy guard.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/customers/delivery_form.h"
#include "screens/customers/order_form.h"
#include "screens/customers/request_form.h"
#include "screens/customers/transaction_form.h"
#include "theme.h"
#include "ui/date_time_pickers.h"
#include "ui/elided_label.h"
#include "ui/modal_route.h"
#include "ui/segmented_control.h"
#include "ui/snack_bar.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// Request methods as the fake server matches them. Routes are registered and looked up under a
// method and path pair, so a GET and a POST on one path are answered and counted apart.
const QString GET = u"GET"_s;
const QString POST = u"POST"_s;
const QString PUT = u"PUT"_s;
const QString kBootstrap = u"/api/v1/app/bootstrap"_s;
const QString kStatuses = u"/api/v1/customer-interactions/statuses"_s;
// The four collection paths take the POST of a new record. An edit is a PUT to the same path plus
// the id, such as /orders/30, which editPath() builds.
const QString kOrders = u"/api/v1/customer-interactions/orders"_s;
const QString kRequests = u"/api/v1/customer-interactions/requests"_s;
const QString kDeliveries = u"/api/v1/customer-interactions/deliveries"_s;
const QString kTransactions = u"/api/v1/customer-interactions/transactions"_s;
const QString kContacts = u"/api/v1/contacts"_s;
const QString kProducts = u"/api/v1/products"_s;

// Expected texts come from the translation table by key, so the checks hold in whatever language
// the run uses and survive a reworded translation.
QString trk(const char *key) { return i18n::tr(QString::fromLatin1(key)); }
// Bodies are compared as serialised text because that tells 7.0 from 7, while comparing the parsed
// values could treat both as equal. A null dumps as the word null and a string keeps its quotes.
QString dumped(const Json &value) { return QString::fromUtf8(json::dump(value)); }
// The day format of the request bodies, used to fill the DAY placeholders with dates that depend
// on the current day.
QString day(const QDate &date) { return date.toString(u"yyyy-MM-dd"_s); }

// Users 7 Ann Bee (signed in) and 8 Bob Cho.
Json bootstrapReply()
{
    // The ids 7 and 8 are the values behind the assignee choices. The order form preselects 7, and
    // the stored request uses 99 precisely because it is neither of them.
    Json data = test::bootstrapData(u"manager"_s, {});
    data["users"] = test::j(R"([{"id": 7, "first_name": "Ann", "last_name": "Bee", "email": "ann@shop.am"},
                                {"id": 8, "first_name": "Bob", "last_name": "Cho", "email": "bob@shop.am"}])");
    return test::envelope(data);
}

// A stored order of customer 12 with two lines, linked to request 55.
Json storedOrder()
{
    // The due date is 20:00 UTC on the 20th, which is already the 21st in a zone four hours ahead,
    // so reading it as local time there would show the wrong day. total_amount agrees with the
    // lines here; tests that need the form's own total to stand out overwrite it with 100.
    return test::j(R"({"id": 30, "order_number": "ORD-30", "contact_id": 12, "first_name": "Narek",
        "last_name": "Hakobyan", "order_type": "service", "status": "processing", "requires_delivery": 1,
        "discount_amount": 2, "shipping_amount": 5, "total_amount": 25.5, "amount_paid": 0, "currency": "AMD",
        "notes": "ring twice", "customer_notes": null, "source_request_id": 55, "assigned_to": 8,
        "payment_due_date": "2026-12-20T20:00:00.000Z", "requested_delivery_date": "2026-12-21",
        "promised_delivery_date": null, "delivery_address_line1": "Abovyan 1", "delivery_city": "Yerevan",
        "items": [{"product_id": 3, "item_name": "Chair", "quantity": 2, "unit_price": 10, "discount_amount": 1,
                   "tax_amount": 0.5},
                  {"product_id": null, "item_name": "Assembly", "quantity": 1, "unit_price": 3}]})");
}

Json storedRequest()
{
    // Type, priority, status, channel and assignee all hold values the form does not offer, and
    // the estimate is 0. requestEditNormalisesStoredValues() depends on each of these, so
    // replacing one with an offered value would empty that check.
    return test::j(R"({"id": 40, "request_number": "REQ-40", "contact_id": 12, "first_name": "Narek",
        "last_name": "Hakobyan", "request_type": "product", "priority": "medium", "status": "on_hold",
        "subject": "Office chairs", "description": "Ten chairs", "estimated_value": 0, "source_channel": "app",
        "desired_date": "2026-03-05T20:00:00Z", "notes": null, "assigned_to": 99,
        "items": [{"product_id": 3, "item_name": "Chair", "quantity": 10, "unit": "pcs"}]})");
}

Json storedDelivery()
{
    // Holds the awkward shapes an edit must cope with: an unlisted type, a padded carrier, a flag
    // stored as the string 1 and no package count. There is no items key, and the delivery form
    // still saves the record.
    return test::j(R"({"id": 50, "delivery_number": "DLV-50", "order_id": 30, "order_number": "ORD-30",
        "delivery_type": "drone", "status": "in_transit", "service_type": null, "scheduled_date": "2026-12-22",
        "scheduled_time_start": "10:00", "carrier": " DHL ", "signature_required": "1",
        "recipient_name": "Narek", "delivery_city": "Yerevan", "notes": null})");
}

Json storedTransaction()
{
    // Order 77 is absent from the order lists the tests serve, and chargeback is not a type the
    // form offers by itself. Both must still come back in the saved body.
    return test::j(R"({"id": 60, "transaction_number": "TRX-60", "contact_id": 12, "customer_name": "Narek H",
        "order_id": 77, "transaction_type": "chargeback", "payment_method": "idram", "amount": 1500,
        "currency": "AMD", "transaction_date": "2026-12-01", "payment_reference": "R-9", "notes": "first"})");
}

// Wraps a literal JSON array in the same success envelope as the other replies, so a test states
// just the rows it needs.
Json listOf(const char *text) { return test::envelope(test::j(text)); }

} // namespace

// Drives the four real forms against a fake server. open() starts a form and returns its task, the
// test then works the widgets by object name, and awaiting the task gives true after a save and
// false when the form was closed without one. The server and the signed-in state are shared by all
// tests, while routes, recorded requests and the window are renewed for each.
class TestRecordForms : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::FakeServer> server;
    // The state keeps working with the address of this object, so it is declared before the state
    // and therefore destroyed after it.
    test::ThemeServices services;
    std::unique_ptr<AppState> state;
    // Parent of the open form and its pickers. A fresh one for each test means that a name lookup
    // cannot meet a widget left by the test before.
    std::unique_ptr<QWidget> window;

    // Searches the whole window, routes included. The widget type is part of the match, so a right
    // name with the wrong class gives null, which type() uses to tell multi-line inputs from
    // single-line ones.
    template <typename W = QWidget>
    W *find(const QString &name) const
    {
        return window ? window->findChild<W *>(name) : nullptr;
    }
    // The topmost route that holds a child of that name (a picker over the form).
    ModalRoute *routeWith(const QString &child) const
    {
        const auto routes = window->findChildren<ModalRoute *>();
        // Walks from the end because findChildren() lists later siblings after earlier ones, and a
        // picker is opened after the form beneath it. Returns null while no route has such a
        // child, so callers can poll it.
        for (qsizetype i = routes.size() - 1; i >= 0; --i) {
            if (routes.at(i)->findChild<QWidget *>(child))
                return routes.at(i);
        }
        return nullptr;
    }

    // Replaces the content of an input. A single-line input gets real key presses, so its input
    // filter sees each character; a multi-line one is set in one go. An empty text just clears the
    // field.
    void type(const QString &name, const QString &text)
    {
        if (auto *edit = find<QPlainTextEdit>(name)) {
            edit->setPlainText(text);
            return;
        }
        auto *edit = find<QLineEdit>(name);
        QVERIFY2(edit, qPrintable(name));
        // Without clearing first, the keys would be added to the prefilled value, for example 1500
        // after an amount already shown.
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    // Selects an entry by its data, not by its label. The value needs the type the form stored:
    // record ids such as 54 are numbers here, while configured status ids are strings such as "3".
    // A value that is not offered fails with the field and the value in the message.
    void choose(const QString &name, const QVariant &value)
    {
        auto *box = find<QComboBox>(name);
        QVERIFY2(box, qPrintable(name));
        const int index = box->findData(value);
        QVERIFY2(index >= 0, qPrintable(name + u": "_s + value.toString()));
        box->setCurrentIndex(index);
        // Changing the index from code does not emit activated(), which Qt sends for a user's
        // choice alone. It is emitted by hand so that a form listening to it reacts as it would to
        // a person.
        Q_EMIT box->activated(index);
    }

    // Sends a real mouse click, which a disabled button ignores. Customer tiles and date fields
    // are push buttons as well, so they open through this helper too.
    void click(const QString &name)
    {
        auto *button = find<QPushButton>(name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Opens the picker of a customer tile and picks the one contact offered.
    void pickCustomer(const QString &tile)
    {
        // The reply holds one contact, so the first row found in the picker is the one wanted. The
        // route stays registered for the rest of the test.
        server->onJson(GET, kContacts, listOf(R"([{"id": 12, "first_name": "Narek", "last_name": "Hakobyan"}])"));
        click(tile);
        QTRY_VERIFY(routeWith(u"pickerRow"_s));
        QTest::mouseClick(routeWith(u"pickerRow"_s)->findChild<QWidget *>(u"pickerRow"_s), Qt::LeftButton);
        // The picker must be gone before the tile is read, since the choice reaches the form as it
        // closes. The label is named after the tile, for example orderCustomerName for
        // orderCustomer.
        QTRY_VERIFY(!routeWith(u"pickerRow"_s));
        QTRY_COMPARE(find<ElidedLabel>(tile + u"Name"_s)->text(), u"Narek Hakobyan"_s);
    }

    void addProductLine()
    {
        // The product becomes a line with quantity 1, its price as unit price and its product_name
        // as item_name, which the order total and the expected body rely on.
        server->onJson(GET, kProducts, listOf(R"([{"id": 3, "product_name": "Chair", "price": 12000}])"));
        click(u"addLine"_s);
        QTRY_VERIFY(routeWith(u"pickerRow"_s));
        QTest::mouseClick(routeWith(u"pickerRow"_s)->findChild<QWidget *>(u"pickerRow"_s), Qt::LeftButton);
        QTRY_VERIFY(!routeWith(u"pickerRow"_s));
    }

    // Opens a date field's picker; picks `date` unless it is invalid (then cancels).
    QCalendarWidget *openDatePicker(const QString &field)
    {
        click(field);
        // Uses qWaitFor() because the QTRY macros return without a value and cannot stand in a
        // function that returns a pointer. A picker that never appears gives null, which the
        // callers check.
        if (!QTest::qWaitFor([this] { return routeWith(u"datePickerCalendar"_s) != nullptr; }))
            return nullptr;
        return routeWith(u"datePickerCalendar"_s)->findChild<QCalendarWidget *>(u"datePickerCalendar"_s);
    }

    // Selects the day and confirms with OK. The day has to lie inside the range of that picker, so
    // the tests pass days shortly after today.
    void pickDate(const QString &field, const QDate &date)
    {
        QCalendarWidget *calendar = openDatePicker(field);
        QVERIFY(calendar);
        calendar->setSelectedDate(date);
        QTest::mouseClick(routeWith(u"datePickerCalendar"_s)->findChild<QPushButton *>(u"pickerOk"_s), Qt::LeftButton);
        QTRY_VERIFY(!routeWith(u"datePickerCalendar"_s));
    }

    // An empty string stands for no message, so a check can poll this until the expected text
    // shows up.
    QString snack() const
    {
        SnackBar *bar = SnackBar::current(window.get());
        return bar ? bar->message() : QString();
    }

    // The body of the latest matching request, so after a retry it is the second attempt that is
    // checked. Without a request, or without a readable JSON body, the result is null.
    Json lastBody(const QString &method, const QString &path) const
    {
        const auto requests = server->requestsTo(method, path);
        return requests.isEmpty() ? Json() : requests.last().json.value_or(Json());
    }

    // Opens one of the four forms, new when `record` is null.
    QCoro::Task<bool> open(const QString &kind, const Json &record)
    {
        QWidget *host = window.get();
        // A null record means a new one and is handed on as an empty optional. Orders and requests
        // are first parsed into their record types, while deliveries and transactions go in as
        // plain JSON. The form is built before the call returns: tests read its title straight
        // away, without waiting.
        const bool edit = !record.is_null();
        if (kind == u"order")
            return record_forms::openOrderForm(host, edit ? std::optional(OrderRecord::fromJson(record)) : std::nullopt);
        if (kind == u"request")
            return record_forms::openRequestForm(host,
                                                 edit ? std::optional(RequestRecord::fromJson(record)) : std::nullopt);
        if (kind == u"delivery")
            return record_forms::openDeliveryForm(host, edit ? std::optional(record) : std::nullopt);
        return record_forms::openTransactionForm(host, edit ? std::optional(record) : std::nullopt);
    }

    // Lets the shared tests run one body over all four kinds. In this function, as in collection()
    // and open(), a kind that matches none of the first three is taken as a transaction.
    static Json stored(const QString &kind)
    {
        if (kind == u"order")
            return storedOrder();
        if (kind == u"request")
            return storedRequest();
        if (kind == u"delivery")
            return storedDelivery();
        return storedTransaction();
    }

    static QString collection(const QString &kind)
    {
        if (kind == u"order")
            return kOrders;
        if (kind == u"request")
            return kRequests;
        if (kind == u"delivery")
            return kDeliveries;
        return kTransactions;
    }

    static QString editPath(const QString &kind)
    {
        // The id is read from the stored record, so the path follows the fixture: an order gives
        // /orders/30 and a delivery /deliveries/50.
        return collection(kind) + u"/"_s + QString::number(stored(kind).at("id").get<int>());
    }

    static void expectSaved(const test::Outcome<bool> &outcome, bool saved)
    {
        // A task that did not finish properly is reported with its own reason, and this check
        // comes first because the value may be read only when there is one.
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(*outcome.value, saved);
    }

    void waitForStatuses()
    {
        // Waiting for the status control alone would not do: the built-in choice can be on screen
        // before the reply as well as after it. The request is awaited first, then a short spin
        // gives the reply time to reach the form.
        QVERIFY(QTest::qWaitFor([this] { return !server->requestsTo(GET, kStatuses).isEmpty(); }));
        test::spin(60);
    }

private Q_SLOTS:
    // Signs in once for the whole run. The bootstrap route and the stored token have to be in
    // place before the state is initialised, because the sign-in that follows depends on them.
    void initTestCase()
    {
        theme::applyToApp(theme::buildAppThemeNamed(u"light"_s));
        server = test::freshClient();
        state = std::make_unique<AppState>(&services);
        server->onJson(GET, kBootstrap, bootstrapReply());
        test::await(CredentialStore::instance().write(ApiClient::tokenKey(), u"tok-123456"_s));
        QVERIFY(test::await(state->init()).ok());
        QCOMPARE(state->status(), AuthStatus::signedIn);
    }

    void init()
    {
        // Drops routes and recorded requests of the test before. Checks such as
        // requestsTo().first() and the counts of sent requests need to start from nothing.
        server->clearRoutes();
        server->clearRequests();
        server->onJson(GET, kBootstrap, bootstrapReply());
        // An empty status list is the default, so the forms offer the built-in words and a new
        // record is sent with the status pending. A test that needs other rows registers the same
        // path again before it opens the form.
        server->onJson(GET, kStatuses, listOf("[]"));
        server->onJson(GET, kRequests, listOf("[]"));
        server->onJson(GET, kOrders, listOf("[]"));
        server->onJson(GET, kTransactions, listOf("[]"));
        // Saves succeed by default, both as POST to the collections and as PUT to the stored
        // records. Contacts and products have no default reply; pickCustomer() and
        // addProductLine() add theirs.
        for (const QString &path : {kOrders, kRequests, kDeliveries, kTransactions})
            server->onJson(POST, path, test::envelope(test::j(R"({"id": 1})")));
        for (const QString &kind : {u"order"_s, u"request"_s, u"delivery"_s, u"transaction"_s})
            server->onJson(PUT, editPath(kind), test::envelope(test::j(R"({"id": 1})")));
        window = std::make_unique<QWidget>();
        window->resize(1100, 900);
        window->show();
        // Keyboard focus needs an active window. Without waiting for it, the checks on
        // focusWidget() could see null, and typed keys would depend on the desktop's timing.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup()
    {
        // Destroying the window takes any form that is still open with it. The spin afterwards
        // lets events that are still queued run before the next test clears the server.
        window.reset();
        test::spin(20);
    }

    // ---- Order form ---------------------------------------------------------------

    void orderCreateSendsEveryKey()
    {
        // The second row has a string id and neither number nor customer. It must still be
        // offered, with # and a dash in place of the missing parts.
        server->onJson(GET, kRequests, listOf(R"([{"id": 54, "request_number": "REQ-54",
            "customer_first_name": "Lilit", "customer_last_name": "Sargsyan"}, {"id": "56"}])"));
        auto task = open(u"order"_s, Json());
        QCOMPARE(find<ElidedLabel>(u"dialogShellTitle"_s)->text(), trk("rec.newOrder"));
        // The list loads after the form opens, so the count is polled. Three entries are the
        // choice of no request plus the two rows.
        QTRY_COMPARE(find<QComboBox>(u"orderRequestLink"_s)->count(), 3);
        auto *link = find<QComboBox>(u"orderRequestLink"_s);
        QCOMPARE(link->itemText(0), trk("rec.noRequest"));
        QCOMPARE(link->itemText(1), u"REQ-54 · Lilit Sargsyan"_s);
        QCOMPARE(link->itemText(2), u"# · —"_s);
        QCOMPARE(find<QComboBox>(u"orderAssignee"_s)->currentText(), u"Ann Bee"_s);   // the signed-in user

        pickCustomer(u"orderCustomer"_s);
        const auto searches = server->requestsTo(GET, kContacts);
        // An order can be placed for customers alone, so its picker filters the contacts. The
        // request form sends no such filter.
        QCOMPARE(searches.first().queryValue(u"contact_type"_s), u"customer"_s);
        choose(u"orderRequestLink"_s, 54);
        choose(u"orderType"_s, u"service"_s);
        choose(u"orderAssignee"_s, 8);
        addProductLine();
        type(u"orderDiscount"_s, u"1000"_s);
        type(u"orderShipping"_s, u"500.5"_s);
        // One chair at 12,000 less 1,000 discount plus 500.50 shipping gives 11,500.50.
        QCOMPARE(find<QLabel>(u"orderTotal"_s)->text(), u"11,500.50 AMD"_s);
        find<SegmentedControl>(u"orderPayment"_s)->setCurrent(u"partial"_s);
        // Emitted together with setCurrent() so that the form takes the change as a user's choice
        // and switches the payment fields.
        Q_EMIT find<SegmentedControl>(u"orderPayment"_s)->currentChanged(u"partial"_s);
        // Partial payment asks for the amount and hides the due date. The hidden date is then sent
        // as null, unlike hidden delivery fields, which keep their values.
        QVERIFY(find<QLineEdit>(u"orderAmountPaid"_s)->isVisible());
        QVERIFY(!find<QWidget>(u"orderDueDate"_s)->isVisible());
        type(u"orderAmountPaid"_s, u"5000"_s);
        find<QCheckBox>(u"orderRequiresDelivery"_s)->setChecked(true);
        const QDate tomorrow = QDate::currentDate().addDays(1);
        pickDate(u"orderRequestedDate"_s, tomorrow);
        // Texts are trimmed on saving, and one that is blank after trimming becomes null. The
        // address and the notes show the first rule, the customer notes below the second.
        type(u"orderAddress1"_s, u"  Abovyan 1 "_s);
        type(u"orderCity"_s, u"Yerevan"_s);
        type(u"orderNotes"_s, u"  call first "_s);
        type(u"orderCustomerNotes"_s, u"   "_s);
        click(u"recordSave"_s);
        expectSaved(test::await(std::move(task)), true);

        // The whole body, with empty fields present as null. Because the complete text is
        // compared, a missing key, an extra key or an integer where a decimal is expected all fail
        // the test.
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
        QCOMPARE(dumped(lastBody(POST, kOrders)), dumped(expected));
        const auto loads = server->requestsTo(GET, kRequests);
        // The raw query is pinned, including the order of its parameters. Requests already
        // converted to an order are left out of the list the server is asked for.
        QCOMPARE(loads.first().rawQuery, u"limit=1000&is_converted=0"_s);
    }

    // The stored values come back unchanged: an unlisted type, a converted
    // request, the due date as its UTC day, delivery fields while switched off.
    void orderEditKeepsStoredValues()
    {
        // Request 55, to which the order is linked, is not in this reply. The form has to add it
        // as a third entry labelled #55, since otherwise saving would lose the link.
        server->onJson(GET, kRequests, listOf(R"([{"id": 54, "request_number": "REQ-54"}])"));
        Json record = storedOrder();
        record["order_type"] = "standard";
        // With 100 due and nothing paid the order opens in the pay-later mode, the one in which
        // the due date is shown and sent.
        record["total_amount"] = 100;
        record["amount_paid"] = 0;
        auto task = open(u"order"_s, record);
        QCOMPARE(find<ElidedLabel>(u"dialogShellTitle"_s)->text(), trk("common.edit") + u" · ORD-30"_s);
        QTRY_COMPARE(find<QComboBox>(u"orderRequestLink"_s)->count(), 3);
        auto *link = find<QComboBox>(u"orderRequestLink"_s);
        QCOMPARE(link->itemText(2), u"#55"_s);
        QCOMPARE(link->currentIndex(), 2);
        auto *orderType = find<QComboBox>(u"orderType"_s);
        // The stored type standard is one of the five entries, so it shows as the current choice
        // and is not replaced by another type.
        QCOMPARE(orderType->count(), 5);
        QCOMPARE(orderType->currentText(), trk("recf.ot.standard"));
        QCOMPARE(find<ElidedLabel>(u"orderCustomerName"_s)->text(), u"Narek Hakobyan"_s);
        QCOMPARE(find<QLabel>(u"orderDueDateText"_s)->text(), u"2026-12-20"_s);
        find<QCheckBox>(u"orderRequiresDelivery"_s)->setChecked(false);
        // isVisibleTo() asks whether the field itself is hidden within the window. The values of
        // the hidden fields are still expected in the body below.
        QVERIFY(!find<QLineEdit>(u"orderAddress1"_s)->isVisibleTo(window.get()));
        click(u"recordSave"_s);
        expectSaved(test::await(std::move(task)), true);

        const Json body = lastBody(PUT, kOrders + u"/30"_s);
        // The same 24 keys that a new order sends, so an edit leaves none of them out.
        QCOMPARE(body.size(), size_t(24));
        QCOMPARE(body.at("source_request_id"), Json(55));
        QCOMPARE(body.at("order_type"), Json("standard"));
        QCOMPARE(body.at("requires_delivery"), Json(false));
        QCOMPARE(body.at("delivery_address_line1"), Json("Abovyan 1"));
        QCOMPARE(body.at("requested_delivery_date"), Json("2026-12-21"));
        QCOMPARE(body.at("payment_due_date"), Json("2026-12-20"));
        QCOMPARE(body.at("assigned_to"), Json(8));
        QCOMPARE(body.at("status"), Json("processing"));
        QCOMPARE(body.at("customer_notes"), Json());
        QCOMPARE(body.at("notes"), Json("ring twice"));
        QCOMPARE(body.at("items").size(), size_t(2));
        QVERIFY(server->requestsTo(POST, kOrders).isEmpty());
    }

    // The first two columns are the stored amounts and the third is the mode the form derives from
    // them. The sent amount follows the mode at the time of saving, not the stored payment.
    void orderPaymentModeAndTotal_data()
    {
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("chosen");        // a mode chosen before saving, or empty
        QTest::addColumn<double>("sentPaid");
        // 100 of 100 is fully paid. What is sent is 25.5, the total the form works out from its
        // lines, and not the stored 100.
        QTest::newRow("all paid") << 100.0 << 100.0 << u"paid"_s << QString() << 25.5;   // the form's own total
        QTest::newRow("part paid") << 40.0 << 100.0 << u"partial"_s << QString() << 40.0;
        QTest::newRow("nothing paid") << 0.0 << 100.0 << u"later"_s << QString() << 0.0;
        // With a total of 0 a payment of 5 does not count as paid in full. The form shows it as
        // partial, which keeps the 5 visible and sends it back unchanged.
        QTest::newRow("paid with no total") << 5.0 << 0.0 << u"partial"_s << QString() << 5.0;
        QTest::newRow("switched to paid") << 0.0 << 100.0 << u"later"_s << u"paid"_s << 25.5;
        // Switching to partial leaves the amount field at 0, so 0.0 is sent, and the stored due
        // date is dropped because it belongs to paying later.
        QTest::newRow("partial hides the due date") << 0.0 << 100.0 << u"later"_s << u"partial"_s << 0.0;
    }

    void orderPaymentModeAndTotal()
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
        auto *payment = find<SegmentedControl>(u"orderPayment"_s);
        QVERIFY(payment);
        QCOMPARE(payment->current(), mode);
        // The stored payment appears in the amount field in partial mode alone. Otherwise the
        // field holds 0 and the amount is derived from the mode.
        QCOMPARE(find<QLineEdit>(u"orderAmountPaid"_s)->text(),
                 mode == u"partial" ? QString::number(paid) : u"0"_s);
        // 2 × 10 − 1 + 0.5 and 1 × 3: 22.5, less 2, plus 5.
        QCOMPARE(find<QLabel>(u"orderTotal"_s)->text(), u"25.50 AMD"_s);
        if (!chosen.isEmpty()) {
            payment->setCurrent(chosen);
            Q_EMIT payment->currentChanged(chosen);
        }
        click(u"recordSave"_s);
        expectSaved(test::await(std::move(task)), true);
        const Json body = lastBody(PUT, kOrders + u"/30"_s);
        QCOMPARE(body.at("amount_paid"), Json(sentPaid));
        // The mode that counts is the one chosen last: the user's choice if there was one, else
        // the one derived on opening. The due date goes out for later and is null for the other
        // two.
        const bool later = (chosen.isEmpty() ? mode : chosen) == u"later";
        QCOMPARE(body.at("payment_due_date"), later ? Json("2026-12-20") : Json());
    }

    // The status choice of every record form, through the order form: the
    // company's own statuses replace the built-in words once they arrive.
    void orderStatusChoice_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("statuses");    // the reply's data; "fail": the load fails
        QTest::addColumn<QVariant>("picked");     // a choice made before saving, or none
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shown");
        // The expected status as JSON text, so a quoted id or word can be told from a plain null.
        QTest::addColumn<QString>("sent");
        // One id is a number and the other a string. Both are sent as strings, so choosing 3 sends
        // "3". The name COMPLETED in capitals still counts as the completed status.
        const QString openDone = uR"([{"id": 3, "status_name": "Open"}, {"id": "4", "status_name": "COMPLETED"}])"_s;
        QTest::newRow("new, none configured") << false << u"[]"_s << QVariant() << u"order-status-fallback"_s
                                              << trk("rec.pending") << u"\"pending\""_s;
        QTest::newRow("new, completed preselected") << false << openDone << QVariant() << u"order-status-dyn"_s
                                                    << u"COMPLETED"_s << u"\"4\""_s;
        // Without a status named completed nothing is preselected, and the new order is sent with
        // a null status in place of a guess.
        QTest::newRow("new, none named completed") << false << uR"([{"id": 3, "status_name": "Open"}])"_s
                                                   << QVariant() << u"order-status-dyn"_s << QString() << u"null"_s;
        QTest::newRow("new, one chosen") << false << openDone << QVariant(u"3"_s) << u"order-status-dyn"_s
                                         << u"Open"_s << u"\"3\""_s;
        // The reply arrived and is empty, so the company has no statuses of its own. The word is
        // sent, although the record also carries status id 9.
        QTest::newRow("edit, word kept") << true << u"[]"_s << QVariant() << u"order-status-fallback"_s
                                         << trk("rec.processing") << u"\"processing\""_s;
        QTest::newRow("edit, word chosen") << true << u"[]"_s << QVariant(u"canceled"_s) << u"order-status-fallback"_s
                                           << trk("rec.canceled") << u"\"canceled\""_s;
        // Status 9 is not among the offered ones. The choice shows blank, yet saving sends 9 back,
        // so an untouched status is not lost.
        QTest::newRow("edit, stored status not offered") << true << openDone << QVariant() << u"order-status-dyn"_s
                                                         << QString() << u"\"9\""_s;
        // A failed load is not the same as an empty list. The form shows the built-in word, but it
        // cannot know that the stored id is void and therefore keeps sending 9.
        QTest::newRow("edit, statuses failed: stored id kept") << true << u"fail"_s << QVariant()
                                                               << u"order-status-fallback"_s << trk("rec.processing")
                                                               << u"\"9\""_s;
        // An explicit choice wins over the stored id, even while the configured statuses could not
        // be loaded.
        QTest::newRow("edit, statuses failed, word chosen") << true << u"fail"_s << QVariant(u"completed"_s)
                                                            << u"order-status-fallback"_s << trk("rec.completed")
                                                            << u"\"completed\""_s;
    }

    void orderStatusChoice()
    {
        QFETCH(bool, edit);
        QFETCH(QString, statuses);
        QFETCH(QVariant, picked);
        QFETCH(QString, control);
        QFETCH(QString, shown);
        QFETCH(QString, sent);
        if (statuses == u"fail")
            server->onJson(GET, kStatuses, test::failure("boom"), 500);
        else
            server->onJson(GET, kStatuses, test::envelope(test::j(statuses.toUtf8())));
        Json record = storedOrder();
        // Set on the record here and not in the fixture, so the other order tests see an order
        // without a status id.
        record["status_id"] = 9;
        auto task = open(u"order"_s, edit ? record : Json());
        waitForStatuses();
        QCOMPARE(server->requestsTo(GET, kStatuses).first().queryValue(u"entity_type"_s), u"order"_s);
        QTRY_VERIFY(find<QComboBox>(control));
        // The two controls exclude each other. The one that is not expected is polled until it is
        // gone, since the swap happens when the reply arrives.
        QTRY_VERIFY(!find<QComboBox>(control.endsWith(u"dyn") ? u"order-status-fallback"_s : u"order-status-dyn"_s));
        if (picked.isValid())
            choose(control, picked);
        QCOMPARE(find<QComboBox>(control)->currentText(), shown);
        // A new order is refused without a customer and at least one line, so both are added
        // before saving. The edited order already has them.
        if (!edit) {
            pickCustomer(u"orderCustomer"_s);
            addProductLine();
        }
        click(u"recordSave"_s);
        expectSaved(test::await(std::move(task)), true);
        const Json body = lastBody(edit ? PUT : POST, edit ? kOrders + u"/30"_s : kOrders);
        QCOMPARE(dumped(body.at("status")), sent);
    }

    // ---- Request form -------------------------------------------------------------

    void requestCreateSendsEveryKey()
    {
        auto task = open(u"request"_s, Json());
        QCOMPARE(find<ElidedLabel>(u"dialogShellTitle"_s)->text(), trk("act.newRequest"));
        // A new request starts unassigned, whereas a new order is given to the signed-in user.
        QCOMPARE(find<QComboBox>(u"requestAssignee"_s)->currentText(), trk("common.unassigned"));
        QTRY_COMPARE(QApplication::focusWidget(), find<QWidget>(u"requestCustomer"_s));
        pickCustomer(u"requestCustomer"_s);
        // No filter by contact type: a request may come from a contact who is not a customer yet.
        QVERIFY(!server->requestsTo(GET, kContacts).first().hasQuery(u"contact_type"_s));
        type(u"requestSubject"_s, u"  Ten office chairs "_s);
        choose(u"requestType"_s, u"quote_request"_s);
        choose(u"requestPriority"_s, u"urgent"_s);
        choose(u"requestAssignee"_s, 7);
        const QDate nextWeek = QDate::currentDate().addDays(7);
        pickDate(u"requestDesiredDate"_s, nextWeek);
        type(u"requestEstimatedValue"_s, u"1500"_s);
        choose(u"requestSourceChannel"_s, u"phone"_s);
        type(u"requestDescription"_s, u" grey "_s);
        click(u"recordSave"_s);
        expectSaved(test::await(std::move(task)), true);

        // Notes left empty go out as an empty string and not as null, unlike those of an order. A
        // request may also be sent without lines, as an empty array.
        Json expected = test::j(R"({"contact_id": 12, "request_type": "quote_request", "priority": "urgent",
            "desired_date": "DAY", "subject": "Ten office chairs", "description": "grey", "source_channel": "phone",
            "estimated_value": 1500.0, "assigned_to": 7, "status": "pending", "notes": "", "items": []})");
        expected["desired_date"] = day(nextWeek);
        QCOMPARE(dumped(lastBody(POST, kRequests)), dumped(expected));
        QCOMPARE(server->requestsTo(GET, kStatuses).first().queryValue(u"entity_type"_s), u"request"_s);
    }

    // Stored values outside the offered ones: type, priority and status fall
    // back, an unknown channel and assignee are kept, a zero value shows empty.
    void requestEditNormalisesStoredValues()
    {
        auto task = open(u"request"_s, storedRequest());
        QCOMPARE(find<ElidedLabel>(u"dialogShellTitle"_s)->text(), trk("common.edit") + u" · REQ-40"_s);
        QCOMPARE(find<QComboBox>(u"requestType"_s)->currentText(), trk("recf.rt.product_inquiry"));
        QCOMPARE(find<QComboBox>(u"requestPriority"_s)->currentText(), trk("recf.prio.normal"));
        QCOMPARE(find<QComboBox>(u"req-status-fallback"_s)->currentText(), trk("rec.pending"));
        auto *channel = find<QComboBox>(u"requestSourceChannel"_s);
        // Seven entries with the stored channel app among them. It is kept as a choice so that
        // saving does not change where the request came from.
        QCOMPARE(channel->count(), 7);
        QCOMPARE(channel->currentData().toString(), u"app"_s);
        // User 99 is not in the bootstrap list, so nothing is selected. The body below still
        // carries 99: an assignee who cannot be shown is not cleared.
        QCOMPARE(find<QComboBox>(u"requestAssignee"_s)->currentIndex(), -1);
        QCOMPARE(find<QLineEdit>(u"requestEstimatedValue"_s)->text(), QString());
        // The stored moment is 20:00 UTC, and the field shows the UTC day, here the 5th of March.
        QCOMPARE(find<QLabel>(u"requestDesiredDateText"_s)->text(), u"2026-03-05"_s);
        click(u"recordSave"_s);
        expectSaved(test::await(std::move(task)), true);
        // Shows both sides of the rule: what falls back on screen is also saved that way, product
        // as product_inquiry, medium as normal and on_hold as pending. The estimate of 0 becomes
        // null, and each line gains a special_requirements key.
        QCOMPARE(dumped(lastBody(PUT, kRequests + u"/40"_s)),
                 dumped(test::j(R"({"contact_id": 12, "request_type": "product_inquiry", "priority": "normal",
                     "desired_date": "2026-03-05", "subject": "Office chairs", "description": "Ten chairs",
                     "source_channel": "app", "estimated_value": null, "assigned_to": 99, "status": "pending",
                     "notes": "", "items": [{"product_id": 3, "item_name": "Chair", "quantity": 10.0, "unit": "pcs",
                     "special_requirements": null}]})")));
    }

    // ---- Delivery form ------------------------------------------------------------

    void deliveryCreateSendsEveryKey()
    {
        // The two rows name their customer differently, one with a full name and one with first
        // and last name. The label has to work for both.
        server->onJson(GET, kOrders, listOf(R"([{"id": 5, "order_number": "ORD-5", "customer_name": "Anna"},
            {"id": 6, "order_number": "ORD-6", "customer_first_name": "Lilit", "customer_last_name": "Sargsyan"}])"));
        // Lines and address come from this second request, which is sent once order 6 is chosen.
        // Of the 4 chairs 1 is delivered already, so 3 may still go out.
        server->onJson(GET, kOrders + u"/6"_s, test::envelope(test::j(R"({"id": 6, "customer_first_name": "Lilit",
            "customer_last_name": "Sargsyan", "delivery_address_line1": "Abovyan 1", "delivery_city": "Yerevan",
            "delivery_instructions": "Gate 2", "items": [
                {"id": 11, "item_name": "Chair", "quantity": 4, "quantity_fulfilled": 1},
                {"id": 12, "item_name": "Desk", "quantity": 1, "quantity_fulfilled": 0}]})")));
        auto task = open(u"delivery"_s, Json());
        QCOMPARE(find<ElidedLabel>(u"dialogShellTitle"_s)->text(), trk("deliv.new"));
        QTRY_COMPARE(find<QComboBox>(u"deliveryOrder"_s)->count(), 2);
        QCOMPARE(find<QComboBox>(u"deliveryOrder"_s)->itemText(1), u"ORD-6 · Lilit Sargsyan"_s);
        QCOMPARE(server->requestsTo(GET, kOrders).first().rawQuery, u"limit=100"_s);
        // Typed before an order is chosen, to show what the order's data does to it. The city is
        // overwritten; the phone, which the order does not carry, stays.
        type(u"deliveryCity"_s, u"Gyumri"_s);
        type(u"deliveryRecipientPhone"_s, u" 091 123456 "_s);
        choose(u"deliveryOrder"_s, 6);
        // The quantity inputs are named after the order line ids and exist once the details have
        // arrived. Waiting for one also means that the address has been filled in.
        QTRY_VERIFY(find<QLineEdit>(u"deliverQty_11"_s));
        QCOMPARE(find<QLineEdit>(u"deliverQty_11"_s)->text(), u"0"_s);
        QCOMPARE(find<QLineEdit>(u"deliveryRecipient"_s)->text(), u"Lilit Sargsyan"_s);
        QCOMPARE(find<QLineEdit>(u"deliveryAddress1"_s)->text(), u"Abovyan 1"_s);
        QCOMPARE(find<QLineEdit>(u"deliveryCity"_s)->text(), u"Yerevan"_s);   // replaced with the address
        QCOMPARE(find<QPlainTextEdit>(u"deliveryInstructions"_s)->toPlainText(), u"Gate 2"_s);
        type(u"deliverQty_11"_s, u"3"_s);   // all that remains
        choose(u"deliveryType"_s, u"service_visit"_s);
        QVERIFY(find<QLineEdit>(u"deliveryServiceType"_s)->isVisible());
        type(u"deliveryServiceType"_s, u"Assembly"_s);
        choose(u"deliveryType"_s, u"courier"_s);   // hidden again, still sent
        const QDate friday = QDate::currentDate().addDays(3);
        pickDate(u"deliveryScheduledDate"_s, friday);
        // A blank package count is sent as 1, as the expected body shows.
        type(u"deliveryPackages"_s, QString());
        find<QCheckBox>(u"deliverySignature"_s)->setChecked(true);
        click(u"recordSave"_s);
        expectSaved(test::await(std::move(task)), true);

        // The desk was left at 0 and so does not appear among the items. An item carries just the
        // order line id and the quantity.
        Json expected = test::j(R"({"order_id": 6, "delivery_type": "courier", "service_type": "Assembly",
            "scheduled_date": "DAY", "scheduled_time_start": null, "scheduled_time_end": null, "carrier": null,
            "tracking_number": null, "shipping_method": null, "number_of_packages": 1,
            "delivery_address_line1": "Abovyan 1", "delivery_address_line2": null, "delivery_city": "Yerevan",
            "delivery_state_province": null, "delivery_postal_code": null, "delivery_country": null,
            "recipient_name": "Lilit Sargsyan", "recipient_phone": "091 123456", "delivery_instructions": "Gate 2",
            "assigned_to": null, "status": "pending", "signature_required": true, "notes": "",
            "items": [{"order_item_id": 11, "quantity": 3.0}]})");
        expected["scheduled_date"] = day(friday);
        QCOMPARE(dumped(lastBody(POST, kDeliveries)), dumped(expected));
    }

    void deliveryQuantities_data()
    {
        QTest::addColumn<QString>("chairs");   // 3 remain
        QTest::addColumn<QString>("desks");    // none remain: 2 ordered, 3 delivered
        QTest::addColumn<QString>("message");  // empty: saved
        QTest::addColumn<QString>("items");
        const QString overChairs = trk("deliv.overQty") + u": Chair"_s;
        // Zero and blank both mean that nothing of the line is delivered. The delivery is still
        // saved, with an empty list of items.
        QTest::newRow("all zero or blank") << u"0"_s << QString() << QString() << u"[]"_s;
        QTest::newRow("part of a line") << u"1.5"_s << u"0"_s << QString()
                                        << uR"([{"order_item_id":11,"quantity":1.5}])"_s;
        // 4 of the remaining 3 chairs is too many. The whole save stops with the name of the line,
        // and no part of the delivery is sent.
        QTest::newRow("one unit more stops all") << u"4"_s << u"0"_s << overChairs << QString();
        // The 2 chairs are fine, but 2 ordered less 3 delivered leaves nothing, so even 1 is too
        // many. This line has no item name, hence the # in the message.
        QTest::newRow("a line with nothing left") << u"2"_s << u"1"_s << trk("deliv.overQty") + u": #"_s
                                                  << QString();
    }

    void deliveryQuantities()
    {
        QFETCH(QString, chairs);
        QFETCH(QString, desks);
        QFETCH(QString, message);
        QFETCH(QString, items);
        server->onJson(GET, kOrders, listOf(R"([{"id": 5, "order_number": "ORD-5", "customer_name": null}])"));
        server->onJson(GET, kOrders + u"/5"_s, test::envelope(test::j(R"({"id": 5, "items": [
            {"id": 11, "item_name": "Chair", "quantity": 4, "quantity_fulfilled": 1},
            {"id": 12, "quantity": 2, "quantity_fulfilled": 3}]})")));
        auto task = open(u"delivery"_s, Json());
        QTRY_COMPARE(find<QComboBox>(u"deliveryOrder"_s)->count(), 1);
        QCOMPARE(find<QComboBox>(u"deliveryOrder"_s)->itemText(0), u"ORD-5 · —"_s);
        choose(u"deliveryOrder"_s, 5);
        QTRY_VERIFY(find<QLineEdit>(u"deliverQty_12"_s));
        // The order names no customer, and the same dash that its label shows ends up as the
        // recipient.
        QCOMPARE(find<QLineEdit>(u"deliveryRecipient"_s)->text(), u"—"_s);
        type(u"deliverQty_11"_s, chairs);
        type(u"deliverQty_12"_s, desks);
        click(u"recordSave"_s);
        if (!message.isEmpty()) {
            QTRY_COMPARE(snack(), message);
            // Gives a request that should not have been sent time to reach the server, since
            // otherwise the check that none arrived would prove nothing.
            test::spin(50);
            QVERIFY(server->requestsTo(POST, kDeliveries).isEmpty());
            QVERIFY(find<QPushButton>(u"recordSave"_s)->isEnabled());
            // The refused form is corrected and saved, which shows that the refusal left it
            // usable.
            type(u"deliverQty_11"_s, u"0"_s);
            type(u"deliverQty_12"_s, u"0"_s);
            click(u"recordSave"_s);
            expectSaved(test::await(std::move(task)), true);
            return;
        }
        expectSaved(test::await(std::move(task)), true);
        QCOMPARE(dumped(lastBody(POST, kDeliveries).at("items")), items);
    }

    void deliveryEditSendsNoOrderOrLines()
    {
        auto task = open(u"delivery"_s, storedDelivery());
        QCOMPARE(find<ElidedLabel>(u"dialogShellTitle"_s)->text(), trk("common.edit") + u" · DLV-50"_s);
        QCOMPARE(find<ElidedLabel>(u"deliveryOrderNumber"_s)->text(), u"ORD-30"_s);
        QVERIFY(!find<QComboBox>(u"deliveryOrder"_s));
        // The stored type drone is not offered and falls back to physical_shipping, which is also
        // what gets saved.
        QCOMPARE(find<QComboBox>(u"deliveryType"_s)->currentData().toString(), u"physical_shipping"_s);
        QCOMPARE(find<QComboBox>(u"deliv-status-fallback"_s)->currentText(), trk("rec.pending"));
        // The record has no package count and the form shows 1. The 0 typed below is a value of
        // its own and is sent as 0, unlike a blank field.
        QCOMPARE(find<QLineEdit>(u"deliveryPackages"_s)->text(), u"1"_s);
        QVERIFY(find<QCheckBox>(u"deliverySignature"_s)->isChecked());
        type(u"deliveryPackages"_s, u"0"_s);
        click(u"recordSave"_s);
        expectSaved(test::await(std::move(task)), true);
        // The order of an existing delivery is fixed and shown as a label, so the list of orders
        // is not loaded at all.
        QVERIFY(server->requestsTo(GET, kOrders).isEmpty());
        // Neither order_id nor items is among the keys. The carrier has lost its surrounding
        // blanks, and the signature flag stored as a string is sent as true.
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
    void deliveryLatestOrderWins()
    {
        server->onJson(GET, kOrders, listOf(R"([{"id": 5, "order_number": "ORD-5"}, {"id": 6, "order_number": "ORD-6"}])"));
        // Held back long enough for the reply of order 6, which is asked for second, to arrive
        // first.
        server->on(GET, kOrders + u"/5"_s, test::ScriptedReply::json(test::envelope(test::j(
            R"({"id": 5, "items": [{"id": 51, "item_name": "Old", "quantity": 1}]})"))).delayed(600));
        server->onJson(GET, kOrders + u"/6"_s, test::envelope(test::j(
            R"({"id": 6, "items": [{"id": 61, "item_name": "New", "quantity": 1}]})")));
        auto task = open(u"delivery"_s, Json());
        QTRY_COMPARE(find<QComboBox>(u"deliveryOrder"_s)->count(), 2);
        choose(u"deliveryOrder"_s, 5);
        // No waiting between the two choices, so that both requests are under way at the same
        // time.
        choose(u"deliveryOrder"_s, 6);
        QTRY_VERIFY(find<QLineEdit>(u"deliverQty_61"_s));
        // Longer than the 600 ms delay, so the late reply for order 5 has come in by the time the
        // lines are checked again.
        test::spin(900);
        QVERIFY(find<QLineEdit>(u"deliverQty_61"_s));
        QVERIFY(!find<QLineEdit>(u"deliverQty_51"_s));
        QTest::keyClick(find<QWidget>(u"deliveryForm"_s), Qt::Key_Escape);
        expectSaved(test::await(std::move(task)), false);
    }

    // ---- Transaction form ---------------------------------------------------------

    void transactionCreateSendsEveryKey()
    {
        server->onJson(GET, kOrders, listOf(R"([{"id": 5, "order_number": "ORD-5", "total_amount": 12000}])"));
        server->onJson(GET, kTransactions, listOf(R"([{"transaction_date": "2026-11-02", "amount": 1500,
            "currency": "USD", "payment_method": "crypto"}])"));
        auto task = open(u"transaction"_s, Json());
        QCOMPARE(find<ElidedLabel>(u"dialogShellTitle"_s)->text(), trk("rec.recordPayment"));
        // The last payment and the order choice both depend on the customer and stay hidden until
        // one is picked and the replies are in.
        QVERIFY(!find<QWidget>(u"transactionLastPayment"_s)->isVisibleTo(window.get()));
        QVERIFY(!find<QComboBox>(u"transactionOrder"_s)->isVisibleTo(window.get()));
        pickCustomer(u"transactionCustomer"_s);
        QCOMPARE(server->requestsTo(GET, kContacts).first().queryValue(u"contact_type"_s), u"customer"_s);
        QTRY_VERIFY(find<QComboBox>(u"transactionOrder"_s)->isVisibleTo(window.get()));
        // The entry before it is the choice of no order. The row has no currency, and its total is
        // shown in AMD.
        QCOMPARE(find<QComboBox>(u"transactionOrder"_s)->itemText(1), u"ORD-5 · 12,000.00 AMD"_s);
        QTRY_VERIFY(find<QWidget>(u"transactionLastPayment"_s)->isVisibleTo(window.get()));
        QCOMPARE(find<QLabel>(u"transactionLastPaymentText"_s)->text(),
                 trk("rec.lastPayment") + u": "_s + i18n::fmtShortDate(QDateTime(QDate(2026, 11, 2), QTime(0, 0)))
                     + u" · 1,500.00 USD (crypto)"_s);
        QCOMPARE(server->requestsTo(GET, kOrders).first().rawQuery, u"contact_id=12&limit=50"_s);
        // Asks for a single payment, newest first, so the one row returned is the customer's last
        // payment.
        QCOMPARE(server->requestsTo(GET, kTransactions).first().rawQuery,
                 u"contact_id=12&limit=1&sort=transaction_date&order=desc&transaction_type=payment"_s);
        choose(u"transactionOrder"_s, 5);
        choose(u"transactionType"_s, u"refund"_s);
        choose(u"transactionMethod"_s, u"idram"_s);
        choose(u"transactionCurrency"_s, u"USD"_s);
        type(u"transactionAmount"_s, u"1500"_s);
        type(u"transactionReference"_s, u"  "_s);
        type(u"transactionNotes"_s, u" late "_s);
        // The transaction form has a second save button in its footer beside recordSave. This test
        // saves through the footer, the others through recordSave.
        click(u"transactionSave"_s);
        expectSaved(test::await(std::move(task)), true);
        // A new transaction is sent as completed. The blank reference becomes null, and the date,
        // which the test never touches, is today.
        Json expected = test::j(R"({"contact_id": 12, "order_id": 5, "transaction_type": "refund",
            "payment_method": "idram", "amount": 1500.0, "currency": "USD", "transaction_date": "DAY",
            "payment_reference": null, "status": "completed", "notes": "late"})");
        expected["transaction_date"] = day(QDate::currentDate());
        QCOMPARE(dumped(lastBody(POST, kTransactions)), dumped(expected));
    }

    void transactionEditSendsNoStatus()
    {
        server->onJson(GET, kOrders, listOf(R"([{"id": 5, "order_number": "ORD-5", "total_amount": 100}])"));
        Json record = storedTransaction();
        auto task = open(u"transaction"_s, record);
        QCOMPARE(find<ElidedLabel>(u"dialogShellTitle"_s)->text(), trk("common.edit") + u" · TRX-60"_s);
        QCOMPARE(find<ElidedLabel>(u"transactionCustomerName"_s)->text(), u"Narek H"_s);
        // This local name hides the type() helper for the rest of the method, so text cannot be
        // typed through the helper here.
        auto *type = find<QComboBox>(u"transactionType"_s);
        // Four entries including the stored chargeback, which is shown as the raw word because it
        // is not one of the translated types.
        QCOMPARE(type->count(), 4);
        QCOMPARE(type->currentText(), u"chargeback"_s);
        QCOMPARE(find<QLineEdit>(u"transactionAmount"_s)->text(), u"1500"_s);
        QTRY_VERIFY(find<QComboBox>(u"transactionOrder"_s)->isVisibleTo(window.get()));
        QCOMPARE(find<QComboBox>(u"transactionOrder"_s)->currentIndex(), -1);   // order 77 is not among them
        click(u"recordSave"_s);
        expectSaved(test::await(std::move(task)), true);
        // Order 77 is sent although the choice shows nothing, so saving does not detach the
        // payment from its order. There is no status key: a status is set on creation alone.
        QCOMPARE(dumped(lastBody(PUT, kTransactions + u"/60"_s)),
                 dumped(test::j(R"({"contact_id": 12, "order_id": 77, "transaction_type": "chargeback",
                     "payment_method": "idram", "amount": 1500.0, "currency": "AMD", "transaction_date": "2026-12-01",
                     "payment_reference": "R-9", "notes": "first"})")));
    }

    // ---- Shared behaviour ---------------------------------------------------------

    void datePickerRanges_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        // The limits move with the current day, so they are worked out at run time from the same
        // rules as in the forms.
        const QDate today = QDate::currentDate();
        const int year = today.year();
        // The picker opens at today although the stored order asks for 2026-12-21. Yesterday is
        // the earliest day offered.
        QTest::newRow("order: from yesterday") << u"order"_s << u"orderRequestedDate"_s << today << today.addDays(-1)
                                               << QDate(year + 3, 1, 1);
        // This picker opens at the stored day. From 2028 on that day lies before the first of
        // January of the previous year, and the clamping in the check then moves it to the
        // earliest day allowed.
        QTest::newRow("request: at its day") << u"request"_s << u"requestDesiredDate"_s << QDate(2026, 3, 5)
                                             << QDate(year - 1, 1, 1) << QDate(year + 3, 1, 1);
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
        auto task = open(kind, stored(kind));
        QCalendarWidget *calendar = openDatePicker(field);
        QVERIFY(calendar);
        QCOMPARE(calendar->minimumDate(), first);
        QCOMPARE(calendar->maximumDate(), last);
        // A picker cannot select a day outside its range, so the expected day is clamped in the
        // same way.
        QCOMPARE(calendar->selectedDate(), pickers::clampDay(initial, first, last));
        // Cancelled, the field keeps its text.
        const QString before = find<QLabel>(field + u"Text"_s)->text();
        QTest::mouseClick(routeWith(u"datePickerCalendar"_s)->findChild<QPushButton *>(u"pickerCancel"_s),
                          Qt::LeftButton);
        QTRY_VERIFY(!routeWith(u"datePickerCalendar"_s));
        QCOMPARE(find<QLabel>(field + u"Text"_s)->text(), before);
        // The root widget of each form is named after its kind, such as orderForm. Escape closes
        // the form, and the task then ends with false.
        QTest::keyClick(find<QWidget>(kind + u"Form"_s), Qt::Key_Escape);
        expectSaved(test::await(std::move(task)), false);
    }

    void checksBeforeSaving_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("field");     // an input to retype first, or empty
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("order without customer") << u"order"_s << false << QString() << QString()
                                                << trk("rec.pickCustomer");
        QTest::newRow("request without customer") << u"request"_s << false << QString() << QString()
                                                  << trk("rec.pickCustomer");
        // The rows marked as edit start from a complete stored record, so the retyped field is the
        // one thing that can stop the save.
        QTest::newRow("request with a blank subject") << u"request"_s << true << u"requestSubject"_s << u"   "_s
                                                      << trk("req.subject") + u" *"_s;
        QTest::newRow("delivery without order") << u"delivery"_s << false << QString() << QString()
                                                << trk("deliv.needOrder");
        QTest::newRow("transaction without customer") << u"transaction"_s << false << QString() << QString()
                                                      << trk("rec.pickCustomer");
        // A payment needs an amount, so 0 and blank are refused alike. The estimate of a request,
        // by contrast, may be empty.
        QTest::newRow("transaction amount 0") << u"transaction"_s << true << u"transactionAmount"_s << u"0"_s
                                              << trk("rec.amountRequired");
        QTest::newRow("transaction amount blank") << u"transaction"_s << true << u"transactionAmount"_s << QString()
                                                  << trk("rec.amountRequired");
    }

    void checksBeforeSaving()
    {
        QFETCH(QString, kind);
        QFETCH(bool, edit);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        auto task = open(kind, edit ? stored(kind) : Json());
        if (!field.isEmpty())
            type(field, text);
        click(u"recordSave"_s);
        QTRY_COMPARE(snack(), message);
        test::spin(50);
        // Both the create and the edit path are checked, so a save sent by the wrong method would
        // be noticed too.
        QVERIFY(server->requestsTo(POST, collection(kind)).isEmpty());
        QVERIFY(server->requestsTo(PUT, editPath(kind)).isEmpty());
        QVERIFY(find<QPushButton>(u"recordSave"_s)->isEnabled());
        QTest::keyClick(find<QWidget>(kind + u"Form"_s), Qt::Key_Escape);
        expectSaved(test::await(std::move(task)), false);
    }

    void orderWithoutLinesIsRefused()
    {
        Json record = storedOrder();
        // An empty array means the lines were loaded and there are none, which is a different
        // refusal from a record that has no items key.
        record["items"] = Json::array();
        auto task = open(u"order"_s, record);
        click(u"recordSave"_s);
        QTRY_COMPARE(snack(), trk("rec.noItems"));
        test::spin(50);
        QVERIFY(server->requestsTo(PUT, kOrders + u"/30"_s).isEmpty());
        QTest::keyClick(find<QWidget>(u"orderForm"_s), Qt::Key_Escape);
        expectSaved(test::await(std::move(task)), false);
    }

    // A record taken from a list row has no lines: saving it would wipe them.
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
        // Removes the key itself. For a request this matters in particular: an empty list is valid
        // there, so a missing key is the sign that the lines were never loaded.
        row.erase("items");
        auto task = open(kind, row);
        click(u"recordSave"_s);
        QTRY_COMPARE(snack(), trk("recf.linesNotLoaded"));
        test::spin(50);
        QVERIFY(server->requestsTo(PUT, editPath(kind)).isEmpty());
        QTest::keyClick(find<QWidget>(kind + u"Form"_s), Qt::Key_Escape);
        expectSaved(test::await(std::move(task)), false);
    }

    // A text that reads as no number is shown at its field and nothing is sent;
    // fixed, the same form saves.
    void unreadableNumbersStopTheSave_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fixed");
        // The key of the field in the sent body. The last column is the JSON text expected under
        // it once the input is corrected.
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("sent");
        // Clearing the discount counts as a correction: a blank discount is read as 0 and sent as
        // 0.0.
        QTest::newRow("order discount") << u"order"_s << u"orderDiscount"_s << u"1.2.3"_s << QString()
                                        << QByteArray("discount_amount") << u"0.0"_s;
        QTest::newRow("order shipping, a lone point") << u"order"_s << u"orderShipping"_s << u"."_s << u"7"_s
                                                      << QByteArray("shipping_amount") << u"7.0"_s;
        QTest::newRow("request estimate") << u"request"_s << u"requestEstimatedValue"_s << u"1..5"_s << u"1.5"_s
                                          << QByteArray("estimated_value") << u"1.5"_s;
        // The digits are all valid, but the number does not fit an integer. The count is sent as a
        // whole number, 3 and not 3.0, unlike the amounts.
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
        QFETCH(QString, sent);
        auto task = open(kind, stored(kind));
        // The filter works on single characters and lets through a second point, so a text such as
        // 1.2.3 can be entered and has to be caught on saving.
        type(field, u"x"_s + text + u"-"_s);   // letters and signs do not get in
        QCOMPARE(find<QLineEdit>(field)->text(), text);
        auto *error = find<QLabel>(field + u"Error"_s);
        QVERIFY(!error->isVisibleTo(window.get()));
        click(u"recordSave"_s);
        // Checked without waiting: the error must be there as soon as the click returns, before
        // anything could be sent. The focus goes to the field as well, so the user can correct it
        // at once.
        QVERIFY(error->isVisibleTo(window.get()));
        QCOMPARE(error->text(), trk("validate.number"));
        QCOMPARE(QApplication::focusWidget(), find<QWidget>(field));
        test::spin(50);
        const QString put = editPath(kind);
        QVERIFY(server->requestsTo(PUT, put).isEmpty());
        type(field, fixed);
        // Typing in the field takes the error away, without waiting for the next save.
        QVERIFY(!error->isVisibleTo(window.get()));
        click(u"recordSave"_s);
        expectSaved(test::await(std::move(task)), true);
        QCOMPARE(dumped(lastBody(PUT, put).at(key.constData())), sent);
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
        // The delay keeps the first save running while the busy state is checked. The 409 that
        // follows carries the message expected in the snack bar.
        server->on(PUT, put, test::ScriptedReply::json(test::failure("Record is locked"), 409).delayed(400));
        auto task = open(kind, stored(kind));
        type(field, u"typed before"_s);
        // The pointer is kept over the failed save, so the checks below also need the form to go
        // on using the same button.
        auto *save = find<QPushButton>(u"recordSave"_s);
        click(u"recordSave"_s);
        QVERIFY(!save->isEnabled());
        QVERIFY(find<QWidget>(u"recordSaveSpinner"_s)->isVisible());
        // The footer buttons exist in the transaction form alone. Cancel is blocked as well, so
        // the form cannot be dismissed from there while its save is running.
        if (auto *footerSave = find<QPushButton>(u"transactionSave"_s)) {
            QVERIFY(!footerSave->isEnabled());
            QVERIFY(!find<QPushButton>(u"transactionCancel"_s)->isEnabled());
        }
        // Emitted directly because the disabled button would ignore a mouse click. The form's own
        // guard has to stop this second submit, which the count of one request confirms.
        Q_EMIT save->clicked();   // a second submit while the first runs
        QTRY_COMPARE(snack(), u"Record is locked"_s);
        QCOMPARE(server->requestsTo(PUT, put).size(), 1);
        QVERIFY(save->isEnabled());
        QCOMPARE(save->text(), trk("common.save"));
        QVERIFY(find<QWidget>(kind + u"Form"_s));
        QCOMPARE(find<QPlainTextEdit>(field)->toPlainText(), u"typed before"_s);

        // Takes the place of the 409 reply, so the next try succeeds on the same path.
        server->onJson(PUT, put, test::envelope(test::j(R"({"id": 1})")));
        click(u"recordSave"_s);
        expectSaved(test::await(std::move(task)), true);
        QCOMPARE(lastBody(PUT, put).at("notes"), Json("typed before"));
        // One refused and one accepted request in total; the signal emitted during the first save
        // was not queued for later.
        QCOMPARE(server->requestsTo(PUT, put).size(), 2);
    }
};

// Supplies the program's entry point for this test class. The class is declared in a source file
// and uses Q_OBJECT, so its generated moc code has to be included after it.
KELO_TEST_MAIN(TestRecordForms)
#include "test_record_forms.moc"

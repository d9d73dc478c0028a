#pragma once
// What the tests of the order, request, delivery and transaction forms share:
// a signed-in client against the fake server, a window to open the forms
// over, the stored records they edit, and hands that type, choose, pick and
// save the way a person does.

#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "models/records.h"
#include "screens/customers/delivery_form.h"
#include "screens/customers/order_form.h"
#include "screens/customers/request_form.h"
#include "screens/customers/transaction_form.h"
#include "theme.h"
#include "ui/modal_route.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace forms_test {

using namespace Qt::Literals::StringLiterals;
using namespace test::verbs;

inline const QString kStatuses = u"/api/v1/customer-interactions/statuses"_s;
inline const QString kOrders = u"/api/v1/customer-interactions/orders"_s;
inline const QString kRequests = u"/api/v1/customer-interactions/requests"_s;
inline const QString kDeliveries = u"/api/v1/customer-interactions/deliveries"_s;
inline const QString kTransactions = u"/api/v1/customer-interactions/transactions"_s;
inline const QString kContacts = u"/api/v1/contacts"_s;
inline const QString kProducts = u"/api/v1/products"_s;

// How a form's route ended.
inline const QString kSaved = u"saved"_s;     // closed with true after a save
inline const QString kClosed = u"closed"_s;   // closed without a result

inline QString trk(const char *key) { return i18n::tr(QString::fromLatin1(key)); }
using test::dumped;
inline QString day(const QDate &date) { return date.toString(u"yyyy-MM-dd"_s); }
inline Json listOf(const char *text) { return test::envelope(test::j(text)); }

// Users 7 Ann Bee (signed in) and 8 Bob Cho.
inline Json companyUsers()
{
    Json extra = Json::object();
    extra["users"] = test::j(R"([{"id": 7, "first_name": "Ann", "last_name": "Bee", "email": "ann@shop.am"},
                                 {"id": 8, "first_name": "Bob", "last_name": "Cho", "email": "bob@shop.am"}])");
    return extra;
}

// Order 30 of customer 12 with two lines (22.5 together), linked to request 55.
inline Json storedOrder()
{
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

// Request 40 with values the form does not offer: its model's type and
// priority, a status word of its own, channel "app", assignee 99.
inline Json storedRequest()
{
    return test::j(R"({"id": 40, "request_number": "REQ-40", "contact_id": 12, "first_name": "Narek",
        "last_name": "Hakobyan", "request_type": "product", "priority": "medium", "status": "on_hold",
        "subject": "Office chairs", "description": "Ten chairs", "estimated_value": 0, "source_channel": "app",
        "desired_date": "2026-03-05T20:00:00Z", "notes": null, "assigned_to": 99,
        "items": [{"product_id": 3, "item_name": "Chair", "quantity": 10, "unit": "pcs"}]})");
}

inline Json storedDelivery()
{
    return test::j(R"({"id": 50, "delivery_number": "DLV-50", "order_id": 30, "order_number": "ORD-30",
        "delivery_type": "drone", "status": "in_transit", "service_type": null, "scheduled_date": "2026-12-22",
        "scheduled_time_start": "10:00", "carrier": " DHL ", "signature_required": "1",
        "recipient_name": "Narek", "delivery_city": "Yerevan", "notes": null})");
}

inline Json storedTransaction()
{
    return test::j(R"({"id": 60, "transaction_number": "TRX-60", "contact_id": 12, "customer_name": "Narek H",
        "order_id": 77, "transaction_type": "chargeback", "payment_method": "idram", "amount": 1500,
        "currency": "AMD", "transaction_date": "2026-12-01", "payment_reference": "R-9", "notes": "first"})");
}

// The forms by kind: "order", "request", "delivery", "transaction".
inline Json stored(const QString &kind)
{
    if (kind == u"order")
        return storedOrder();
    if (kind == u"request")
        return storedRequest();
    if (kind == u"delivery")
        return storedDelivery();
    return storedTransaction();
}

inline QString collection(const QString &kind)
{
    if (kind == u"order")
        return kOrders;
    if (kind == u"request")
        return kRequests;
    if (kind == u"delivery")
        return kDeliveries;
    return kTransactions;
}

inline QString editPath(const QString &kind)
{
    return collection(kind) + u"/"_s + QString::number(models::asInt(models::member(stored(kind), "id")));
}

class RecordFormBench : protected test::ScreenFixture
{
protected:
    // Once per executable: the client signed in as user 7.
    [[nodiscard]] bool startSession()
    {
        theme::applyToApp(theme::buildAppThemeNamed(u"light"_s));
        startClient();
        serve();
        return signIn(u"manager"_s, {}, companyUsers());
    }

    // Before each case: the usual replies and a fresh active window.
    [[nodiscard]] bool startCase()
    {
        scripted_.clear();
        serve();
        forgetRequests();
        return showWindow(QSize(1100, 900), test::Shown::active);
    }

    void endCase()
    {
        window.reset();
        test::drainEvents();
    }

    // Replaces the reply of one route for the rest of the case.
    void script(const QString &method, const QString &path, const test::ScriptedReply &reply)
    {
        scripted_.removeIf([&](const Route &route) { return route.method == method && route.path == path; });
        scripted_.append({method, path, reply});
        serve();
    }
    void scriptJson(const QString &method, const QString &path, const Json &value, int status = 200)
    {
        script(method, path, test::ScriptedReply::json(value, status));
    }

    template <typename W = QWidget>
    W *find(const QString &name) const
    {
        return window ? window->findChild<W *>(name) : nullptr;
    }

    // The topmost route that holds a child of that name (a picker over the form).
    ModalRoute *routeWith(const QString &child) const
    {
        const auto routes = window->findChildren<ModalRoute *>();
        for (qsizetype i = routes.size() - 1; i >= 0; --i) {
            if (routes.at(i)->findChild<QWidget *>(child))
                return routes.at(i);
        }
        return nullptr;
    }

    [[nodiscard]] bool type(const QString &name, const QString &text)
    {
        if (auto *edit = find<QPlainTextEdit>(name)) {
            edit->setPlainText(text);
            return true;
        }
        auto *edit = find<QLineEdit>(name);
        if (!edit)
            return false;
        edit->clear();
        QTest::keyClicks(edit, text);
        return true;
    }

    [[nodiscard]] bool choose(const QString &name, const QVariant &value)
    {
        auto *box = find<QComboBox>(name);
        const int index = box ? box->findData(value) : -1;
        if (index < 0)
            return false;
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
        return true;
    }

    [[nodiscard]] bool click(const QString &name)
    {
        auto *button = find<QPushButton>(name);
        if (!button)
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }

    // Clicks the first row of the search picker over the form.
    [[nodiscard]] bool pickFirstRow()
    {
        if (!QTest::qWaitFor([this] { return routeWith(u"pickerRow"_s) != nullptr; }))
            return false;
        QTest::mouseClick(routeWith(u"pickerRow"_s)->findChild<QWidget *>(u"pickerRow"_s), Qt::LeftButton);
        return QTest::qWaitFor([this] { return routeWith(u"pickerRow"_s) == nullptr; });
    }

    // Opens the picker of a customer tile and picks customer 12, Narek Hakobyan.
    [[nodiscard]] bool pickCustomer(const QString &tile)
    {
        scriptJson(GET, kContacts, listOf(R"([{"id": 12, "first_name": "Narek", "last_name": "Hakobyan"}])"));
        return click(tile) && pickFirstRow();
    }

    // Adds a line of product 3, a chair at 12000.
    [[nodiscard]] bool addProductLine()
    {
        scriptJson(GET, kProducts, listOf(R"([{"id": 3, "product_name": "Chair", "price": 12000}])"));
        return click(u"addLine"_s) && pickFirstRow();
    }

    QCalendarWidget *openDatePicker(const QString &field)
    {
        if (!click(field) || !QTest::qWaitFor([this] { return routeWith(u"datePickerCalendar"_s) != nullptr; }))
            return nullptr;
        return routeWith(u"datePickerCalendar"_s)->findChild<QCalendarWidget *>(u"datePickerCalendar"_s);
    }

    // Closes the open date picker with OK (or Cancel).
    [[nodiscard]] bool closeDatePicker(const char *button)
    {
        ModalRoute *picker = routeWith(u"datePickerCalendar"_s);
        if (!picker)
            return false;
        auto *press = picker->findChild<QPushButton *>(QString::fromLatin1(button));
        if (!press)
            return false;
        QTest::mouseClick(press, Qt::LeftButton);
        return QTest::qWaitFor([this] { return routeWith(u"datePickerCalendar"_s) == nullptr; });
    }

    [[nodiscard]] bool pickDate(const QString &field, const QDate &date)
    {
        QCalendarWidget *calendar = openDatePicker(field);
        if (!calendar)
            return false;
        calendar->setSelectedDate(date);
        return closeDatePicker("pickerOk");
    }

    int sent(const QString &method, const QString &path) const
    {
        return int(server->requestsTo(method, path).size());
    }

    // Opens one of the four forms, new when `record` is null.
    QCoro::Task<bool> open(const QString &kind, const Json &record)
    {
        QWidget *host = window.get();
        const bool edit = !record.is_null();
        if (kind == u"order")
            return record_forms::openOrderForm(host, edit ? std::optional(OrderRecord::fromJson(record)) : std::nullopt);
        if (kind == u"request")
            return record_forms::openRequestForm(host,
                                                 edit ? std::optional(RequestRecord::fromJson(record)) : std::nullopt);
        if (kind == u"delivery")
            return record_forms::openDeliveryForm(host, edit ? std::optional(DeliveryRecord::fromJson(record)) : std::nullopt);
        return record_forms::openTransactionForm(host,
                                                 edit ? std::optional(TransactionRecord::fromJson(record)) : std::nullopt);
    }

    // The form of that kind is shown: its controls can be read and used.
    [[nodiscard]] bool formShown(const QString &kind) const
    {
        return QTest::qWaitFor([&] {
            const QWidget *form = find(kind + u"Form"_s);
            return form && form->isVisible();
        });
    }

    // Escape on the form: its route closes without a result.
    void dismiss(const QString &kind)
    {
        if (QWidget *form = find(kind + u"Form"_s))
            QTest::keyClick(form, Qt::Key_Escape);
    }

    // How the route of `task` ended: kSaved, kClosed, or what went wrong.
    static QString ending(QCoro::Task<bool> task)
    {
        const test::Outcome<bool> outcome = test::await(std::move(task), 5000);
        if (!outcome.ok())
            return outcome.failure();
        return *outcome.value ? kSaved : kClosed;
    }

    // The company's statuses have been asked for and their reply applied.
    [[nodiscard]] bool statusesLoaded()
    {
        const bool answered = QTest::qWaitFor(
            [this] { return sent(GET, kStatuses) > 0 && taken->pending(GET, kStatuses) == 0; });
        test::drainEvents();
        return answered;
    }

private:
    struct Route {
        QString method;
        QString path;
        test::ScriptedReply reply;
    };

    // The scripted replies, then for every other route the forms use: empty
    // lists to read, and saves that succeed.
    void serve()
    {
        QList<Route> routes = scripted_;
        const auto fallback = [&routes](const QString &method, const QString &path, const Json &value) {
            const bool scripted = std::any_of(routes.begin(), routes.end(), [&](const Route &route) {
                return route.method == method && route.path == path;
            });
            if (!scripted)
                routes.append({method, path, test::ScriptedReply::json(value)});
        };
        fallback(GET, test::kBootstrapPath, test::envelope(test::bootstrapData(u"manager"_s, {}, companyUsers())));
        for (const QString &path : {kStatuses, kRequests, kOrders, kTransactions})
            fallback(GET, path, listOf("[]"));
        for (const QString &kind : {u"order"_s, u"request"_s, u"delivery"_s, u"transaction"_s}) {
            fallback(POST, collection(kind), test::envelope(test::j(R"({"id": 1})")));
            fallback(PUT, editPath(kind), test::envelope(test::j(R"({"id": 1})")));
        }
        server->clearRoutes();
        for (const Route &route : std::as_const(routes))
            server->on(route.method, route.path, route.reply);
    }

    QList<Route> scripted_;
};

// A form test: the session once per executable, a fresh window for each case.
class RecordFormCase : public QObject, protected RecordFormBench
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(startSession()); }
    void init() { QVERIFY(startCase()); }
    void cleanup() { endCase(); }
};

} // namespace forms_test

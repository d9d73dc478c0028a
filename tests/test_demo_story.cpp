// The seeded demo tells one story: the figures one route shows agree with what
// the others show of the same things, on whatever day the server starts, and
// what a user does in one place shows up where it belongs.
#include "await.h"
#include "demo_fixture.h"
#include "json_fixtures.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "areas/customers/records_area.h"
#include "areas/notifications/notifications_area.h"
#include "models/readers.h"
#include "utils/money.h"

#include <QDateTime>
#include <QFile>
#include <QUrl>

using namespace Qt::StringLiterals;
using models::asDouble;
using models::asInt;
using models::asString;
using models::member;
using models::optionalList;

namespace {

QString text(const Json &row, const char *key) { return asString(member(row, key)); }

} // namespace

class TestDemoStory : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::DemoFixture> demo;

    Json data(const QString &target) { return member(demo->api(u"GET"_s, target).body, "data"); }
    // A copy of the reply's list under `key`, which outlives the reply.
    Json rows(const QString &target, const char *key = "data") { return optionalList(demo->api(u"GET"_s, target).body, key); }
    Json rootData(const QString &target) { return member(demo->call(u"GET"_s, u"/api"_s + target).body, "data"); }

    Json orderStats() { return data(u"/customer-interactions/orders/stats"_s); }

    QList<Json> financeTransactions(const QString &query = QString())
    {
        QList<Json> list;
        for (const Json &row : rows(u"/finance/transactions?limit=500"_s + query))
            list.append(row);
        return list;
    }

private Q_SLOTS:
    void init() { demo = std::make_unique<test::DemoFixture>(); }

    // A "+" in a query is a space, as form encoding has it, and "%20" too; an
    // escaped plus stays a plus.
    void aSpaceInASearch_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("finds");
        QTest::newRow("plus") << u"/finance/transactions?search=Office+rent"_s << true;
        QTest::newRow("escaped space") << u"/finance/transactions?search=Office%20rent"_s << true;
        QTest::newRow("escaped plus") << u"/finance/transactions?search=Office%2Brent"_s << false;
        QTest::newRow("supplier, plus") << u"/company/suppliers?search=Caucasus+Electric"_s << true;
    }

    void aSpaceInASearch()
    {
        QFETCH(QString, target);
        QFETCH(bool, finds);
        const bool root = target.startsWith(u"/company/"_s);
        const Json found = root ? rootData(target) : data(target);
        QVERIFY(found.is_array());
        QCOMPARE(!found.empty(), finds);
    }

    // A new order as the order form sends it: priced from its lines, someone
    // answers for it, and the counters count it.
    void aNewOrderIsPricedAndCounted()
    {
        const Json before = orderStats();
        OrderInput input;
        input.contactId = 101;
        input.orderType = u"product_sale"_s;
        input.currency = u"AMD"_s;
        input.shipping = 5000;
        input.discount = 10000;
        input.amountPaid = 100000;
        input.items = {OrderItem{101, u"Copper jazve set"_s, 2, 18000, 0, 0},
                       OrderItem{std::nullopt, u"Oak table"_s, 1, 350000, 0, 0}};
        const DemoReply made = demo->api(u"POST"_s, u"/customer-interactions/orders"_s, RecordsArea::bodyOf(input, true));
        QCOMPARE(made.status, 200);
        const Json order = member(made.body, "data");
        QCOMPARE(asDouble(member(order, "total_amount")), 2 * 18000 + 350000 - 10000 + 5000.0);
        QCOMPARE(asDouble(member(order, "amount_due")), 381000.0 - 100000);
        QCOMPARE(text(order, "payment_status"), u"partial"_s);
        QCOMPARE(asInt(member(order, "items_count")), 3);
        QVERIFY(!text(order, "assigned_to_name").isEmpty());
        QCOMPARE(text(order, "status"), u"pending"_s);
        const Json after = orderStats();
        QCOMPARE(asInt(member(after, "total")), asInt(member(before, "total")) + 1);
        QCOMPARE(asInt(member(after, "pending")), asInt(member(before, "pending")) + 1);
    }

    // What the notifications page counts as unread is what its title and the
    // title bar's bell count: nothing unread lies outside the bell's two days.
    void theUnreadNotificationsAgree()
    {
        auto fake = test::freshClient();   // the stores of a first start
        const quint16 port = demo->server().listen(0);
        QVERIFY(port);
        const QString origin = u"http://127.0.0.1:"_s + QString::number(port);
        ApiClient::instance().setBaseUrl(origin);
        qputenv("KELO_API_URL", origin.toUtf8());
        QVERIFY(test::storeToken(demo->token()));
        test::await(ApiClient::instance().init());
        NotificationsArea area;
        test::await(area.load());
        QVERIFY(area.unreadCount() > 0);
        QCOMPARE(area.badgeCount(), area.unreadCount());
        QCOMPARE(asInt(member(demo->api(u"GET"_s, u"/notifications"_s).body, "unread_count")),
                 qint64(std::count_if(area.rows().begin(), area.rows().end(),
                                      [](const NotificationRow &row) { return row.isSystem() && !row.isRead; })));
    }

    // Leads and customers both have new ones this month, on any day of it, so a
    // list filtered from the first of the month is never empty.
    void newContactsThisMonth_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("leads") << u"lead"_s;
        QTest::newRow("customers") << u"customer"_s;
    }

    void newContactsThisMonth()
    {
        QFETCH(QString, type);
        const QDate today = QDate::currentDate();
        const QString first = QDate(today.year(), today.month(), 1).toString(Qt::ISODate);
        const Json reply = demo->api(u"GET"_s, u"/contacts?limit=1&contact_type="_s + type + u"&created_from="_s + first).body;
        QVERIFY(asInt(member(member(reply, "pagination"), "total")) >= 1);
    }

    // A package bought with the saved card is among the payments, and the
    // credits history's balance moves with every row, up to the wallet's.
    void creditsPaymentsAndHistoryAgree()
    {
        const qsizetype payments = billingRows(u"/billing/payments"_s, "payments").size();
        const DemoReply bought = demo->api(u"POST"_s, u"/billing/credits/purchase"_s,
                                           test::quoted("{'package_id': 2, 'use_saved_card': true}"));
        QVERIFY(models::asBool(member(bought.body, "paid")));
        const QList<Json> after = billingRows(u"/billing/payments"_s, "payments");
        QCOMPARE(after.size(), payments + 1);
        QCOMPARE(text(after.first(), "kind"), u"credits"_s);
        QCOMPARE(text(after.first(), "status"), u"captured"_s);
        QCOMPARE(asDouble(member(after.first(), "amount")), 18000.0);

        const Json wallet = member(demo->api(u"GET"_s, u"/billing/credits"_s).body, "wallet");
        const QList<Json> history = billingRows(u"/billing/credits/transactions?limit=100"_s, "rows");
        QVERIFY(history.size() > 2);
        QCOMPARE(asDouble(member(history.first(), "balance_after")), asDouble(member(wallet, "balance")));
        for (qsizetype i = 1; i < history.size(); ++i) {
            const Json &newer = history.at(i - 1);
            QCOMPARE(asDouble(member(history.at(i), "balance_after")),
                     asDouble(member(newer, "balance_after")) - asDouble(member(newer, "amount")));
        }
    }

    // A plan on trial has billed nothing yet.
    void aTrialHasNoPaidInvoice()
    {
        const Json me = demo->api(u"GET"_s, u"/billing/me"_s).body;
        QCOMPARE(text(member(me, "subscription"), "status"), u"trialing"_s);
        const QList<Json> invoices = billingRows(u"/billing/invoices"_s, "invoices");
        QVERIFY(!invoices.isEmpty());
        for (const Json &invoice : invoices)
            QVERIFY2(text(invoice, "status") != u"paid", qPrintable(text(invoice, "invoice_number")));
        for (const Json &payment : billingRows(u"/billing/payments"_s, "payments"))
            QVERIFY(text(payment, "kind") != u"subscription");
    }

    // Each recurring payment was last posted on the day of its latest
    // transaction, never after today.
    void recurringLastPostedIsItsLatestTransaction()
    {
        const QList<Json> transactions = financeTransactions();
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        int active = 0;
        for (const Json &plan : rows(u"/finance/recurring"_s)) {
            if (!models::asBool(member(plan, "is_active")))
                continue;
            ++active;
            QString latest;
            for (const Json &t : transactions) {
                if (asInt(member(t, "recurring_id")) == asInt(member(plan, "id")))
                    latest = std::max(latest, text(t, "transaction_date"));
            }
            QVERIFY2(!latest.isEmpty(), qPrintable(text(plan, "name")));
            QCOMPARE(text(plan, "last_generated").left(10), latest);
            QVERIFY(latest <= today);
        }
        QVERIFY(active >= 3);
    }

    // Paying a tax or a salary books today's expense of its amount.
    void payingBooksATransaction_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("amountKey");
        QTest::addColumn<QString>("category");
        QTest::newRow("tax") << u"/finance/taxes?status=pending"_s << u"amount"_s << u"Taxes and fees"_s;
        QTest::newRow("salary") << u"/finance/salaries?status=pending"_s << u"net_amount"_s << u"Salaries"_s;
    }

    void payingBooksATransaction()
    {
        QFETCH(QString, list);
        QFETCH(QString, amountKey);
        QFETCH(QString, category);
        const Json due = rows(list);
        QVERIFY(!due.empty());
        const Json &one = due.front();
        const qsizetype before = financeTransactions().size();
        const QString pay = list.section(u'?', 0, 0) + u'/' + QString::number(asInt(member(one, "id"))) + u"/pay"_s;
        QCOMPARE(demo->api(u"POST"_s, pay, Json::object()).status, 200);
        const QList<Json> after = financeTransactions();
        QCOMPARE(after.size(), before + 1);
        const Json &booked = after.first();   // the newest first
        QCOMPARE(text(booked, "type"), u"expense"_s);
        QCOMPARE(text(booked, "transaction_date"), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(money::fromJson(member(booked, "amount")), money::fromJson(member(one, amountKey.toUtf8().constData())));
        QCOMPARE(text(booked, "category_name"), category);
        QCOMPARE(text(booked, "currency"), text(one, "currency"));
    }

    // A sale in the stock journal names an order the orders list has.
    void stockMovementsNameExistingOrders()
    {
        QSet<QString> orders;
        for (const Json &o : rows(u"/customer-interactions/orders?limit=100"_s))
            orders.insert(text(o, "order_number"));
        int named = 0;
        for (const Json &m : rows(u"/warehouse/movements?limit=200"_s)) {
            const QString reference = text(m, "reference_number");
            if (!reference.startsWith(u"ORD-"_s))
                continue;
            ++named;
            QVERIFY2(orders.contains(reference), qPrintable(reference));
        }
        QVERIFY(named > 0);
    }

    // Nothing in the activity log happened later than now.
    void noActivityLaterThanNow()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const Json entries = rows(u"/customer-interactions/activity-log?limit=100"_s);
        QVERIFY(!entries.empty());
        for (const Json &e : entries) {
            const std::optional<QDateTime> at = models::asDate(member(e, "created_at"));
            QVERIFY(at);
            QVERIFY2(*at <= now, qPrintable(text(e, "created_at")));
        }
    }

    // The company's own mailboxes send from the company's domain.
    void theMailboxesAreTheCompanys()
    {
        const QString host = QUrl(text(data(u"/company/profile"_s), "website")).host();
        QVERIFY(!host.isEmpty());
        int company = 0;
        for (const Json &box : rows(u"/email-accounts"_s)) {
            if (text(box, "owner_type") != u"company")
                continue;
            ++company;
            QVERIFY2(text(box, "email_address").endsWith(u'@' + host), qPrintable(text(box, "email_address")));
        }
        QVERIFY(company > 0);
    }

    // A committed price-list import is the list's new version, and the
    // comparison shows its prices.
    void aCommittedImportChangesTheListAndTheComparison()
    {
        QFile file(QStringLiteral(KELO_SAMPLES_DIR "/ararat-price-list.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qint64 itemsBefore = priceListItems(11);
        DemoRequest preview;
        preview.method = u"POST"_s;
        preview.path = u"/api/company/suppliers/imports/preview"_s;
        preview.body = Json::object({{"supplier_id", "1"}, {"header_row", "1"}, {"currency", "AMD"}, {"price_list_id", "11"},
                                     {"duplicate_policy", "update"}, {"import_mode", "merge"}});
        preview.files.append({u"file"_s, u"ararat-price-list.csv"_s, "text/csv", file.readAll()});
        preview.token = demo->token();
        const QString batch = text(member(demo->server().answer(preview).body, "data"), "batch_id");
        const DemoReply committed = demo->call(u"POST"_s, u"/api/company/suppliers/imports/"_s + batch + u"/commit"_s,
                                               Json::object({{"price_list_id", 11}, {"duplicate_policy", "update"},
                                                             {"import_mode", "merge"}}));
        QCOMPARE(committed.status, 200);
        Json job;
        for (int query = 0; query < 5 && text(job, "status") != u"completed"; ++query)
            job = rootData(u"/company/suppliers/imports/"_s + batch);
        const Json stats = member(job, "stats");
        QVERIFY(asInt(member(stats, "created")) > 0);
        QCOMPARE(priceListItems(11), itemsBefore + asInt(member(stats, "created")));
        // "AR-1002,Portland cement M500 50 kg,bag,4500,AMD" in the sample.
        const Json offers = rootData(u"/company/suppliers/prices/current?search=AR-1002"_s);
        QCOMPARE(int(offers.size()), 1);
        QCOMPARE(asDouble(member(offers.front(), "unit_price")), 4500.0);
        QCOMPARE(asInt(member(offers.front(), "version_number")), asInt(member(priceList(11), "versions_count")));
    }

    void aSaveIssuesTheAutonumberCode_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("series");
        QTest::addColumn<bool>("update");   // the record is stored first without the field
        QTest::newRow("new contact") << u"/contacts"_s << u"customer"_s << u"loyalty_card"_s << u"LC"_s << false;
        QTest::newRow("contact edited") << u"/contacts"_s << u"customer"_s << u"loyalty_card"_s << u"VIP"_s << true;
        QTest::newRow("new product") << u"/products"_s << u"product"_s << u"sku_code"_s << u"Ra"_s << false;
        QTest::newRow("product edited") << u"/products"_s << u"product"_s << u"sku_code"_s << u"Au"_s << true;
    }

    // A record saved with a pending "series:<key>" autonumber value holds the
    // code the series' preview showed, the counter moves on, and a later save
    // that sends the choice again keeps the code; a product without a name
    // takes the code as its name.
    void aSaveIssuesTheAutonumberCode()
    {
        QFETCH(QString, path);
        QFETCH(QString, entity);
        QFETCH(QString, field);
        QFETCH(QString, series);
        QFETCH(bool, update);
        qint64 fieldId = 0;
        for (const Json &f : rows(u"/custom-fields?entity_type="_s + entity)) {
            if (text(f, "field_name") == field)
                fieldId = asInt(member(f, "id"));
        }
        QVERIFY(fieldId > 0);
        const QString peek = u"/custom-fields/%1/autonumber/peek?series=%2"_s.arg(fieldId).arg(series);
        const QString expected = text(data(peek), "code");
        QVERIFY(expected.startsWith(series));
        const bool product = entity == u"product";
        Json body = product ? Json::object({{"product_name", ""}, {"price", 1000}})
                            : Json::object({{"contact_type", "customer"}, {"first_name", "Nare"}, {"last_name", "Hakobyan"}});
        const std::string key = field.toStdString();
        const QString choice = u"series:"_s + series;
        const Json pending = Json::object({{key, choice.toStdString()}});
        if (!update)
            body["custom_fields"] = pending;
        const DemoReply made = demo->api(u"POST"_s, path, body);
        QCOMPARE(made.status, 200);
        Json saved = member(made.body, "data");
        const QString target = path + u'/' + QString::number(asInt(member(saved, "id")));
        if (update) {
            body["custom_fields"] = pending;
            const DemoReply edited = demo->api(u"PUT"_s, target, body);
            QCOMPARE(edited.status, 200);
            saved = member(edited.body, "data");
        }
        QCOMPARE(text(member(saved, "custom_fields"), key.c_str()), expected);
        QCOMPARE(text(member(data(target), "custom_fields"), key.c_str()), expected);
        if (product)
            QCOMPARE(text(saved, "product_name"), expected);
        const QString next = text(data(peek), "code");
        QVERIFY2(next != expected, qPrintable(next));
        // Sent again as a choice, the code stays the record's and the counter stays put.
        const DemoReply again = demo->api(u"PUT"_s, target, body);
        QCOMPARE(again.status, 200);
        QCOMPARE(text(member(member(again.body, "data"), "custom_fields"), key.c_str()), expected);
        QCOMPARE(text(data(peek), "code"), next);
    }

private:
    QList<Json> billingRows(const QString &target, const char *key)
    {
        QList<Json> list;
        for (const Json &row : rows(target, key))
            list.append(row);
        return list;
    }

    Json priceList(qint64 id)
    {
        const DemoReply lists = demo->call(u"GET"_s, u"/api/company/suppliers/1/price-lists"_s);
        for (const Json &list : optionalList(lists.body, "data")) {
            if (asInt(member(list, "id")) == id)
                return list;
        }
        return Json();
    }

    qint64 priceListItems(qint64 id) { return asInt(member(priceList(id), "items_count")); }
};

KELO_TEST_MAIN(TestDemoStory)
#include "test_demo_story.moc"

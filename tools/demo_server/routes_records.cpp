// The customer records of a small furniture and home-goods shop in Yerevan:
// requests, orders, deliveries and transactions with their lists, statistics,
// single records, creation, edits, status changes, deletes, the conversion of
// a request into an order and refunds of payments; the activity log that every
// change writes; and the archive of deleted contacts with their restore.
#include "demo_server.h"
#include "demo_seed.h"

#include "models/models.h"

#include <QDateTime>
#include <algorithm>
#include <memory>

using namespace models;

namespace {

struct Customer {
    qint64 id;
    const char *first;
    const char *last;
};

// The seeded customers of the contacts area (ids 101 to 112).
const Customer kCustomers[] = {
    {101, "Mariam", "Harutyunyan"}, {102, "Tigran", "Mkrtchyan"}, {103, "Gayane", "Sahakyan"},
    {104, "Armen", "Vardanyan"},    {105, "Narek", "Avagyan"},    {106, "Lusine", "Grigoryan"},
    {107, "Հասմիկ", "Պետրոսյան"},   {108, "Anna", "Smith"},       {109, "Davit", "Karapetyan"},
    {110, "Sona", "Hovhannisyan"},  {111, "Karen", "Manukyan"},   {112, "John", "Miller"},
};

struct Staff {
    qint64 id;
    const char *first;
    const char *last;
};
const Staff kStaff[] = {{1, "Anahit", "Sargsyan"}, {2, "Aram", "Petrosyan"}, {4, "Davit", "Grigoryan"}};

struct State {
    Json records = Json::object();   // kind -> list
    Json activity = Json::array();   // newest first
    Json archive = Json::array();
    qint64 nextId = 1000;
    qint64 nextActivity = 1;
};

QString iso(const QDateTime &at) { return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")); }
QString dayText(int offset) { return QDate::currentDate().addDays(offset).toString(Qt::ISODate); }

void setCustomer(Json &row, const Customer &c)
{
    row["contact_id"] = c.id;
    row["customer_first_name"] = c.first;
    row["customer_last_name"] = c.last;
    row["customer_name"] = QString(QString::fromUtf8(c.first) + QLatin1Char(' ') + QString::fromUtf8(c.last));
}

std::string entityOf(const QString &kind)
{
    if (kind == u"requests")
        return "request";
    if (kind == u"orders")
        return "order";
    if (kind == u"deliveries")
        return "delivery";
    return "transaction";
}

const char *numberKeyOf(const QString &kind)
{
    if (kind == u"requests")
        return "request_number";
    if (kind == u"orders")
        return "order_number";
    if (kind == u"deliveries")
        return "delivery_number";
    return "transaction_number";
}

QString prefixOf(const QString &kind)
{
    if (kind == u"requests")
        return QStringLiteral("REQ");
    if (kind == u"orders")
        return QStringLiteral("ORD");
    if (kind == u"deliveries")
        return QStringLiteral("DLV");
    return QStringLiteral("TXN");
}

QString numberFor(const QString &kind, qint64 id)
{
    return prefixOf(kind) + QStringLiteral("-2026-") + QStringLiteral("%1").arg(id, 4, 10, QLatin1Char('0'));
}

void log(State &s, const QString &type, const QString &category, const Json &record, const QString &kind,
         const QString &text, const Staff &by, const QString &at)
{
    Json e = Json::object();
    e["id"] = s.nextActivity++;
    e["activity_type"] = type;
    e["category"] = category;
    e["activity_description"] = text;
    e["entity_type"] = entityOf(kind);
    e["entity_id"] = record["id"];
    e["entity_number"] = record[numberKeyOf(kind)];
    e["user_id"] = by.id;
    e["user_first_name"] = by.first;
    e["user_last_name"] = by.last;
    e["contact_id"] = record["contact_id"];
    e["customer_first_name"] = record["customer_first_name"];
    e["customer_last_name"] = record["customer_last_name"];
    e["created_at"] = at;
    s.activity.insert(s.activity.begin(), e);
}

void seedRequests(State &s)
{
    struct Seed {
        const char *subject;
        const char *type;
        const char *priority;
        const char *status;
        double value;
        int days;
        bool converted;
    };
    const Seed seeds[] = {
        {"Corner sofa in grey fabric", "product_inquiry", "normal", "pending", 480000, 0, false},
        {"Oak dining table for 8", "quote_request", "high", "approved", 650000, 1, false},
        {"Kitchen cabinets measurement", "service_request", "normal", "completed", 120000, 3, true},
        {"Delivery of wardrobe to Abovyan", "delivery_request", "low", "pending", 25000, 4, false},
        {"Hotel room furniture, 24 rooms", "quote_request", "urgent", "approved", 9600000, 6, true},
        {"Բազմոցի վերանորոգում", "service_request", "normal", "in_progress", 60000, 8, false},
        {"Office chairs, 12 pieces", "product_inquiry", "high", "rejected", 840000, 10, false},
        {"Bedroom set in walnut", "product_inquiry", "normal", "pending", 1150000, 12, false},
        {"Custom bookshelf", "other", "", "canceled", 90000, 15, false},
        {"Outdoor furniture for cafe terrace", "quote_request", "urgent", "pending", 2300000, 18, false},
        {"Mattress exchange", "service_request", "low", "completed", 0, 22, false},
        {"Children's room design", "other", "normal", "approved", 780000, 27, false},
    };
    Json list = Json::array();
    for (int i = 0; i < int(std::size(seeds)); ++i) {
        const Seed &d = seeds[i];
        Json r = Json::object();
        r["id"] = 1 + i;
        r["request_number"] = numberFor(QStringLiteral("requests"), 1 + i);
        setCustomer(r, kCustomers[i % 12]);
        r["name"] = d.subject;
        r["subject"] = d.subject;
        r["request_type"] = d.type;
        r["priority"] = d.priority;
        r["status"] = d.status;
        r["description"] = nullptr;
        r["estimated_value"] = d.value;
        r["currency"] = "AMD";
        r["desired_date"] = dayText(14 - d.days);
        r["is_converted_to_order"] = d.converted;
        r["items"] = Json::array();
        r["created_at"] = daysAgo(d.days, 10 + i % 7);
        list.push_back(r);
        log(s, QStringLiteral("request_created"), QStringLiteral("requests"), r, QStringLiteral("requests"),
            QStringLiteral("Request created: ") + QString::fromUtf8(d.subject), kStaff[i % 3], r["created_at"].get<QString>());
    }
    s.records["requests"] = list;
}

void seedOrders(State &s)
{
    struct Seed {
        const char *type;
        const char *status;
        const char *payment;
        int items;
        double total;
        double paid;
        const char *currency;
        int days;
    };
    const Seed seeds[] = {
        {"product_sale", "pending", "pending", 2, 530000, 0, "AMD", 0},
        {"product_sale", "processing", "partial", 3, 1240000, 500000, "AMD", 1},
        {"service", "completed", "paid", 1, 120000, 120000, "AMD", 3},
        {"mixed", "processing", "partial", 24, 9600000, 4800000, "AMD", 5},
        {"product_sale", "completed", "paid", 1, 1850, 1850, "USD", 7},
        {"product_sale", "pending", "pending", 4, 360000, 0, "AMD", 9},
        {"subscription", "completed", "paid", 1, 45000, 45000, "AMD", 11},
        {"product_sale", "canceled", "cancelled", 2, 270000, 0, "AMD", 13},
        {"product_sale", "completed", "refunded", 1, 390000, 390000, "AMD", 16},
        {"service", "pending", "pending", 1, 75000, 0, "AMD", 19},
        {"product_sale", "completed", "paid", 6, 2420, 2420, "USD", 23},
        {"mixed", "processing", "paid", 5, 880000, 880000, "AMD", 28},
    };
    Json list = Json::array();
    for (int i = 0; i < int(std::size(seeds)); ++i) {
        const Seed &d = seeds[i];
        Json r = Json::object();
        r["id"] = 101 + i;
        r["order_number"] = numberFor(QStringLiteral("orders"), 101 + i);
        setCustomer(r, kCustomers[(i + 3) % 12]);
        r["name"] = r["customer_name"];
        r["order_type"] = d.type;
        r["status"] = d.status;
        r["payment_status"] = d.payment;
        r["items_count"] = d.items;
        r["total_amount"] = d.total;
        r["amount_paid"] = d.paid;
        r["discount_amount"] = 0;
        r["shipping_amount"] = 0;
        r["currency"] = d.currency;
        r["requires_delivery"] = i % 3 != 2;
        r["notes"] = nullptr;
        r["items"] = Json::array();
        r["created_at"] = daysAgo(d.days, 12 + i % 6);
        list.push_back(r);
        log(s, QStringLiteral("order_created"), QStringLiteral("orders"), r, QStringLiteral("orders"),
            QStringLiteral("Order created for ") + r["customer_name"].get<QString>(), kStaff[(i + 1) % 3],
            r["created_at"].get<QString>());
    }
    s.records["orders"] = list;
}

void seedDeliveries(State &s)
{
    struct Seed {
        int order;   // index into the orders
        const char *type;
        const char *status;
        int dayOffset;
        const char *from;
        const char *to;
        const char *tracking;
        int staff;
    };
    const Seed seeds[] = {
        {0, "courier", "pending", 0, "10:00", "12:00", "", 2},
        {1, "physical_shipping", "scheduled", 1, "14:00", "18:00", "HP-448120", 2},
        {3, "physical_shipping", "in_transit", 0, "09:00", "13:00", "HP-448133", 2},
        {4, "courier", "delivered", -3, "11:00", "", "", 1},
        {5, "pickup", "pending", 2, "", "", "", 0},
        {6, "digital", "delivered", -8, "", "", "", 1},
        {8, "courier", "delivered", -14, "16:00", "19:00", "", 2},
        {9, "service_visit", "scheduled", 4, "10:00", "11:30", "", 0},
        {10, "physical_shipping", "failed", -2, "12:00", "15:00", "DHL-7781204", 2},
        {11, "courier", "pending", 3, "15:00", "17:00", "", 2},
        {2, "service_visit", "delivered", -2, "10:00", "12:00", "", 0},
        {7, "courier", "canceled", -10, "", "", "", 1},
    };
    const Json &orders = s.records["orders"];
    Json list = Json::array();
    for (int i = 0; i < int(std::size(seeds)); ++i) {
        const Seed &d = seeds[i];
        const Json &order = orders.at(std::size_t(d.order));
        Json r = Json::object();
        r["id"] = 201 + i;
        r["delivery_number"] = numberFor(QStringLiteral("deliveries"), 201 + i);
        for (const char *key : {"contact_id", "customer_first_name", "customer_last_name", "customer_name"})
            r[key] = order[key];
        r["order_id"] = order["id"];
        r["order_number"] = order["order_number"];
        r["delivery_type"] = d.type;
        r["status"] = d.status;
        r["scheduled_date"] = dayText(d.dayOffset);
        r["scheduled_time_start"] = d.from;
        r["scheduled_time_end"] = d.to;
        r["tracking_number"] = *d.tracking ? Json(d.tracking) : Json();
        const Staff &staff = kStaff[d.staff];
        r["assigned_to"] = staff.id;
        r["assigned_to_name"] = QString(QString::fromUtf8(staff.first) + QLatin1Char(' ') + QString::fromUtf8(staff.last));
        r["delivery_address"] = i % 2 ? "Yerevan, Komitas Ave 42" : "Abovyan, Hanrapetutyan St 7";
        r["created_at"] = daysAgo(std::max(0, -d.dayOffset) + 1, 9 + i % 5);
        list.push_back(r);
        log(s, QStringLiteral("delivery_scheduled"), QStringLiteral("deliveries"), r, QStringLiteral("deliveries"),
            QStringLiteral("Delivery scheduled for ") + r["scheduled_date"].get<QString>(), staff,
            r["created_at"].get<QString>());
    }
    s.records["deliveries"] = list;
}

void seedTransactions(State &s)
{
    struct Seed {
        int order;
        const char *type;
        const char *status;
        double amount;
        const char *method;
        int days;
        int original;   // 0: none, else the id of the payment it refunds
        bool refunded;
    };
    const Seed seeds[] = {
        {1, "payment", "completed", 500000, "bank_transfer", 1, 0, false},
        {2, "payment", "completed", 120000, "cash", 3, 0, false},
        {3, "payment", "completed", 4800000, "bank_transfer", 5, 0, false},
        {4, "payment", "completed", 1850, "credit_card", 7, 0, false},
        {6, "payment", "completed", 45000, "idram", 11, 0, false},
        {8, "payment", "completed", 390000, "telcell", 16, 0, true},
        {8, "refund", "completed", 390000, "telcell", 15, 306, false},
        {10, "payment", "completed", 2420, "credit_card", 23, 0, false},
        {11, "payment", "pending", 880000, "bank_transfer", 0, 0, false},
        {0, "debit", "completed", 530000, "other", 0, 0, false},
        {5, "payment", "canceled", 100000, "cash", 9, 0, false},
        {11, "payment", "completed", 150000.5, "cash", 2, 0, false},
    };
    const Json &orders = s.records["orders"];
    Json list = Json::array();
    for (int i = 0; i < int(std::size(seeds)); ++i) {
        const Seed &d = seeds[i];
        const Json &order = orders.at(std::size_t(d.order));
        Json r = Json::object();
        r["id"] = 301 + i;
        r["transaction_number"] = numberFor(QStringLiteral("transactions"), 301 + i);
        for (const char *key : {"contact_id", "customer_first_name", "customer_last_name", "customer_name", "currency"})
            r[key] = order[key];
        r["order_id"] = order["id"];
        r["order_number"] = order["order_number"];
        r["transaction_type"] = d.type;
        r["status"] = d.status;
        r["amount"] = d.amount;
        r["payment_method"] = d.method;
        r["transaction_date"] = daysAgo(d.days, 13 + i % 4);
        r["created_at"] = r["transaction_date"];
        r["original_transaction_id"] = d.original ? Json(d.original) : Json();
        r["is_refunded"] = d.refunded;
        r["notes"] = nullptr;
        list.push_back(r);
        const bool refund = QLatin1String(d.type) == u"refund";
        log(s, refund ? QStringLiteral("payment_refunded") : QStringLiteral("transaction_created"),
            QStringLiteral("transactions"), r, QStringLiteral("transactions"),
            QString((refund ? QStringLiteral("Refund of ") : QStringLiteral("Transaction of "))
                    + QString::number(d.amount, 'f', 2) + QLatin1Char(' ') + r["currency"].get<QString>()),
            kStaff[i % 2], r["transaction_date"].get<QString>());
    }
    s.records["transactions"] = list;
}

void seedArchive(State &s)
{
    struct Seed {
        qint64 id;
        const char *type;
        const char *first;
        const char *last;
        const char *email;
        const char *mobile;
        int creator;
        int updater;   // -1: nobody
        int deleter;
        int days;
    };
    const Seed seeds[] = {
        {151, "lead", "Ruben", "Aslanyan", "ruben.aslanyan@gmail.com", "+37494221100", 1, 0, 0, 2},
        {152, "customer", "Milena", "Hayrapetyan", "milena.h@mail.am", "+37477110022", 0, 1, 0, 5},
        {153, "lead", "", "", "info@yerevanbakery.am", "", 1, -1, 1, 9},
        {154, "lead", "Գևորգ", "Մարտիրոսյան", "", "+37491556600", 2, -1, 0, 13},
        {155, "customer", "Peter", "Johnson", "peter.johnson@gmail.com", "", 0, 0, 1, 21},
        {156, "lead", "", "", "", "+37455009988", 1, -1, 1, 30},
    };
    for (const Seed &d : seeds) {
        Json c = Json::object();
        c["id"] = d.id;
        c["contact_type"] = d.type;
        c["first_name"] = d.first;
        c["last_name"] = d.last;
        c["email"] = *d.email ? Json(d.email) : Json();
        c["mobile"] = *d.mobile ? Json(d.mobile) : Json();
        c["phone"] = nullptr;
        const auto person = [&c](const char *role, int index) {
            const std::string first = std::string(role) + "_first_name";
            const std::string last = std::string(role) + "_last_name";
            c[first] = index < 0 ? Json() : Json(kStaff[index].first);
            c[last] = index < 0 ? Json() : Json(kStaff[index].last);
        };
        person("creator", d.creator);
        person("updater", d.updater);
        person("deleter", d.deleter);
        c["deleted_at"] = daysAgo(d.days, 16);
        s.archive.push_back(c);
    }
}

bool containsText(const Json &row, const QString &search)
{
    if (search.isEmpty())
        return true;
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (it.value().is_string() && it.value().get<QString>().contains(search, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The page of `rows` the query asks for, sorted by its "sort" and "order".
DemoReply page(QList<Json> rows, const DemoRequest &r)
{
    const QString sort = r.queryText("sort");
    if (!sort.isEmpty()) {
        const std::string key = sort == u"customer_name" ? std::string("customer_last_name") : sort.toStdString();
        const bool desc = r.queryText("order") != u"asc";
        std::stable_sort(rows.begin(), rows.end(), [&](const Json &a, const Json &b) {
            const Json &x = member(a, key.c_str());
            const Json &y = member(b, key.c_str());
            const bool less = x.is_number() && y.is_number() ? asDouble(x) < asDouble(y)
                                                             : textForm(x) < textForm(y);
            const bool greater = x.is_number() && y.is_number() ? asDouble(y) < asDouble(x)
                                                                : textForm(y) < textForm(x);
            return desc ? greater : less;
        });
    }
    return DemoReply::page(r, rows, 25, 100);
}

const char *const kFilterKeys[] = {"status",         "priority",     "request_type", "payment_status",
                                   "order_type",     "delivery_type", "assigned_to", "transaction_type",
                                   "payment_method", "scheduled_date", "contact_id"};

DemoReply listRecords(const State &s, const QString &kind, const DemoRequest &r)
{
    QList<Json> rows;
    const QString search = r.queryText("search");
    for (const Json &row : s.records[kind.toStdString()]) {
        bool keep = containsText(row, search);
        for (const char *key : kFilterKeys)
            keep = keep && matches(row, key, r.queryText(key));
        if (keep)
            rows.append(row);
    }
    return page(rows, r);
}

qint64 countWhere(const Json &list, const std::function<bool(const Json &)> &test)
{
    return qint64(std::count_if(list.begin(), list.end(), test));
}

Json statsOf(const State &s, const QString &kind)
{
    const Json &list = s.records[kind.toStdString()];
    const auto status = [](const char *word) {
        return [word](const Json &row) { return asString(member(row, "status")) == QLatin1String(word); };
    };
    const QString today = dayText(0);
    Json stats = Json::object();
    if (kind == u"requests") {
        stats["total"] = list.size();
        stats["pending"] = countWhere(list, status("pending"));
        stats["approved"] = countWhere(list, status("approved"));
        stats["converted"] = countWhere(list, [](const Json &row) { return asBool(member(row, "is_converted_to_order")); });
    } else if (kind == u"orders") {
        double revenue = 0;
        for (const Json &row : list) {
            if (asString(member(row, "currency")) == u"AMD")
                revenue += asDouble(member(row, "amount_paid"));
        }
        stats["total"] = list.size();
        stats["pending"] = countWhere(list, status("pending"));
        stats["processing"] = countWhere(list, status("processing"));
        stats["completed"] = countWhere(list, status("completed"));
        stats["revenue"] = revenue;
    } else if (kind == u"deliveries") {
        const QString weekAgo = dayText(-7);
        stats["total"] = list.size();
        stats["today"] = countWhere(list, [&](const Json &row) { return asString(member(row, "scheduled_date")) == today; });
        stats["scheduled"] = countWhere(list, status("scheduled"));
        stats["in_transit"] = countWhere(list, status("in_transit"));
        stats["delivered_week"] = countWhere(list, [&](const Json &row) {
            return asString(member(row, "status")) == u"delivered" && asString(member(row, "scheduled_date")) >= weekAgo;
        });
        stats["failed"] = countWhere(list, status("failed"));
    } else {
        double received = 0;
        double refunded = 0;
        for (const Json &row : list) {
            if (asString(member(row, "currency")) != u"AMD" || asString(member(row, "status")) != u"completed")
                continue;
            const QString type = asString(member(row, "transaction_type"));
            if (type == u"payment")
                received += asDouble(member(row, "amount"));
            else if (type == u"refund")
                refunded += asDouble(member(row, "amount"));
        }
        stats["total_received"] = received;
        stats["total_refunded"] = refunded;
        stats["pending_count"] = countWhere(list, status("pending"));
        stats["today_count"] = countWhere(list, [&](const Json &row) {
            return asString(member(row, "transaction_date")).startsWith(today);
        });
    }
    return stats;
}

const Staff &staffOf(const DemoRequest &r)
{
    for (const Staff &s : kStaff) {
        if (r.user && r.user->id == s.id)
            return s;
    }
    return kStaff[0];
}

Json createRecord(State &s, const QString &kind, const DemoRequest &r)
{
    Json row = r.body.is_object() ? r.body : Json::object();
    const qint64 id = ++s.nextId;
    row["id"] = id;
    row[numberKeyOf(kind)] = numberFor(kind, id);
    if (!row.contains("status"))
        row["status"] = "pending";
    const qint64 contactId = asInt(member(row, "contact_id"));
    for (const Customer &c : kCustomers) {
        if (c.id == contactId)
            setCustomer(row, c);
    }
    if (kind == u"transactions" && !row.contains("transaction_type"))
        row["transaction_type"] = "payment";
    row["created_at"] = iso(QDateTime::currentDateTimeUtc());
    s.records[kind.toStdString()].insert(s.records[kind.toStdString()].begin(), row);
    log(s, QString::fromStdString(entityOf(kind)) + QStringLiteral("_created"), kind, row, kind,
        QString(QString::fromStdString(entityOf(kind)) + QStringLiteral(" created")), staffOf(r),
        row["created_at"].get<QString>());
    return row;
}

DemoReply refund(State &s, qint64 id, const DemoRequest &r)
{
    Json &list = s.records["transactions"];
    Json *payment = rowById(list, id);
    if (!payment)
        return DemoReply::fail(404, QStringLiteral("Transaction not found"));
    const double amount = asDouble(member(r.body, "amount"));
    if (asBool(member(*payment, "is_refunded")) || asString(member(*payment, "transaction_type")) != u"payment")
        return DemoReply::fail(400, QStringLiteral("This transaction cannot be refunded"));
    if (amount <= 0 || qRound64(amount * 100) > qRound64(asDouble(member(*payment, "amount")) * 100))
        return DemoReply::fail(400, QStringLiteral("Invalid refund amount"));
    (*payment)["is_refunded"] = true;
    Json refundRow = *payment;
    const qint64 newId = ++s.nextId;
    refundRow["id"] = newId;
    refundRow["transaction_number"] = numberFor(QStringLiteral("transactions"), newId);
    refundRow["transaction_type"] = "refund";
    refundRow["amount"] = amount;
    refundRow["original_transaction_id"] = id;
    refundRow["is_refunded"] = false;
    refundRow["notes"] = member(r.body, "notes");
    refundRow["reason"] = member(r.body, "reason");
    refundRow["transaction_date"] = iso(QDateTime::currentDateTimeUtc());
    refundRow["created_at"] = refundRow["transaction_date"];
    list.insert(list.begin(), refundRow);
    log(s, QStringLiteral("payment_refunded"), QStringLiteral("transactions"), refundRow, QStringLiteral("transactions"),
        QStringLiteral("Refund of ") + QString::number(amount, 'f', 2), staffOf(r), refundRow["created_at"].get<QString>());
    return DemoReply::ok(refundRow);
}

DemoReply convert(State &s, qint64 id, const DemoRequest &r)
{
    Json *request = rowById(s.records["requests"], id);
    if (!request)
        return DemoReply::fail(404, QStringLiteral("Request not found"));
    if (asBool(member(*request, "is_converted_to_order")))
        return DemoReply::fail(400, QStringLiteral("Already converted"));
    (*request)["is_converted_to_order"] = true;
    Json order = Json::object();
    order["contact_id"] = (*request)["contact_id"];
    order["order_type"] = "product_sale";
    order["payment_status"] = "pending";
    order["items_count"] = 0;
    order["total_amount"] = (*request)["estimated_value"];
    order["amount_paid"] = 0;
    order["currency"] = "AMD";
    DemoRequest create = r;
    create.body = order;
    return DemoReply::ok(createRecord(s, QStringLiteral("orders"), create));
}

DemoReply activityList(const State &s, const DemoRequest &r)
{
    QList<Json> rows;
    const QString search = r.queryText("search");
    const QString from = r.queryText("date_from");
    const QString to = r.queryText("date_to");
    for (const Json &e : s.activity) {
        const QString day = asString(member(e, "created_at")).left(10);
        if (containsText(e, search) && matches(e, "category", r.queryText("category"))
            && matches(e, "user_id", r.queryText("user_id")) && matches(e, "contact_id", r.queryText("contact_id"))
            && (from.isEmpty() || day >= from) && (to.isEmpty() || day <= to))
            rows.append(e);
    }
    return page(rows, r);
}

} // namespace

void registerRecordsRoutes(DemoServer &server)
{
    auto state = std::make_shared<State>();
    seedRequests(*state);
    seedOrders(*state);
    seedDeliveries(*state);
    seedTransactions(*state);
    seedArchive(*state);
    std::stable_sort(state->activity.begin(), state->activity.end(), [](const Json &a, const Json &b) {
        return asString(member(a, "created_at")) > asString(member(b, "created_at"));
    });

    const QString GET = QStringLiteral("GET");
    const QString POST = QStringLiteral("POST");
    const QString kindPattern = QStringLiteral("/customer-interactions/(requests|orders|deliveries|transactions)");
    server.route(GET, kindPattern, [state](const DemoRequest &r) { return listRecords(*state, r.match.captured(1), r); });
    server.route(GET, kindPattern + QStringLiteral("/stats"),
                 [state](const DemoRequest &r) { return DemoReply::ok(statsOf(*state, r.match.captured(1))); });
    server.route(GET, kindPattern + QStringLiteral("/(\\d+)"), [state](const DemoRequest &r) {
        const Json *row = rowById(state->records[r.match.captured(1).toStdString()], r.match.captured(2).toLongLong());
        return row ? DemoReply::ok(*row) : DemoReply::fail(404, QStringLiteral("Record not found"));
    });
    server.route(POST, kindPattern, [state](const DemoRequest &r) {
        return DemoReply::ok(createRecord(*state, r.match.captured(1), r));
    });
    const auto update = [state](const DemoRequest &r) {
        const QString kind = r.match.captured(1);
        Json *row = rowById(state->records[kind.toStdString()], r.match.captured(2).toLongLong());
        if (!row)
            return DemoReply::fail(404, QStringLiteral("Record not found"));
        const QString before = asString(member(*row, "status"));
        if (r.body.is_object()) {
            for (auto it = r.body.begin(); it != r.body.end(); ++it) {
                if (it.key() != "id")
                    (*row)[it.key()] = it.value();
            }
        }
        const QString after = asString(member(*row, "status"));
        if (before != after)
            log(*state, QString::fromStdString(entityOf(kind)) + QStringLiteral("_status_changed"),
                QStringLiteral("status_changes"), *row, kind,
                QString(QStringLiteral("Status changed from ") + before + QStringLiteral(" to ") + after), staffOf(r),
                iso(QDateTime::currentDateTimeUtc()));
        return DemoReply::ok(*row);
    };
    server.route(QStringLiteral("PUT"), kindPattern + QStringLiteral("/(\\d+)"), update);
    server.route(QStringLiteral("DELETE"), kindPattern + QStringLiteral("/(\\d+)"), [state](const DemoRequest &r) {
        Json &list = state->records[r.match.captured(1).toStdString()];
        const qint64 id = r.match.captured(2).toLongLong();
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (asInt(member(*it, "id")) == id) {
                list.erase(it);
                return DemoReply::ok();
            }
        }
        return DemoReply::fail(404, QStringLiteral("Record not found"));
    });
    server.route(POST, QStringLiteral("/customer-interactions/requests/(\\d+)/convert"),
                 [state](const DemoRequest &r) { return convert(*state, r.match.captured(1).toLongLong(), r); });
    server.route(POST, QStringLiteral("/customer-interactions/transactions/(\\d+)/refund"),
                 [state](const DemoRequest &r) { return refund(*state, r.match.captured(1).toLongLong(), r); });
    server.route(GET, QStringLiteral("/customer-interactions/activity-log"),
                 [state](const DemoRequest &r) { return activityList(*state, r); });
    server.route(GET, QStringLiteral("/contacts/archive"), [state](const DemoRequest &r) {
        QList<Json> rows;
        for (const Json &c : state->archive) {
            if (containsText(c, r.queryText("search")) && matches(c, "contact_type", r.queryText("contact_type")))
                rows.append(c);
        }
        return page(rows, r);
    });
    server.route(POST, QStringLiteral("/contacts/(\\d+)/restore"), [state](const DemoRequest &r) {
        Json &list = state->archive;
        const qint64 id = r.match.captured(1).toLongLong();
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (asInt(member(*it, "id")) == id) {
                list.erase(it);
                return DemoReply::ok();
            }
        }
        return DemoReply::fail(404, QStringLiteral("Contact not found in the archive"));
    });
}

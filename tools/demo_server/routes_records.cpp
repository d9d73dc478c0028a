// The customer records of a small furniture and home-goods shop in Yerevan:
// requests, orders, deliveries and transactions with their lists, statistics,
// single records, creation, edits, status changes, deletes, the conversion of
// a request into an order and refunds of payments; and the activity log that
// every change writes, with its CSV export.
#include "demo_collection.h"
#include "demo_seed.h"

#include "models/readers.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <memory>

using namespace models;

namespace {

// Seeds pick customers by position in the table, while fillCreated finds them by id. Moving an
// entry therefore gives the seeded records other customers.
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
// The seeds use positions in this table, not ids: position 2 is the person with id 4. The first
// entry also stands in for any user who isn't listed, see staffOf.
const Staff kStaff[] = {{1, "Anahit", "Sargsyan"}, {2, "Aram", "Petrosyan"}, {4, "Davit", "Grigoryan"}};

// Each word is the end of a list's path, the key in State::kinds and the log category of new
// records. The helpers below treat any other word as a transaction, so a new kind needs its own
// branch in each of them and in the statistics route.
const QString kKinds[] = {QStringLiteral("requests"), QStringLiteral("orders"), QStringLiteral("deliveries"),
                          QStringLiteral("transactions")};

// What the seeds, the write hooks and the routes share. The pointers lead to collections and data
// that belong to the server, so nothing here is deleted.
struct State {
    QHash<QString, DemoCollection *> kinds;
    DemoCollection *activity = nullptr;   // newest first
    const DemoData *data = nullptr;

    // The kind has to be registered already: an unknown one yields a null pointer, which is
    // dereferenced here.
    DemoCollection &of(const QString &kind) const { return *kinds.value(kind); }
};

QString iso(const QDateTime &at) { return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")); }
// Gives a day as yyyy-MM-dd, with negative offsets in the past. In this form days can be compared
// as plain text, which the statistics and the date filter of the log rely on.
QString dayText(int offset) { return QDate::currentDate().addDays(offset).toString(Qt::ISODate); }

// Writes the name under each set of keys that readers use, so a change of customer has to go
// through here to keep them the same.
void setCustomer(Json &row, const Customer &c)
{
    row["contact_id"] = c.id;
    row["customer_first_name"] = c.first;
    row["customer_last_name"] = c.last;
    row["customer_name"] = QString(QString::fromUtf8(c.first) + QLatin1Char(' ') + QString::fromUtf8(c.last));
    // The forms read the customer of a record they edit under these names.
    row["contact_first_name"] = c.first;
    row["contact_last_name"] = c.last;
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

// The number sits under a different key for each kind. Whoever reads or writes it has to pass the
// kind the record belongs to, as log does.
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

// Id 101 of the orders gives ORD-2026-0101. Four digits are the least, not the most, so id 12345
// is written in full, and the year is fixed text.
QString numberFor(const QString &kind, qint64 id)
{
    return prefixOf(kind) + QStringLiteral("-2026-") + QStringLiteral("%1").arg(id, 4, 10, QLatin1Char('0'));
}

// A seeded record that follows an order: its own id and number, and the order's customer.
Json orderRecord(const QString &kind, int id, const Json &order)
{
    // The order has to carry all the keys copied here, which seedOrders sees to. They are copies:
    // a later change of the order's customer doesn't reach the record.
    Json r = Json::object();
    r["id"] = id;
    r[numberKeyOf(kind)] = numberFor(kind, id);
    for (const char *key : {"contact_id", "customer_first_name", "customer_last_name", "customer_name",
                            "contact_first_name", "contact_last_name"})
        r[key] = order[key];
    r["order_id"] = order["id"];
    r["order_number"] = order["order_number"];
    return r;
}

// The record needs its id, number and customer before this is called, because the entry copies
// them and keeps no link to the record. The time is passed in, so that seeded entries can carry
// the past date of their record.
void log(State &s, const QString &type, const QString &category, const Json &record, const QString &kind,
         const QString &text, const Staff &by, const QString &at)
{
    Json e = Json::object();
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
    s.activity->add(e);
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
        // There are twelve seeds and twelve customers, so each customer has one request. The
        // remainder keeps the position inside the table if seeds are added.
        setCustomer(r, kCustomers[i % 12]);
        r["name"] = d.subject;
        r["subject"] = d.subject;
        r["request_type"] = d.type;
        r["priority"] = d.priority;
        r["status"] = d.status;
        r["description"] = nullptr;
        r["estimated_value"] = d.value;
        r["currency"] = "AMD";
        // Always two weeks after the day of creation: a request made 4 days ago is wanted in 10
        // days, and one made 27 days ago was wanted 13 days ago.
        r["desired_date"] = dayText(14 - d.days);
        r["is_converted_to_order"] = d.converted;
        r["items"] = Json::array();
        r["created_at"] = daysAgo(d.days, 10 + i % 7);
        list.push_back(r);
        log(s, QStringLiteral("request_created"), QStringLiteral("requests"), r, QStringLiteral("requests"),
            QStringLiteral("Request created: ") + QString::fromUtf8(d.subject), kStaff[i % 3], r["created_at"].get<QString>());
    }
    for (Json &row : list)
        s.of(QStringLiteral("requests")).add(std::move(row));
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
        // Sent back by the customer: cancelled, its payment refunded.
        {"product_sale", "canceled", "refunded", 1, 390000, 390000, "AMD", 16},
        {"service", "pending", "pending", 1, 75000, 0, "AMD", 19},
        {"product_sale", "completed", "paid", 6, 2420, 2420, "USD", 23},
        {"mixed", "processing", "paid", 5, 880000, 880000, "AMD", 28},
    };
    Json list = Json::array();
    for (int i = 0; i < int(std::size(seeds)); ++i) {
        const Seed &d = seeds[i];
        Json r = Json::object();
        // Ids start at 101 and follow the seeds. Deliveries and transactions name their order by
        // its position here, so inserting a seed in the middle attaches them to other orders.
        r["id"] = 101 + i;
        r["order_number"] = numberFor(QStringLiteral("orders"), 101 + i);
        // Starts three customers further on than the requests and wraps round: the first order
        // goes to position 3, Armen, and the tenth to position 0, Mariam.
        setCustomer(r, kCustomers[(i + 3) % 12]);
        r["name"] = r["customer_name"];
        r["order_type"] = d.type;
        r["status"] = d.status;
        r["payment_status"] = d.payment;
        r["items_count"] = d.items;
        r["total_amount"] = d.total;
        r["amount_paid"] = d.paid;
        r["amount_due"] = d.total - d.paid;
        r["discount_amount"] = 0;
        r["shipping_amount"] = 0;
        r["currency"] = d.currency;
        // Every third order needs no delivery: 103, 106, 109 and 112.
        r["requires_delivery"] = i % 3 != 2;
        r["notes"] = nullptr;
        r["items"] = Json::array();
        r["created_at"] = daysAgo(d.days, 12 + i % 6);
        // Whoever took the order answers for it.
        const Staff &by = kStaff[(i + 1) % 3];
        r["assigned_to"] = by.id;
        r["assigned_to_name"] = QString(QString::fromUtf8(by.first) + QLatin1Char(' ') + QString::fromUtf8(by.last));
        list.push_back(r);
        log(s, QStringLiteral("order_created"), QStringLiteral("orders"), r, QStringLiteral("orders"),
            QStringLiteral("Order created for ") + r["customer_name"].get<QString>(), by, r["created_at"].get<QString>());
    }
    for (Json &row : list)
        s.of(QStringLiteral("orders")).add(std::move(row));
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
    // The orders have to be seeded before this, and in seed order, because they are looked up by
    // position. This is a reference to their rows, not a copy.
    const Json &orders = s.of(QStringLiteral("orders")).rows();
    Json list = Json::array();
    for (int i = 0; i < int(std::size(seeds)); ++i) {
        const Seed &d = seeds[i];
        const Json &order = orders.at(std::size_t(d.order));
        Json r = orderRecord(QStringLiteral("deliveries"), 201 + i, order);
        r["delivery_type"] = d.type;
        r["status"] = d.status;
        r["scheduled_date"] = dayText(d.dayOffset);
        r["scheduled_time_start"] = d.from;
        r["scheduled_time_end"] = d.to;
        // An empty text in the seed means no tracking number and is stored as null.
        r["tracking_number"] = *d.tracking ? Json(d.tracking) : Json();
        const Staff &staff = kStaff[d.staff];
        r["assigned_to"] = staff.id;
        r["assigned_to_name"] = QString(QString::fromUtf8(staff.first) + QLatin1Char(' ') + QString::fromUtf8(staff.last));
        r["delivery_address"] = i % 2 ? "Yerevan, Komitas Ave 42" : "Abovyan, Hanrapetutyan St 7";
        // Created a day before the scheduled day if that day is past, otherwise yesterday. An
        // offset of -14 gives 15 days ago, an offset of 2 gives 1 day ago.
        r["created_at"] = daysAgo(std::max(0, -d.dayOffset) + 1, 9 + i % 5);
        list.push_back(r);
        log(s, QStringLiteral("delivery_scheduled"), QStringLiteral("deliveries"), r, QStringLiteral("deliveries"),
            QStringLiteral("Delivery scheduled for ") + r["scheduled_date"].get<QString>(), staff,
            r["created_at"].get<QString>());
    }
    for (Json &row : list)
        s.of(QStringLiteral("deliveries")).add(std::move(row));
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
    const Json &orders = s.of(QStringLiteral("orders")).rows();
    Json list = Json::array();
    for (int i = 0; i < int(std::size(seeds)); ++i) {
        const Seed &d = seeds[i];
        const Json &order = orders.at(std::size_t(d.order));
        // Ids run from 301, so the sixth seed is 306, the payment that the refund after it names
        // as its original. New seeds belong at the end, or that reference points to another row.
        Json r = orderRecord(QStringLiteral("transactions"), 301 + i, order);
        r["currency"] = order["currency"];
        r["transaction_type"] = d.type;
        r["status"] = d.status;
        r["amount"] = d.amount;
        r["payment_method"] = d.method;
        r["transaction_date"] = daysAgo(d.days, 13 + i % 4);
        r["created_at"] = r["transaction_date"];
        // Zero stands for no original and is stored as null, so that it can't be read as an id.
        r["original_transaction_id"] = d.original ? Json(d.original) : Json();
        r["is_refunded"] = d.refunded;
        r["notes"] = nullptr;
        list.push_back(r);
        const bool refund = QLatin1String(d.type) == u"refund";
        // Seeded refunds get the same activity type that refund() writes. The English locale
        // groups the digits, so 150000.5 reads as 150,000.50.
        log(s, refund ? QStringLiteral("payment_refunded") : QStringLiteral("transaction_created"),
            QStringLiteral("transactions"), r, QStringLiteral("transactions"),
            QString((refund ? QStringLiteral("Refund of ") : QStringLiteral("Transaction of "))
                    + QLocale(QLocale::English).toString(d.amount, 'f', 2) + QLatin1Char(' ') + r["currency"].get<QString>()),
            kStaff[i % 2], r["transaction_date"].get<QString>());
    }
    for (Json &row : list)
        s.of(QStringLiteral("transactions")).add(std::move(row));
}

// Sorted by the query's "sort" and "order" when it asks; a customer's name sorts by the last name.
void sortRecords(DemoCollection::Rows &rows, const DemoRequest &r)
{
    // Without a sort in the query the rows stay in stored order. With one, any direction other
    // than "asc", even a missing one, sorts descending.
    const QString sort = r.queryText("sort");
    if (!sort.isEmpty())
        DemoCollection::sortRows(rows, sort == u"customer_name" ? QStringLiteral("customer_last_name") : sort,
                                 r.queryText("order") == u"asc");
}

// Each word is both the query parameter and the field of the row it is compared with. The four
// kinds share the table, so a filter added here is read for all of them.
const char *const kFilterKeys[] = {"status",         "priority",     "request_type", "payment_status",
                                   "order_type",     "delivery_type", "assigned_to", "transaction_type",
                                   "payment_method", "scheduled_date", "contact_id"};

// The search and all the filters have to agree. After the first mismatch the remaining filters are
// no longer compared.
bool recordListed(const Json &row, const DemoRequest &r)
{
    bool keep = anyTextContains(row, r.queryText("search"));
    for (const char *key : kFilterKeys)
        keep = keep && matches(row, key, r.queryText(key));
    return keep;
}

qint64 countWhere(const Json &list, const std::function<bool(const Json &)> &test)
{
    return qint64(std::count_if(list.begin(), list.end(), test));
}

// Counts over all stored rows of the kind. The search and the filters of the list have no
// influence on these figures.
Json statsOf(const State &s, const QString &kind)
{
    const Json &list = s.of(kind).rows();
    // Makes a test for one status word. The test keeps just the pointer, which is fine for the
    // literals passed below but would not be for a temporary text.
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
        // Sums what was paid on orders in drams. Amounts are not converted, so the two seeded
        // dollar orders are left out. The seeds give 6,735,000, including the 390,000 of the
        // refunded order.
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
        // ISO days sort as text in the order of time, so a plain comparison is enough. Of the four
        // seeded deliveries with status delivered, those 2 and 3 days ago count and those 8 and 14
        // days ago don't.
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
        // Only completed rows in drams count. A refunded payment stays in the received sum and its
        // refund goes into the other one: the seeds give 6,005,000.5 received and 390,000
        // refunded. A debit enters neither.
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

// Finds the person to name in the log. With no user, or one who isn't in the table, the first
// entry is used, so an activity always has a name.
const Staff &staffOf(const DemoRequest &r)
{
    for (const Staff &s : kStaff) {
        if (r.user && r.user->id == s.id)
            return s;
    }
    return kStaff[0];
}

// An order's figures from its lines, as the service prices them: the lines' total less
// the discount plus shipping, what is left to pay and the payment status it gives.
void priceOrder(Json &order)
{
    const Json &lines = member(order, "items");
    // Without lines the stored total stays. Seeded and converted orders have a total but no lines,
    // and summing nothing would turn it into 0.
    if (lines.is_array() && !lines.empty()) {
        double subtotal = 0;
        double count = 0;
        for (const Json &line : lines) {
            const double quantity = asDouble(member(line, "quantity"));
            // The discount and the tax are amounts for the whole line, not per piece: 2 pieces at
            // 50,000 with a discount of 5,000 and a tax of 1,000 add 96,000.
            subtotal += quantity * asDouble(member(line, "unit_price")) - asDouble(member(line, "discount_amount"))
                        + asDouble(member(line, "tax_amount"));
            count += quantity;
        }
        order["subtotal"] = subtotal;
        order["items_count"] = qRound64(count);
        order["total_amount"] = subtotal - asDouble(member(order, "discount_amount")) + asDouble(member(order, "shipping_amount"));
    }
    const double total = asDouble(member(order, "total_amount"));
    const double paid = asDouble(member(order, "amount_paid"));
    // Worked out at each save, so an amount_due sent in the body is replaced. It goes below zero
    // when more was paid than the total.
    order["amount_due"] = total - paid;
    const QString payment = asString(member(order, "payment_status"));
    // Refunded and cancelled can't be told from the amounts, so they are kept. Otherwise nothing
    // paid means pending, even for a total of 0. The margin of 0.005 absorbs rounding in the sums:
    // 0.3 paid on a total of 0.30000000000000004 is paid in full.
    if (payment != u"refunded" && payment != u"cancelled")
        order["payment_status"] = paid <= 0 ? "pending" : paid + 0.005 >= total ? "paid" : "partial";
}

// The responsible person's id and name; the one who saves it when the body names no one.
void setAssignee(const State &s, Json &row, const DemoRequest &r)
{
    // An assigned_to of null counts as naming no one, so clearing the field hands the record to
    // the person who saves it.
    if (member(row, "assigned_to").is_null() && r.user)
        row["assigned_to"] = r.user->id;
    // Looked up among the server's users, not in kStaff. An id that isn't found gets a null name,
    // so the old name doesn't stay beside a new id.
    const DemoUser *user = s.data ? userById(*s.data, asInt(member(row, "assigned_to"))) : nullptr;
    row["assigned_to_name"] = user ? Json(models::joinedName(user->firstName, user->lastName)) : Json();
}

// A new record from the body, numbered by its id, with the customer's name.
void fillCreated(State &s, const QString &kind, Json &row, const DemoRequest &r)
{
    // The row already has its id here, and the next line replaces the whole row with the body.
    // Saving the id first keeps it, and an id or number sent by the client is overwritten.
    const Json id = row["id"];
    row = r.body.is_object() ? r.body : Json::object();
    row["id"] = id;
    row[numberKeyOf(kind)] = numberFor(kind, asInt(id));
    // A status left empty is the first one, so the counters count the record.
    if (member(row, "status").is_null())
        row["status"] = "pending";
    setAssignee(s, row, r);
    // Only the customers of the table are known here. For any other contact the row keeps whatever
    // names the body sent.
    const qint64 contactId = asInt(member(row, "contact_id"));
    for (const Customer &c : kCustomers) {
        if (c.id == contactId)
            setCustomer(row, c);
    }
    if (kind == u"transactions" && !row.contains("transaction_type"))
        row["transaction_type"] = "payment";
    // Has to follow the copying of the body, since the figures come from its lines, discount,
    // shipping and amount paid.
    if (kind == u"orders")
        priceOrder(row);
    row["created_at"] = iso(QDateTime::currentDateTimeUtc());
    // Comes last because the entry copies the number, the customer's name and the time set above.
    // An order is logged as "order_created" in the category "orders".
    log(s, QString::fromStdString(entityOf(kind)) + QStringLiteral("_created"), kind, row, kind,
        QString(QString::fromStdString(entityOf(kind)) + QStringLiteral(" created")), staffOf(r),
        row["created_at"].get<QString>());
}

// The body's changes; a new status goes into the activity log.
void fillChanged(State &s, const QString &kind, Json &row, const DemoRequest &r)
{
    // Read before the body is merged, otherwise the old status would be gone and no change could
    // be seen.
    const QString before = asString(member(row, "status"));
    if (r.body.is_object()) {
        for (auto it = r.body.begin(); it != r.body.end(); ++it) {
            if (it.key() != "id")
                row[it.key()] = it.value();
        }
    }
    // Left alone unless the body mentions the field. Without this condition, any edit of a record
    // with no responsible person would assign it to the editor.
    if (r.body.is_object() && r.body.contains("assigned_to"))
        setAssignee(s, row, r);
    // Runs after the merge, so the amounts follow the new lines and payments. A payment_status
    // from the body is worked out anew, unless it is refunded or cancelled.
    if (kind == u"orders")
        priceOrder(row);
    const QString after = asString(member(row, "status"));
    // An edit that leaves the status as it was writes no entry. These entries have their own
    // category, not the one of their kind.
    if (before != after)
        log(s, QString::fromStdString(entityOf(kind)) + QStringLiteral("_status_changed"),
            QStringLiteral("status_changes"), row, kind,
            QString(QStringLiteral("Status changed from ") + before + QStringLiteral(" to ") + after), staffOf(r),
            iso(QDateTime::currentDateTimeUtc()));
}

DemoReply refund(State &s, qint64 id, const DemoRequest &r)
{
    DemoCollection &transactions = s.of(QStringLiteral("transactions"));
    Json *payment = transactions.find(id);
    if (!payment)
        return DemoReply::fail(404, QStringLiteral("Transaction not found"));
    const double amount = asDouble(member(r.body, "amount"));
    // A payment can be refunded once. Even a partial refund sets the mark, so a second attempt
    // fails, and a refund can't be refunded itself.
    if (asBool(member(*payment, "is_refunded")) || asString(member(*payment, "transaction_type")) != u"payment")
        return DemoReply::fail(400, QStringLiteral("This transaction cannot be refunded"));
    // Compared in whole hundredths, so tiny differences between floating-point amounts don't
    // refuse a full refund: 150000.5 is compared as 15000050. A refund of less than the payment is
    // accepted.
    if (amount <= 0 || qRound64(amount * 100) > qRound64(asDouble(member(*payment, "amount")) * 100))
        return DemoReply::fail(400, QStringLiteral("Invalid refund amount"));
    (*payment)["is_refunded"] = true;
    // The copy brings the customer, the order, the currency and the method along. It also brings
    // the refunded mark just set, which is why that is cleared below. The pointer to the payment
    // is not used after add, since a row put in front can shift the others.
    Json refundRow = *payment;
    // Without an id the row gets a new one when it is added. Left in, it would repeat the id of
    // the payment.
    refundRow.erase("id");
    refundRow["transaction_type"] = "refund";
    refundRow["amount"] = amount;
    refundRow["original_transaction_id"] = id;
    refundRow["is_refunded"] = false;
    refundRow["notes"] = member(r.body, "notes");
    refundRow["reason"] = member(r.body, "reason");
    refundRow["transaction_date"] = iso(QDateTime::currentDateTimeUtc());
    refundRow["created_at"] = refundRow["transaction_date"];
    Json &stored = transactions.add(refundRow);
    // The copy still has the payment's number. The new one can be built only now that the row has
    // its id, and before the log copies it.
    stored["transaction_number"] = numberFor(QStringLiteral("transactions"), asInt(member(stored, "id")));
    log(s, QStringLiteral("payment_refunded"), QStringLiteral("transactions"), stored, QStringLiteral("transactions"),
        QStringLiteral("Refund of ") + QString::number(amount, 'f', 2), staffOf(r), stored["created_at"].get<QString>());
    return DemoReply::ok(stored);
}

DemoReply convert(State &s, qint64 id, const DemoRequest &r)
{
    Json *request = s.of(QStringLiteral("requests")).find(id);
    if (!request)
        return DemoReply::fail(404, QStringLiteral("Request not found"));
    // Keeps one request from producing two orders. The mark is set before the order is stored and
    // also feeds the "converted" count of the statistics.
    if (asBool(member(*request, "is_converted_to_order")))
        return DemoReply::fail(400, QStringLiteral("Already converted"));
    (*request)["is_converted_to_order"] = true;
    Json order = Json::object();
    order["contact_id"] = (*request)["contact_id"];
    order["order_type"] = "product_sale";
    order["payment_status"] = "pending";
    order["items_count"] = 0;
    // The estimate becomes the total. The order has no lines, so priceOrder leaves it: a request
    // valued at 650,000 gives an order with 650,000 due.
    order["total_amount"] = (*request)["estimated_value"];
    order["amount_paid"] = 0;
    order["amount_due"] = (*request)["estimated_value"];
    order["currency"] = "AMD";
    // The copied request keeps the user, who becomes the responsible person and is named in the
    // log. The order goes through store like one sent by a client, so fillCreated adds its number,
    // status, customer and date.
    DemoRequest create = r;
    create.body = order;
    return s.of(QStringLiteral("orders")).store(create, nullptr);
}

// The list and the CSV export both use this test, so a new filter works in both. The two dates are
// inclusive and compared by day, and an empty one leaves that side open.
bool activityListed(const Json &e, const DemoRequest &r)
{
    const QString day = asString(member(e, "created_at")).left(10);
    const QString from = r.queryText("date_from");
    const QString to = r.queryText("date_to");
    return anyTextContains(e, r.queryText("search")) && matches(e, "category", r.queryText("category"))
           && matches(e, "user_id", r.queryText("user_id")) && matches(e, "contact_id", r.queryText("contact_id"))
           && (from.isEmpty() || day >= from) && (to.isEmpty() || day <= to);
}

// Newest first unless the query asks for another order.
void orderActivity(DemoCollection::Rows &rows, const DemoRequest &r)
{
    // Stored order is not enough here. The seeds log one kind after another and each entry goes to
    // the front, so the dates are mixed until they are sorted.
    if (r.queryText("sort").isEmpty())
        DemoCollection::sortRows(rows, QStringLiteral("created_at"), false);
    else
        sortRecords(rows, r);
}

QByteArray csvField(const QString &text)
{
    QString quoted = text;
    // A quote inside a quoted CSV field is written twice: say "hi" becomes "say ""hi""". The
    // quotes around the field let commas and line breaks stand in the text.
    quoted.replace(u'"', QStringLiteral("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

// The entries the list would show, every page of them, as CSV with a header line.
QByteArray activityCsv(const DemoCollection::Rows &rows)
{
    // The names serve both as header and as keys of the entries, so renaming one changes which
    // field is read.
    const char *const columns[] = {"created_at", "category", "activity_type", "activity_description", "entity_number",
                                   "user_first_name", "user_last_name", "customer_first_name", "customer_last_name"};
    QByteArray csv = "\xEF\xBB\xBF";   // Excel reads the Armenian names as UTF-8 only after a byte order mark
    QByteArrayList line;
    for (const char *column : columns)
        line.append(column);
    csv += line.join(',') + "\r\n";
    for (const Json &e : rows) {
        line.clear();
        for (const char *column : columns)
            line.append(csvField(textForm(member(e, column))));
        csv += line.join(',') + "\r\n";
    }
    return csv;
}

} // namespace

void registerRecordsRoutes(DemoServer &server)
{
    // The routes below share ownership of the state. The write hooks hold just a plain reference
    // to it, so they depend on those routes staying registered.
    auto state = std::make_shared<State>();
    State &s = *state;
    s.data = &server.data();
    // List is the one verb given, so clients can't add or change entries. The log has to be set up
    // before the seeding, which already writes to it.
    s.activity = &server.collection(QStringLiteral("/customer-interactions/activity-log"), QString(),
                                    QStringLiteral("Activity"), {DemoVerb::List});
    s.activity->addsToFront = true;
    s.activity->keep = activityListed;
    s.activity->order = orderActivity;
    s.activity->maxLimit = 100;
    for (const QString &kind : kKinds) {
        DemoCollection &records =
            server.collection(QStringLiteral("/customer-interactions/") + kind, QString(), QStringLiteral("Record"));
        records.maxLimit = 100;
        records.keep = recordListed;
        records.order = sortRecords;
        // The kind is captured by value because each hook has to keep its own word after the loop.
        // The same hook serves creation and edits, told apart by the flag.
        records.write = [&s, kind](Json &row, const DemoRequest &r, bool creating) {
            if (creating)
                fillCreated(s, kind, row, r);
            else
                fillChanged(s, kind, row, r);
        };
        s.kinds.insert(kind, &records);
    }
    // The order counts: deliveries and transactions read the orders. All four run before the
    // records get addsToFront, because a seed put in front would shift the positions by which
    // orders are found.
    seedRequests(s);
    seedOrders(s);
    seedDeliveries(s);
    seedTransactions(s);
    // Seeded oldest first; what is added later comes first, as the lists show it.
    for (DemoCollection *records : std::as_const(s.kinds))
        records->addsToFront = true;

    using namespace demo_method;
    // The pattern admits just the four registered kinds, so State::of finds a collection for each
    // word captured here.
    server.route(GET, QStringLiteral("/customer-interactions/(requests|orders|deliveries|transactions)/stats"),
                 [state](const DemoRequest &r) { return DemoReply::ok(statsOf(*state, r.match.captured(1))); });
    server.route(POST, QStringLiteral("/customer-interactions/requests/(\\d+)/convert"),
                 [state](const DemoRequest &r) { return convert(*state, r.capturedId(), r); });
    server.route(POST, QStringLiteral("/customer-interactions/transactions/(\\d+)/refund"),
                 [state](const DemoRequest &r) { return refund(*state, r.capturedId(), r); });
    server.route(GET, QStringLiteral("/customer-interactions/activity-log/export"), [state](const DemoRequest &r) {
        DemoCollection &activity = *state->activity;
        // Takes all matching rows, so the limit of 100 for a page doesn't cut the export. The rows
        // are sorted after this by the same function as the list, which keeps the file in the
        // order shown on screen.
        DemoCollection::Rows rows = activity.where([&r](const Json &e) { return activityListed(e, r); });
        orderActivity(rows, r);
        const QString name = QStringLiteral("activity-log-%1.csv").arg(QDate::currentDate().toString(Qt::ISODate));
        return DemoReply::raw(activityCsv(rows), "text/csv; charset=utf-8", name);
    });
}

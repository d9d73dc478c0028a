#pragma once
// Customer requests and orders with their lines, as the record forms load,
// edit and save them; and a row of a record list, as its cells show it.

#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A line of a request; the request line editor also builds one from a product
// and changes quantity, unit and special requirements in place.
struct RequestItem {
    std::optional<qint64> productId;
    std::optional<QString> itemName;
    double quantity = 1.0;
    std::optional<QString> unit;
    std::optional<QString> specialRequirements;

    static RequestItem fromJson(const Json &object);
    // Every key written, nulls included.
    Json toJson() const;
};

struct RequestRecord {
    qint64 id = 0;
    QString requestNumber;
    std::optional<qint64> contactId;
    QString name;
    QString requestType;
    QString priority;
    std::optional<QString> subject;
    std::optional<QString> description;
    QString status;
    double estimatedValue = 0.0;
    std::optional<QDateTime> desiredDate;
    QList<RequestItem> items;
    Json raw = Json::object();

    static RequestRecord fromJson(const Json &object);
};

// A line of an order; its amount is quantity × unit price − discount + tax.
// The order line editor also builds one from a product and changes the numbers in place.
struct OrderItem {
    std::optional<qint64> productId;
    std::optional<QString> itemName;
    double quantity = 1.0;
    double unitPrice = 0.0;
    double discountAmount = 0.0;
    double taxAmount = 0.0;

    static OrderItem fromJson(const Json &object);
    // Every key written, nulls included.
    Json toJson() const;
};

// A customer order; money amounts are in `currency`.
struct OrderRecord {
    qint64 id = 0;
    QString orderNumber;
    std::optional<qint64> contactId;
    QString name;
    QString orderType;
    QString status;
    bool requiresDelivery = false;
    double discountAmount = 0.0;
    double shippingAmount = 0.0;
    double totalAmount = 0.0;
    double amountPaid = 0.0;
    QString currency;
    std::optional<QString> notes;
    QList<OrderItem> items;
    Json raw = Json::object();

    static OrderRecord fromJson(const Json &object);
};

// One of the company's own statuses of an entity type ("order", "request",
// "delivery"); `id` is its decimal text, as the status choices send it back.
struct RecordStatus {
    QString id;
    QString name;
    std::optional<QString> color;

    static RecordStatus fromJson(const Json &object);
};

// A customer's money over their transactions, in minor units.
struct CustomerSummary {
    qint64 totalDebit = 0;
    qint64 totalPayment = 0;
    qint64 totalRefund = 0;
    qint64 balance = 0;

    static CustomerSummary fromJson(const Json &object);
};

// A request or order as a form offers it to link to: its number, its
// customer (`customer_name`, else the two customer name parts) and, for an
// order, its total in minor units.
struct RecordChoice {
    qint64 id = 0;
    std::optional<QString> number;
    QString customerName;
    qint64 totalMinor = 0;

    static RecordChoice fromJson(const Json &object);
};

// A customer's latest payment, as the payment form recalls it.
struct PaymentLine {
    std::optional<QDateTime> date;
    qint64 amountMinor = 0;
    QString currency;   // "AMD" when none is given
    QString method;

    static PaymentLine fromJson(const Json &object);
};

// A row of a list of customer records (requests, orders, deliveries,
// transactions), read once: what its cells, tile and menu show and decide on.
// Texts are empty where the row has none; amounts are in minor units of
// `currency`.
struct RecordRow {
    qint64 id = 0;
    QString number;                 // under the kind's own key ("order_number" for orders)
    QString subject;
    QString customerName;           // "customer_name"
    QString customerPerson;         // the customer's first and last name
    QString requestType;
    QString priority;
    std::optional<QDateTime> desiredDate;
    std::optional<QDateTime> createdAt;
    qint64 itemsCount = 0;
    std::optional<qint64> totalMinor;     // none when the row has no total
    std::optional<qint64> amountMinor;    // a transaction's amount; none when missing
    QString currency;               // "AMD" when none is given
    QString paymentStatus;
    QString orderNumber;            // a delivery's or payment's order
    QString deliveryType;
    std::optional<QDateTime> scheduledDate;
    QString timeStart;
    QString timeEnd;
    QString assignedToName;
    QString trackingNumber;
    QString transactionType;        // "payment" when none is given
    QString paymentMethod;
    std::optional<QDateTime> transactionDate;   // else the day it was made
    QString status;
    QString statusName;             // the company's own status, when it has one
    QString statusColor;
    bool convertedToOrder = false;
    bool refundOfAnother = false;   // it refunds another transaction
    bool refunded = false;

    static RecordRow fromJson(const Json &object, const char *numberKey);
    // A completed payment that is no refund itself and was not refunded yet.
    bool isRefundable() const;
};

// The calendar day of a server date as "yyyy-MM-dd": a zoned value comes as
// UTC, a plain one as local time, and the date part is the day meant; "" for none.
QString recordDay(const std::optional<QDateTime> &date);

// A postal address of a record (the delivery address of an order or a
// delivery), texts as stored or typed.
struct PostalAddress {
    QString line1;
    QString line2;
    QString city;
    QString state;
    QString postalCode;
    QString country;

    // The six members under `keyPrefix` ("delivery_" gives "delivery_city", ...).
    static PostalAddress fromJson(const Json &record, const QString &keyPrefix);
};

// What the request form fills; texts as typed (the body trims them). A
// status is a configured status id or a built-in word, none for null.
struct RequestInput {
    std::optional<qint64> contactId;
    QString requestType;
    QString priority;
    QString desiredDate;   // "yyyy-MM-dd", empty for none
    QString subject;
    QString description;
    QString sourceChannel;
    std::optional<double> estimatedValue;
    std::optional<qint64> assignee;
    std::optional<QString> status;
    QString notes;
    QList<RequestItem> items;
};

// What the order form fills.
struct OrderInput {
    std::optional<qint64> contactId;
    std::optional<qint64> sourceRequestId;
    QString orderType;
    bool requiresDelivery = false;
    QString requestedDeliveryDate;   // "yyyy-MM-dd", empty for none
    QString promisedDeliveryDate;
    PostalAddress deliveryAddress;
    QString deliveryInstructions;
    QString paymentDueDate;          // only when the payment comes later
    std::optional<qint64> assignee;
    std::optional<QString> status;
    double discount = 0;
    double shipping = 0;
    double amountPaid = 0;
    QString notes;
    QString customerNotes;
    QString currency;
    QList<OrderItem> items;
};

// Units of one order line that go out in a delivery.
struct DeliveredLine {
    qint64 orderItemId = 0;
    double quantity = 0;
};

// What the delivery form fills; a new delivery also names its order and lines.
struct DeliveryInput {
    std::optional<qint64> orderId;
    QString deliveryType;
    QString serviceType;
    QString scheduledDate;   // "yyyy-MM-dd", empty for none
    QString timeStart;
    QString timeEnd;
    QString carrier;
    QString tracking;
    QString shippingMethod;
    qint64 packages = 1;
    PostalAddress address;
    QString recipient;
    QString recipientPhone;
    QString instructions;
    std::optional<qint64> assignee;
    std::optional<QString> status;
    bool signatureRequired = false;
    QString notes;
    std::optional<QList<DeliveredLine>> lines;   // a new delivery only
};

// What the transaction form fills.
struct CustomerTransactionInput {
    std::optional<qint64> contactId;
    std::optional<qint64> orderId;
    QString type;
    QString method;
    double amount = 0;
    QString currency;
    QString date;   // "yyyy-MM-dd"
    QString reference;
    QString notes;
};

// A line of a stored order, as a delivery of it offers its units.
struct OrderLine {
    qint64 id = 0;
    QString itemName;   // empty when none
    double quantity = 0;
    double fulfilled = 0;

    static OrderLine fromJson(const Json &object);
    // Units still to deliver.
    double remaining() const { return quantity - fulfilled; }
};

// A stored delivery, as its edit form starts from it.
struct DeliveryRecord {
    qint64 id = 0;
    QString number;        // empty when none
    std::optional<qint64> orderId;
    QString orderNumber;
    QString deliveryType;
    QString status;
    std::optional<qint64> statusId;
    QString serviceType;
    QString scheduledDay;  // "yyyy-MM-dd", empty for none
    QString timeStart;
    QString timeEnd;
    QString carrier;
    QString tracking;
    QString shippingMethod;
    qint64 packages = 1;
    QString recipient;
    QString recipientPhone;
    PostalAddress address;
    std::optional<qint64> assignee;
    bool signatureRequired = false;
    QString instructions;
    QString notes;

    static DeliveryRecord fromJson(const Json &object);
};

// A stored customer transaction, as its edit form starts from it.
struct TransactionRecord {
    qint64 id = 0;
    QString number;         // empty when none
    std::optional<qint64> contactId;
    std::optional<qint64> orderId;
    QString customerName;   // "customer_name", else the customer's first and last name
    QString type;           // "payment" when none is given
    QString method;         // "cash" when none is given
    QString currency;       // "AMD" when none is given
    double amount = 0;
    QString day;            // "yyyy-MM-dd", empty for none
    QString reference;
    QString notes;

    static TransactionRecord fromJson(const Json &object);
};

// A line of a stored record as its read-only page lists it; amounts in minor units.
struct RecordDetailLine {
    QString itemName;
    QString productName;
    QString customItemName;
    double quantity = 0;
    QString unit;
    QString specialRequirements;
    qint64 unitPrice = 0;
    qint64 discount = 0;
    qint64 tax = 0;
    qint64 lineTotal = 0;
    QString status;   // a delivery line's; empty when none

    static RecordDetailLine fromJson(const Json &object);
};

// A stored customer record (a request, an order, a delivery or a
// transaction) as its read-only page lays it out. Codes and texts as sent
// (empty when missing); amounts in minor units of `currency`.
struct RecordDetail {
    QString status;
    QString statusName;    // the company's own status, when it has one
    QString statusColor;
    // A name key, else its two name parts; none when that leaves nothing.
    std::optional<QString> customer;      // "customer_name"
    std::optional<QString> assignee;      // "assigned_to_name"
    std::optional<QString> processedBy;   // "processed_by_name"
    QString requestType;
    QString priority;
    QString sourceChannel;
    QString orderType;
    QString paymentStatus;
    QString deliveryType;
    QString transactionType;
    QString paymentMethod;
    std::optional<QDateTime> desiredDate;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> paymentDueDate;
    std::optional<QDateTime> requestedDeliveryDate;
    std::optional<QDateTime> scheduledDate;
    std::optional<QDateTime> transactionDate;
    std::optional<qint64> estimatedValue;   // in the home currency; none when null
    QString currency;                       // "AMD" when none is given
    std::optional<qint64> total;            // none when null
    qint64 amountPaid = 0;
    qint64 amountDue = 0;
    qint64 subtotal = 0;
    qint64 discount = 0;
    qint64 shipping = 0;
    qint64 amount = 0;
    bool requiresDelivery = false;
    // Shown as sent, even empty; none for null.
    std::optional<QString> orderNumber;
    std::optional<QString> carrier;
    std::optional<QString> trackingNumber;
    std::optional<QString> paymentReference;
    std::optional<QString> addressLine1;   // "delivery_address_line1"
    std::optional<QString> city;           // "delivery_city"
    QString timeStart;
    QString timeEnd;
    QString subject;
    QString description;
    QString notes;
    QString customerNotes;
    QList<RecordDetailLine> items;   // the object elements of "items"

    static RecordDetail fromJson(const Json &object);
};

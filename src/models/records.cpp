/*
 * Builds request, order, delivery and transaction records from JSON objects, and writes request
 * and order items back to JSON. Each fromJson looks keys up through the readers, so a missing or
 * unreadable scalar becomes a default or none instead of an error. The exception is an "items"
 * member of the wrong kind, which makes RequestRecord and OrderRecord throw. RequestRecord,
 * OrderRecord, their items and TransactionRecord hold amounts as doubles, while the row, choice,
 * summary, payment and detail types take theirs from money::fromJson. The types share no state, so
 * their readers can be called in any order.
 */
#include "models/records.h"

#include "models/readers.h"
#include "utils/money.h"

using namespace models;

namespace {

// The contact's name on a request or order: its own name keys, else the contact_* ones.
QString recordName(const Json &o)
{
    // Each part falls back on its own, so a first name from the record can be joined with a last
    // name from the contact keys. An empty "first_name" is not null and keeps the contact key from
    // being read.
    return personName(asString(memberElse(o, "first_name", "contact_first_name")),
                      asString(memberElse(o, "last_name", "contact_last_name")));
}

// The choice between the keys is made before empty texts become none: an empty "item_name" gives
// none even when "product_name" is filled.
std::optional<QString> lineName(const Json &o)
{
    return asStringOrNull(memberElse(o, "item_name", "product_name"));
}

// The name key as sent, else the two name parts joined; none when nothing is left.
std::optional<QString> nameOrParts(const Json &record, const char *key, const char *firstKey, const char *lastKey)
{
    // A name that was sent wins even when it is empty, so the result can hold an empty text. With
    // a null name and the parts "A" and "" the result is "A".
    if (const Json &name = models::member(record, key); !name.is_null())
        return models::textForm(name);
    const QString parts = models::personName(record, firstKey, lastKey);
    return parts.isEmpty() ? std::nullopt : std::optional<QString>(parts);
}

// An amount in minor units, none when the key is absent or null.
std::optional<qint64> optionalMinor(const Json &o, const char *key)
{
    // The null test comes before the conversion so that an amount that was not sent stays distinct
    // from a sent zero.
    const Json &value = member(o, key);
    return value.is_null() ? std::nullopt : std::optional<qint64>(money::fromJson(value));
}

} // namespace

// A missing or unreadable quantity counts as one piece, while a sent 0 stays 0. The designated
// initialisers here and in the other readers must follow the order in which the struct declares
// its fields.
RequestItem RequestItem::fromJson(const Json &o)
{
    return RequestItem{
        .productId = asIntOrNull(member(o, "product_id")),
        .itemName = lineName(o),
        .quantity = asDouble(member(o, "quantity"), 1.0),
        .unit = asStringOrNull(member(o, "unit")),
        .specialRequirements = asStringOrNull(member(o, "special_requirements")),
    };
}

// Every key is written, with null for a field that has no value. A unit received as an empty text
// was read as none and so goes back as null.
Json RequestItem::toJson() const
{
    Json o = Json::object();
    o["product_id"] = orNull(productId);
    o["item_name"] = orNull(itemName);
    o["quantity"] = quantity;
    o["unit"] = orNull(unit);
    o["special_requirements"] = orNull(specialRequirements);
    return o;
}

// The default type, priority and status stand in for null or a missing key only; an empty text is
// kept as sent. The items must be a list, null or absent, otherwise a FormatError leaves this
// function; list elements that are not objects are skipped. `raw` keeps the whole object,
// including keys that have no field here.
RequestRecord RequestRecord::fromJson(const Json &o)
{
    return RequestRecord{
        .id = asInt(member(o, "id")),
        .requestNumber = asString(member(o, "request_number")),
        .contactId = asIntOrNull(member(o, "contact_id")),
        .name = recordName(o),
        .requestType = asString(member(o, "request_type"), QStringLiteral("product")),
        .priority = asString(member(o, "priority"), QStringLiteral("medium")),
        .subject = asStringOrNull(member(o, "subject")),
        .description = asStringOrNull(member(o, "description")),
        .status = asString(member(o, "status"), QStringLiteral("pending")),
        .estimatedValue = asDouble(member(o, "estimated_value")),
        .desiredDate = asDate(member(o, "desired_date")),
        .items = parseObjects(optionalList(o, "items"), &RequestItem::fromJson, NonObjects::Skip),
        .raw = o,
    };
}

// Prices, discount and tax fall back to 0 but the quantity to 1, so an item sent with just a price
// counts as one piece at that price.
OrderItem OrderItem::fromJson(const Json &o)
{
    return OrderItem{
        .productId = asIntOrNull(member(o, "product_id")),
        .itemName = lineName(o),
        .quantity = asDouble(member(o, "quantity"), 1.0),
        .unitPrice = asDouble(member(o, "unit_price")),
        .discountAmount = asDouble(member(o, "discount_amount")),
        .taxAmount = asDouble(member(o, "tax_amount")),
    };
}

// The amounts are plain doubles, so one that was missing on reading is written back as 0 and not
// as null.
Json OrderItem::toJson() const
{
    Json o = Json::object();
    o["product_id"] = orNull(productId);
    o["item_name"] = orNull(itemName);
    o["quantity"] = quantity;
    o["unit_price"] = unitPrice;
    o["discount_amount"] = discountAmount;
    o["tax_amount"] = taxAmount;
    return o;
}

// Follows the same rules as RequestRecord::fromJson: defaults replace null alone, and "items" of
// another kind than a list throws. The totals are taken as sent and are not worked out from the
// items, so changing an item leaves them as they were.
OrderRecord OrderRecord::fromJson(const Json &o)
{
    return OrderRecord{
        .id = asInt(member(o, "id")),
        .orderNumber = asString(member(o, "order_number")),
        .contactId = asIntOrNull(member(o, "contact_id")),
        .name = recordName(o),
        .orderType = asString(member(o, "order_type"), QStringLiteral("standard")),
        .status = asString(member(o, "status"), QStringLiteral("pending")),
        .requiresDelivery = asBool(member(o, "requires_delivery")),
        .discountAmount = asDouble(member(o, "discount_amount")),
        .shippingAmount = asDouble(member(o, "shipping_amount")),
        .totalAmount = asDouble(member(o, "total_amount")),
        .amountPaid = asDouble(member(o, "amount_paid")),
        .currency = asString(member(o, "currency"), QStringLiteral("AMD")),
        .notes = asStringOrNull(member(o, "notes")),
        .items = parseObjects(optionalList(o, "items"), &OrderItem::fromJson, NonObjects::Skip),
        .raw = o,
    };
}

// The id passes through asInt before it becomes text, which gives one spelling for a number and a
// numeric text: 7, "7" and "07" all become "7". A missing or unreadable id becomes "0".
RecordStatus RecordStatus::fromJson(const Json &o)
{
    return RecordStatus{
        .id = QString::number(asInt(member(o, "id"))),
        .name = asString(member(o, "status_name")),
        .color = asStringOrNull(memberElse(o, "color", "status_color")),
    };
}

// The balance is read from its own key and not computed from the other three, so the four values
// agree only as far as the sender made them agree.
CustomerSummary CustomerSummary::fromJson(const Json &o)
{
    return CustomerSummary{
        .totalDebit = money::fromJson(member(o, "total_debit")),
        .totalPayment = money::fromJson(member(o, "total_payment")),
        .totalRefund = money::fromJson(member(o, "total_refund")),
        .balance = money::fromJson(member(o, "balance")),
    };
}

// One reader serves orders and requests: the order number is looked up first and the request
// number only when that is null or missing. The number is none when both are absent, but an empty
// one is kept.
RecordChoice RecordChoice::fromJson(const Json &o)
{
    // Tested for null before it is turned into text, because afterwards a missing name would look
    // like an empty one. Only a missing or null name is replaced by the two name parts.
    const Json &name = member(o, "customer_name");
    return RecordChoice{
        .id = asInt(member(o, "id")),
        .number = textOrNone(memberElse(o, "order_number", "request_number")),
        .customerName = name.is_null() ? personName(o, "customer_first_name", "customer_last_name") : asString(name),
        .totalMinor = money::fromJson(member(o, "total_amount")),
    };
}

// The date is none when it is missing or does not parse. An empty currency text stays empty here,
// since the default covers null alone.
PaymentLine PaymentLine::fromJson(const Json &o)
{
    return PaymentLine{
        .date = asDate(member(o, "transaction_date")),
        .amountMinor = money::fromJson(member(o, "amount")),
        .currency = asString(member(o, "currency"), QStringLiteral("AMD")),
        .method = asString(member(o, "payment_method")),
    };
}

// The caller names the key that holds the record's number, such as "order_number", so the same row
// type can serve lists of different records. Keys that one kind of record lacks leave empty texts,
// none, false or zero in their fields.
RecordRow RecordRow::fromJson(const Json &o, const char *numberKey)
{
    // Currency and transaction type are tested for emptiness, so both "" and null give the
    // default, unlike the fallback of asString. The transaction date falls back to "created_at"
    // when it is missing or null, but not when it fails to parse. Any original transaction id
    // other than null marks the row as a refund of another, even 0.
    return RecordRow{
        .id = asInt(member(o, "id")),
        .number = textAt(o, numberKey),
        .subject = textAt(o, "subject"),
        .customerName = textAt(o, "customer_name"),
        .customerPerson = personName(o, "customer_first_name", "customer_last_name"),
        .requestType = textAt(o, "request_type"),
        .priority = textAt(o, "priority"),
        .desiredDate = asDate(member(o, "desired_date")),
        .createdAt = asDate(member(o, "created_at")),
        .itemsCount = asInt(member(o, "items_count")),
        .totalMinor = optionalMinor(o, "total_amount"),
        .amountMinor = optionalMinor(o, "amount"),
        .currency = textAt(o, "currency").isEmpty() ? QStringLiteral("AMD") : textAt(o, "currency"),
        .paymentStatus = textAt(o, "payment_status"),
        .orderNumber = textAt(o, "order_number"),
        .deliveryType = textAt(o, "delivery_type"),
        .scheduledDate = asDate(member(o, "scheduled_date")),
        .timeStart = textAt(o, "scheduled_time_start"),
        .timeEnd = textAt(o, "scheduled_time_end"),
        .assignedToName = textAt(o, "assigned_to_name"),
        .trackingNumber = textAt(o, "tracking_number"),
        .transactionType = textAt(o, "transaction_type").isEmpty() ? QStringLiteral("payment")
                                                                   : textAt(o, "transaction_type"),
        .paymentMethod = textAt(o, "payment_method"),
        .transactionDate = asDate(memberElse(o, "transaction_date", "created_at")),
        .status = textAt(o, "status"),
        .statusName = textAt(o, "status_name"),
        .statusColor = textAt(o, "status_color"),
        .convertedToOrder = asBool(member(o, "is_converted_to_order")),
        .refundOfAnother = !member(o, "original_transaction_id").is_null(),
        .refunded = asBool(member(o, "is_refunded")),
    };
}

// Works on the defaults fromJson has filled in: a row with just the status "completed" counts as a
// payment and is refundable, while one without a status never is. The comparisons are
// case-sensitive. A row that is itself a refund, or has been refunded already, is excluded.
bool RecordRow::isRefundable() const
{
    return transactionType == u"payment" && status == u"completed" && !refundOfAnother && !refunded;
}

// The day is read in the value's own time: a text without a zone was parsed as local time and
// keeps its written day, while one with a zone is held in UTC and gives the UTC day. None and an
// invalid date both give an empty text.
QString recordDay(const std::optional<QDateTime> &date)
{
    return date && date->isValid() ? date->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// The prefix lets one reader take any of several addresses from the same flat object: "delivery_"
// and "city" make the key "delivery_city", and an empty prefix reads plain "city". Missing parts
// become empty texts.
PostalAddress PostalAddress::fromJson(const Json &o, const QString &keyPrefix)
{
    const auto at = [&o, &keyPrefix](const char *name) {
        // The key needs a named string, because member() takes a bare pointer that has to stay
        // valid during the lookup.
        const std::string key = QString(keyPrefix + QLatin1String(name)).toStdString();
        return asString(member(o, key.c_str()));
    };
    return PostalAddress{
        .line1 = at("address_line1"),
        .line2 = at("address_line2"),
        .city = at("city"),
        .state = at("state_province"),
        .postalCode = at("postal_code"),
        .country = at("country"),
    };
}

// A missing quantity is 0 here, not 1 as in OrderItem, and the fulfilled amount is also 0 when
// absent. Neither is checked against the other, so the fulfilled amount may exceed the ordered
// one.
OrderLine OrderLine::fromJson(const Json &o)
{
    return OrderLine{
        .id = asInt(member(o, "id")),
        .itemName = asString(member(o, "item_name")),
        .quantity = asDouble(member(o, "quantity")),
        .fulfilled = asDouble(member(o, "quantity_fulfilled")),
    };
}

// The order, status and assignee ids stay none when absent, so they cannot be confused with an id
// of 0. The package count falls back to 1 if missing or unreadable, but a sent 0 is kept. The
// scheduled date is reduced to its day as text, and the address is read from the keys starting
// with "delivery_".
DeliveryRecord DeliveryRecord::fromJson(const Json &o)
{
    return DeliveryRecord{
        .id = asInt(member(o, "id")),
        .number = asString(member(o, "delivery_number")),
        .orderId = asIntOrNull(member(o, "order_id")),
        .orderNumber = asString(member(o, "order_number")),
        .deliveryType = asString(member(o, "delivery_type")),
        .status = asString(member(o, "status")),
        .statusId = asIntOrNull(member(o, "status_id")),
        .serviceType = asString(member(o, "service_type")),
        .scheduledDay = recordDay(asDate(member(o, "scheduled_date"))),
        .timeStart = asString(member(o, "scheduled_time_start")),
        .timeEnd = asString(member(o, "scheduled_time_end")),
        .carrier = asString(member(o, "carrier")),
        .tracking = asString(member(o, "tracking_number")),
        .shippingMethod = asString(member(o, "shipping_method")),
        .packages = asInt(member(o, "number_of_packages"), 1),
        .recipient = asString(member(o, "recipient_name")),
        .recipientPhone = asString(member(o, "recipient_phone")),
        .address = PostalAddress::fromJson(o, QStringLiteral("delivery_")),
        .assignee = asIntOrNull(member(o, "assigned_to")),
        .signatureRequired = asBool(member(o, "signature_required")),
        .instructions = asString(member(o, "delivery_instructions")),
        .notes = asString(member(o, "notes")),
    };
}

// Type, method and currency get their defaults for null or a missing key only. The amount stays a
// double, and the date is reduced to its day by recordDay, which leaves an empty text when the
// date is missing or unreadable.
TransactionRecord TransactionRecord::fromJson(const Json &o)
{
    // As in RecordChoice, a name that was sent is kept even when empty; the two parts are joined
    // only for null.
    const Json &name = member(o, "customer_name");
    return TransactionRecord{
        .id = asInt(member(o, "id")),
        .number = asString(member(o, "transaction_number")),
        .contactId = asIntOrNull(member(o, "contact_id")),
        .orderId = asIntOrNull(member(o, "order_id")),
        .customerName = name.is_null() ? personName(o, "customer_first_name", "customer_last_name") : asString(name),
        .type = asString(member(o, "transaction_type"), QStringLiteral("payment")),
        .method = asString(member(o, "payment_method"), QStringLiteral("cash")),
        .currency = asString(member(o, "currency"), QStringLiteral("AMD")),
        .amount = asDouble(member(o, "amount")),
        .day = recordDay(asDate(member(o, "transaction_date"))),
        .reference = asString(member(o, "payment_reference")),
        .notes = asString(member(o, "notes")),
    };
}

// The three possible names are kept apart and none is preferred here, unlike lineName, which
// settles on one. The line total is taken as sent, not derived from price, quantity, discount and
// tax.
RecordDetailLine RecordDetailLine::fromJson(const Json &object)
{
    RecordDetailLine line;
    line.itemName = models::textAt(object, "item_name");
    line.productName = models::textAt(object, "product_name");
    line.customItemName = models::textAt(object, "custom_item_name");
    line.quantity = models::asDouble(models::member(object, "quantity"));
    line.unit = models::textAt(object, "unit");
    line.specialRequirements = models::textAt(object, "special_requirements");
    line.unitPrice = money::fromJson(models::member(object, "unit_price"));
    line.discount = money::fromJson(models::member(object, "discount_amount"));
    line.tax = money::fromJson(models::member(object, "tax_amount"));
    line.lineTotal = money::fromJson(models::member(object, "line_total"));
    line.status = models::textAt(object, "status");
    return line;
}

// One structure holds the details of requests, orders, deliveries and transactions. Every key is
// tried whatever the kind of record, and those that do not belong to it leave empty or default
// values.
RecordDetail RecordDetail::fromJson(const Json &object)
{
    using models::member;
    using models::textAt;
    // These shorthands differ in how they treat absence: `date` gives none for a missing or
    // unparsable date, `minor` leaves a null to money::fromJson, and `shown` gives none for null
    // but keeps an empty text. They hold `object` by reference and are used only within this call.
    const auto date = [&object](const char *key) { return models::asDate(member(object, key)); };
    const auto minor = [&object](const char *key) { return money::fromJson(member(object, key)); };
    const auto shown = [&object](const char *key) { return models::textOrNone(member(object, key)); };
    RecordDetail r;
    r.status = textAt(object, "status");
    r.statusName = textAt(object, "status_name");
    r.statusColor = textAt(object, "status_color");
    r.customer = nameOrParts(object, "customer_name", "customer_first_name", "customer_last_name");
    r.assignee = nameOrParts(object, "assigned_to_name", "assigned_first_name", "assigned_last_name");
    r.processedBy = nameOrParts(object, "processed_by_name", "processed_by_first_name", "processed_by_last_name");
    r.requestType = textAt(object, "request_type");
    r.priority = textAt(object, "priority");
    r.sourceChannel = textAt(object, "source_channel");
    r.orderType = textAt(object, "order_type");
    r.paymentStatus = textAt(object, "payment_status");
    r.deliveryType = textAt(object, "delivery_type");
    r.transactionType = textAt(object, "transaction_type");
    r.paymentMethod = textAt(object, "payment_method");
    r.desiredDate = date("desired_date");
    r.createdAt = date("created_at");
    r.paymentDueDate = date("payment_due_date");
    r.requestedDeliveryDate = date("requested_delivery_date");
    r.scheduledDate = date("scheduled_date");
    r.transactionDate = date("transaction_date");
    // The estimate and the total go through optionalMinor, so an amount that was not sent can be
    // told from zero; the amounts read with `minor` do not keep that difference.
    r.estimatedValue = optionalMinor(object, "estimated_value");
    r.currency = textAt(object, "currency");
    // Testing the text covers both a missing currency and one sent as an empty text.
    if (r.currency.isEmpty())
        r.currency = QStringLiteral("AMD");
    r.total = optionalMinor(object, "total_amount");
    r.amountPaid = minor("amount_paid");
    r.amountDue = minor("amount_due");
    r.subtotal = minor("subtotal");
    r.discount = minor("discount_amount");
    r.shipping = minor("shipping_amount");
    r.amount = minor("amount");
    r.requiresDelivery = models::asBool(member(object, "requires_delivery"));
    r.orderNumber = shown("order_number");
    r.carrier = shown("carrier");
    r.trackingNumber = shown("tracking_number");
    r.paymentReference = shown("payment_reference");
    r.addressLine1 = shown("delivery_address_line1");
    r.city = shown("delivery_city");
    r.timeStart = textAt(object, "scheduled_time_start");
    r.timeEnd = textAt(object, "scheduled_time_end");
    r.subject = textAt(object, "subject");
    r.description = textAt(object, "description");
    r.notes = textAt(object, "notes");
    r.customerNotes = textAt(object, "customer_notes");
    // An "items" member that is no list leaves the items as they are by default, where
    // optionalList would throw. The init-statement limits the reference to this block.
    if (const Json &items = member(object, "items"); items.is_array())
        r.items = models::parseObjects(items, &RecordDetailLine::fromJson, models::NonObjects::Skip);
    return r;
}

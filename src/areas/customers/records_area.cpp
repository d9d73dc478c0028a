/*
 * Reads and changes customer records over HTTP, building the JSON body of each form on the way.
 * Saves, conversions, deletes and refunds pass through change(), which emits changed() after a
 * success; a status change does the same by itself, as it needs two requests. Reads give a value
 * with a failure beside it and emit nothing. The instance holds just its kind, which picks the
 * endpoint, so the reads that name their own collection are static.
 */
#include "areas/customers/records_area.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "areas/customers/record_query.h"
#include "models/readers.h"
#include "utils/money.h"

#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>

using namespace models;

namespace {

const QString kStatuses = QStringLiteral("/customer-interactions/statuses");

// Braced queries are built outside coroutines (a GCC 12 fault).
Query statusQuery(const QString &entityType) { return {{QStringLiteral("entity_type"), entityType}}; }

Query openRequestsQuery()
{
    return {{QStringLiteral("limit"), QStringLiteral("1000")}, {QStringLiteral("is_converted"), QStringLiteral("0")}};
}

Query offeredOrdersQuery() { return {{QStringLiteral("limit"), QStringLiteral("100")}}; }

Query customerOrdersQuery(qint64 contactId)
{
    return {{QStringLiteral("contact_id"), QString::number(contactId)}, {QStringLiteral("limit"), QStringLiteral("50")}};
}

// Sorting by date downwards with a limit of 1 leaves the newest payment as the single row, which
// lastPayment() then takes from index 0.
Query lastPaymentQuery(qint64 contactId)
{
    return {{QStringLiteral("contact_id"), QString::number(contactId)},
            {QStringLiteral("limit"), QStringLiteral("1")},
            {QStringLiteral("sort"), QStringLiteral("transaction_date")},
            {QStringLiteral("order"), QStringLiteral("desc")},
            {QStringLiteral("transaction_type"), QStringLiteral("payment")}};
}

// The choices of a list reply's `data` (none when it holds no list).
QList<RecordChoice> choicesIn(const Json &reply)
{
    const Json &data = member(reply, "data");
    if (!data.is_array())
        return {};
    return parseObjects(data, &RecordChoice::fromJson, NonObjects::Skip);
}

QCoro::Task<Fetched<QList<RecordChoice>>> choicesOf(QString path, Query query)
{
    return api::fetched<QList<RecordChoice>>(ApiClient::instance().get(std::move(path), std::move(query)), choicesIn);
}

// The `data` object of a stored record (null when the reply has none).
QCoro::Task<Fetched<Json>> recordAt(QString path)
{
    // The object is returned as a copy, since `data` refers into the reply.
    return api::fetched<Json>(ApiClient::instance().get(std::move(path)), [](const Json &reply) {
        const Json &data = member(reply, "data");
        return data.is_object() ? data : Json();
    });
}

// The time a zone suffix ("Z", "+04:00", "-0530") stands for, as seconds east of UTC.
std::optional<int> zoneOffset(const QString &zone)
{
    // No zone is kept apart from UTC: the first gives nullopt and the second 0. sqlSafe() converts
    // a time only when it has an offset.
    if (zone.isEmpty())
        return std::nullopt;
    if (zone == u"Z" || zone == u"z")
        return 0;
    // The sign is cut off and the colon dropped, so "+04:00" and "+0400" both read as "0400".
    // "-0530" gives 5 * 3600 + 30 * 60 = 19800, returned as -19800. With "+04" the minutes are
    // empty, and toInt() makes them 0.
    const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
    const int seconds = digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60;
    return zone.startsWith(QLatin1Char('-')) ? -seconds : seconds;
}

} // namespace

RecordsArea::RecordsArea(RecordKind kind, QObject *parent) : QObject(parent), kind_(kind) {}

QString RecordsArea::recordPath(qint64 id) const
{
    return record_kind::endpoint(kind_) + QLatin1Char('/') + QString::number(id);
}

QCoro::Task<std::optional<QString>> RecordsArea::change(QCoro::Task<Json> request)
{
    // The area can be destroyed while the request is under way. The guarded pointer is tested
    // before the signal, and the caller gets the error text either way.
    QPointer self(this);
    const std::optional<QString> error = co_await api::refusalOf(std::move(request));
    if (self && !error)
        Q_EMIT changed();
    co_return error;
}

QCoro::Task<Fetched<Json>> RecordsArea::loadRecord(qint64 id) const { return recordAt(recordPath(id)); }

QCoro::Task<Fetched<RecordDetail>> RecordsArea::loadDetail(QString segment, qint64 id)
{
    // The detail is built even after a failure, from whatever value came with it, and the failure
    // is copied across. Callers should therefore look at the failure before they trust an empty
    // detail.
    const Fetched<Json> stored
        = co_await recordAt(QStringLiteral("/customer-interactions/") + segment + QLatin1Char('/') + QString::number(id));
    Fetched<RecordDetail> detail;
    detail.value = RecordDetail::fromJson(stored.value);
    detail.failure = stored.failure;
    co_return detail;
}

QCoro::Task<Fetched<Json>> RecordsArea::loadOrder(qint64 id)
{
    return recordAt(record_kind::endpoint(RecordKind::orders) + QLatin1Char('/') + QString::number(id));
}

QCoro::Task<std::optional<QString>> RecordsArea::send(Json body, std::optional<qint64> id)
{
    // The id decides both the verb and the path: without one the body goes to the collection, with
    // one to the record itself. The two choices must stay in step.
    return change(api::putOrPost(id.has_value(), id ? recordPath(*id) : record_kind::endpoint(kind_), std::move(body)));
}

namespace {

// The six members of an address under "delivery_", a blank one as null.
void putAddress(Json &body, const PostalAddress &address)
{
    body["delivery_address_line1"] = trimmedOrNull(address.line1);
    body["delivery_address_line2"] = trimmedOrNull(address.line2);
    body["delivery_city"] = trimmedOrNull(address.city);
    body["delivery_state_province"] = trimmedOrNull(address.state);
    body["delivery_postal_code"] = trimmedOrNull(address.postalCode);
    body["delivery_country"] = trimmedOrNull(address.country);
}

template <typename Item>
Json itemsOf(const QList<Item> &items)
{
    // Starting from an array rather than a default Json makes an empty list go out as [] and not
    // as null.
    Json list = Json::array();
    for (const Item &item : items)
        list.push_back(item.toJson());
    return list;
}

} // namespace

// The flag is unnamed because a new request and an edited one have the same body. The parameter
// stays so that save() can call each overload in the same way.
Json RecordsArea::bodyOf(const RequestInput &input, bool)
{
    Json body = Json::object();
    body["contact_id"] = orNull(input.contactId);
    body["request_type"] = input.requestType;
    body["priority"] = input.priority;
    body["desired_date"] = trimmedOrNull(input.desiredDate);
    // Subject, description and notes are sent as empty texts when blank, whereas a blank desired
    // date becomes null.
    body["subject"] = input.subject.trimmed();
    body["description"] = input.description.trimmed();
    body["source_channel"] = input.sourceChannel;
    body["estimated_value"] = orNull(input.estimatedValue);
    body["assigned_to"] = orNull(input.assignee);
    body["status"] = orNull(input.status);
    body["notes"] = input.notes.trimmed();
    body["items"] = itemsOf(input.items);
    return body;
}

Json RecordsArea::bodyOf(const OrderInput &input, bool)
{
    Json body = Json::object();
    body["contact_id"] = orNull(input.contactId);
    body["source_request_id"] = orNull(input.sourceRequestId);
    body["order_type"] = input.orderType;
    body["requires_delivery"] = input.requiresDelivery;
    // This value is fixed and does not depend on requires_delivery, which is sent beside it.
    body["delivery_type"] = "physical_delivery";
    body["requested_delivery_date"] = trimmedOrNull(input.requestedDeliveryDate);
    body["promised_delivery_date"] = trimmedOrNull(input.promisedDeliveryDate);
    putAddress(body, input.deliveryAddress);
    body["delivery_instructions"] = trimmedOrNull(input.deliveryInstructions);
    body["payment_due_date"] = trimmedOrNull(input.paymentDueDate);
    body["assigned_to"] = orNull(input.assignee);
    body["status"] = orNull(input.status);
    body["discount_amount"] = input.discount;
    body["shipping_amount"] = input.shipping;
    body["notes"] = input.notes.trimmed();
    body["customer_notes"] = trimmedOrNull(input.customerNotes);
    body["currency"] = input.currency;
    body["amount_paid"] = input.amountPaid;
    body["items"] = itemsOf(input.items);
    return body;
}

Json RecordsArea::bodyOf(const DeliveryInput &input, bool)
{
    Json body = Json::object();
    // The presence of `lines`, not the flag, decides whether the order and the items are sent.
    // Without `lines` both keys are absent, which is different from sending them as null.
    if (input.lines)
        body["order_id"] = orNull(input.orderId);
    body["delivery_type"] = input.deliveryType;
    body["service_type"] = trimmedOrNull(input.serviceType);
    body["scheduled_date"] = input.scheduledDate.isEmpty() ? Json() : Json(input.scheduledDate);
    body["scheduled_time_start"] = trimmedOrNull(input.timeStart);
    body["scheduled_time_end"] = trimmedOrNull(input.timeEnd);
    body["carrier"] = trimmedOrNull(input.carrier);
    body["tracking_number"] = trimmedOrNull(input.tracking);
    body["shipping_method"] = trimmedOrNull(input.shippingMethod);
    body["number_of_packages"] = input.packages;
    putAddress(body, input.address);
    body["recipient_name"] = trimmedOrNull(input.recipient);
    body["recipient_phone"] = trimmedOrNull(input.recipientPhone);
    body["delivery_instructions"] = trimmedOrNull(input.instructions);
    body["assigned_to"] = orNull(input.assignee);
    body["status"] = orNull(input.status);
    body["signature_required"] = input.signatureRequired;
    body["notes"] = input.notes.trimmed();
    // A list that is present but empty still sends "items" as []. Each line names the order item
    // it delivers and the quantity of it.
    if (input.lines) {
        Json lines = Json::array();
        for (const DeliveredLine &line : *input.lines) {
            Json delivered = Json::object();
            delivered["order_item_id"] = line.orderItemId;
            delivered["quantity"] = line.quantity;
            lines.push_back(delivered);
        }
        body["items"] = lines;
    }
    return body;
}

Json RecordsArea::bodyOf(const CustomerTransactionInput &input, bool isNew)
{
    Json body = Json::object();
    body["contact_id"] = orNull(input.contactId);
    body["order_id"] = orNull(input.orderId);
    body["transaction_type"] = input.type;
    body["payment_method"] = input.method;
    body["amount"] = input.amount;
    body["currency"] = input.currency;
    body["transaction_date"] = input.date;
    body["payment_reference"] = trimmedOrNull(input.reference);
    // For an edit the key is left out altogether, so saving the form again does not send
    // "completed" over a status the payment has taken since.
    if (isNew)
        body["status"] = "completed";
    body["notes"] = input.notes.trimmed();
    return body;
}

// The status is taken by value because the coroutine still needs it after the first request has
// suspended it. A failure of the read or of the write ends in the same catch, and if the read
// fails nothing is written.
QCoro::Task<std::optional<QString>> RecordsArea::changeStatus(qint64 id, QString status)
{
    QPointer self(this);
    // The path is made before the first await. The write that follows then needs no member of an
    // area that may be gone by that time.
    const QString path = recordPath(id);
    std::optional<QString> error;
    try {
        const Json reply = co_await ApiClient::instance().get(path);
        const Json &data = member(reply, "data");
        Json body = Json::object();
        if (data.is_object()) {
            // Just the top-level texts are converted. A nested list or object, such as the
            // record's lines, is no string, so sqlSafe() hands it back as it is.
            for (auto it = data.begin(); it != data.end(); ++it)
                body[it.key()] = sqlSafe(it.value());
        }
        // This comes after the copy, so that the new status replaces the stored one. When the
        // reply held no object, the status is the one key sent.
        body["status"] = status;
        co_await ApiClient::instance().put(path, std::move(body));
    } catch (const std::exception &e) {
        error = api::failureText(e);
    }
    if (self && !error)
        Q_EMIT changed();
    co_return error;
}

QCoro::Task<std::optional<QString>> RecordsArea::convert(qint64 id)
{
    // The conversion goes through change(), so a success emits changed() for this area's kind, the
    // requests, and not for the orders.
    return change(ApiClient::instance().post(recordPath(id) + QStringLiteral("/convert")));
}

QCoro::Task<std::optional<QString>> RecordsArea::remove(qint64 id)
{
    return change(ApiClient::instance().del(recordPath(id)));
}

QCoro::Task<std::optional<QString>> RecordsArea::refund(qint64 id, RefundInput input)
{
    return change(ApiClient::instance().post(recordPath(id) + QStringLiteral("/refund"), refundBody(input)));
}

Json RecordsArea::refundBody(const RefundInput &input)
{
    Json body = Json::object();
    body["amount"] = money::toJson(input.amountMinor);
    body["reason"] = input.reason.trimmed();
    body["notes"] = input.notes.trimmed();
    return body;
}

QCoro::Task<Fetched<QList<RecordStatus>>> RecordsArea::loadStatuses(QString entityType)
{
    Fetched<QList<RecordStatus>> out;
    // The reply is declared outside the try block because `data` below refers into it and must not
    // outlive it.
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(kStatuses, statusQuery(entityType));
    } catch (const std::exception &e) {
        out.failure = api::failureText(e);
        co_return out;
    }
    const Json &data = member(reply, "data");
    // Unlike choicesIn(), which reads a reply without a list as no choices, this marks it as a
    // failure, so a caller can tell it from a company with an empty list of statuses.
    if (!data.is_array()) {
        out.failure = QString();
        co_return out;
    }
    out.value = parseObjects(data, &RecordStatus::fromJson, NonObjects::Skip);
    co_return out;
}

QCoro::Task<Fetched<QList<RecordChoice>>> RecordsArea::openRequests()
{
    return choicesOf(record_kind::endpoint(RecordKind::requests), openRequestsQuery());
}

QCoro::Task<Fetched<QList<RecordChoice>>> RecordsArea::offeredOrders()
{
    return choicesOf(record_kind::endpoint(RecordKind::orders), offeredOrdersQuery());
}

QCoro::Task<Fetched<QList<RecordChoice>>> RecordsArea::customerOrders(qint64 contactId)
{
    return choicesOf(record_kind::endpoint(RecordKind::orders), customerOrdersQuery(contactId));
}

QCoro::Task<Fetched<std::optional<PaymentLine>>> RecordsArea::lastPayment(qint64 contactId)
{
    Fetched<std::optional<PaymentLine>> out;
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(record_kind::endpoint(RecordKind::transactions),
                                                   lastPaymentQuery(contactId));
    } catch (const std::exception &e) {
        out.failure = api::failureText(e);
        co_return out;
    }
    const Json &data = member(reply, "data");
    // The tests run in this order so that at(0) is reached only on an array with an element. A
    // customer without payments leaves the value unset and the failure unset too, so "none" is not
    // an error.
    if (data.is_array() && !data.empty() && data.at(0).is_object())
        out.value = PaymentLine::fromJson(data.at(0));
    co_return out;
}

QCoro::Task<Fetched<RawDownload>> RecordsArea::exportActivityLog(QMap<QString, QString> filters)
{
    // The pairs come from the same function as the lists' filters, so a filter has the same key
    // and text in the export as in a list request.
    return api::downloaded(record_kind::endpoint(RecordKind::activityLog) + QStringLiteral("/export"),
                           RecordQuery::filterPairs(filters));
}

// On a machine four hours east of UTC, "2024-03-01T22:30:00.000Z" becomes "2024-03-02 02:30:00":
// the fraction is dropped and the date may move with the hour. A plain date, or a text already in
// the target form, lacks the "T" and is returned unchanged, so a second pass does not shift a time
// again.
Json RecordsArea::sqlSafe(const Json &value)
{
    if (!value.is_string())
        return value;
    // Group 1 is the date, group 2 the time to the second and group 3 the optional zone. The
    // fraction is matched without a group so that the zone after it can still be found. Being
    // static, the pattern is built once.
    static const QRegularExpression isoDateTime(QStringLiteral(
        "^(\\d{4}-\\d{2}-\\d{2})T(\\d{2}:\\d{2}:\\d{2})(?:\\.\\d+)?(Z|z|[+-]\\d{2}(?::?\\d{2})?)?"));
    const QString text = asString(value);
    const QRegularExpressionMatch match = isoDateTime.match(text);
    if (!match.hasMatch())
        return value;
    const QDate date = QDate::fromString(match.captured(1), Qt::ISODate);
    const QTime time = QTime::fromString(match.captured(2), Qt::ISODate);
    const std::optional<int> offset = zoneOffset(match.captured(3));
    // Without a zone there is nothing to convert, so the digits stay and a blank replaces the "T".
    // The same happens to a date or time that fits the pattern but does not exist, such as 30
    // February.
    if (!offset || !date.isValid() || !time.isValid())
        return Json(QString(match.captured(1) + QLatin1Char(' ') + match.captured(2)));
    // The server reads zone-less times as local wall-clock time.
    const QDateTime instant(date, time, Qt::OffsetFromUTC, *offset);
    return Json(instant.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

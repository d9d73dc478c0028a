#pragma once
// One kind of customer record (requests, orders, deliveries, transactions)
// and what is done to them: a stored record read whole, the save of a form,
// a status change, the conversion of a request, the delete; and what the
// forms offer to pick from (the company's statuses, open requests, orders, a
// customer's last payment).
//
// The forms fill typed inputs whose bodies are made here; a status change
// reads the stored record and sends it back whole. Every change ends with the
// server's refusal text or nothing, and `changed()` once it took, for the
// lists over the kind to read again.

#include "api/request_types.h"
#include "areas/customers/record_kind.h"
#include "models/records.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

// A refund of a payment, as its dialog fills it.
struct RefundInput {
    qint64 amountMinor = 0;   // in minor units of the payment's currency
    QString reason;
    QString notes;
};

class RecordsArea final : public QObject
{
    Q_OBJECT
public:
    explicit RecordsArea(RecordKind kind, QObject *parent = nullptr);

    RecordKind kind() const { return kind_; }
    // The kind's endpoint + "/" + id.
    QString recordPath(qint64 id) const;

    // The stored record's `data` object (with its lines; null when the reply
    // has none), or the refusal.
    QCoro::Task<Fetched<Json>> loadRecord(qint64 id) const;
    // A form's record: POST to the kind's endpoint for a new one, PUT to its
    // path for an edit, with the body made of the form's input.
    template <typename Input>
    QCoro::Task<std::optional<QString>> save(const Input &input, std::optional<qint64> id)
    {
        return send(bodyOf(input, !id), id);
    }
    // The bodies: texts trimmed, optional ones null when blank; every key sent,
    // in the order the server has always had them. A new delivery also names
    // its order and the units of each line (`lines`); a new payment is
    // recorded as completed.
    static Json bodyOf(const RequestInput &input, bool isNew);
    static Json bodyOf(const OrderInput &input, bool isNew);
    static Json bodyOf(const DeliveryInput &input, bool isNew);
    static Json bodyOf(const CustomerTransactionInput &input, bool isNew);
    // Reads the record again and sends it back whole with `status` in place
    // (its date-times as the server's wall-clock text, see sqlSafe).
    QCoro::Task<std::optional<QString>> changeStatus(qint64 id, QString status);
    // Requests only: makes an order of the request.
    QCoro::Task<std::optional<QString>> convert(qint64 id);
    QCoro::Task<std::optional<QString>> remove(qint64 id);
    // Transactions only: records a refund of the payment `id`.
    QCoro::Task<std::optional<QString>> refund(qint64 id, RefundInput input);
    static Json refundBody(const RefundInput &input);

    // The company's own statuses of an entity type ("order", "request",
    // "delivery"), in server order; a reply without a list is a failure too.
    static QCoro::Task<Fetched<QList<RecordStatus>>> loadStatuses(QString entityType);
    // The requests not converted yet (up to 1000), for an order's link.
    static QCoro::Task<Fetched<QList<RecordChoice>>> openRequests();
    // The record `id` of the collection `segment` ("orders", ...) as its
    // read-only page shows it (all empty when the reply has no object), or the refusal.
    static QCoro::Task<Fetched<RecordDetail>> loadDetail(QString segment, qint64 id);
    // A stored order with its lines, for the delivery made for it.
    static QCoro::Task<Fetched<Json>> loadOrder(qint64 id);
    // The orders a delivery may be made for (up to 100).
    static QCoro::Task<Fetched<QList<RecordChoice>>> offeredOrders();
    // A customer's orders (up to 50), for a payment's link.
    static QCoro::Task<Fetched<QList<RecordChoice>>> customerOrders(qint64 contactId);
    // A customer's latest payment, when there is one.
    static QCoro::Task<Fetched<std::optional<PaymentLine>>> lastPayment(qint64 contactId);

    // The CSV of the activity log the filters select, or the refusal.
    static QCoro::Task<Fetched<RawDownload>> exportActivityLog(QMap<QString, QString> filters);

    // A value as a status change sends it back: an ISO date-time text becomes
    // the local wall-clock "yyyy-MM-dd HH:mm:ss" (a text with a zone is
    // converted to local time first); every other value is unchanged.
    static Json sqlSafe(const Json &value);

Q_SIGNALS:
    // A record of the kind was made, changed or deleted.
    void changed();

private:
    QCoro::Task<std::optional<QString>> send(Json body, std::optional<qint64> id);
    // Awaits the request: its refusal text, or nothing after changed().
    QCoro::Task<std::optional<QString>> change(QCoro::Task<Json> request);

    RecordKind kind_;
};

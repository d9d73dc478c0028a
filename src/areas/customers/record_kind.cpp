#include "areas/customers/record_kind.h"

namespace record_kind {

namespace {

QStringList statusWords(const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); }

} // namespace

QString base(RecordKind kind)
{
    switch (kind) {
    case RecordKind::requests: return QStringLiteral("requests");
    case RecordKind::orders: return QStringLiteral("orders");
    case RecordKind::deliveries: return QStringLiteral("deliveries");
    case RecordKind::transactions: return QStringLiteral("transactions");
    case RecordKind::activityLog: break;
    }
    return QStringLiteral("activity-log");
}

QString endpoint(RecordKind kind) { return QStringLiteral("/customer-interactions/") + base(kind); }

QString entityType(RecordKind kind)
{
    switch (kind) {
    case RecordKind::requests: return QStringLiteral("request");
    case RecordKind::orders: return QStringLiteral("order");
    case RecordKind::deliveries: return QStringLiteral("delivery");
    case RecordKind::transactions: return QStringLiteral("transaction");
    case RecordKind::activityLog: break;
    }
    return QString();
}

QString permBase(RecordKind kind)
{
    return kind == RecordKind::activityLog ? QStringLiteral("customers.activity") : base(kind);
}

QStringList statuses(RecordKind kind)
{
    switch (kind) {
    case RecordKind::requests: return statusWords("pending approved rejected completed canceled");
    case RecordKind::orders:
    case RecordKind::transactions: return statusWords("pending completed canceled");
    case RecordKind::deliveries: return statusWords("pending delivered canceled");
    case RecordKind::activityLog: break;
    }
    return {};
}

const char *numberKey(RecordKind kind)
{
    switch (kind) {
    case RecordKind::requests: return "request_number";
    case RecordKind::orders: return "order_number";
    case RecordKind::deliveries: return "delivery_number";
    case RecordKind::transactions: return "transaction_number";
    case RecordKind::activityLog: break;
    }
    return "entity_number";
}

std::optional<QString> initialSort(RecordKind kind)
{
    switch (kind) {
    case RecordKind::requests:
    case RecordKind::orders:
    case RecordKind::activityLog: return QStringLiteral("created_at");
    case RecordKind::transactions: return QStringLiteral("transaction_date");
    case RecordKind::deliveries: break;
    }
    return std::nullopt;
}

} // namespace record_kind

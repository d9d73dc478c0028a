#pragma once
// The kinds of customer record and what each kind is called in requests,
// statuses and permissions.

#include <QString>
#include <QStringList>
#include <optional>

enum class RecordKind { requests, orders, deliveries, transactions, activityLog };

namespace record_kind {

// The endpoint segment ("requests", "activity-log").
QString base(RecordKind kind);
// "/customer-interactions/" + the segment.
QString endpoint(RecordKind kind);
// The entity type of the company's own statuses ("" for the activity log).
QString entityType(RecordKind kind);
// The prefix of the kind's permissions ("orders" -> "orders.edit").
QString permBase(RecordKind kind);
// The built-in status words: the chips and the fallback of a status change.
QStringList statuses(RecordKind kind);
// The key of a record's number ("order_number" for orders).
const char *numberKey(RecordKind kind);
// The sort a list of the kind starts with (newest first), or none (deliveries).
std::optional<QString> initialSort(RecordKind kind);

} // namespace record_kind

#pragma once
// What the rows of the customer record lists show: the table columns and the
// narrow-screen tiles of each record kind, and the cell texts they share.

#include "areas/customers/record_kind.h"
#include "widgets/responsive_table.h"

#include <QColor>
#include <QString>
#include <functional>

class QWidget;

namespace record_cells {

using RowCallback = std::function<void(const Json &row)>;

// The row's currency, "AMD" when it has none.
QString currencyOf(const Json &row);
// An amount in the row's own currency.
QString moneyOf(const Json &row, const char *key);
// A value read as a date, in the short date form; empty when it is none.
QString shortDateOf(const Json &value);
// The number field as text, "#" when missing.
QString numberOf(const Json &row, const char *key);
// The number field of the kind ("order_number" for orders).
const char *numberKey(RecordKind kind);
// The short title of a row that its delete confirmation names.
QString rowLabel(RecordKind kind, const Json &row);

// A transaction's amount: "-" before refunds, which are red; every other type is green.
QString signedAmount(const Json &row);
QColor amountColor(const Json &row);
// A request priority as a pill, or none for an empty priority (shown as "—").
std::optional<PillInfo> priorityPill(const QString &priority);

// The table columns of a record kind; the status column ends in the row menu.
QList<TableColumnDef<Json>> columns(RecordKind kind, RowCallback openMenu);
// A row's tile on narrow screens: a tap opens the row, the trailing button its menu.
QWidget *tile(RecordKind kind, const Json &row, RowCallback onTap, RowCallback openMenu);

} // namespace record_cells

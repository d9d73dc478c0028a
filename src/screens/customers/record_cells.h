#pragma once
// What the rows of the customer record lists show: the table columns and the
// narrow-screen tiles of each record kind, and the cell texts they share.

#include "areas/customers/record_kind.h"
#include "widgets/responsive_table.h"

#include <QColor>
#include <QString>
#include <functional>

struct RecordRow;
class QMenu;
class QWidget;

namespace record_cells {

using RowCallback = std::function<void(const RecordRow &row)>;
// The menu of a row's actions, not shown yet.
using RowMenu = std::function<QMenu *(const RecordRow &row)>;

// An amount in the row's own currency; "" when the row has none.
QString moneyOf(const RecordRow &row, const std::optional<qint64> &minor);
// A date in the short date form; empty when it is none.
QString shortDateOf(const std::optional<QDateTime> &date);
// The row's number as text, "#" when missing.
QString numberOf(const RecordRow &row);
// The short title of a row that its delete confirmation names.
QString rowLabel(RecordKind kind, const RecordRow &row);
// The company's own status of the row (name and colour) when it has one,
// else its status word, "pending" when it has none.
PillInfo statusPill(const RecordRow &row);

// A transaction's amount: "-" before refunds, which are red; every other type is green.
QString signedAmount(const RecordRow &row);
QColor amountColor(const RecordRow &row);
// A request priority as a pill, or none for an empty priority (shown as "—").
std::optional<PillInfo> priorityPill(const QString &priority);

// The table columns of a record kind; the status column ends in the row menu.
QList<TableColumnDef<RecordRow>> columns(RecordKind kind, RowMenu menuOf);
// A row's tile on narrow screens: a tap opens the row, the trailing button its menu.
QWidget *tile(RecordKind kind, const RecordRow &row, RowCallback onTap, RowMenu menuOf);

} // namespace record_cells

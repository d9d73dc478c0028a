/*
 * Turns a record row into what a list shows: columns() gives the cells of a table and tile() a
 * single widget for the row. Both branch on the record kind and draw on the same helpers for
 * numbers, money, dates, labels and pills, so a value reads alike in the two views. Rows are only
 * read here. Menu and tap handlers keep copies of the row and of the caller's callback, because
 * they run long after the row reference has ended.
 */
#include "screens/customers/record_cells.h"

#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/records.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/icon_button.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/initials_avatar.h"
#include "ui/menu_position.h"
#include "utils/money.h"
#include "widgets/entity_list.h"
#include "widgets/pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kDot = QStringLiteral(" · ");

QString orDash(const QString &text) { return text.isEmpty() ? i18n::kDash : text; }

// The stored value's label under a key prefix, the value in readable form when untranslated.
QString labelOf(const QString &prefix, const QString &value) { return i18n::codeLabel(prefix, value); }

// Reads customerPerson; the delivery and transaction names in nameCell() use the row's
// customerName field instead.
QString customerName(const RecordRow &row) { return orDash(row.customerPerson); }

QString joinParts(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &part : parts) {
        // Parts that are empty or only spaces are left out, so no separator hangs loose: "A", ""
        // and "B" joined with kDot give "A · B". The parts that stay are not trimmed.
        if (!part.trimmed().isEmpty())
            kept.append(part);
    }
    return kept.join(separator);
}

// A start of 10:00 and an end of 12:00 give "10:00 – 12:00"; a start alone gives "10:00" without
// the dash, and neither gives an empty text.
QString timeSlot(const RecordRow &row) { return joinParts({row.timeStart, row.timeEnd}, QStringLiteral(" – ")); }

bool isRefund(const RecordRow &row) { return row.transactionType == u"refund"; }

// The first column's text of a kind.
QString nameCell(RecordKind kind, const RecordRow &row)
{
    const QString number = record_cells::numberOf(row);
    switch (kind) {
    case RecordKind::requests: return number + kDot + orDash(row.subject);
    case RecordKind::orders: return number;
    case RecordKind::deliveries: return number + kDot + orDash(row.customerName);
    case RecordKind::transactions:
        // Falls back from the customer's name to the person, and from there to the dash.
        return number + kDot + (row.customerName.isEmpty() ? customerName(row) : row.customerName);
    // Naming this kind, with no default branch, lets a compiler warn about the switch when a new
    // kind is added to the enum.
    case RecordKind::activityLog: break;
    }
    return QString();
}

using Cell = std::function<TableCell(const RecordRow &)>;

// The defaults describe a plain column, with no sort key and not numeric.
TableColumnDef<RecordRow> column(const char *labelKey, Cell cell, std::optional<QString> sortKey = std::nullopt,
                                 bool numeric = false)
{
    TableColumnDef<RecordRow> def;
    def.label = i18n::tr(labelKey);
    def.cell = std::move(cell);
    def.numeric = numeric;
    def.sortKey = std::move(sortKey);
    return def;
}

Cell textCell(std::function<QString(const RecordRow &)> read)
{
    // The cell function outlives this call, so it keeps its own copy of read.
    return [read](const RecordRow &row) { return TableCell::of(read(row)); };
}

Cell dateCell(std::optional<QDateTime> RecordRow::*date)
{
    // The pointer to member picks the date field for each row. A missing date leaves the cell's
    // text empty, without a dash.
    return textCell([date](const RecordRow &row) { return record_cells::shortDateOf(row.*date); });
}

Cell labelCell(const char *prefix, QString RecordRow::*code)
{
    // The prefix is turned into a QString held by the lambda, so the cell doesn't depend on the
    // char pointer later.
    return textCell([prefix = QString::fromLatin1(prefix), code](const RecordRow &row) { return labelOf(prefix, row.*code); });
}

TableColumnDef<RecordRow> nameColumn(RecordKind kind)
{
    // The header is the same for each kind, but the sort key comes from the kind, as the cell's
    // text opens with the record's number.
    return column("common.name", textCell([kind](const RecordRow &r) { return nameCell(kind, r); }),
                  QString::fromLatin1(record_kind::numberKey(kind)));
}

TableColumnDef<RecordRow> statusColumn(const record_cells::RowMenu &menuOf)
{
    return column("common.status", [menuOf](const RecordRow &row) {
        TableCell cell = TableCell::ofPill(record_cells::statusPill(row));
        // The menu is built when the action is used, not when the cell is made. By then the row
        // reference may be gone, so the lambda copies the row.
        cell.actions.append(CellAction::more([menuOf, row] { return menuOf(row); }));
        return cell;
    });
}

QString itemsAndTotal(const RecordRow &r, const QString &separator)
{
    // Three items with kDot as separator give "3 × · " followed by the total.
    return QString::number(r.itemsCount) + QStringLiteral(" ×") + separator + record_cells::moneyOf(r, r.totalMinor);
}

QList<TableColumnDef<RecordRow>> requestColumns()
{
    return {
        nameColumn(RecordKind::requests),
        column("rec.customer", textCell(customerName), QStringLiteral("customer_name")),
        column("common.type", labelCell("recf.rt.", &RecordRow::requestType)),
        column("recf.priority", [](const RecordRow &r) {
            // An empty priority has no pill, so the cell falls back to a dash.
            const std::optional<PillInfo> pill = record_cells::priorityPill(r.priority);
            return pill ? TableCell::ofPill(*pill) : TableCell::of(i18n::kDash);
        }),
        column("req.desiredDate", dateCell(&RecordRow::desiredDate), QStringLiteral("desired_date")),
        column("common.date", dateCell(&RecordRow::createdAt), QStringLiteral("created_at")),
    };
}

QList<TableColumnDef<RecordRow>> orderColumns()
{
    return {
        nameColumn(RecordKind::orders),
        column("rec.customer", textCell(customerName), QStringLiteral("customer_name")),
        column("common.amount", textCell([](const RecordRow &r) { return itemsAndTotal(r, kDot); }),
               QStringLiteral("total_amount"), true),
        column("common.type", labelCell("recf.ps.", &RecordRow::paymentStatus)),
        column("common.date", dateCell(&RecordRow::createdAt), QStringLiteral("created_at")),
    };
}

QList<TableColumnDef<RecordRow>> deliveryColumns()
{
    return {
        nameColumn(RecordKind::deliveries),
        column("rec.order", textCell([](const RecordRow &r) { return r.orderNumber; }), QStringLiteral("order_number")),
        column("common.type", labelCell("recf.dt.", &RecordRow::deliveryType)),
        column("common.date", dateCell(&RecordRow::scheduledDate), QStringLiteral("scheduled_date")),
        column("deliv.timeSlot", textCell([](const RecordRow &r) { return orDash(timeSlot(r)); })),
        column("recf.assignedTo", textCell([](const RecordRow &r) { return orDash(r.assignedToName); })),
        column("deliv.tracking", textCell([](const RecordRow &r) { return orDash(r.trackingNumber); })),
    };
}

QList<TableColumnDef<RecordRow>> transactionColumns()
{
    return {
        nameColumn(RecordKind::transactions),
        column("rec.order", textCell([](const RecordRow &r) { return orDash(r.orderNumber); })),
        column("rec.txnType", [](const RecordRow &r) {
            TableCell cell = TableCell::of(labelOf(QStringLiteral("recf.tt."), r.transactionType));
            cell.color = r.transactionType == u"payment" ? palette::green : palette::red;
            return cell;
        }),
        column("rec.amount", [](const RecordRow &r) {
            TableCell cell = TableCell::of(record_cells::signedAmount(r));
            cell.color = record_cells::amountColor(r);
            cell.bold = true;
            return cell;
        }, QStringLiteral("amount"), true),
        column("rec.payment", labelCell("recf.pm.", &RecordRow::paymentMethod)),
        column("common.date", dateCell(&RecordRow::transactionDate), QStringLiteral("transaction_date")),
    };
}

QStringList subtitleParts(RecordKind kind, const RecordRow &row)
{
    using record_cells::shortDateOf;
    // Empty entries are allowed in these lists: tile() passes them through joinParts(), which
    // drops them. That is why a missing date, time slot or tracking number needs no dash here,
    // unlike in the table cells.
    switch (kind) {
    case RecordKind::requests:
        return {customerName(row), labelOf(QStringLiteral("recf.rt."), row.requestType),
                labelOf(QStringLiteral("recf.prio."), row.priority), shortDateOf(row.desiredDate),
                shortDateOf(row.createdAt)};
    case RecordKind::orders:
        return {customerName(row), QString::number(row.itemsCount) + QStringLiteral(" ×"),
                record_cells::moneyOf(row, row.totalMinor), labelOf(QStringLiteral("recf.ps."), row.paymentStatus),
                shortDateOf(row.createdAt)};
    case RecordKind::deliveries:
        return {row.orderNumber, labelOf(QStringLiteral("recf.dt."), row.deliveryType), shortDateOf(row.scheduledDate),
                timeSlot(row), row.assignedToName, row.trackingNumber};
    case RecordKind::transactions:
        return {labelOf(QStringLiteral("recf.tt."), row.transactionType),
                labelOf(QStringLiteral("recf.pm."), row.paymentMethod), row.orderNumber,
                shortDateOf(row.transactionDate)};
    case RecordKind::activityLog: break;
    }
    return {};
}

QWidget *iconBadge(const QString &icon, const QColor &color)
{
    auto *label = new QLabel;
    // A 24 pixel icon centred in a 36 pixel box takes the same room as the 36 pixel avatar, so
    // texts line up across the kinds.
    label->setPixmap(icons::icon(icon, color).pixmap(24, 24));
    label->setFixedSize(36, 36);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget *leadingOf(RecordKind kind, const RecordRow &row)
{
    switch (kind) {
    case RecordKind::requests:
    case RecordKind::orders: return new InitialsAvatar(customerName(row), 36);
    case RecordKind::deliveries: return iconBadge(QStringLiteral("local_shipping"), T::muted);
    case RecordKind::transactions:
        return isRefund(row) ? iconBadge(QStringLiteral("undo"), palette::red)
                             : iconBadge(QStringLiteral("payments"), palette::green);
    case RecordKind::activityLog: break;
    }
    // Null means the kind has no leading widget; tile() tests for it before adding.
    return nullptr;
}

QString tileTitle(RecordKind kind, const RecordRow &row)
{
    return kind == RecordKind::orders ? record_cells::numberOf(row) : nameCell(kind, row);
}

} // namespace

namespace record_cells {

QString moneyOf(const RecordRow &row, const std::optional<qint64> &minor)
{
    // The amount is in minor units, and a missing one is shown as 0.
    return money::shown(minor.value_or(0), row.currency);
}

// A missing date gives an empty text, which joinParts() then leaves out of a subtitle.
QString shortDateOf(const std::optional<QDateTime> &date) { return date ? i18n::fmtShortDate(*date) : QString(); }

// A row without a number shows a bare "#", so titles and labels built on it still start with
// something visible.
QString numberOf(const RecordRow &row) { return row.number.isEmpty() ? QStringLiteral("#") : row.number; }

QString rowLabel(RecordKind kind, const RecordRow &row)
{
    // A transaction is labelled by number and amount where its tile title has number and customer.
    // The amount comes from moneyOf(), so a refund gets no added minus here.
    if (kind == RecordKind::transactions)
        return numberOf(row) + kDot + moneyOf(row, row.amountMinor);
    return kind == RecordKind::orders ? numberOf(row) : nameCell(kind, row);
}

PillInfo statusPill(const RecordRow &row) { return entity_list::recordStatusPill(row.statusName, row.statusColor, row.status); }

QString signedAmount(const RecordRow &row)
{
    const QString amount = moneyOf(row, row.amountMinor);
    // The minus is put before the finished text, so a refund whose amount formats as 500 reads
    // "-500".
    return isRefund(row) ? QString(QStringLiteral("-") + amount) : amount;
}

QColor amountColor(const RecordRow &row) { return isRefund(row) ? palette::red : palette::green; }

std::optional<PillInfo> priorityPill(const QString &priority)
{
    if (priority.isEmpty())
        return std::nullopt;
    // The accent colour stays for any code not tested below, so an unknown priority still gets a
    // pill with its label.
    QColor color = T::accent;
    if (priority == u"low")
        color = palette::grey;
    else if (priority == u"high")
        color = palette::amber;
    else if (priority == u"urgent")
        color = palette::red;
    return PillInfo{labelOf(QStringLiteral("recf.prio."), priority), color, true};
}

QList<TableColumnDef<RecordRow>> columns(RecordKind kind, RowMenu menuOf)
{
    QList<TableColumnDef<RecordRow>> list;
    switch (kind) {
    case RecordKind::requests: list = requestColumns(); break;
    case RecordKind::orders: list = orderColumns(); break;
    case RecordKind::deliveries: list = deliveryColumns(); break;
    case RecordKind::transactions: list = transactionColumns(); break;
    // Returns before the status column is added, so this kind gets an empty list and not a table
    // with a status alone.
    case RecordKind::activityLog: return list;
    }
    // The status column closes the table for each kind that has columns, and it carries the row's
    // menu.
    list.append(statusColumn(menuOf));
    return list;
}

// Lays out one row from left to right: leading widget, title over subtitle, the amount for
// transactions, status pill and menu button. The tile has no parent yet, so the caller has to
// place it.
QWidget *tile(RecordKind kind, const RecordRow &row, RowCallback onTap, RowMenu menuOf)
{
    auto *tile = new QWidget;
    tile->setObjectName(QStringLiteral("recordTile"));
    tile->setAccessibleName(tileTitle(kind, row));
    auto *line = ui::paddedRow(tile, {14, 10, 8, 10}, 12);
    if (QWidget *leading = leadingOf(kind, row))
        line->addWidget(leading);

    auto *texts = ui::columnIn(line, 2, 1);
    auto *title = new ElidedLabel(tileTitle(kind, row));
    title->setObjectName(QStringLiteral("recordTileTitle"));
    title->setFont(theme::font(14, QFont::DemiBold));
    texts->addWidget(title);
    auto *subtitle = new ElidedLabel(joinParts(subtitleParts(kind, row), kDot));
    subtitle->setObjectName(QStringLiteral("recordTileSubtitle"));
    subtitle->setFont(theme::font(12.5));
    texts->addWidget(subtitle);

    if (kind == RecordKind::transactions) {
        auto *amount = new QLabel(signedAmount(row));
        amount->setObjectName(QStringLiteral("recordTileAmount"));
        // A QLabel guesses the format of its text by default; fixing it to plain text keeps the
        // amount from being read as markup.
        amount->setTextFormat(Qt::PlainText);
        amount->setFont(theme::font(14, QFont::Bold));
        amount->setStyleSheet(QStringLiteral("color: %1;").arg(amountColor(row).name()));
        line->addWidget(amount);
    }
    line->addWidget(entity_list::makePill(statusPill(row)));
    QToolButton *menu = ui::iconButton(QStringLiteral("recordTileMenu"), QStringLiteral("more_vert"),
                                       i18n::tr(QStringLiteral("common.actions")), ui::IconTone::muted);
    // Adds the tile's title to the button's name, so a screen reader can tell the menu of one row
    // from that of the next.
    menu->setAccessibleName(ui::rowActionName(menu->accessibleName(), tileTitle(kind, row)));
    // The menu is built anew on each click from the copied row. With tile as the context, the
    // connection ends when the tile is destroyed.
    QObject::connect(menu, &QToolButton::clicked, tile, [menuOf, row] { ui::popUp(menuOf(row)); });
    line->addWidget(menu);

    HoverFeedback *feedback = HoverFeedback::attach(tile, 8);
    // The tap handler is tied to the tile in the same way and reports the row as it was when the
    // tile was built; a changed row needs a new tile.
    QObject::connect(feedback, &HoverFeedback::clicked, tile, [onTap, row] { onTap(row); });
    return tile;
}

} // namespace record_cells

#include "screens/customers/record_cells.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/customers/customer_records_screen.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/icon_button.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/initials_avatar.h"
#include "ui/plain_tooltip.h"
#include "widgets/entity_list.h"
#include "widgets/pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kDot = QStringLiteral(" · ");

QString textOr(const Json &row, const char *key, const QString &fallback)
{
    const QString value = models::textAt(row, key);
    return value.isEmpty() ? fallback : value;
}

// The stored value's label under a key prefix, the value in readable form when untranslated.
QString labelOf(const QString &prefix, const QString &value)
{
    return i18n::codeLabel(prefix, value);
}

QString customerName(const Json &row)
{
    return entity_list::fullName(row, "customer_first_name", "customer_last_name");
}

QString joinParts(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty())
            kept.append(part);
    }
    return kept.join(separator);
}

QString timeSlot(const Json &row)
{
    return joinParts({models::textAt(row, "scheduled_time_start"), models::textAt(row, "scheduled_time_end")},
                     QStringLiteral(" – "));
}

QString transactionType(const Json &row) { return textOr(row, "transaction_type", QStringLiteral("payment")); }

// The first column's text of a kind.
QString nameCell(RecordKind kind, const Json &row)
{
    switch (kind) {
    case RecordKind::requests:
        return record_cells::numberOf(row, "request_number") + kDot + textOr(row, "subject", entity_list::kDash);
    case RecordKind::orders: return record_cells::numberOf(row, "order_number");
    case RecordKind::deliveries:
        return record_cells::numberOf(row, "delivery_number") + kDot + textOr(row, "customer_name", entity_list::kDash);
    case RecordKind::transactions:
        return record_cells::numberOf(row, "transaction_number") + kDot
               + textOr(row, "customer_name", customerName(row));
    case RecordKind::activityLog: break;
    }
    return QString();
}

TableColumnDef<Json> column(const char *labelKey, std::function<TableCell(const Json &)> cell,
                            std::optional<QString> sortKey = std::nullopt, bool numeric = false)
{
    TableColumnDef<Json> def;
    def.label = i18n::tr(labelKey);
    def.cell = std::move(cell);
    def.numeric = numeric;
    def.sortKey = std::move(sortKey);
    return def;
}

std::function<TableCell(const Json &)> textCell(std::function<QString(const Json &)> read)
{
    return [read](const Json &row) { return TableCell::of(read(row)); };
}

std::function<TableCell(const Json &)> dateCell(const char *key)
{
    return textCell([key](const Json &row) { return record_cells::shortDateOf(models::member(row, key)); });
}

TableColumnDef<Json> statusColumn(const record_cells::RowCallback &openMenu)
{
    return column("common.status", [openMenu](const Json &row) {
        TableCell cell = TableCell::ofPill(entity_list::recordStatusPill(row));
        cell.actions.append({QStringLiteral("more_vert"), T::muted, i18n::tr(QStringLiteral("common.actions")),
                             [openMenu, row] { openMenu(row); }});
        return cell;
    });
}

QList<TableColumnDef<Json>> requestColumns()
{
    return {
        column("common.name", textCell([](const Json &r) { return nameCell(RecordKind::requests, r); }),
               QStringLiteral("request_number")),
        column("rec.customer", textCell(customerName), QStringLiteral("customer_name")),
        column("common.type", textCell([](const Json &r) {
                   return labelOf(QStringLiteral("recf.rt."), models::textAt(r, "request_type"));
               })),
        column("recf.priority", [](const Json &r) {
            const std::optional<PillInfo> pill = record_cells::priorityPill(models::textAt(r, "priority"));
            return pill ? TableCell::ofPill(*pill) : TableCell::of(entity_list::kDash);
        }),
        column("req.desiredDate", dateCell("desired_date"), QStringLiteral("desired_date")),
        column("common.date", dateCell("created_at"), QStringLiteral("created_at")),
    };
}

QList<TableColumnDef<Json>> orderColumns()
{
    return {
        column("common.name", textCell([](const Json &r) { return nameCell(RecordKind::orders, r); }),
               QStringLiteral("order_number")),
        column("rec.customer", textCell(customerName), QStringLiteral("customer_name")),
        column("common.amount", textCell([](const Json &r) -> QString {
                   return QString::number(models::asInt(models::member(r, "items_count")))
                          + QStringLiteral(" × · ") + record_cells::moneyOf(r, "total_amount");
               }),
               QStringLiteral("total_amount"), true),
        column("common.type", textCell([](const Json &r) {
                   return labelOf(QStringLiteral("recf.ps."), models::textAt(r, "payment_status"));
               })),
        column("common.date", dateCell("created_at"), QStringLiteral("created_at")),
    };
}

QList<TableColumnDef<Json>> deliveryColumns()
{
    return {
        column("common.name", textCell([](const Json &r) { return nameCell(RecordKind::deliveries, r); }),
               QStringLiteral("delivery_number")),
        column("rec.order", textCell([](const Json &r) { return models::textAt(r, "order_number"); }),
               QStringLiteral("order_number")),
        column("common.type", textCell([](const Json &r) {
                   return labelOf(QStringLiteral("recf.dt."), models::textAt(r, "delivery_type"));
               })),
        column("common.date", dateCell("scheduled_date"), QStringLiteral("scheduled_date")),
        column("deliv.timeSlot", textCell([](const Json &r) {
                   const QString slot = timeSlot(r);
                   return slot.isEmpty() ? entity_list::kDash : slot;
               })),
        column("recf.assignedTo", textCell([](const Json &r) { return textOr(r, "assigned_to_name", entity_list::kDash); })),
        column("deliv.tracking", textCell([](const Json &r) { return textOr(r, "tracking_number", entity_list::kDash); })),
    };
}

QList<TableColumnDef<Json>> transactionColumns()
{
    return {
        column("common.name", textCell([](const Json &r) { return nameCell(RecordKind::transactions, r); }),
               QStringLiteral("transaction_number")),
        column("rec.order", textCell([](const Json &r) { return textOr(r, "order_number", entity_list::kDash); })),
        column("rec.txnType", [](const Json &r) {
            const QString type = transactionType(r);
            TableCell cell = TableCell::of(labelOf(QStringLiteral("recf.tt."), type));
            cell.color = type == u"payment" ? palette::green : palette::red;
            return cell;
        }),
        column("rec.amount", [](const Json &r) {
            TableCell cell = TableCell::of(record_cells::signedAmount(r));
            cell.color = record_cells::amountColor(r);
            cell.bold = true;
            return cell;
        }, QStringLiteral("amount"), true),
        column("rec.payment", textCell([](const Json &r) {
                   return labelOf(QStringLiteral("recf.pm."), models::textAt(r, "payment_method"));
               })),
        column("common.date", textCell([](const Json &r) {
                   return record_cells::shortDateOf(models::memberElse(r, "transaction_date", "created_at"));
               }),
               QStringLiteral("transaction_date")),
    };
}

QStringList subtitleParts(RecordKind kind, const Json &row)
{
    using record_cells::shortDateOf;
    switch (kind) {
    case RecordKind::requests:
        return {customerName(row), labelOf(QStringLiteral("recf.rt."), models::textAt(row, "request_type")),
                labelOf(QStringLiteral("recf.prio."), models::textAt(row, "priority")),
                shortDateOf(models::member(row, "desired_date")), shortDateOf(models::member(row, "created_at"))};
    case RecordKind::orders:
        return {customerName(row),
                QString::number(models::asInt(models::member(row, "items_count"))) + QStringLiteral(" ×"),
                record_cells::moneyOf(row, "total_amount"),
                labelOf(QStringLiteral("recf.ps."), models::textAt(row, "payment_status")),
                shortDateOf(models::member(row, "created_at"))};
    case RecordKind::deliveries:
        return {models::textAt(row, "order_number"), labelOf(QStringLiteral("recf.dt."), models::textAt(row, "delivery_type")),
                shortDateOf(models::member(row, "scheduled_date")), timeSlot(row), models::textAt(row, "assigned_to_name"),
                models::textAt(row, "tracking_number")};
    case RecordKind::transactions:
        return {labelOf(QStringLiteral("recf.tt."), transactionType(row)),
                labelOf(QStringLiteral("recf.pm."), models::textAt(row, "payment_method")),
                models::textAt(row, "order_number"), shortDateOf(models::memberElse(row, "transaction_date", "created_at"))};
    case RecordKind::activityLog: break;
    }
    return {};
}

QWidget *iconBadge(const QString &icon, const QColor &color)
{
    auto *label = new QLabel;
    label->setPixmap(icons::icon(icon, color).pixmap(24, 24));
    label->setFixedSize(36, 36);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget *leadingOf(RecordKind kind, const Json &row)
{
    switch (kind) {
    case RecordKind::requests:
    case RecordKind::orders: return new InitialsAvatar(customerName(row), 36);
    case RecordKind::deliveries: return iconBadge(QStringLiteral("local_shipping"), T::muted);
    case RecordKind::transactions:
        return transactionType(row) == u"refund" ? iconBadge(QStringLiteral("undo"), palette::red)
                                                 : iconBadge(QStringLiteral("payments"), palette::green);
    case RecordKind::activityLog: break;
    }
    return nullptr;
}

QString tileTitle(RecordKind kind, const Json &row)
{
    return kind == RecordKind::orders ? record_cells::numberOf(row, "order_number") : nameCell(kind, row);
}

} // namespace

namespace record_cells {

QString currencyOf(const Json &row) { return textOr(row, "currency", QStringLiteral("AMD")); }

QString moneyOf(const Json &row, const char *key)
{
    return entity_list::money(models::member(row, key), Json(currencyOf(row)));
}

QString shortDateOf(const Json &value)
{
    const std::optional<QDateTime> date = models::asDate(value);
    return date ? i18n::fmtShortDate(*date) : QString();
}

QString numberOf(const Json &row, const char *key) { return textOr(row, key, QStringLiteral("#")); }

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

QString rowLabel(RecordKind kind, const Json &row)
{
    if (kind == RecordKind::transactions)
        return numberOf(row, "transaction_number") + kDot + moneyOf(row, "amount");
    return kind == RecordKind::orders ? numberOf(row, "order_number") : nameCell(kind, row);
}

QString signedAmount(const Json &row)
{
    const QString amount = moneyOf(row, "amount");
    return transactionType(row) == u"refund" ? QString(QStringLiteral("-") + amount) : amount;
}

QColor amountColor(const Json &row) { return transactionType(row) == u"refund" ? palette::red : palette::green; }

std::optional<PillInfo> priorityPill(const QString &priority)
{
    if (priority.isEmpty())
        return std::nullopt;
    QColor color = T::accent;
    if (priority == u"low")
        color = palette::grey;
    else if (priority == u"high")
        color = palette::amber;
    else if (priority == u"urgent")
        color = palette::red;
    return PillInfo{labelOf(QStringLiteral("recf.prio."), priority), color, true};
}

QList<TableColumnDef<Json>> columns(RecordKind kind, RowCallback openMenu)
{
    QList<TableColumnDef<Json>> list;
    switch (kind) {
    case RecordKind::requests: list = requestColumns(); break;
    case RecordKind::orders: list = orderColumns(); break;
    case RecordKind::deliveries: list = deliveryColumns(); break;
    case RecordKind::transactions: list = transactionColumns(); break;
    case RecordKind::activityLog: return list;
    }
    list.append(statusColumn(openMenu));
    return list;
}

QWidget *tile(RecordKind kind, const Json &row, RowCallback onTap, RowCallback openMenu)
{
    auto *tile = new QWidget;
    tile->setObjectName(QStringLiteral("recordTile"));
    tile->setAccessibleName(tileTitle(kind, row));
    auto *line = new QHBoxLayout(tile);
    line->setContentsMargins(14, 10, 8, 10);
    line->setSpacing(12);
    if (QWidget *leading = leadingOf(kind, row))
        line->addWidget(leading);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new ElidedLabel(tileTitle(kind, row));
    title->setObjectName(QStringLiteral("recordTileTitle"));
    title->setFont(theme::font(14, QFont::DemiBold));
    texts->addWidget(title);
    auto *subtitle = new ElidedLabel(joinParts(subtitleParts(kind, row), kDot));
    subtitle->setObjectName(QStringLiteral("recordTileSubtitle"));
    subtitle->setFont(theme::font(12.5));
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);

    if (kind == RecordKind::transactions) {
        auto *amount = new QLabel(signedAmount(row));
        amount->setObjectName(QStringLiteral("recordTileAmount"));
        amount->setTextFormat(Qt::PlainText);
        amount->setFont(theme::font(14, QFont::Bold));
        amount->setStyleSheet(QStringLiteral("color: %1;").arg(amountColor(row).name()));
        line->addWidget(amount);
    }
    line->addWidget(entity_list::makePill(entity_list::recordStatusPill(row)));
    auto *menu = new QToolButton;
    menu->setObjectName(QStringLiteral("recordTileMenu"));
    menu->setIcon(icons::icon(QStringLiteral("more_vert"), &T::muted));
    const QString actionsText = i18n::tr(QStringLiteral("common.actions"));
    menu->setToolTip(ui::plainToolTip(actionsText));
    menu->setAccessibleName(ui::rowActionName(actionsText, tileTitle(kind, row)));
    QObject::connect(menu, &QToolButton::clicked, tile, [openMenu, row] { openMenu(row); });
    line->addWidget(menu);

    HoverFeedback *feedback = HoverFeedback::attach(tile, 8);
    QObject::connect(feedback, &HoverFeedback::clicked, tile, [onTap, row] { onTap(row); });
    return tile;
}

} // namespace record_cells

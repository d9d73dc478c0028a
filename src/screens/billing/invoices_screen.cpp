/*
 * Lists three kinds of billing record as tables stacked on one scrolling page. The constructor
 * builds the page with its empty slots, subscribes to the area and starts the load; after that,
 * present() runs at each change signal and rebuilds the tables from what the area holds. The slots
 * must exist before present() first runs, since it writes into them. The free helpers turn
 * optional and raw values into cells, with a dash for what is missing.
 */
#include "screens/billing/invoices_screen.h"

#include "areas/billing/billing_records_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/billing/billing_ui.h"
#include "ui/clear_layout.h"
#include "widgets/status_view.h"

#include <QVBoxLayout>

using billing_ui::dateOrDash;
using billing_ui::moneyOrDash;

namespace {

// The optional goes through localTime() as it is, so a missing date reaches dateOrDash() still
// missing and becomes the dash; a present one is shown in local time.
QString shortDateTime(const std::optional<QDateTime> &date)
{
    return dateOrDash(models::localTime(date), &i18n::fmtShortDateTime);
}

QString period(const billing::Invoice &invoice)
{
    // Both ends missing give a single dash instead of a dash, an arrow and a dash. With one end
    // missing the arrow stays: a start of 1 March and no end shows that date, the arrow and a
    // dash.
    if (!invoice.periodStart && !invoice.periodEnd)
        return i18n::kDash;
    return dateOrDash(models::localTime(invoice.periodStart), &i18n::fmtShortDate) + QStringLiteral(" → ")
        + dateOrDash(models::localTime(invoice.periodEnd), &i18n::fmtShortDate);
}

// Callers pass text already formatted by moneyOrDash(), so the dash of a missing amount comes out
// bold too.
TableCell amountCell(QString text)
{
    TableCell cell = TableCell::of(std::move(text));
    cell.bold = true;
    return cell;
}

// One line cut at 260 px, the whole text in its tooltip.
TableCell noteCell(const std::optional<QString> &note)
{
    // The tooltip is copied after the fallback, so a missing note has the dash in both places.
    TableCell cell = TableCell::of(note.value_or(i18n::kDash));
    cell.tooltip = cell.text;
    return cell;
}

// Replaces whatever the slot shows with a table or, for no rows, a note, so it can run again on
// the same slot. The note's object name comes from the table's: "invoicesTable" gives
// "invoicesTableNone".
template <typename Row>
void fill(QVBoxLayout *slot, const QString &name, const QList<Row> &rows, QList<TableColumnDef<Row>> columns)
{
    // Without this, each change would add one more table under the last.
    ui::clearLayout(slot);
    if (rows.isEmpty())
        slot->addWidget(StatusView::emptyNote(name + QStringLiteral("None"), i18n::tr("billing.noRecords")));
    else
        slot->addWidget(billing_ui::readOnlyTable(name, rows, std::move(columns)));
}

} // namespace

InvoicesScreen::InvoicesScreen(QWidget *parent) : QWidget(parent), area_(new BillingRecordsArea(this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget;
    QVBoxLayout *column = billing_ui::scrollingPage(page, QStringLiteral("invoices"), i18n::tr("nav.billing.invoices"),
                                                    i18n::tr("billing.invoicesSubtitle"));
    // The slot pointers start as null and are set by slotBox() in these three calls.
    column->addWidget(billing_ui::section(QStringLiteral("invoicesSection"), QStringLiteral("receipt_long"),
                                          i18n::tr("billing.secInvoices"), billing_ui::slotBox(invoicesSlot_)));
    column->addWidget(billing_ui::section(QStringLiteral("paymentsSection"), QStringLiteral("credit_score"),
                                          i18n::tr("billing.secPayments"), billing_ui::slotBox(paymentsSlot_)));
    column->addWidget(billing_ui::section(QStringLiteral("limitRequestsSection"), QStringLiteral("add_shopping_cart"),
                                          i18n::tr("billing.secLimitRequests"), billing_ui::slotBox(requestsSlot_)));
    // Takes the spare height, so short sections stay at the top.
    column->addStretch(1);
    // The load has no failure of its own to show: each section stands alone.
    status_ = new StatusView(QStringLiteral("invoices"), page, [this] { area_->start(); });
    outer->addWidget(status_);
    // Connected before start(), so a change signalled while the load begins is not missed.
    connect(area_, &BillingRecordsArea::changed, this, &InvoicesScreen::present);
    // Brings the page in line with the area's state before the first signal comes.
    present();
    area_->start();
}

// While a load runs, only the status view is updated and the tables already in the slots stay as
// they are. Once it is over, all three are rebuilt in full.
void InvoicesScreen::present()
{
    status_->present(area_->isLoading(), std::nullopt);
    if (area_->isLoading())
        return;
    // The cell functions capture nothing and read only the row they are given, so the table keeps
    // no link to this screen through them.
    fill<billing::Invoice>(invoicesSlot_, QStringLiteral("invoicesTable"), area_->invoices(), {
        {QStringLiteral("#"), [](const billing::Invoice &r) { return TableCell::of(r.number); }, false, 130},
        {i18n::tr("billing.colPeriod"), [](const billing::Invoice &r) { return TableCell::of(period(r)); }, false, 200},
        {i18n::tr("common.amount"), [](const billing::Invoice &r) { return amountCell(moneyOrDash(r.totalMinor, r.currency)); }, true, 150},
        {i18n::tr("common.status"), [](const billing::Invoice &r) { return TableCell::ofPill(billing_ui::recordPill(r.status)); }, false, 130},
        {i18n::tr("billing.colCreated"), [](const billing::Invoice &r) { return TableCell::of(shortDateTime(r.createdAt)); }, false, 140},
        {i18n::tr("billing.colPaid"), [](const billing::Invoice &r) { return TableCell::of(shortDateTime(r.paidAt)); }, false, 140},
    });
    fill<billing::Payment>(paymentsSlot_, QStringLiteral("paymentsTable"), area_->payments(), {
        {i18n::tr("common.date"), [](const billing::Payment &r) { return TableCell::of(shortDateTime(r.requestedAt)); }, false, 140},
        {i18n::tr("common.type"), [](const billing::Payment &r) { return TableCell::of(r.kind); }, false, 120},
        {i18n::tr("common.amount"), [](const billing::Payment &r) { return amountCell(moneyOrDash(r.amountMinor, r.currency)); }, true, 150},
        {i18n::tr("common.status"), [](const billing::Payment &r) { return TableCell::ofPill(billing_ui::recordPill(r.status)); }, false, 130},
        {QStringLiteral("vPOS Order"), [](const billing::Payment &r) { return TableCell::of(r.orderId.value_or(i18n::kDash)); }, false, 140},
        {QStringLiteral("vPOS Payment"), [](const billing::Payment &r) { return TableCell::of(r.paymentId.value_or(i18n::kDash)); }, false, 140},
        {i18n::tr("billing.colMessage"), [](const billing::Payment &r) { return noteCell(r.message); }, false, 260},
    });
    // Unit price and total both come from the record and are not worked out here: with a quantity
    // of 3 and a unit price of 500 minor units, the total column shows totalPriceMinor, whether or
    // not that is 1500.
    fill<billing::LimitRequest>(requestsSlot_, QStringLiteral("limitRequestsTable"), area_->requests(), {
        {i18n::tr("common.date"), [](const billing::LimitRequest &r) { return TableCell::of(shortDateTime(r.createdAt)); }, false, 140},
        {i18n::tr("common.type"), [](const billing::LimitRequest &r) { return TableCell::of(billing::limitLabel(r.limitKey)); }, false, 160},
        {i18n::tr("billing.colQty"), [](const billing::LimitRequest &r) { return TableCell::of(QString::number(r.quantity)); }, true, 80},
        {i18n::tr("billing.colUnitPrice"), [](const billing::LimitRequest &r) { return amountCell(moneyOrDash(r.unitPriceMinor, r.currency)); }, true, 140},
        {i18n::tr("billing.colTotal"), [](const billing::LimitRequest &r) { return amountCell(moneyOrDash(r.totalPriceMinor, r.currency)); }, true, 140},
        {i18n::tr("common.status"), [](const billing::LimitRequest &r) { return TableCell::ofPill(billing_ui::recordPill(r.status)); }, false, 130},
        {i18n::tr("billing.colNote"), [](const billing::LimitRequest &r) { return noteCell(r.adminNote); }, false, 260},
    });
}

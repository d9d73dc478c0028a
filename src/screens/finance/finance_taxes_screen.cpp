/*
 * Shows tax payments with their totals, marks what is overdue, and runs the actions on them. The
 * status chips and the type filter reach the area by two separate calls, and its changed signal
 * brings the result back to present(), which redraws totals and table together. Overdue marks in
 * the table are worked out at each redraw from one date text for today. Form, payment, deletion
 * and export are coroutines that go through the area; the constructor starts the area once the
 * widgets exist and the signal is connected.
 */
#include "screens/finance/finance_taxes_screen.h"

#include "areas/finance/finance_kit.h"
#include "areas/finance/taxes_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/finance/finance_ui.h"
#include "screens/finance/tax_form_sheet.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/menu_position.h"
#include "utils/detached.h"
#include "utils/money.h"
#include "widgets/app_dialog.h"
#include "widgets/filter_bar.h"
#include "widgets/list_frame.h"
#include "widgets/responsive_table.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"
#include "ui/icon_button.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace finance_ui;

namespace {

// taxTypeOrDefault keeps the translation key complete for a row without a type, where the bare
// prefix would find no label.
QString taxTypeLabelOf(const TaxRecord &row) { return i18n::tr(QStringLiteral("fin.taxes.type.") + row.taxTypeOrDefault()); }

// Type and period together name a row. The card title, the table's row name and the payment
// question share this text, so they agree.
QString taxNameOf(const TaxRecord &row) { return finance::taxName(row.taxType, row.period); }

// Paid, overdue or pending (the narrow tile has no overdue).
PillInfo taxPill(const TaxRecord &row, const QString &today, bool withOverdue)
{
    // Paid is tested first, so a tax paid after its due date is not marked overdue. An unpaid one
    // past its date is red with withOverdue and amber "pending" without it.
    if (row.isPaid())
        return {i18n::tr("fin.taxes.paid"), palette::green, true};
    if (withOverdue && row.isOverdue(today))
        return {i18n::tr("fin.taxes.overdue"), palette::red, true};
    return {i18n::tr("fin.taxes.pending"), palette::amber, true};
}

TableCell taxDueCell(const TaxRecord &row, const QString &today)
{
    const QString due = row.dueDay();
    TableCell cell = TableCell::of(due.isEmpty() ? i18n::kDash : due);
    // The test for pending keeps the date of a paid tax in the normal colour, however old it is.
    if (row.status == u"pending" && row.isOverdue(today))
        cell.color = palette::red;
    return cell;
}

QList<FilterFieldDef> taxFilterFields()
{
    QList<ListFilter> types{{i18n::tr("common.all"), QString()}};
    // The choices follow taxTypes(), with the entry for all in front. A type x added there also
    // needs the text fin.taxes.type.x, for this list and for the table.
    for (const QString &type : taxTypes())
        types.append({i18n::tr(QStringLiteral("fin.taxes.type.") + type), type});
    return {{FilterType::select, QStringLiteral("tax_type"), std::nullopt, i18n::tr("fin.taxes.taxType"), types}};
}

} // namespace

FinanceTaxesScreen::FinanceTaxesScreen(QWidget *parent) : QWidget(parent), area_(new TaxesArea(this))
{
    QVBoxLayout *column = pageColumn(this, QStringLiteral("financeTaxes"));
    QList<QWidget *> buttons;
    // The export right and the right to manage are independent, and both are read once, when the
    // page is built.
    if (AppState::userCan(QStringLiteral("finance.export"))) {
        QPushButton *exporting = ui::labelButton(QStringLiteral("taxExport"), i18n::tr("fin.tx.export"),
                                                 QStringLiteral("download"), ui::ButtonFill::outlined);
        connect(exporting, &QPushButton::clicked, this, [this] { utils::detached(exportCsv(), "tax export"); });
        buttons << exporting;
    }
    if (mayManage()) {
        QPushButton *add = ui::labelButton(QStringLiteral("taxAdd"), i18n::tr("fin.taxes.add"), QStringLiteral("add"),
                                           ui::ButtonFill::filled);
        connect(add, &QPushButton::clicked, this, [this] { utils::detached(form(std::nullopt), "tax form"); });
        buttons << add;
    }
    column->addWidget(pageHeading(QStringLiteral("tax"), i18n::tr("fin.taxes.title"), i18n::tr("fin.taxes.subtitle"), buttons,
                                  this, [this] { area_->reload(); }));
    // An empty place for the totals; the layout keeps the order of adding, so it has to come
    // before the filter row.
    statsSlot_ = ui::addSlot(column);

    auto *filters = ui::rowIn(column, 10);
    // The chosen status is optional and is passed on as it comes, with or without a value. The
    // values "pending" and "paid" are untranslated, as the row status is.
    QWidget *chips = list_frame::chips({{i18n::tr("fin.taxes.pending"), QStringLiteral("pending")},
                                        {i18n::tr("fin.taxes.paid"), QStringLiteral("paid")}},
                                       this, [this](std::optional<QString> status) { area_->setStatus(std::move(status)); });
    chips->setObjectName(QStringLiteral("taxChips"));
    // The stretch of 1 gives the chips the spare width and leaves the filter bar at its own size.
    filters->addWidget(chips, 1);
    filterBar_ = new FilterBar(taxFilterFields(), [this](const FilterValues &values) { area_->applyFilters(values); });
    filterBar_->setObjectName(QStringLiteral("taxFilter"));
    filters->addWidget(filterBar_);

    const TableBody shown = tableBody(column, QStringLiteral("tax"), i18n::tr("fin.taxes.empty"), [this] { area_->reload(); });
    table_ = shown.table;
    body_ = shown.body;

    // From here on a change redraws the page. The connection precedes start() so that the first
    // results are not missed, and present() fills the page before they arrive.
    connect(area_, &TaxesArea::changed, this, &FinanceTaxesScreen::present);
    present();
    area_->start();
}

void FinanceTaxesScreen::presentStats()
{
    // The old cards are removed first; otherwise each change would stack one more row in the slot.
    ui::clearLayout(statsSlot_);
    const TaxStats stats = area_->stats();
    // Three cards show sums of money, while the last shows how many taxes are overdue, as a plain
    // number.
    auto *cards = new StatCardsRow({
        {i18n::tr("fin.taxes.pending"), stats.pending.shown(), QStringLiteral("hourglass_empty"), palette::amber},
        {i18n::tr("fin.taxes.overdue"), stats.overdue.shown(), QStringLiteral("warning"), palette::red},
        {i18n::tr("fin.taxes.paid"), stats.paid.shown(), QStringLiteral("check_circle"), palette::green},
        {i18n::tr("fin.taxes.overdueCount"), QString::number(stats.overdueCount), QStringLiteral("event_busy"), T::accent},
    });
    cards->setObjectName(QStringLiteral("taxStats"));
    statsSlot_->addWidget(cards);
}

void FinanceTaxesScreen::present()
{
    presentStats();
    const ListLoader &list = area_->list();
    const QList<TaxRecord> &rows = area_->rows();
    // An error or loading view appears just while there are no rows. If a reload fails with 8
    // taxes listed, they stay and the error is not passed on.
    body_->present(list.isLoading() && rows.isEmpty(), rows.isEmpty() ? list.error() : std::nullopt, rows.isEmpty());

    // Today is taken once and copied into the lambdas, so the rows of one redraw are judged by the
    // same day. After midnight the marks change with the next present().
    const QString today = finance::todayStr();
    const bool manage = mayManage();
    TableSetup<TaxRecord> setup;
    setup.rows = rows;
    setup.columns = {
        {i18n::tr("fin.taxes.taxType"), [](const TaxRecord &r) {
             TableCell cell = TableCell::of(taxTypeLabelOf(r));
             cell.bold = true;
             return cell;
         }},
        {i18n::tr("fin.taxes.period"), [](const TaxRecord &r) { return TableCell::of(finance::taxPeriodLabel(r.period)); }, false, 130},
        {i18n::tr("fin.tx.amount"), [](const TaxRecord &r) {
             TableCell cell = TableCell::of(money::shown(r.amount, r.currencyOrDefault()));
             cell.bold = true;
             return cell;
         }, true},
        {i18n::tr("fin.taxes.dueDate"), [today](const TaxRecord &r) { return taxDueCell(r, today); }, false, 100},
        {i18n::tr("common.status"), [today](const TaxRecord &r) { return TableCell::ofPill(taxPill(r, today, true)); }},
        {QString(), [this, manage](const TaxRecord &r) {
             if (!manage)
                 return TableCell::of(QString());
             return TableCell::ofActions({CellAction::more([this, r] { return rowMenu(r); })});
         }, false, 52},
    };
    // The card passes false to taxPill, so an overdue tax reads as pending there; its subtitle
    // gives the due date, or says that there is none.
    setup.cardBuilder = [this, manage, today](const TaxRecord &r) {
        const QString due = r.dueDay();
        RowCard card{taxPill(r, today, false), taxNameOf(r),
                     due.isEmpty() ? i18n::tr("fin.taxes.noDueDate")
                                   : i18n::trv(QStringLiteral("fin.taxes.dueDateWithDate"), {{QStringLiteral("date"), due}}),
                     money::shown(r.amount, r.currencyOrDefault()), std::nullopt, {}};
        if (manage)
            card.menu = [this, r] { ui::popUp(rowMenu(r)); };
        return rowCard(QStringLiteral("tax"), card);
    };
    // A tax type has a row a period.
    setup.rowName = &taxNameOf;
    // Opening the form by a click needs the same right as the row menu.
    if (manage)
        setup.onRowTap = [this](const TaxRecord &row) { utils::detached(form(row), "tax form"); };
    table_->configure(std::move(setup));
}

QMenu *FinanceTaxesScreen::rowMenu(const TaxRecord &row)
{
    QList<MenuItem> items;
    // Pay is offered for the exact status "pending"; edit and delete are there whatever the
    // status.
    if (row.status == u"pending")
        items.append({QStringLiteral("taxPay"), i18n::tr("fin.taxes.pay"), [this, row] { return pay(row); }});
    items.append({QStringLiteral("taxEdit"), i18n::tr("common.edit"), [this, row] { return form(row); }});
    items.append({QStringLiteral("taxDelete"), i18n::tr("common.delete"), [this, id = row.id] { return deleteTax(id); }});
    // The prefix picks the shared helper; a bare rowMenu would mean this method.
    return finance_ui::rowMenu(this, QStringLiteral("taxRowMenu"), items);
}

// A missing row opens the form for a new tax. The row is a copy owned by the coroutine, so the
// table may replace its rows while the form is open.
QCoro::Task<> FinanceTaxesScreen::form(std::optional<TaxRecord> row)
{
    // The accounts as they stand now; a save the server takes reloads the list (the area's).
    co_await openTaxForm(this, area_, std::move(row), area_->accounts());
}

QCoro::Task<> FinanceTaxesScreen::pay(TaxRecord row)
{
    // Names the tax by type and period and adds the amount, since several rows can share a type.
    const QString message = i18n::tr("fin.taxes.payConfirm") + u'\n' + taxNameOf(row) + QStringLiteral(" — ")
                            + money::shown(row.amount, row.currencyOrDefault());
    // The callable captures the area and the id by value; it must not refer to locals of the code
    // that builds it.
    const app_dialog::Delete payIt = [area = area_, id = row.id] { return area->pay(id); };
    const app_dialog::ActOptions options{.question = {.title = i18n::tr("fin.taxes.pay")},
                                         .done = i18n::tr("fin.taxes.paid")};
    co_await app_dialog::confirmedAct(this, message, i18n::tr("fin.taxes.pay"), payIt, options);
}

QCoro::Task<> FinanceTaxesScreen::deleteTax(qint64 id)
{
    const app_dialog::Delete remove = [area = area_, id] { return area->remove(id); };
    co_await app_dialog::confirmedDelete(this, i18n::tr("fin.taxes.deleteConfirm"), remove);
}

QCoro::Task<> FinanceTaxesScreen::exportCsv()
{
    // Made before the wait, to tell afterwards whether the page still exists.
    QPointer self(this);
    Fetched<RawDownload> file = co_await area_->exportCsv();
    // With the page gone, saveExport has no widget to work with, so the file is let go.
    if (self)
        co_await saveExport(this, std::move(file));
}

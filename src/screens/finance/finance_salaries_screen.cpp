/*
 * Shows salaries with their totals, and runs the actions on them. Search text and filter values go
 * to the area, which answers through its changed signal; present() then redraws the totals and
 * rebuilds the table from the area's rows. Paying, editing and deleting start from the row menu or
 * a click and run as coroutines that work through the area. The constructor builds the slot, table
 * and status view first, because present() writes to them, and starts the area last.
 */
#include "screens/finance/finance_salaries_screen.h"

#include "areas/finance/finance_kit.h"
#include "areas/finance/salaries_area.h"
#include "i18n/i18n.h"
#include "screens/finance/finance_ui.h"
#include "screens/finance/salary_form_sheet.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/clear_layout.h"
#include "ui/menu_position.h"
#include "utils/detached.h"
#include "utils/money.h"
#include "widgets/app_dialog.h"
#include "widgets/filter_bar.h"
#include "widgets/responsive_table.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"
#include "ui/icon_button.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace finance_ui;

namespace {

PillInfo salaryPill(const SalaryRecord &row)
{
    // A status other than "paid" shows as pending, an unknown one included. The pay entry of
    // rowMenu goes by isPending() instead.
    return row.figures.status == u"paid" ? PillInfo{i18n::tr("fin.sal.status.paid"), palette::green, true}
                                         : PillInfo{i18n::tr("fin.sal.status.pending"), palette::amber, true};
}

QString salaryMoney(const SalaryRecord &row, qint64 amount) { return money::shown(amount, row.currencyOrDefault()); }

TableCell salaryEmployeeCell(const SalaryRecord &row)
{
    TableCell cell = TableCell::of(row.employeeName);
    cell.bold = true;
    cell.detail = row.position;
    return cell;
}

// An amount with its rate: "200.00 AMD (20%)".
TableCell withRate(const SalaryRecord &row, qint64 amount, double rate)
{
    // wholeRateText supplies the bare number, so the brackets and the percent sign are added here.
    return TableCell::of(salaryMoney(row, amount) + QStringLiteral(" (") + finance::wholeRateText(rate) + QStringLiteral("%)"));
}

TableCell salaryNetCell(const SalaryRecord &row)
{
    TableCell cell = TableCell::of(salaryMoney(row, row.figures.netAmount));
    cell.bold = true;
    cell.color = palette::green;
    return cell;
}

// Labels are translated but the values behind them are not: "paid" has to stay the same word that
// salaryPill compares the status with. The period is typed as free text.
QList<FilterFieldDef> salaryFilterFields()
{
    return {
        {FilterType::text, QStringLiteral("period"), std::nullopt, i18n::tr("fin.sal.period"), {}},
        {FilterType::select, QStringLiteral("status"), std::nullopt, i18n::tr("common.status"),
         {{i18n::tr("common.all"), QString()},
          {i18n::tr("fin.sal.status.pending"), QStringLiteral("pending")},
          {i18n::tr("fin.sal.status.paid"), QStringLiteral("paid")}}},
    };
}

} // namespace

FinanceSalariesScreen::FinanceSalariesScreen(QWidget *parent) : QWidget(parent), area_(new SalariesArea(this))
{
    QVBoxLayout *column = pageColumn(this, QStringLiteral("financeSalaries"));
    QList<QWidget *> buttons;
    // Export and payroll rights are checked separately, so a user may get one button without the
    // other.
    if (AppState::userCan(QStringLiteral("finance.export"))) {
        QPushButton *exporting = ui::labelButton(QStringLiteral("salExport"), i18n::tr("fin.tx.export"),
                                                 QStringLiteral("download"), ui::ButtonFill::outlined);
        connect(exporting, &QPushButton::clicked, this, [this] { utils::detached(exportCsv(), "salary export"); });
        buttons << exporting;
    }
    if (mayManagePayroll()) {
        QPushButton *add = ui::labelButton(QStringLiteral("salAdd"), i18n::tr("fin.sal.add"), QStringLiteral("add"),
                                           ui::ButtonFill::filled);
        connect(add, &QPushButton::clicked, this, [this] { utils::detached(form(std::nullopt), "salary form"); });
        buttons << add;
    }
    column->addWidget(pageHeading(QStringLiteral("sal"), i18n::tr("fin.sal.title"), i18n::tr("fin.sal.subtitle"), buttons, this,
                                  [this] { area_->reload(); }));
    // The slot goes in empty to hold the place of the totals between the heading and the search
    // row; presentStats() fills it later.
    statsSlot_ = ui::addSlot(column);

    // Neither callback filters the table here. Both pass the input to the area, and the table
    // follows when changed is emitted.
    const SearchRow searching = searchRow(
        column, QStringLiteral("sal"), salaryFilterFields(), [this](const QString &text) { area_->setSearch(text); },
        [this](const FilterValues &values) { area_->applyFilters(values); });
    search_ = searching.search;
    filterBar_ = searching.filters;

    const TableBody shown = tableBody(column, QStringLiteral("sal"), i18n::tr("fin.sal.empty"), [this] { area_->reload(); });
    table_ = shown.table;
    body_ = shown.body;

    // The order matters: the signal is connected before start(), so no early change is lost, and
    // the first present() draws the page in its state before loading.
    connect(area_, &SalariesArea::changed, this, &FinanceSalariesScreen::present);
    present();
    area_->start();
}


void FinanceSalariesScreen::presentStats()
{
    // Since present() runs at each change, skipping this would leave the old cards in place and
    // add another row of them every time.
    ui::clearLayout(statsSlot_);
    const SalaryStats stats = area_->stats();
    auto *cards = new StatCardsRow({
        {i18n::tr("fin.sal.gross"), stats.gross.shown(), QStringLiteral("payments"), T::accent},
        {i18n::tr("fin.sal.deductions"), stats.deductions.shown(), QStringLiteral("account_balance"), palette::amber},
        {i18n::tr("fin.sal.net"), stats.net.shown(), QStringLiteral("savings"), palette::green},
        {i18n::tr("fin.sal.pendingNet"), stats.pendingNet.shown(), QStringLiteral("schedule"), palette::red},
    });
    cards->setObjectName(QStringLiteral("salStats"));
    statsSlot_->addWidget(cards);
}

void FinanceSalariesScreen::present()
{
    // Totals come before the look at the rows, so they are redrawn for an empty or failed list
    // too.
    presentStats();
    const ListLoader &list = area_->list();
    const QList<SalaryRecord> &rows = area_->rows();
    // Rows already loaded win over loading and error. During a reload with 30 rows the three
    // arguments are false, no error and false; with no rows they are true, the list's error if it
    // has one, and true.
    body_->present(list.isLoading() && rows.isEmpty(), rows.isEmpty() ? list.error() : std::nullopt, rows.isEmpty());

    // The right is read once per redraw and copied into the lambdas below, so a change of rights
    // shows after the next present().
    const bool manage = mayManagePayroll();
    TableSetup<SalaryRecord> setup;
    setup.rows = rows;
    // The gross column includes the bonus: 500 gross with a bonus of 50 is shown as 550. The tax,
    // social and stamp columns show the stored figures; nothing is recalculated here.
    setup.columns = {
        {i18n::tr("fin.sal.employee"), &salaryEmployeeCell},
        {i18n::tr("fin.sal.period"), [](const SalaryRecord &r) { return TableCell::of(r.period); }, false, 78},
        {i18n::tr("fin.sal.grossAmount"),
         [](const SalaryRecord &r) { return TableCell::of(salaryMoney(r, money::add(r.figures.grossAmount, r.figures.bonus))); }, true},
        {i18n::tr("fin.sal.incomeTax"),
         [](const SalaryRecord &r) { return withRate(r, r.figures.incomeTaxAmount, r.figures.incomeTaxRate); }, true},
        {i18n::tr("fin.sal.social"), [](const SalaryRecord &r) { return withRate(r, r.figures.socialAmount, r.figures.socialRate); }, true},
        {i18n::tr("fin.sal.stamp"), [](const SalaryRecord &r) { return TableCell::of(salaryMoney(r, r.figures.stampAmount)); }, true},
        {i18n::tr("fin.sal.net"), &salaryNetCell, true},
        {i18n::tr("common.status"), [](const SalaryRecord &r) { return TableCell::ofPill(salaryPill(r)); }},
        {QString(), [this, manage](const SalaryRecord &r) {
             if (!manage)
                 return TableCell::of(QString());
             // The inner lambda keeps its own copy of the row, because the reference r is not its
             // to hold once the cell has been built.
             return TableCell::ofActions({CellAction::more([this, r] { return rowMenu(r); })});
         }, false, 52},
    };
    setup.cardBuilder = [this, manage](const SalaryRecord &r) {
        // Without a position the period stands alone, so no separator is left hanging at the end.
        const QString subtitle = r.position.isEmpty() ? r.period : r.period + QStringLiteral(" · ") + r.position;
        RowCard card{salaryPill(r), r.employeeName, subtitle, salaryMoney(r, r.figures.netAmount), palette::green, {}};
        if (manage)
            card.menu = [this, r] { ui::popUp(rowMenu(r)); };
        return rowCard(QStringLiteral("sal"), card);
    };
    // One employee has a row a month.
    setup.rowName = [](const SalaryRecord &r) -> QString { return r.employeeName + u' ' + r.period; };
    if (manage)
        setup.onRowTap = [this](const SalaryRecord &row) { utils::detached(form(row), "salary form"); };
    table_->configure(std::move(setup));
}

QMenu *FinanceSalariesScreen::rowMenu(const SalaryRecord &row)
{
    QList<MenuItem> items;
    // A row that is not pending gets no pay entry, and its menu begins with edit.
    if (row.isPending())
        items.append({QStringLiteral("salPay"), i18n::tr("fin.sal.pay"), [this, row] { return pay(row); }});
    items.append({QStringLiteral("salEdit"), i18n::tr("common.edit"), [this, row] { return form(row); }});
    items.append({QStringLiteral("salDelete"), i18n::tr("common.delete"), [this, id = row.id] { return deleteSalary(id); }});
    // Qualified because the method's own name hides the helper of the same name from finance_ui.
    return finance_ui::rowMenu(this, QStringLiteral("salRowMenu"), items);
}

// Called with no row for a new salary and with a row to edit one. The value parameter lives in the
// coroutine's frame, so it lasts while the form is awaited.
QCoro::Task<> FinanceSalariesScreen::form(std::optional<SalaryRecord> row)
{
    // The lists as they stand now; a save the server takes reloads the list (the area's).
    const SalaryFormSheet::Lookups lookups{area_->accounts(), area_->employees()};
    co_await openSalaryForm(this, area_, std::move(row), lookups);
}

QCoro::Task<> FinanceSalariesScreen::pay(SalaryRecord row)
{
    // The question repeats the employee and the net amount on a second line, so the user can check
    // which row is about to be marked paid.
    const QString message = i18n::tr("fin.sal.payConfirm") + u'\n' + row.employeeName + QStringLiteral(" — ")
                            + salaryMoney(row, row.figures.netAmount);
    // Just the id reaches the area; the other fields of the row serve the question.
    const app_dialog::Delete payIt = [area = area_, id = row.id] { return area->pay(id); };
    const app_dialog::ActOptions options{.question = {.title = i18n::tr("fin.sal.pay")},
                                         .done = i18n::tr("fin.sal.status.paid")};
    co_await app_dialog::confirmedAct(this, message, i18n::tr("fin.sal.pay"), payIt, options);
}

QCoro::Task<> FinanceSalariesScreen::deleteSalary(qint64 id)
{
    const app_dialog::Delete remove = [area = area_, id] { return area->remove(id); };
    co_await app_dialog::confirmedDelete(this, i18n::tr("fin.sal.deleteConfirm"), remove);
}

QCoro::Task<> FinanceSalariesScreen::exportCsv()
{
    // The page may be destroyed while the download is awaited. A QPointer then becomes null, which
    // a plain this cannot show, so it has to be made before the wait.
    QPointer self(this);
    Fetched<RawDownload> file = co_await area_->exportCsv();
    // When the page is gone the result is dropped. Otherwise it goes on to saveExport as it came,
    // without a check for failure here.
    if (self)
        co_await saveExport(this, std::move(file));
}

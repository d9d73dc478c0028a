/*
 * Builds the payroll employees page: a heading with action buttons, statistic cards, a search with
 * filters, and a table that can also draw its rows as cards. The data lives in the area; its
 * change signal runs present(), which redraws the statistics and hands the table a fresh set of
 * rows and callbacks. User actions run as detached coroutines that open a sheet or a dialog. Those
 * that reload the list after the wait first check that the page still exists.
 */
#include "screens/finance/finance_employees_screen.h"

#include "areas/finance/payroll_employees_area.h"
#include "areas/finance/work_types_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/finance/bulk_generate_sheet.h"
#include "screens/finance/employee_form_sheet.h"
#include "screens/finance/employee_report_sheet.h"
#include "screens/finance/finance_ui.h"
#include "screens/finance/work_log_sheet.h"
#include "screens/finance/work_types_sheet.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/icon_button.h"
#include "ui/menu_position.h"
#include "ui/plain_label.h"
#include "utils/detached.h"
#include "utils/money.h"
#include "widgets/app_dialog.h"
#include "widgets/filter_bar.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace finance_ui;

namespace {

const QColor kPieceColor = QColor::fromRgb(0x2563EB);

// The table shows the whole pill, while employeeCard() takes only its label for the line under the
// name.
PillInfo payTypePill(const PayrollEmployee &row)
{
    return row.isPiece() ? PillInfo{i18n::tr("fin.emp.badge.piece"), kPieceColor, true}
                         : PillInfo{i18n::tr("fin.emp.badge.monthly"), palette::green, true};
}

// Whether the period's salary is generated, and paid.
PillInfo periodPill(const PayrollEmployee &row)
{
    // Checked first because the status means something only once a salary exists for the period;
    // without one the status text is not read at all.
    if (!row.hasPeriodSalary)
        return {i18n::tr("fin.emp.status.notGenerated"), T::muted, true};
    if (row.periodSalaryStatus == u"paid")
        return {i18n::tr("fin.sal.status.paid"), palette::green, true};
    // Any status other than "paid" ends here, so a generated salary in a state unknown to this
    // page shows as generated, not as paid.
    return {i18n::tr("fin.emp.status.generated"), palette::amber, true};
}

// What the row earns: the period's work for a piece-rate employee, else the base salary.
QString earnings(const PayrollEmployee &row)
{
    // A piece-rate employee without work in the period shows a zero amount, not the base salary.
    // The table cell and the narrow card both use this, so they agree.
    return money::shown(row.isPiece() ? row.periodWorkTotal : row.baseSalary, row.currencyOrDefault());
}

TableCell nameCell(const PayrollEmployee &row)
{
    TableCell cell = TableCell::of(row.name);
    cell.bold = true;
    cell.detail = row.position;
    // Inactive employees can be among the rows through the include_inactive filter, so the tag
    // sets them apart from active ones.
    if (!row.isActive)
        cell.tag = PillInfo{i18n::tr("fin.emp.inactive"), T::muted, false};
    return cell;
}

TableCell earningsCell(const PayrollEmployee &row)
{
    TableCell cell = TableCell::of(earnings(row));
    // The count explains the amount above it, which is a sum of works only for piece-rate
    // employees; a monthly salary gets no second line.
    if (row.isPiece())
        cell.detail = i18n::trv(QStringLiteral("fin.emp.worksCount"), {{QStringLiteral("n"), row.periodWorkCount}});
    return cell;
}

// The phone over the e-mail (either alone when the other is empty), a dash without both.
TableCell contactCell(const PayrollEmployee &row)
{
    // Trimmed first, so a number or address made only of spaces counts as empty and cannot produce
    // a blank cell.
    const QString phone = row.phone.trimmed();
    const QString email = row.email.trimmed();
    if (phone.isEmpty() && email.isEmpty())
        return TableCell::of(i18n::kDash);
    TableCell cell = TableCell::of(phone.isEmpty() ? email : phone);
    // Without a phone the e-mail is already the main text, so setting it here as well would show
    // it twice.
    if (!phone.isEmpty())
        cell.detail = email;
    return cell;
}

// The keys "period" and "include_inactive" name the values that reach the area through
// applyFilters(). The labels are translated at the call, that is, once while the page is built.
QList<FilterFieldDef> employeeFilterFields()
{
    return {
        {FilterType::text, QStringLiteral("period"), std::nullopt, i18n::tr("fin.sal.period"), {}},
        {FilterType::select, QStringLiteral("include_inactive"), std::nullopt, i18n::tr("fin.emp.showInactive"),
         {{i18n::tr("common.no"), QString()}, {i18n::tr("common.yes"), QStringLiteral("1")}}},
    };
}

} // namespace

// The slot, table and status view must be in place before present() runs, because it uses them
// unchecked. The area is a child of the page and is destroyed with it.
FinanceEmployeesScreen::FinanceEmployeesScreen(QWidget *parent) : QWidget(parent), area_(new PayrollEmployeesArea(this))
{
    QVBoxLayout *column = pageColumn(this, QStringLiteral("financeEmployees"));
    column->addWidget(buildHeading());
    statsSlot_ = ui::addSlot(column);

    // Search text and filter values go straight to the area. The page keeps no copy, and the
    // result comes back through the changed signal.
    const SearchRow searching = searchRow(
        column, QStringLiteral("emp"), employeeFilterFields(), [this](const QString &text) { area_->setSearch(text); },
        [this](const FilterValues &values) { area_->applyFilters(values); });
    search_ = searching.search;
    filterBar_ = searching.filters;

    const TableBody shown = tableBody(column, QStringLiteral("emp"), i18n::tr("common.noData"), [this] { area_->reload(); });
    table_ = shown.table;
    body_ = shown.body;

    // Connected before start(), so that no change the area reports while starting is missed. The
    // direct present() call draws the initial state without waiting for a signal.
    connect(area_, &PayrollEmployeesArea::changed, this, &FinanceEmployeesScreen::present);
    present();
    area_->start();
}


// The right to manage payroll is read here once, so these buttons stay as built for the life of
// the page, whereas rowMenu() asks again for each menu.
QWidget *FinanceEmployeesScreen::buildHeading()
{

    QList<QWidget *> buttons;
    QPushButton *workTypes = ui::labelButton(QStringLiteral("empWorkTypes"), i18n::tr("fin.emp.workTypes"),
                                             QStringLiteral("checklist"), ui::ButtonFill::outlined);
    // A click handler cannot await, so the coroutine is handed to detached() together with a short
    // name for the action.
    connect(workTypes, &QPushButton::clicked, this, [this] { utils::detached(openWorkTypes(), "work types"); });
    buttons << workTypes;
    if (mayManagePayroll()) {
        QPushButton *bulk = ui::labelButton(QStringLiteral("empBulk"), i18n::tr("fin.emp.bulk"),
                                            QStringLiteral("auto_fix_high"), ui::ButtonFill::outlined);
        connect(bulk, &QPushButton::clicked, this, [this] { utils::detached(openBulk(), "salary generation"); });
        buttons << bulk;
        QPushButton *add = ui::labelButton(QStringLiteral("empAdd"), i18n::tr("fin.emp.add"),
                                           QStringLiteral("person_add"), ui::ButtonFill::filled);
        connect(add, &QPushButton::clicked, this, [this] { utils::detached(employeeForm(std::nullopt), "employee form"); });
        buttons << add;
    }
    QToolButton *refresh = ui::iconButton(QStringLiteral("empRefresh"), QStringLiteral("refresh"), i18n::tr("common.refresh"));
    connect(refresh, &QToolButton::clicked, this, [this] { area_->reload(); });
    buttons << refresh;
    return titleRow(QStringLiteral("emp"), i18n::tr("fin.emp.title"), i18n::tr("fin.emp.subtitle"), buttons);
}

// Replaces the cards on every change instead of updating them. The last card joins two counts: 7
// generated salaries among 9 active employees read "7 / 9".
void FinanceEmployeesScreen::presentStats()
{
    ui::clearLayout(statsSlot_);
    const PayrollStats stats = area_->stats();
    const QString generated = QString::number(stats.generatedCount) + QStringLiteral(" / ") + QString::number(stats.activeCount);
    auto *cards = new StatCardsRow({
        {i18n::tr("fin.emp.statActive"), QString::number(stats.activeCount), QStringLiteral("groups"), T::accent},
        {i18n::tr("fin.emp.statMonthly"), stats.monthlyTotal.shown(), QStringLiteral("payments"), palette::green},
        {i18n::tr("fin.emp.statWorks"), stats.worksTotal.shown(), QStringLiteral("handyman"), palette::amber},
        {i18n::tr("fin.emp.statGenerated"), generated, QStringLiteral("receipt"), T::accent},
    });
    cards->setObjectName(QStringLiteral("empStats"));
    statsSlot_->addWidget(cards);
}

// Runs once from the constructor and then on each change of the area, so it must cope with an
// empty list, a running load and an error alike.
void FinanceEmployeesScreen::present()
{
    presentStats();
    const ListLoader &list = area_->list();
    const QList<PayrollEmployee> &rows = area_->rows();
    // Loading and error states are passed on only while there are no rows. A reload or a failure
    // with rows on screen therefore leaves the table visible.
    body_->present(list.isLoading() && rows.isEmpty(), rows.isEmpty() ? list.error() : std::nullopt, rows.isEmpty());

    const bool manage = mayManagePayroll();
    TableSetup<PayrollEmployee> setup;
    setup.rows = rows;
    setup.columns = {
        {i18n::tr("fin.emp.name"), &nameCell},
        {i18n::tr("fin.emp.payType"), [](const PayrollEmployee &r) { return TableCell::ofPill(payTypePill(r)); }},
        {i18n::tr("fin.emp.baseOrWorks"), &earningsCell, true},
        {i18n::tr("fin.emp.contact"), &contactCell},
        {i18n::tr("fin.emp.periodStatus"), [](const PayrollEmployee &r) { return TableCell::ofPill(periodPill(r)); }},
        {QString(), [this](const PayrollEmployee &r) {
             // The row is captured by value: the menu may be opened long after this call, when a
             // reload has already replaced the area's list.
             return TableCell::ofActions({CellAction::more([this, r] { return rowMenu(r); })});
         }, false, 52},
    };
    setup.cardBuilder = [this](const PayrollEmployee &row) { return employeeCard(row); };
    // Without the right to manage, the callback stays unset, so tapping a row does not lead to the
    // edit form.
    if (manage)
        setup.onRowTap = [this](const PayrollEmployee &row) { utils::detached(employeeForm(row), "employee form"); };
    // The setup is moved because it carries the copied rows and all callbacks; it must not be used
    // after this line.
    table_->configure(std::move(setup));
}

// The row in the narrow layout: the period's status, the name, how it is paid, what it earns.
QWidget *FinanceEmployeesScreen::employeeCard(const PayrollEmployee &row)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("empCard"));
    auto *line = ui::paddedRow(card, {12, 8, 6, 8}, 10);
    const PillInfo status = periodPill(row);
    line->addWidget(new Pill(status.label, status.color, true));
    auto *texts = ui::columnIn(line, 2, 1);
    ElidedLabel *name = elidedLine(row.name, 13.5, T::text, QFont::DemiBold);
    name->setObjectName(QStringLiteral("empCardName"));
    texts->addWidget(name);
    // The position is appended only when there is one, which avoids a separator with nothing
    // behind it.
    QString kind = payTypePill(row).label;
    if (!row.position.isEmpty())
        kind += QStringLiteral(" · ") + row.position;
    texts->addWidget(elidedLine(kind, 11.5, T::muted));
    QLabel *amount = plainLabel(earnings(row), 13.5, QFont::Bold);
    amount->setObjectName(QStringLiteral("empCardAmount"));
    line->addWidget(amount);
    QToolButton *more = ui::iconButton(QStringLiteral("empCardMenu"), QStringLiteral("more_vert"),
                                       i18n::tr("common.actions") + QStringLiteral(": ") + row.name, ui::IconTone::muted, 18);
    // The menu is built at the click, so it follows the rights held at that moment. The row is a
    // copy, as the card can outlive the list it came from.
    connect(more, &QToolButton::clicked, this, [this, row] { ui::popUp(rowMenu(row)); });
    line->addWidget(more);
    return card;
}

// Builds a new menu on each call, owned by the page unless its user deletes it earlier. The work
// log is offered for piece-rate employees only, the report for everyone, and edit and delete only
// with the right to manage.
QMenu *FinanceEmployeesScreen::rowMenu(const PayrollEmployee &row)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("empRowMenu"));
    // Adds one entry and ties it to a coroutine. The function is copied into the connection, since
    // this helper's own arguments are gone when the entry is chosen.
    const auto item = [this, menu](const char *name, const char *label, std::function<QCoro::Task<>()> run) {
        QAction *action = menu->addAction(i18n::tr(label));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [run] { utils::detached(run(), "employee action"); });
    };
    if (row.isPiece())
        item("empWorkLog", "fin.emp.workLog", [this, row] { return openWorkLog(row); });
    item("empReport", "fin.emp.report", [this, row] { return openReport(row); });
    if (mayManagePayroll()) {
        item("empEdit", "common.edit", [this, row] { return employeeForm(row); });
        // Deleting needs only the id, so the whole row is not captured.
        item("empDelete", "common.delete", [this, id = row.id] { return deleteEmployee(id); });
    }
    return menu;
}

// No row means a new employee, as the heading button asks for; a row means editing that one. It is
// taken by value so that it stays valid while the coroutine is suspended.
QCoro::Task<> FinanceEmployeesScreen::employeeForm(std::optional<PayrollEmployee> row)
{
    // A save the server takes reloads the list (the area's), however the sheet closes.
    co_await finance_ui::openEmployeeForm(this, area_, std::move(row));
}

QCoro::Task<> FinanceEmployeesScreen::deleteEmployee(qint64 id)
{
    // Asked only while the page (and so its area) is there.
    const app_dialog::Delete remove = [area = area_, id] { return area->deleteEmployee(id); };
    // The callback is a local of this coroutine, so it stays alive until the confirmation has
    // finished.
    co_await app_dialog::confirmedDelete(this, i18n::tr("fin.emp.deleteConfirm"), remove);
}

QCoro::Task<> FinanceEmployeesScreen::openWorkTypes()
{
    // The sheet shows the page's work types and reloads them: the work log gets the new ones.
    co_await finance_ui::openWorkTypes(this, area_->workTypes());
}

QCoro::Task<> FinanceEmployeesScreen::openWorkLog(PayrollEmployee row)
{
    // The page can be destroyed while the sheet is open. The guarded pointer turns null then, and
    // no member may be touched after the wait without checking it.
    QPointer self(this);
    // Period and work types are copied before the wait, so a reload behind the open sheet does not
    // change what it was given.
    const QString period = area_->period();
    const QList<WorkType> types = area_->workTypes()->types();
    // The sheet may return a period, which is a request to go on to the report for that period; no
    // value means it was just closed.
    const std::optional<QString> reportPeriod = co_await finance_ui::openWorkLog(this, row, period, types);
    if (!self)
        co_return;
    // Reloaded however the sheet ended, because logged work changes the totals and counts shown in
    // the list.
    area_->reload();
    if (reportPeriod)
        co_await openReport(row, reportPeriod);
}

// The period is settled before the wait: the one passed in, such as from the work log, wins over
// the page's own. The list is reloaded afterwards if the page still exists.
QCoro::Task<> FinanceEmployeesScreen::openReport(PayrollEmployee row, std::optional<QString> period)
{
    QPointer self(this);
    const QString shown = period.value_or(area_->period());
    co_await finance_ui::openEmployeeReport(this, row, shown);
    if (self)
        area_->reload();
}

// Generation starts from the page's current period. The reload afterwards refreshes the salary
// statuses and the generated count, and is skipped when the page is gone.
QCoro::Task<> FinanceEmployeesScreen::openBulk()
{
    QPointer self(this);
    co_await finance_ui::openBulkGenerate(this, area_, area_->period());
    if (self)
        area_->reload();
}


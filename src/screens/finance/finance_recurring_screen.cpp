/*
 * Shows the recurring payment templates of the area as table rows or cards, and lets a user with
 * the right act on them. Data flows one way: the area's changed signal calls present(), which
 * rebuilds the table setup from the area's current rows. Actions go the other way, through
 * coroutines that open a form or a question and hand the work to the area without touching the
 * table themselves.
 */
#include "screens/finance/finance_recurring_screen.h"

#include "areas/finance/finance_kit.h"
#include "areas/finance/recurring_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/finance/finance_ui.h"
#include "screens/finance/recurring_form_sheet.h"
#include "theme.h"
#include "ui/menu_position.h"
#include "utils/detached.h"
#include "utils/money.h"
#include "widgets/app_dialog.h"
#include "widgets/responsive_table.h"
#include "widgets/status_view.h"
#include "ui/icon_button.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace finance_ui;

namespace {

PillInfo recActivePill(const RecurringTemplate &row)
{
    return row.isActive ? PillInfo{i18n::tr("fin.rec.active"), palette::green, true}
                        : PillInfo{i18n::tr("fin.rec.inactive"), T::muted, true};
}

TableCell recNameCell(const RecurringTemplate &row)
{
    // Name and counterparty are optional; a missing one becomes empty text here, while the account
    // and category columns pass theirs through orDash.
    TableCell cell = TableCell::of(row.name.value_or(QString()));
    cell.bold = true;
    cell.detail = row.counterparty.value_or(QString());
    return cell;
}

TableCell recAmountCell(const RecurringTemplate &row)
{
    TableCell cell = TableCell::of(money::shown(row.amount, row.currencyOrDefault()));
    cell.bold = true;
    return cell;
}

TableCell recStatusCell(const RecurringTemplate &row)
{
    TableCell cell = TableCell::ofPill(recActivePill(row));
    // The active or inactive pill stays first, and the manual-only pill joins it when the template
    // is not posted by itself.
    if (!row.autoPost)
        cell.nextPill = PillInfo{i18n::tr("fin.rec.manualOnly"), palette::amber, true};
    return cell;
}

QString recDayText(const RecurringTemplate &row)
{
    // Day 31 stands for the last day of the month and gets its own label; 30 is still shown as
    // "30" and 5 as "5".
    return row.dayOfMonth == 31 ? i18n::tr("fin.rec.dayLastShort") : QString::number(row.dayOfMonth);
}

} // namespace

FinanceRecurringScreen::FinanceRecurringScreen(QWidget *parent) : QWidget(parent), area_(new RecurringArea(this))
{
    QVBoxLayout *column = pageColumn(this, QStringLiteral("financeRecurring"));
    QList<QWidget *> buttons;
    // Rights are read once for this button, when the page is built; present() reads them anew for
    // row menus and clicks.
    if (mayManage()) {
        QPushButton *add = ui::labelButton(QStringLiteral("recAdd"), i18n::tr("fin.rec.add"), QStringLiteral("add"),
                                           ui::ButtonFill::filled);
        connect(add, &QPushButton::clicked, this, [this] { utils::detached(form(std::nullopt), "recurring form"); });
        buttons << add;
    }
    column->addWidget(pageHeading(QStringLiteral("rec"), i18n::tr("fin.rec.title"), i18n::tr("fin.rec.subtitle"), buttons, this,
                                  [this] { area_->reload(); }));

    const TableBody shown = tableBody(column, QStringLiteral("rec"), i18n::tr("fin.rec.empty"), [this] { area_->reload(); });
    table_ = shown.table;
    body_ = shown.body;

    // Connected before start(), so that a change announced while the area starts is not missed.
    // present() needs table_ and body_, so it cannot move above the lines that set them.
    connect(area_, &RecurringArea::changed, this, &FinanceRecurringScreen::present);
    present();
    area_->start();
}

void FinanceRecurringScreen::present()
{
    const ListLoader &list = area_->list();
    const QList<RecurringTemplate> &rows = area_->rows();
    // The loading and error views are meant for an empty list. With 12 rows on screen a failed
    // reload passes false, no error and false, so the rows stay visible.
    body_->present(list.isLoading() && rows.isEmpty(), rows.isEmpty() ? list.error() : std::nullopt, rows.isEmpty());

    const bool manage = mayManage();
    TableSetup<RecurringTemplate> setup;
    setup.rows = rows;
    setup.columns = {
        {i18n::tr("fin.rec.name"), &recNameCell},
        {i18n::tr("fin.tx.type"), [](const RecurringTemplate &r) { return TableCell::ofPill(txTypePill(r.kindOrDefault())); }},
        {i18n::tr("fin.tx.amount"), &recAmountCell, true},
        {i18n::tr("fin.rec.day"), [](const RecurringTemplate &r) { return TableCell::of(recDayText(r)); }, false, 110},
        {i18n::tr("fin.tx.account"), [](const RecurringTemplate &r) { return TableCell::of(orDash(r.accountName)); }},
        {i18n::tr("fin.tx.category"), [](const RecurringTemplate &r) { return TableCell::of(orDash(r.categoryName)); }},
        {i18n::tr("common.status"), &recStatusCell},
        {i18n::tr("fin.rec.lastGenerated"),
         [](const RecurringTemplate &r) { return TableCell::of(r.lastGenerated ? finance::dateOnly(*r.lastGenerated) : i18n::kDash); }},
        {QString(), [this, manage](const RecurringTemplate &r) {
             if (!manage)
                 return TableCell::of(QString());
             return TableCell::ofActions({CellAction::more([this, r] { return rowMenu(r); })});
         }, false, 52},
    };
    setup.cardBuilder = [this, manage](const RecurringTemplate &r) {
        RowCard card{recActivePill(r), r.name.value_or(QString()),
                     finance::everyMonthDayText(r.dayOfMonth) + QStringLiteral(" · ") + orDash(r.accountName),
                     money::shown(r.amount, r.currencyOrDefault()), txTypeColor(r.kindOrDefault()), {}};
        if (manage)
            card.menu = [this, r] { ui::popUp(rowMenu(r)); };
        return rowCard(QStringLiteral("rec"), card);
    };
    // Without the right no tap handler is set, so a click on a row opens no form.
    if (manage)
        setup.onRowTap = [this](const RecurringTemplate &row) { utils::detached(form(row), "recurring form"); };
    table_->configure(std::move(setup));
}

QMenu *FinanceRecurringScreen::rowMenu(const RecurringTemplate &row)
{
    // The namespace must be written out: inside the class a plain rowMenu finds this method, in
    // spite of the using directive. The entries hold copies of the row or its id, because they run
    // after this call has returned.
    return finance_ui::rowMenu(this, QStringLiteral("recRowMenu"),
              {{QStringLiteral("recPostNow"), i18n::tr("fin.rec.postNow"), [this, id = row.id] { return postNow(id); }},
               {QStringLiteral("recEdit"), i18n::tr("common.edit"), [this, row] { return form(row); }},
               {QStringLiteral("recDelete"), i18n::tr("common.delete"), [this, id = row.id] { return deleteTemplate(id); }}});
}

// No row means a new template. The row is taken by value because the coroutine goes on after its
// first suspension, when a reference to the caller's row could dangle.
QCoro::Task<> FinanceRecurringScreen::form(std::optional<RecurringTemplate> row)
{
    // The lists as they stand now; a save the server takes reloads the list (the area's).
    const RecurringFormSheet::Lookups lookups{area_->accounts(), area_->categories()};
    co_await openRecurringForm(this, area_, std::move(row), lookups);
}

QCoro::Task<> FinanceRecurringScreen::postNow(qint64 id)
{
    // app_dialog::Delete serves here as the type of the callable; this one posts. Making it sends
    // nothing, since the area is called when the callable is run.
    const app_dialog::Delete post = [area = area_, id] { return area->postNow(id); };
    const app_dialog::ActOptions options{.done = i18n::tr("fin.rec.posted")};
    co_await app_dialog::confirmedAct(this, i18n::tr("fin.rec.postNowConfirm"), i18n::tr("fin.rec.postNow"), post,
                                      options);
}

QCoro::Task<> FinanceRecurringScreen::deleteTemplate(qint64 id)
{
    const app_dialog::Delete remove = [area = area_, id] { return area->remove(id); };
    co_await app_dialog::confirmedDelete(this, i18n::tr("fin.rec.deleteConfirm"), remove);
}

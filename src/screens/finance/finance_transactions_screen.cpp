/*
 * Binds a page of widgets to its TransactionsArea: widgets send searches, filters, page turns and
 * saves to the area, and the area's signals make the page draw itself again from the area's rows,
 * totals and lookups. The page keeps no copy of that data in its own fields. The constructor
 * builds the widgets, connects the signals, draws once and only then starts the area. Dialogs and
 * transfers are coroutines started detached from button and menu slots; those that use the page
 * again after an await first test a QPointer, since the page may have been destroyed meanwhile.
 */
#include "screens/finance/finance_transactions_screen.h"

#include "areas/finance/finance_kit.h"
#include "areas/finance/transactions_area.h"
#include "i18n/i18n.h"
#include "screens/finance/categories_sheet.h"
#include "screens/finance/finance_ui.h"
#include "screens/finance/tx_form_sheet.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/file_dialogs.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"
#include "utils/detached.h"
#include "utils/money.h"
#include "widgets/app_dialog.h"
#include "widgets/filter_bar.h"
#include "widgets/paging_bar.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"

#include <QFileInfo>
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

// The account of a row: both for a transfer, joined by an arrow.
QString accountText(const FinanceTransaction &row)
{
    // A missing name becomes a dash on its own side, so a transfer from "Cash" with no target name
    // reads "Cash → —" and still looks like a transfer.
    if (row.typeOrDefault() == kTransferType)
        return orDash(row.accountName) + QStringLiteral(" → ") + orDash(row.transferAccountName);
    return orDash(row.accountName);
}

// "+" for an income, the minus sign (U+2212) for an expense, nothing for a transfer.
QString signedAmount(const FinanceTransaction &row)
{
    const QString type = row.typeOrDefault();
    // The sign follows the type alone; the value of the amount is not looked at. A type other than
    // income or expense gets no sign, as a transfer does.
    const QString sign = type == u"income" ? QStringLiteral("+") : type == u"expense" ? QStringLiteral("\u2212") : QString();
    return sign + money::shown(row.amount, row.currencyOrDefault());
}

// The row in the narrow layout: the type, what it was, the date and account, the amount.
QWidget *transactionCard(const FinanceTransaction &row)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("txCard"));
    auto *line = ui::paddedRow(card, {12, 8, 12, 8}, 10);
    // The type read here decides the pill, the colour of the amount and the last fallback of the
    // title, so the three agree.
    const QString type = row.typeOrDefault();
    const PillInfo pill = txTypePill(type);
    line->addWidget(new Pill(pill.label, pill.color, true));
    auto *texts = ui::columnIn(line, 2, 1);
    // First text found wins: the counterparty, else the category, else the label of the type. A
    // row without a counterparty in the category "Rent" is titled "Rent"; with neither it still
    // gets a heading.
    const QString title = row.counterparty && !row.counterparty->isEmpty()   ? *row.counterparty
                          : row.categoryName && !row.categoryName->isEmpty() ? *row.categoryName
                                                                             : finance::typeLabel(type);
    ElidedLabel *heading = elidedLine(title, 13.5, T::text, QFont::DemiBold);
    heading->setObjectName(QStringLiteral("txCardTitle"));
    texts->addWidget(heading);
    texts->addWidget(elidedLine(finance::dateOnly(row.transactionDate) + QStringLiteral(" · ") + orDash(row.accountName), 12,
                                T::muted));
    // Shown without the sign that the table puts before it, so in the card the pill and the colour
    // tell an income from an expense.
    QLabel *amount = plainLabel(money::shown(row.amount, row.currencyOrDefault()), 13.5, QFont::Bold);
    amount->setObjectName(QStringLiteral("txCardAmount"));
    amount->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(txTypeColor(type))));
    line->addWidget(amount);
    return card;
}

} // namespace

// The area is created in the initialiser list, as a child of the page, because the body already
// reads its lookups for the filter fields and hands it to the callbacks.
FinanceTransactionsScreen::FinanceTransactionsScreen(QWidget *parent) : QWidget(parent), area_(new TransactionsArea(this))
{
    QVBoxLayout *column = pageColumn(this, QStringLiteral("financeTransactions"));
    column->addWidget(buildHeading());
    // An empty place kept between the heading and the search; presentTotals fills it, so the cards
    // can be replaced later without moving what stands below.
    totalsSlot_ = ui::addSlot(column);

    // The fields are built from the lookups the area holds at this moment, before it is started;
    // the lookupsChanged connection below sets them again when accounts or categories arrive.
    const SearchRow searching = searchRow(
        column, QStringLiteral("tx"), filterFields(), [this](const QString &text) { area_->setSearch(text); },
        [this](const FilterValues &values) { area_->applyFilters(values); });
    search_ = searching.search;
    filterBar_ = searching.filters;

    // Retry asks for the page the list is on, but at least page 1: a list at page 0 asks for 1, a
    // list at page 3 asks for 3 again.
    const TableBody shown = tableBody(column, QStringLiteral("tx"), i18n::tr("common.noData"),
                                      [this] { area_->loadPage(qMax(1, area_->list().page())); });
    table_ = shown.table;
    body_ = shown.body;
    pager_ = new PagingBar(QStringLiteral("txPager"));
    connect(pager_, &PagingBar::pageWanted, area_, &TransactionsArea::loadPage);
    column->addWidget(pager_);

    // Connected before start(), so that a signal sent during the start is not missed, and after
    // the table, body and pager are set, because present() uses all three without testing them.
    connect(area_, &TransactionsArea::changed, this, &FinanceTransactionsScreen::present);
    connect(area_, &TransactionsArea::totalsChanged, this, &FinanceTransactionsScreen::presentTotals);
    connect(area_, &TransactionsArea::lookupsChanged, this, [this] { filterBar_->setFields(filterFields()); });
    // Draws the area's state as it is before the start, so the page has its cards and table body
    // from the beginning.
    presentTotals();
    present();
    area_->start();
}


// Rights are read once, while the heading is built: a button the user has no right to is not
// created, and a later change of rights does not add or remove one. Categories and refresh are
// there for everybody.
QWidget *FinanceTransactionsScreen::buildHeading()
{

    QList<QWidget *> buttons;
    QPushButton *categories = ui::labelButton(QStringLiteral("txCategories"), i18n::tr("fin.tx.categories"),
                                              QStringLiteral("sell"), ui::ButtonFill::outlined);
    connect(categories, &QPushButton::clicked, this, [this] { utils::detached(openCategories(), "finance categories"); });
    buttons << categories;
    if (AppState::userCan(QStringLiteral("finance.import"))) {
        QPushButton *import = ui::labelButton(QStringLiteral("txImport"), i18n::tr("fin.tx.import"),
                                              QStringLiteral("upload"), ui::ButtonFill::outlined);
        connect(import, &QPushButton::clicked, this, [this] { utils::detached(importFile(), "finance import"); });
        buttons << import;
    }
    if (AppState::userCan(QStringLiteral("finance.export"))) {
        QPushButton *exporting = ui::labelButton(QStringLiteral("txExport"), i18n::tr("fin.tx.export"),
                                                 QStringLiteral("download"), ui::ButtonFill::outlined);
        connect(exporting, &QPushButton::clicked, this, [this] { utils::detached(exportCsv(), "finance export"); });
        buttons << exporting;
    }
    if (mayManage()) {
        QPushButton *add = ui::labelButton(QStringLiteral("txAdd"), i18n::tr("fin.tx.add"), QStringLiteral("add"),
                                           ui::ButtonFill::filled);
        connect(add, &QPushButton::clicked, this, [this] { utils::detached(txForm(std::nullopt), "transaction form"); });
        buttons << add;
    }
    QToolButton *refresh = ui::iconButton(QStringLiteral("txRefresh"), QStringLiteral("refresh"), i18n::tr("common.refresh"));
    // The rows and the totals are loaded by separate calls, so both are needed here; the accounts
    // and categories are not asked for again.
    connect(refresh, &QToolButton::clicked, this, [this] {
        area_->loadPage(qMax(1, area_->list().page()));
        area_->loadTotals();
    });
    buttons << refresh;
    return titleRow(QStringLiteral("tx"), i18n::tr("fin.tx.title"), i18n::tr("fin.tx.subtitle"), buttons);
}

QList<FilterFieldDef> FinanceTransactionsScreen::filterFields() const
{
    // The entry that filters nothing: its value is an empty text, and it stands first in each of
    // the three selects.
    const ListFilter all{i18n::tr("common.all"), QString()};
    QList<ListFilter> types{all};
    for (const char *type : {"income", "expense", "transfer"})
        types.append({finance::typeLabel(QString::fromLatin1(type)), QString::fromLatin1(type)});
    QList<ListFilter> accounts{all};
    // Ids travel as text in the filter values, so account 7 is offered with the value "7". An
    // account without a name still gets an entry, with an empty label.
    for (const MoneyAccount &account : area_->accounts())
        accounts.append({account.name.value_or(QString()), QString::number(account.id)});
    QList<ListFilter> categories{all};
    for (const FinanceCategory &category : area_->categories())
        categories.append({category.name, QString::number(category.id)});
    // The names here are the keys under which the chosen values reach applyFilters. A select uses
    // one key and leaves the second empty; the date range needs both, one for each end.
    return {
        {FilterType::select, QStringLiteral("type"), std::nullopt, i18n::tr("fin.tx.type"), types},
        {FilterType::select, QStringLiteral("account_id"), std::nullopt, i18n::tr("fin.tx.account"), accounts},
        {FilterType::select, QStringLiteral("category_id"), std::nullopt, i18n::tr("fin.tx.category"), categories},
        {FilterType::dateRange, QStringLiteral("date_from"), QStringLiteral("date_to"), i18n::tr("fin.tx.date"), {}},
    };
}

void FinanceTransactionsScreen::presentTotals()
{
    // The old cards go first, otherwise each totalsChanged would add another row of cards under
    // the last.
    ui::clearLayout(totalsSlot_);
    const FinanceTotals &totals = area_->totals();
    const QString amd = QStringLiteral("AMD");
    // The net is taken from the area as it is, not worked out here. Zero counts as good: a net of
    // 0 has the accent colour, a net of -50 is red.
    auto *cards = new StatCardsRow({{i18n::tr("fin.tx.income"), money::shown(totals.income, amd), QStringLiteral("arrow_downward"), palette::green},
                                    {i18n::tr("fin.tx.expense"), money::shown(totals.expense, amd), QStringLiteral("arrow_upward"), palette::red},
                                    {i18n::tr("fin.tx.net"), money::shown(totals.net, amd), QStringLiteral("balance"),
                                     totals.net >= 0 ? T::accent : palette::red}});
    cards->setObjectName(QStringLiteral("txTotals"));
    totalsSlot_->addWidget(cards);
}

// Runs on each change of the area and sets up the whole table again from its current rows, so
// nothing has to be updated row by row.
void FinanceTransactionsScreen::present()
{
    const ListLoader &list = area_->list();
    const QList<FinanceTransaction> &rows = area_->rows();
    // Loading and errors take the place of the table only while there are no rows. If 25 rows are
    // shown and a reload fails, the error passed on is empty and the 25 rows stay on the screen.
    body_->present(list.isLoading() && rows.isEmpty(), rows.isEmpty() ? list.error() : std::nullopt, rows.isEmpty());
    pager_->follow(list);

    // Read once for this drawing, so the action cells and the tap on a row follow the same answer.
    const bool manage = mayManage();
    TableSetup<FinanceTransaction> setup;
    setup.rows = rows;
    // Turns a function that reads a text from a row into one that makes a cell of it. The reader
    // is captured by value because the column's function is used after this lambda has returned.
    const auto text = [](auto read) {
        return [read](const FinanceTransaction &row) { return TableCell::of(read(row)); };
    };
    setup.columns = {
        {i18n::tr("fin.tx.date"), text([](const FinanceTransaction &r) { return finance::dateOnly(r.transactionDate); }), false, 96},
        {i18n::tr("fin.tx.type"), [](const FinanceTransaction &r) {
             // The status has no column of its own: a pending transaction shows a second, amber
             // pill beside its type, other statuses show nothing more.
             TableCell cell = TableCell::ofPill(txTypePill(r.typeOrDefault()));
             if (r.status == u"pending")
                 cell.nextPill = PillInfo{i18n::tr("fin.tx.status.pending"), palette::amber, true};
             return cell;
         }},
        {i18n::tr("fin.tx.category"), text([](const FinanceTransaction &r) { return orDash(r.categoryName); })},
        {i18n::tr("fin.tx.account"), text(&accountText)},
        {i18n::tr("fin.tx.counterparty"), text([](const FinanceTransaction &r) { return orDash(r.counterparty); })},
        {i18n::tr("fin.tx.amount"), [](const FinanceTransaction &r) {
             TableCell cell = TableCell::of(signedAmount(r));
             cell.bold = true;
             cell.color = txTypeColor(r.typeOrDefault());
             return cell;
         }, true},
        {QString(), [this, manage](const FinanceTransaction &r) {
             // Without the right the column stays, with empty cells, so the set of columns is the
             // same for all users.
             if (!manage)
                 return TableCell::of(QString());
             // The row is captured by value, since the reference is good only during this call
             // while the menu is built later. Inside the class the name rowMenu means the member
             // below, not the function of finance_ui.
             return TableCell::ofActions({CellAction::more([this, r] { return rowMenu(r); })});
         }, false, 52},
    };
    // A row is told from the others of its day by whom it was with and its amount.
    setup.rowName = [](const FinanceTransaction &r) -> QString {
        return finance::dateOnly(r.transactionDate) + QStringLiteral(", ") + orDash(r.counterparty) + QStringLiteral(", ")
               + signedAmount(r);
    };
    setup.cardBuilder = &transactionCard;
    // Without the right no handler is set, so a tap cannot open the edit form.
    if (manage)
        setup.onRowTap = [this](const FinanceTransaction &row) { utils::detached(txForm(row), "transaction form"); };
    table_->configure(std::move(setup));
}

// Builds the menu without showing it; it is a child of the page. The edit action holds a copy of
// the row and the delete action just its id, so a list reloaded while the menu is open does not
// change what they act on.
QMenu *FinanceTransactionsScreen::rowMenu(const FinanceTransaction &row)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("txRowMenu"));
    QAction *edit = menu->addAction(i18n::tr("common.edit"));
    edit->setObjectName(QStringLiteral("txEdit"));
    connect(edit, &QAction::triggered, this, [this, row] { utils::detached(txForm(row), "transaction form"); });
    QAction *remove = menu->addAction(i18n::tr("common.delete"));
    remove->setObjectName(QStringLiteral("txDelete"));
    connect(remove, &QAction::triggered, this, [this, id = row.id] { utils::detached(deleteTransaction(id), "transaction delete"); });
    return menu;
}

// An empty `row` comes from the add button and means a new transaction; a tap or the menu's edit
// passes the row to change.
QCoro::Task<> FinanceTransactionsScreen::txForm(std::optional<FinanceTransaction> row)
{
    // A save the server takes reloads the list and the totals (the area's), however the sheet closes.
    const TxFormSheet::Lookups lookups{area_->accounts(), area_->categories(), area_->templates()};
    co_await finance_ui::openTransactionForm(this, area_, std::move(row), lookups);
}

QCoro::Task<> FinanceTransactionsScreen::deleteTransaction(qint64 id)
{
    // Asked only while the page (and so its area) is there.
    const app_dialog::Delete remove = [area = area_, id] { return area->deleteTransaction(id); };
    // The delete is handed over as a function rather than called, so the dialog decides whether
    // and when it runs.
    co_await app_dialog::confirmedDelete(this, i18n::tr("fin.tx.deleteConfirm"), remove);
}

QCoro::Task<> FinanceTransactionsScreen::openCategories()
{
    QPointer self(this);
    // The namespace has to be written out: the plain name would find this member function first.
    co_await finance_ui::openCategories(this);
    if (!self)
        co_return;
    // New or deleted categories reach the filter, the form and the rows.
    area_->loadLookups();
    area_->reloadList();
}

QCoro::Task<> FinanceTransactionsScreen::exportCsv()
{
    QPointer self(this);
    // A failed download is not looked at here; it is passed on inside `file`, and saveExport tells
    // the user about it.
    Fetched<RawDownload> file = co_await area_->exportCsv();
    if (self)
        co_await finance_ui::saveExport(this, std::move(file));
}

QCoro::Task<> FinanceTransactionsScreen::importFile()
{
    // Two waits follow, for the file dialog and for the server, and the page can go during either,
    // so the guard is tested after each before `this` or the area is used.
    QPointer self(this);
    const QString title = i18n::tr("fin.tx.import");
    const QString filter = i18n::tr("fin.tx.import") + QStringLiteral(" (*.csv *.xls *.xlsx)");
    const QString path = co_await file_dialogs::askOpenPath(this, title, filter);
    // Nothing chosen, or a file with nothing in it: nothing happens.
    if (!self || path.isEmpty() || QFileInfo(path).size() == 0)
        co_return;
    const Fetched<ImportResult> result = co_await area_->importFile(path);
    if (!self)
        co_return;
    app_dialog::AlertOptions options;
    // A failure ends the import here, before the result's value is read.
    if (result.failure) {
        options.type = ConfirmType::error;
        co_await app_dialog::showAppAlert(this, *result.failure, options);
        co_return;
    }
    const finance::ImportSummary summary = finance::importSummary(result.value);
    options.title = title;
    // An import that went through can still carry a warning; the summary decides that, and the
    // alert changes its type while title and text are set the same way.
    options.type = summary.warning ? ConfirmType::warning : ConfirmType::info;
    co_await app_dialog::showAppAlert(this, summary.text, options);
}

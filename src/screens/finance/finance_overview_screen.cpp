/*
 * Builds the finance overview page: total cards, account tiles, a monthly chart, an expense ring
 * and a list of upcoming payments, all inside one scroll area. The constructor lays out empty
 * slots that stay for the life of the page, and the present functions fill them. Each change of
 * the area runs present(), which updates the loading or error state and redraws the content only
 * when the area's generation differs from the one last shown. Most sections are then rebuilt,
 * while existing chart views are kept and given new data so that they can animate. Two small
 * widgets rearrange tiles and charts as the width changes.
 */
#include "screens/finance/finance_overview_screen.h"

#include "areas/finance/finance_kit.h"
#include "areas/finance/finance_overview_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/finance/money_account_sheet.h"
#include "screens/finance/finance_ui.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"
#include "ui/rounded_box.h"
#include "utils/detached.h"
#include "utils/money.h"
#include "widgets/app_dialog.h"
#include "widgets/charts/chart_views.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

using namespace finance_ui;

namespace {

// The minimum height of the notes that stand in for a chart without data, which keeps the page
// from collapsing there.
constexpr int kChartHeight = 220;
constexpr std::chrono::milliseconds kChartMove{150};
const QColor kIncomeColor = QColor::fromRgb(0x22C55E);
const QColor kExpenseColor = QColor::fromRgb(0xEF4444);
// Marks a month's net result that is not negative, and the upcoming taxes.
const QColor kAmber = QColor::fromRgb(0xF59E0B);

// Takes an amount in minor units. Used for the overview totals, categories and chart values, for
// which no currency is read here; accounts and upcoming payments use their own.
QString amd(qint64 minor) { return money::shown(minor, QStringLiteral("AMD")); }

QString accountIcon(const std::optional<QString> &type)
{
    // An absent type compares unequal to every text, so it falls through to the wallet icon just
    // like an unknown one.
    if (type == u"cash")
        return QStringLiteral("payments");
    if (type == u"bank")
        return QStringLiteral("account_balance");
    if (type == u"card")
        return QStringLiteral("credit_card");
    return QStringLiteral("account_balance_wallet");
}

// The colours of categories without their own, by position.
QColor categoryColor(int index)
{
    // Both tables have ten entries and are indexed by the same position, so a category keeps its
    // place in the list of colours in either theme.
    static const QRgb dark[] = {0x60A5FA, 0xF87171, 0x34D399, 0xFBBF24, 0xA78BFA, 0xF472B6, 0x22D3EE, 0x94A3B8, 0xFB923C, 0x4ADE80};
    static const QRgb light[] = {0x2563EB, 0xDC2626, 0x059669, 0xD97706, 0x7C3AED, 0xDB2777, 0x0891B2, 0x64748B, 0xEA580C, 0x16A34A};
    // Positions wrap around after ten: the category at index 12 gets the same colour as the one at
    // index 2.
    return QColor::fromRgb((T::isDark ? dark : light)[index % 10]);
}

// Account tiles in columns of at least 250 px (one to four), 108 px high, 10 px apart.
class AccountGrid final : public QWidget
{
public:
    // Takes over the tiles and starts with one column; the first resize brings the real width and
    // with it the final arrangement.
    explicit AccountGrid(QList<QWidget *> tiles, QWidget *parent = nullptr) : QWidget(parent), tiles_(std::move(tiles))
    {
        setObjectName(QStringLiteral("financeAccountGrid"));
        grid_ = new QGridLayout(this);
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setSpacing(10);
        // Makes the grid the owner of the tiles, so they are destroyed with it when the accounts
        // section is rebuilt.
        for (QWidget *tile : std::as_const(tiles_))
            tile->setParent(this);
        place(1);
    }

    // Whole division, then limited to 1 to 4: 240 px gives 0 and so 1 column, 760 px gives 3, and
    // 1500 px gives 6 and so 4.
    static int columnsFor(int width) { return qBound(1, width / 250, 4); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place(columnsFor(width()));
    }

private:
    void place(int columns)
    {
        // Resize events come in quick succession, and the tiles need to move only when the number
        // of columns changes.
        if (columns == columns_)
            return;
        columns_ = columns;
        // Removing a widget from the layout does not delete it; the tiles stay children of the
        // grid and are added again below.
        for (QWidget *tile : std::as_const(tiles_))
            grid_->removeWidget(tile);
        // A grid layout does not forget columns it once had. Going from 4 columns to 2 without
        // this reset would leave columns 2 and 3 empty but still claiming their share of the
        // width.
        for (int c = 0; c < grid_->columnCount(); ++c)
            grid_->setColumnStretch(c, 0);
        // Fills row by row: with 3 columns the tile at index 5 goes to row 1, column 2.
        for (qsizetype i = 0; i < tiles_.size(); ++i)
            grid_->addWidget(tiles_.at(i), int(i) / columns, int(i) % columns);
        // Equal stretch shares the width evenly, also when the last row or the only row is not
        // full.
        for (int c = 0; c < columns; ++c)
            grid_->setColumnStretch(c, 1);
    }

    QList<QWidget *> tiles_;
    QGridLayout *grid_;
    // Zero means nothing is placed yet, so the constructor's place(1) does not return early.
    int columns_ = 0;
};

// The two chart cards: side by side (3 to 2) from 860 px, else one above the other.
class ChartsRow final : public QWidget
{
public:
    // Hands its layout back through the reference, because the screen adds the two cards itself.
    // Until the first resize they are stacked.
    explicit ChartsRow(QBoxLayout *&layout, QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("financeCharts"));
        layout_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(12);
        layout = layout_;
    }

    // The layout's own direction serves as the state, so there is no separate flag that could get
    // out of step with it.
    bool isSideBySide() const { return layout_->direction() == QBoxLayout::LeftToRight; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const bool side = width() >= FinanceOverviewScreen::kChartsSideBySide;
        // Acts only when the width crosses the limit; other resizes leave the layout alone.
        if (side == isSideBySide())
            return;
        layout_->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // The indexes are the order in which the screen adds the cards: monthly first, categories
        // second. Stacked cards get no stretch, since the 3 to 2 ratio is meant for widths and not
        // for heights.
        layout_->setStretch(0, side ? 3 : 0);
        layout_->setStretch(1, side ? 2 : 0);
    }

private:
    QBoxLayout *layout_;
};

// Gives the box a column that the present functions clear and refill, while the box itself keeps
// its place on the page.
QVBoxLayout *slotIn(QWidget *box)
{
    auto *slot = ui::bareColumn(box, 8);
    return slot;
}

// One row shape for recurring payments, taxes and salaries. The colour goes to the amount only;
// icon and subtitle stay muted.
QWidget *upcomingRow(const QString &icon, const QString &title, const QString &subtitle, const QString &amount, const QColor &color)
{
    QFrame *row = ui::roundedBox(QStringLiteral("financeUpcomingRow"), T::field, T::border, 10);
    auto *line = ui::paddedRow(row, {12, 8, 12, 8}, 10);
    line->addWidget(iconLabel(icon, T::muted, 18));
    auto *texts = ui::columnIn(line, 2, 1);
    ElidedLabel *heading = elidedLine(title, 13, T::text, QFont::DemiBold);
    heading->setObjectName(QStringLiteral("financeUpcomingTitle"));
    texts->addWidget(heading);
    QLabel *under = mutedLabel(subtitle, 11.5);
    under->setObjectName(QStringLiteral("financeUpcomingSubtitle"));
    texts->addWidget(under);
    QLabel *value = plainLabel(amount, 13.5, QFont::Bold);
    value->setObjectName(QStringLiteral("financeUpcomingAmount"));
    value->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(color)));
    line->addWidget(value);
    return row;
}

charts::SeriesChart monthlyChart(const FinanceOverview &overview)
{
    charts::SeriesChart chart;
    charts::ChartSeries income{i18n::tr("fin.income"), kIncomeColor, {}};
    charts::ChartSeries expense{i18n::tr("fin.expense"), kExpenseColor, {}};
    // Label, income and expense are appended in the same pass, so one index means the same month
    // in all three lists.
    for (const MonthFigures &month : overview.monthly) {
        chart.labels.append(month.label);
        income.values.append(money::toDouble(month.income));
        expense.values.append(money::toDouble(month.expense));
    }
    chart.series = {income, expense};
    chart.labelInterval = charts::labelInterval(int(chart.labels.size()));
    return chart;
}

// Keeps the slices in the order of the category list. presentCharts() relies on that when it looks
// up legend colours by index.
charts::PieChartData categoryPie(const FinanceOverview &overview)
{
    charts::PieChartData pie;
    qint64 sum = 0;
    for (qsizetype i = 0; i < overview.expenseByCategory.size(); ++i) {
        const CategorySpend &spend = overview.expenseByCategory.at(i);
        // A category's own colour wins if it can be parsed. Otherwise its position in the whole
        // list decides, counting also the categories that have a colour.
        const QColor color = entity_list::parseHexColor(spend.color).value_or(categoryColor(int(i)));
        pie.slices.append({spend.category.value_or(i18n::kDash), money::toDouble(spend.total), color});
        // Added up in whole minor units and converted once at the end, so rounding errors of
        // floating-point numbers do not pile up.
        sum = money::add(sum, spend.total);
    }
    pie.total = money::toDouble(sum);
    return pie;
}

} // namespace

// Builds the fixed frame of the page with empty slots, then connects to the area and loads. All
// slots and the status view must exist before present() is called.
FinanceOverviewScreen::FinanceOverviewScreen(QWidget *parent) : QWidget(parent), area_(new FinanceOverviewArea(this))
{
    setObjectName(QStringLiteral("financeOverview"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // id selector in the sheet below keeps the colour from spreading to the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#financeOverview { background: %1; }").arg(theme::css(T::bg)));
    page_ = new QWidget;
    page_->setObjectName(QStringLiteral("financeOverviewPage"));
    auto *column = ui::paddedColumn(page_, {20, 16, 20, 20}, 14);
    column->addWidget(buildHeader());
    auto *stats = new QWidget;
    statsSlot_ = slotIn(stats);
    column->addWidget(stats);
    auto *accounts = new QWidget;
    accountsSlot_ = slotIn(accounts);
    column->addWidget(accounts);

    // The constructor of the row sets chartsLayout_, so it has to run before the cards are added
    // through that pointer.
    charts_ = new ChartsRow(chartsLayout_);
    auto *barBox = new QWidget;
    barSlot_ = slotIn(barBox);
    auto *donutBox = new QWidget;
    donutSlot_ = slotIn(donutBox);
    // Must be added before the categories card, because ChartsRow gives its stretch by index. Top
    // alignment keeps the shorter card at its own height when they stand side by side.
    chartsLayout_->addWidget(sectionCard(QStringLiteral("financeMonthlyCard"), i18n::tr("fin.chartMonthly"), barBox), 0, Qt::AlignTop);
    chartsLayout_->addWidget(sectionCard(QStringLiteral("financeCategoriesCard"), i18n::tr("fin.chartCategories"), donutBox), 0,
                             Qt::AlignTop);
    column->addWidget(charts_);

    auto *upcoming = new QWidget;
    upcomingSlot_ = slotIn(upcoming);
    column->addWidget(upcoming);
    // Takes up the spare height on a tall window, so the sections stay together at the top.
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("financeOverviewScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the page follow the width of the viewport. Without it the account grid and the charts
    // row would not be resized and could not rearrange themselves.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(page_);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which switches the automatic background fill on for the
    // widget it is given; the page's own colour would then be covered.
    page_->setAutoFillBackground(false);

    body_ = new StatusView(QStringLiteral("financeOverview"), scroll, [this] { area_->reload(); });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(body_);

    // Connected before reload(), so that no change it reports is missed, while the direct call to
    // present() draws the state before loading.
    connect(area_, &FinanceOverviewArea::changed, this, &FinanceOverviewScreen::present);
    present();
    area_->reload();
}

// The right to manage is read once here, so the add button does not appear or vanish later. The
// account tiles ask again each time they are rebuilt.
QWidget *FinanceOverviewScreen::buildHeader()
{
    QToolButton *refresh = ui::iconButton(QStringLiteral("financeRefresh"), QStringLiteral("refresh"), i18n::tr("common.refresh"));
    connect(refresh, &QToolButton::clicked, area_, &FinanceOverviewArea::reload);
    QList<QWidget *> buttons{refresh};
    if (mayManage()) {
        QPushButton *add = ui::labelButton(QStringLiteral("financeAddAccount"), i18n::tr("fin.addAccount"),
                                           QStringLiteral("add"), ui::ButtonFill::filled);
        connect(add, &QPushButton::clicked, this, [this] { utils::detached(accountForm(std::nullopt), "account form"); });
        buttons << add;
    }
    return titleRow(QStringLiteral("finance"), i18n::tr("fin.title"), i18n::tr("fin.subtitle"), buttons);
}

// Runs on every change of the area, including those that bring no new figures, such as the start
// of a load or a failure.
void FinanceOverviewScreen::present()
{
    const std::optional<FinanceOverview> &overview = area_->overview();
    // With an overview on screen a reload or a failure keeps it there.
    body_->present(area_->isLoading() && !overview, overview ? std::nullopt : area_->error());
    // The same generation means the widgets already show this overview. Skipping it avoids
    // rebuilding tiles, and closing their open menus, for a mere change of loading state.
    if (overview && area_->generation() != shownGeneration_) {
        shownGeneration_ = area_->generation();
        presentContent(*overview);
    }
}

void FinanceOverviewScreen::presentContent(const FinanceOverview &overview)
{
    ui::clearLayout(statsSlot_);
    // A net result of exactly zero counts as fine and is amber; only a negative one turns red.
    const QColor netColor = overview.monthNet >= 0 ? kAmber : kExpenseColor;
    auto *stats = new StatCardsRow({{i18n::tr("fin.balanceTotal"), amd(overview.balanceTotal), QStringLiteral("account_balance_wallet"), T::accent},
                                    {i18n::tr("fin.monthIncome"), amd(overview.monthIncome), QStringLiteral("arrow_downward"), kIncomeColor},
                                    {i18n::tr("fin.monthExpense"), amd(overview.monthExpense), QStringLiteral("arrow_upward"), kExpenseColor},
                                    {i18n::tr("fin.monthNet"), amd(overview.monthNet), QStringLiteral("balance"), netColor}});
    stats->setObjectName(QStringLiteral("financeStats"));
    statsSlot_->addWidget(stats);

    // The tiles are made anew with each overview, so the menus in them hold the accounts as last
    // loaded.
    ui::clearLayout(accountsSlot_);
    accountsSlot_->addWidget(accountsCard(overview));
    presentCharts(overview);
    ui::clearLayout(upcomingSlot_);
    upcomingSlot_->addWidget(upcomingCard(overview));
}

// An empty list gives a card of the same name and title with a note in it, so the section does not
// disappear from the page.
QWidget *FinanceOverviewScreen::accountsCard(const FinanceOverview &overview)
{
    if (overview.accounts.isEmpty())
        return sectionCard(QStringLiteral("financeAccounts"), i18n::tr("fin.accounts"),
                           StatusView::emptyNote(QStringLiteral("financeNoAccounts"), i18n::tr("fin.noAccounts"),
                                                 {.centred = true, .minHeight = 60}));
    QList<QWidget *> tiles;
    for (const MoneyAccount &account : overview.accounts)
        tiles.append(accountTile(account));
    return sectionCard(QStringLiteral("financeAccounts"), i18n::tr("fin.accounts"), new AccountGrid(tiles));
}

QWidget *FinanceOverviewScreen::accountTile(const MoneyAccount &account)
{
    QFrame *tile = ui::roundedBox(QStringLiteral("accountTile"), T::field, T::border, 12);
    // A fixed height keeps the tiles of a grid row equal, whether or not they carry a menu button.
    tile->setFixedHeight(108);
    auto *column = ui::paddedColumn(tile, {14, 10, 8, 12}, 2);
    auto *head = ui::rowIn(column, 8);
    head->addWidget(iconLabel(accountIcon(account.accountType), T::accent, 18));
    ElidedLabel *name = elidedLine(account.name.value_or(QString()), 13.5, T::text, QFont::DemiBold);
    name->setObjectName(QStringLiteral("accountTileName"));
    head->addWidget(name, 1);
    if (mayManage()) {
        // The tile owns the menu, because a tool button does not take ownership of a menu set on
        // it. Both go when the tile is rebuilt.
        auto *menu = new QMenu(tile);
        menu->setObjectName(QStringLiteral("accountMenu"));
        QAction *edit = menu->addAction(i18n::tr("common.edit"));
        edit->setObjectName(QStringLiteral("accountEdit"));
        // The account is copied into the handler, since the overview it belongs to may be replaced
        // before the entry is chosen.
        connect(edit, &QAction::triggered, this, [this, account] { utils::detached(accountForm(account), "account form"); });
        QAction *remove = menu->addAction(i18n::tr("common.delete"));
        remove->setObjectName(QStringLiteral("accountDelete"));
        connect(remove, &QAction::triggered, this, [this, id = account.id] { utils::detached(deleteAccount(id), "account delete"); });
        QToolButton *more = ui::iconButton(QStringLiteral("accountMore"), QStringLiteral("more_vert"),
                                           i18n::tr("common.actions") + QStringLiteral(": ") + account.name.value_or(QString()),
                                           &T::muted, 18);
        // Opens the menu at the press itself; the button has no action of its own.
        more->setPopupMode(QToolButton::InstantPopup);
        more->setMenu(menu);
        head->addWidget(more);
    } else {
        // Stands in for the missing button: the right padding of 8 plus these 6 makes 14, the same
        // as on the left.
        head->addSpacing(6);
    }
    // The translation key is put together from the type: "bank" gives "fin.type.bank", and an
    // absent type gives "fin.type.other".
    QLabel *type = mutedLabel(i18n::tr(QStringLiteral("fin.type.") + account.accountType.value_or(QStringLiteral("other"))), 11.5);
    type->setObjectName(QStringLiteral("accountTileType"));
    column->addWidget(type);
    column->addStretch(1);
    QLabel *balance = plainLabel(money::shown(account.balance, account.currencyOrDefault()), 16, QFont::Bold);
    balance->setObjectName(QStringLiteral("accountTileBalance"));
    // Only a balance below zero is red; zero keeps the normal text colour.
    balance->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(account.balance < 0 ? kExpenseColor : T::text)));
    column->addWidget(balance);
    return tile;
}

// The two view pointers also record what the slots hold: null means a note or nothing, anything
// else a live chart. They must therefore be reset whenever their slot is cleared.
void FinanceOverviewScreen::presentCharts(const FinanceOverview &overview)
{
    if (overview.monthly.isEmpty()) {
        ui::clearLayout(barSlot_);
        // The chart leaves with the cleared slot, so the pointer is dropped at once; otherwise the
        // next overview with data would go to a view that is no longer there.
        bars_ = nullptr;
        barSlot_->addWidget(StatusView::emptyNote(QStringLiteral("financeMonthlyNone"), i18n::tr("fin.noData"),
                                                  {.centred = true, .minHeight = kChartHeight}));
    } else if (bars_) {
        // Keeps the view and passes new data, which lets it move from the old bars to the new. The
        // legend of two fixed entries needs no change.
        bars_->setChart(monthlyChart(overview));
    } else {
        // Removes the note that an earlier overview without monthly figures may have left.
        ui::clearLayout(barSlot_);
        charts::ChartOptions options;
        options.axisText = &finance::compactNum;
        // The chart works with floating-point values, so a value is turned back into minor units
        // before it is formatted as money.
        options.valueText = [](double value) { return amd(money::minorUnits(value)); };
        options.barWidth = 8;
        options.animation = kChartMove;
        bars_ = new SeriesChartView(monthlyChart(overview), SeriesChartView::Kind::bars, options);
        bars_->setObjectName(QStringLiteral("financeMonthlyChart"));
        bars_->setAccessibleName(i18n::tr("fin.chartMonthly"));
        barSlot_->addWidget(bars_);
        barSlot_->addWidget(chartLegend({{i18n::tr("fin.income"), kIncomeColor}, {i18n::tr("fin.expense"), kExpenseColor}}, 5));
    }

    // The legend follows the shares, so it is made anew; the ring moves.
    if (overview.expenseByCategory.isEmpty()) {
        // Handled last in the function, because it returns early and the code below counts on at
        // least one category.
        ui::clearLayout(donutSlot_);
        donut_ = nullptr;
        donutSlot_->addWidget(StatusView::emptyNote(QStringLiteral("financeCategoriesNone"), i18n::tr("fin.noData"),
                                                    {.centred = true, .minHeight = kChartHeight}));
        return;
    }
    const charts::PieChartData pie = categoryPie(overview);
    qint64 sum = 0;
    for (const CategorySpend &spend : overview.expenseByCategory)
        sum = money::add(sum, spend.total);
    QList<std::pair<QString, QColor>> entries;
    for (qsizetype i = 0; i < overview.expenseByCategory.size(); ++i) {
        const CategorySpend &spend = overview.expenseByCategory.at(i);
        QString text = spend.category.value_or(i18n::kDash) + QStringLiteral(" · ") + amd(spend.total);
        // Without a positive total there is no meaningful share, so the percentage is left out.
        // With a sum of 10000, a category of 2500 is passed on as 2500 of 10000, a quarter.
        if (sum > 0)
            text += QStringLiteral(" (") + QString::number(finance::sharePercent(spend.total, sum)) + QStringLiteral("%)");
        // The colour is taken from the slice rather than worked out again, so legend and ring
        // cannot differ.
        entries.append({text, pie.slices.at(i).color});
    }
    // The ring is always added first and the legend second, so item 1 is the old legend. Deleting
    // its widget also takes it out of the layout, and the new one added below is again at index 1.
    if (donut_) {
        donut_->setPie(pie);
        if (QLayoutItem *legend = donutSlot_->itemAt(1))
            delete legend->widget();
    } else {
        ui::clearLayout(donutSlot_);
        donut_ = new PieChartView(pie, true, kChartMove);
        donut_->setObjectName(QStringLiteral("financeCategoriesChart"));
        donut_->setAccessibleName(i18n::tr("fin.chartCategories"));
        donutSlot_->addWidget(donut_);
    }
    QWidget *legend = chartLegend(entries, 5);
    legend->setObjectName(QStringLiteral("financeCategoriesLegend"));
    donutSlot_->addWidget(legend);
}

// Puts recurring payments, taxes and salaries into one column, in that order and without sorting
// across the groups.
QWidget *FinanceOverviewScreen::upcomingCard(const FinanceOverview &overview)
{
    auto *rows = new QWidget;
    auto *column = ui::bareColumn(rows, 8);
    // Only the kind "income" is green; any other kind counts as an expense. A missing currency is
    // shown as AMD, here as in the other two groups.
    for (const UpcomingRecurring &r : overview.upcomingRecurring)
        column->addWidget(upcomingRow(QStringLiteral("repeat"), r.name, finance::everyMonthDayText(r.dayOfMonth),
                                      money::shown(r.amount, r.currency.value_or(QStringLiteral("AMD"))),
                                      r.kind == u"income" ? kIncomeColor : kExpenseColor));
    for (const UpcomingTax &t : overview.upcomingTaxes) {
        // Keeps the first 10 characters, the length of a yyyy-MM-dd date, so a time behind it is
        // not shown. A tax without a due date gets a text that says so.
        const QString due = t.dueDate ? i18n::trv(QStringLiteral("fin.dueWithDate"), {{QStringLiteral("date"), t.dueDate->left(10)}})
                                      : i18n::tr("fin.taxes.noDueDate");
        column->addWidget(upcomingRow(QStringLiteral("account_balance"), finance::taxName(t.taxType, t.period), due,
                                      money::shown(t.amount, t.currency.value_or(QStringLiteral("AMD"))), kAmber));
    }
    for (const UpcomingSalary &s : overview.upcomingSalaries)
        column->addWidget(upcomingRow(QStringLiteral("badge"), s.employeeName,
                                      i18n::trv(QStringLiteral("fin.sal.periodWithValue"), {{QStringLiteral("period"), s.period}}),
                                      money::shown(s.netAmount, s.currency.value_or(QStringLiteral("AMD"))), kExpenseColor));
    // Counting the layout covers all three lists at once. The box has no parent yet at this point,
    // so it must be deleted by hand before the note takes its place.
    if (column->count() == 0) {
        delete rows;
        return sectionCard(QStringLiteral("financeUpcoming"), i18n::tr("fin.upcoming"),
                           StatusView::emptyNote(QStringLiteral("financeNoUpcoming"), i18n::tr("fin.noUpcoming"),
                                                 {.centred = true, .minHeight = 60}));
    }
    return sectionCard(QStringLiteral("financeUpcoming"), i18n::tr("fin.upcoming"), rows);
}

// No account means a new one, as the header button asks for. The argument is taken by value
// because the coroutine outlives the click that started it.
QCoro::Task<> FinanceOverviewScreen::accountForm(std::optional<MoneyAccount> account)
{
    // A save the server takes reloads the overview (the area's), however the sheet closes.
    co_await finance_ui::openAccountForm(this, area_, std::move(account));
}

QCoro::Task<> FinanceOverviewScreen::deleteAccount(qint64 id)
{
    // Asked only while the page (and so its area) is there.
    const app_dialog::Delete remove = [area = area_, id] { return area->deleteAccount(id); };
    // The callback stays alive in this coroutine until the dialog is done. It holds the area and
    // the id, not the tile, which a reload may replace while the dialog is open.
    co_await app_dialog::confirmedDelete(this, i18n::tr("fin.deleteAccountConfirm"), remove);
}

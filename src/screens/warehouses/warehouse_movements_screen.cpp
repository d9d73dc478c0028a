/*
 * Lists stock movements read-only, as a table with a card form, filtered by warehouse, kind and a
 * range of days. Any filter change ends in filtersChanged(), which hands all four values to the
 * MovementsArea together; the area's changed signal then leads to present(), which rebuilds the
 * table setup. DayButton holds one optional day: setDay() updates it silently, and changed is
 * emitted only after the user picks or clears a day.
 */
#include "screens/warehouses/warehouse_movements_screen.h"

#include "areas/warehouses/stock_areas.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/warehouses/warehouse_screens.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/date_time_pickers.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/icon_button.h"
#include "ui/plain_tooltip.h"
#include "utils/detached.h"
#include "widgets/entity_list.h"
#include "widgets/paging_bar.h"
#include "widgets/responsive_table.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace warehouse_screens;

namespace {

// Includes the two transfer kinds, which the stock adjustment form does not offer, so transfers
// can be filtered for here. The order is the order in the filter's list.
const QStringList kKinds{QStringLiteral("receive"),      QStringLiteral("issue"),  QStringLiteral("adjustment"),
                         QStringLiteral("transfer_in"),  QStringLiteral("transfer_out"), QStringLiteral("return"),
                         QStringLiteral("damage")};

// Gives an empty string when there is no time; the table turns that into a dash, the card passes
// it on as an empty part.
QString shownTime(const StockMovement &row) { return row.performedAt ? i18n::fmtShortDateTime(*row.performedAt) : QString(); }

// Going from 10 to 7 reads "10 → 7".
QString beforeAfter(const StockMovement &row)
{
    return QString::number(row.before) + QStringLiteral(" → ") + QString::number(row.after);
}

// A movement kind as words ("transfer_in" reads "transfer in"): the codes are
// shown as themselves, but a stored code is never put on screen as is.
QString kindText(const QString &code) { return i18n::codeLabel(QStringLiteral("wh.mv."), code); }

QString dashIfEmpty(const QString &text) { return text.isEmpty() ? i18n::kDash : text; }

// Only for display: 5 March 2024 reads "2024-03-05" whatever the interface language. The filter
// passes the date itself, not this text.
QString dayKey(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

namespace warehouse_movements {

// A delta of -5 gives "-5" in red with an upward arrow, since QString::number() writes the minus
// itself. A delta of 5 gives "+5" in green with a downward arrow, its plus added by hand. Zero
// takes the second path and reads "+0".
Sign signOf(qint64 delta)
{
    if (delta < 0)
        return {QString::number(delta), palette::red, QStringLiteral("arrow_upward")};
    return {u'+' + QString::number(delta), palette::green, QStringLiteral("arrow_downward")};
}

} // namespace warehouse_movements

// The parameter has been moved from by the time the body runs, so the code below uses caption_.
DayButton::DayButton(const char *name, QString caption, QWidget *parent) : QWidget(parent), caption_(std::move(caption))
{
    setObjectName(QString::fromLatin1(name));
    auto *row = ui::bareRow(this, 2);
    button_ = new QPushButton;
    button_->setObjectName(QStringLiteral("dayButton"));
    button_->setProperty("variant", QStringLiteral("outlined"));
    button_->setIcon(icons::icon(QStringLiteral("calendar_today"), &T::accent));
    button_->setIconSize(QSize(15, 15));
    connect(button_, &QPushButton::clicked, this, [this] { utils::detached(pick(), "day filter"); });
    row->addWidget(button_);
    const QString clearText = i18n::tr("common.clearDate");
    clear_ = ui::iconButton(QStringLiteral("dayClear"), QStringLiteral("close"), clearText, ui::IconTone::muted, 15);
    // Two of them stand side by side: the name says which day it clears.
    clear_->setAccessibleName(clearText + QStringLiteral(": ") + caption_);
    // setDay() does not announce anything, so the signal is emitted here for the screen to filter
    // again.
    connect(clear_, &QToolButton::clicked, this, [this] {
        setDay(std::nullopt);
        Q_EMIT changed();
    });
    row->addWidget(clear_);
    // Must come last: it writes to both buttons. It also gives the main button its first text and
    // hides the clear button.
    setDay(std::nullopt);
}

// The one place that keeps the day, the texts and the clear button in step. The visible text drops
// the caption once a day is set, so the accessible name keeps it in front of the date.
void DayButton::setDay(std::optional<QDate> day)
{
    day_ = day;
    button_->setText(day_ ? dayKey(*day_) : caption_);
    button_->setAccessibleName(day_ ? QString(caption_ + QStringLiteral(": ") + dayKey(*day_)) : caption_);
    clear_->setVisible(day_.has_value());
}

QCoro::Task<> DayButton::pick()
{
    // The button can be deleted while the picker is open, so `this` may be used after the wait
    // only if the guard still holds.
    QPointer self(this);
    // The picker opens on the day already set, or on today.
    const QDate initial = day_.value_or(QDate::currentDate());
    const std::optional<QDate> picked =
        co_await pickers::showDatePicker(this, initial, QDate(2000, 1, 1), QDate(2100, 1, 1));
    // A picker closed without a choice leaves the current day alone and emits nothing, so the list
    // is not asked for again.
    if (!self || !picked)
        co_return;
    // The day is stored before the signal, because filtersChanged() reads it back through day().
    // Picking the same day again also emits.
    setDay(picked);
    Q_EMIT changed();
}

// The empty list in the build call means no page buttons, as nothing is recorded here.
// buildFilters() runs as an argument of that call, so the filter widgets exist before the area
// starts.
WarehouseMovementsScreen::WarehouseMovementsScreen(QWidget *parent) : QWidget(parent), area_(new MovementsArea(this))
{
    setObjectName(QStringLiteral("warehouseMovementsScreen"));
    page_ = ListPage::build(this, QStringLiteral("movements"), i18n::tr("nav.warehouse.movements"), {}, buildFilters(),
                            [this] { area_->reload(); });
    connect(page_.pager, &PagingBar::pageWanted, area_, &MovementsArea::loadPage);
    // Connected ahead of start() so that no early change is lost; the direct present() call draws
    // the state before loading.
    connect(area_, &MovementsArea::changed, this, &WarehouseMovementsScreen::present);
    present();
    area_->start();
}

// The setup is built anew on each change. Rows carry no actions, so the closures need nothing from
// the screen.
void WarehouseMovementsScreen::present()
{
    page_.follow(area_->list());
    // Wraps a string reader as a cell builder; the reader is held by value because the table keeps
    // using it after this call.
    const auto text = [](auto read) {
        return [read](const StockMovement &row) { return TableCell::of(read(row)); };
    };
    TableSetup<StockMovement> setup;
    setup.rows = area_->rows();
    // Two headings differ from the fields under them: the notes column shows the movement's
    // reference, and the available column shows the stock before and after.
    setup.columns = {
        {i18n::tr("wh.product"), text([](const StockMovement &r) { return r.product.text(); })},
        {i18n::tr("wh.movementType"), text([](const StockMovement &r) { return dashIfEmpty(kindText(r.kind)); })},
        {i18n::tr("wh.warehouse"), text([](const StockMovement &r) { return dashIfEmpty(r.warehouseName); })},
        {i18n::tr("wh.notes"), text([](const StockMovement &r) { return dashIfEmpty(r.reference); })},
        {i18n::tr("common.date"), text([](const StockMovement &r) { return dashIfEmpty(shownTime(r)); })},
        {i18n::tr("m2.performer"), text([](const StockMovement &r) { return dashIfEmpty(r.performerName); })},
        {i18n::tr("wh.quantity"), [](const StockMovement &r) {
             const warehouse_movements::Sign sign = warehouse_movements::signOf(r.delta);
             TableCell cell = TableCell::of(sign.text);
             cell.bold = true;
             cell.color = sign.color;
             return cell;
         }, true},
        {i18n::tr("wh.available"), text(beforeAfter), true},
    };
    // Uses signOf() like the quantity column, so figure, colour and icon agree with the table.
    // Missing texts stay empty here instead of becoming dashes.
    setup.cardBuilder = [](const StockMovement &row) {
        const warehouse_movements::Sign sign = warehouse_movements::signOf(row.delta);
        const QString subtitle =
            joinParts({kindText(row.kind), row.warehouseName, row.reference, shownTime(row), row.performerName});
        auto *figures = new QWidget;
        auto *stack = ui::bareColumn(figures);
        QLabel *quantity = plainLabel(sign.text, 14, QFont::Bold);
        quantity->setObjectName(QStringLiteral("movementQuantity"));
        quantity->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(sign.color)));
        stack->addWidget(quantity, 0, Qt::AlignRight);
        stack->addWidget(mutedLabel(beforeAfter(row), 11), 0, Qt::AlignRight);
        return rowCard(sign.icon, sign.color, row.product.text(), subtitle, figures);
    };
    page_.table->configure(std::move(setup));
}

QWidget *WarehouseMovementsScreen::buildFilters()
{
    auto *filters = new QWidget;
    filters->setObjectName(QStringLiteral("movementFilters"));
    auto *row = ui::bareRow(filters, 10);
    warehouse_ = new WarehouseFilter("movementWarehouse");
    connect(warehouse_, &WarehouseFilter::changed, this, &WarehouseMovementsScreen::filtersChanged);
    row->addWidget(warehouse_, 1);
    kind_ = new QComboBox;
    kind_->setObjectName(QStringLiteral("movementKind"));
    // This entry has no data, so filtersChanged() reads an empty kind from it, while the others
    // carry their code beside the shown words.
    kind_->addItem(i18n::tr("common.all"));
    for (const QString &kind : kKinds)
        kind_->addItem(kindText(kind), kind);
    // activated fires on a user's choice, not when code changes the index, so filling the box
    // above triggers no filtering.
    connect(kind_, &QComboBox::activated, this, &WarehouseMovementsScreen::filtersChanged);
    row->addWidget(ui::labeled(i18n::tr("wh.movementType"), kind_, nullptr, ui::Density::compact), 1);
    from_ = new DayButton("movementFrom", i18n::tr("wh.dateFrom"));
    to_ = new DayButton("movementTo", i18n::tr("wh.dateTo"));
    for (DayButton *day : {from_, to_}) {
        connect(day, &DayButton::changed, this, &WarehouseMovementsScreen::filtersChanged);
        row->addWidget(day, 0, Qt::AlignBottom);
    }
    return filters;
}

// Reads all the widgets afresh instead of tracking which one changed, so the area gets a
// consistent set. A cleared day is passed as no value.
void WarehouseMovementsScreen::filtersChanged()
{
    area_->setFilters(warehouse_->chosen(), kind_->currentData().toString(), from_->day(), to_->day());
}

/*
 * Shows the stock rows of a StockItemsArea as a table with a card form, and builds the two forms
 * that write back through that area. Filter widgets only push their values into the area; its
 * changed signal then leads to present(), which rebuilds the table setup from the area's current
 * rows. Row edits and the page button start coroutines that open a form route. Each form gives its
 * WarehouseForm base a closure that reads the fields through input() when it runs, while
 * readyToSave() holds the checks that input() relies on.
 */
#include "screens/warehouses/warehouse_items_screen.h"

#include "areas/warehouses/stock_areas.h"
#include "areas/warehouses/warehouse_requests.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/code_choice.h"
#include "ui/chips.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/entity_list.h"
#include "widgets/list_frame.h"
#include "widgets/paging_bar.h"
#include "widgets/responsive_table.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace warehouse_screens;

namespace {

// The kinds a user can record by hand. The code itself is the item data that
// AdjustmentForm::input() reads back, so changing a string here changes what is recorded, not just
// a label. The movements page filters by a longer list that also has the two transfer kinds.
const QStringList kMovementKinds{QStringLiteral("receive"), QStringLiteral("issue"), QStringLiteral("adjustment"),
                                 QStringLiteral("return"), QStringLiteral("damage")};

// Shared by the table cell and the card figure, so both mark a low item the same way.
QColor quantityColor(const StockItem &item) { return item.isLow() ? palette::amber : palette::green; }

// A quantity of 12 reads "12 ×".
QString quantityShown(const StockItem &item) { return QString::number(item.quantity) + QStringLiteral(" ×"); }

// The input hint only suggests a keyboard to the platform and does not restrict what can be typed
// or pasted, which is why the readyToSave() methods parse the text before a save.
QLineEdit *numberInput(const char *name, const QString &text)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return edit;
}

QPlainTextEdit *notesInput(const char *name, const QString &text)
{
    auto *edit = new QPlainTextEdit(text);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedHeight(60);
    // Without this, Tab would insert a tab character into the notes and keyboard users could not
    // move on to the next field.
    edit->setTabChangesFocus(true);
    return edit;
}

QWidget *fieldColumn(const QList<QWidget *> &fields)
{
    auto *box = new QWidget;
    auto *column = ui::bareColumn(box, 12);
    for (QWidget *field : fields)
        column->addWidget(field);
    return box;
}

// A number text that is blank (none) or a number; false when it is neither.
bool blankOrNumber(const QLineEdit *edit)
{
    // Trimming applies to the blank test alone; parseDecimal() gets the text as typed. Two spaces
    // therefore pass as blank.
    return edit->text().trimmed().isEmpty() || parseDecimal(edit->text()).has_value();
}

// Opens a form route and waits for it to close. The builder is taken by value so that it lives in
// the coroutine frame, and is then moved into the route. Both callers here ignore the result.
QCoro::Task<bool> openForm(QWidget *context, responsive::ContentBuilder build)
{
    responsive::FormRouteOptions options;
    options.fitHeight = true;
    options.maxWidth = 480;
    const std::optional<bool> saved = co_await responsive::openFormRoute<bool>(context, std::move(build), options);
    // A route that closes without a result counts as not saved.
    co_return saved.value_or(false);
}

} // namespace

// The order matters. The button must exist before ListPage::build() receives it, and
// buildFilters() runs as an argument of that call, so the filter pointers are set once it returns.
// The area is a child of this widget and is deleted with it.
WarehouseItemsScreen::WarehouseItemsScreen(QWidget *parent) : QWidget(parent), area_(new StockItemsArea(this))
{
    setObjectName(QStringLiteral("warehouseItemsScreen"));
    adjust_ = pageButton("adjustStock", i18n::tr("act.adjustStock"), QStringLiteral("tune"));
    // A slot cannot await, so the coroutine is handed to utils::detached() with a label naming the
    // task.
    connect(adjust_, &QPushButton::clicked, this, [this] { utils::detached(adjustStock(), "stock adjustment"); });
    page_ = ListPage::build(this, QStringLiteral("items"), i18n::tr("nav.warehouse.items"), {adjust_}, buildFilters(),
                            [this] { area_->reload(); });
    page_.table->setObjectName(QStringLiteral("warehouseItemsList"));
    connect(page_.pager, &PagingBar::pageWanted, area_, &StockItemsArea::loadPage);

    // Connected before start(), so a change announced while the area starts is not missed.
    connect(area_, &StockItemsArea::changed, this, &WarehouseItemsScreen::present);
    // There may be no AppState instance; the permission is then read just once, by the direct call
    // below.
    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, &WarehouseItemsScreen::updatePermissions);
    updatePermissions();
    // Draws the state the area has before loading, so the page is not left unconfigured until the
    // first signal.
    present();
    area_->start();
}

WarehouseItemsScreen::~WarehouseItemsScreen() = default;

// Runs at construction and on each change of the area. It builds a fresh setup rather than
// patching the old one, so the closures below must own what they use after this call returns: they
// capture by value, apart from the pointer to the screen.
void WarehouseItemsScreen::present()
{
    page_.follow(area_->list());
    // Read once per call and captured as a plain bool, so the table and the cards of one setup
    // agree on whether editing is offered.
    const bool manage = AppState::userCan(QStringLiteral("warehouse_items.manage"));
    const auto edit = [this](const StockItem &row) {
        // The action keeps its own copy of the row, so a click edits the item as it was drawn even
        // if the area has since replaced its rows.
        return CellAction{QStringLiteral("edit"), T::muted, i18n::tr("wh.editReorder"),
                          [this, row] { utils::detached(editReorder(row), "reorder settings"); }};
    };
    // Turns a function that reads a string from a row into a function that makes a cell. The
    // reader is copied into the inner lambda because the setup outlives this call.
    const auto text = [](auto read) {
        return [read](const StockItem &row) { return TableCell::of(read(row)); };
    };
    // The same idea for plain integer fields, chosen by member pointer:
    // number(&StockItem::reserved) shows "3" for a row whose reserved is 3.
    const auto number = [](qint64 StockItem::*field) {
        return [field](const StockItem &row) { return TableCell::of(QString::number(row.*field)); };
    };
    TableSetup<StockItem> setup;
    setup.rows = area_->rows();
    setup.columns = {
        {i18n::tr("wh.product"), text([](const StockItem &r) { return r.product.text(); })},
        {i18n::tr("wh.code"), text([](const StockItem &r) { return orDash(r.sku); })},
        {i18n::tr("wh.warehouse"), text([](const StockItem &r) { return orDash(r.warehouseName); })},
        {i18n::tr("wh.binLocation"), text([](const StockItem &r) { return orDash(r.binLocation); })},
        {i18n::tr("wh.quantity"), [](const StockItem &r) {
             TableCell cell = TableCell::of(quantityShown(r));
             cell.bold = true;
             cell.color = quantityColor(r);
             return cell;
         }, true},
        {i18n::tr("wh.reserved"), number(&StockItem::reserved), true},
        {i18n::tr("wh.available"), number(&StockItem::available), true},
        {i18n::tr("wh.reorderLevel"), [](const StockItem &r) {
             // A missing level shows a dash, while a level of 0 is a real value and shows "0".
             return TableCell::of(r.reorderLevel ? QString::number(*r.reorderLevel) : i18n::kDash);
         }, true},
        {i18n::tr("common.actions"), [edit, manage](const StockItem &r) {
             // The column stays in place without the right to manage; only its cells are empty.
             if (!manage)
                 return TableCell::of(QString());
             return TableCell::ofActions({edit(r)});
         }},
    };
    setup.cardBuilder = [this, manage](const StockItem &row) {
        const QString bin = row.binLocation.value_or(QString());
        // Missing values go in as empty strings instead of the dashes used in the table. The
        // reserved figure is given only above zero: 3 adds its label and "3", 0 adds an empty
        // part.
        const QString subtitle = joinParts(
            {row.sku.value_or(QString()), row.warehouseName.value_or(QString()),
             row.reserved > 0 ? QString(i18n::tr("wh.reserved") + u' ' + QString::number(row.reserved)) : QString(),
             bin.isEmpty() ? QString() : QString(i18n::tr("wh.binLocation") + u' ' + bin)});
        auto *end = new QWidget;
        auto *endRow = new QHBoxLayout(end);
        endRow->setContentsMargins(0, 0, 0, 0);
        auto *figures = ui::columnIn(endRow);
        QLabel *quantity = plainLabel(quantityShown(row), 14, QFont::Bold);
        quantity->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(quantityColor(row))));
        figures->addWidget(quantity, 0, Qt::AlignRight);
        figures->addWidget(mutedLabel(i18n::tr("wh.available") + u' ' + QString::number(row.available), 11), 0,
                           Qt::AlignRight);
        if (manage) {
            QToolButton *button =
                ui::iconButton(QStringLiteral("itemEdit"), QStringLiteral("edit"), i18n::tr("wh.editReorder"), ui::IconTone::muted);
            // The edit button looks alike on each card, so its name carries the row. The product
            // alone would not do, since it can be stocked in several warehouses.
            ui::nameForRow(button, joinParts({row.product.text(), row.warehouseName.value_or(QString())}));
            connect(button, &QToolButton::clicked, this, [this, row] { utils::detached(editReorder(row), "reorder settings"); });
            endRow->addWidget(button);
        }
        // The icon turns amber for a low item like the figure, but is muted otherwise, not green.
        return rowCard(QStringLiteral("inventory_2"), row.isLow() ? palette::amber : T::muted, row.product.text(), subtitle, end);
    };
    page_.table->configure(std::move(setup));
}

// Called while the constructor is still building the page, so it may use area_ but not page_.
QWidget *WarehouseItemsScreen::buildFilters()
{
    auto *filters = new QWidget;
    filters->setObjectName(QStringLiteral("itemFilters"));
    auto *row = ui::bareRow(filters, 10);
    search_ = list_frame::searchField([this](const QString &text) { area_->setSearch(text); });
    row->addWidget(search_, 2, Qt::AlignBottom);
    warehouse_ = new WarehouseFilter("itemWarehouse");
    // The chosen warehouse is read from the widget when the signal arrives.
    connect(warehouse_, &WarehouseFilter::changed, this, [this] { area_->setWarehouse(warehouse_->chosen()); });
    row->addWidget(warehouse_, 1);
    low_ = new Chip(i18n::tr("stock.low_stock"), true);
    low_->setObjectName(QStringLiteral("itemLowStock"));
    low_->setCheckable(true);
    low_->setAccessibleName(i18n::tr("stock.low_stock"));
    // The chip's checked state goes straight to the area as the low stock flag.
    connect(low_, &Chip::toggled, area_, &StockItemsArea::setLowStock);
    row->addWidget(low_, 0, Qt::AlignBottom);
    return filters;
}

// Recording movements is a different right from managing items, so this button can be hidden while
// row editing is offered, and the other way round.
void WarehouseItemsScreen::updatePermissions()
{
    adjust_->setVisible(AppState::userCan(QStringLiteral("warehouse_movements.create")));
}

// The item is taken by value because the coroutine suspends while the form is open, and the
// closure that started it may be gone by then, once the table is configured anew.
QCoro::Task<> WarehouseItemsScreen::editReorder(StockItem item)
{
    // A local copy of the pointer lets the builder capture the area without capturing the screen.
    StockItemsArea *area = area_;
    const responsive::ContentBuilder build = [area, item](QWidget *host) -> QWidget * { return new ReorderForm(area, item, host); };
    co_await openForm(this, build);
}

QCoro::Task<> WarehouseItemsScreen::adjustStock()
{
    // The screen can be deleted during either request. The guard is tested after each wait, before
    // any member or `this` is used again.
    QPointer self(this);
    // The filter's own warehouse list is reused when it has entries; only an empty one costs a
    // request.
    QList<PickOption> warehouses = warehouse_->warehouses();
    if (warehouses.isEmpty()) {
        warehouses = co_await warehouse_requests::warehouses();
        if (!self)
            co_return;
    }
    const QList<PickOption> products = co_await warehouse_requests::products();
    if (!self)
        co_return;
    // A movement needs both a warehouse and a product, so with either list empty the form is not
    // opened and a message is shown instead.
    if (warehouses.isEmpty() || products.isEmpty()) {
        SnackBar::enqueue(this, i18n::tr("common.noData"));
        co_return;
    }
    StockItemsArea *area = area_;
    const responsive::ContentBuilder build = [area, warehouses, products](QWidget *host) -> QWidget * {
        return new AdjustmentForm(area, warehouses, products, host);
    };
    co_await openForm(this, build);
}

// ---- The reorder settings ---------------------------------------------------

ReorderForm::ReorderForm(StockItemsArea *area, const StockItem &item, QWidget *parent)
    : WarehouseForm("reorderForm", [this, area, id = item.id] { return area->saveReorder(id, input()); }, true, parent)
{
    // The base class received its save closure before these pointers were set, so that closure
    // must not run until this body is done. It keeps only the item's id and calls input() at save
    // time, which picks up the latest edits.
    level_ = numberInput("reorderLevel", item.reorderLevelText);
    quantity_ = numberInput("reorderQuantity", item.reorderQuantityText);
    bin_ = new QLineEdit(item.binLocation.value_or(QString()));
    bin_->setObjectName(QStringLiteral("reorderBin"));
    cost_ = numberInput("reorderCost", item.costPriceText);
    notes_ = notesInput("reorderNotes", item.notes);
    QWidget *fields = fieldColumn({ui::labeled(i18n::tr("wh.reorderLevel"), level_),
                                   ui::labeled(i18n::tr("wh.reorderQty"), quantity_),
                                   ui::labeled(i18n::tr("wh.binLocation"), bin_),
                                   ui::labeled(i18n::tr("wh.costPrice"), cost_),
                                   ui::labeled(i18n::tr("wh.notes"), notes_)});
    setForm(i18n::tr("wh.editReorder"), fields, level_);
}

// Checks the three number fields in form order and stops at the first bad one. Blank is allowed
// and means no value; the bin and the notes are free text.
bool ReorderForm::readyToSave()
{
    for (QLineEdit *edit : {level_, quantity_, cost_}) {
        if (!blankOrNumber(edit))
            return faultAt(edit, i18n::tr("validate.number"));
    }
    return true;
}

// A field that does not parse becomes an empty optional. After readyToSave() has passed, that can
// only be a blank one, so "no level" stays distinct from a level of 0.
ReorderInput ReorderForm::input() const
{
    return ReorderInput{
        .level = parseDecimal(level_->text()),
        .quantity = parseDecimal(quantity_->text()),
        .binLocation = bin_->text(),
        .costPrice = parseDecimal(cost_->text()),
        .notes = notes_->toPlainText(),
    };
}

// ---- The stock movement -----------------------------------------------------

AdjustmentForm::AdjustmentForm(StockItemsArea *area, const QList<PickOption> &warehouses, const QList<PickOption> &products,
                               QWidget *parent)
    : WarehouseForm("adjustmentForm", [this, area] { return area->recordMovement(input()); }, false, parent)
{
    // As in ReorderForm, the save closure reads these fields later through input(), so they must
    // all be set here.
    warehouse_ = idChoice("adjustWarehouse", i18n::tr("wh.warehouse"), warehouses, std::nullopt, std::nullopt);
    product_ = idChoice("adjustProduct", i18n::tr("wh.product"), products, std::nullopt, std::nullopt);
    kind_ = ui::codeChoice(QStringLiteral("adjustKind"), i18n::tr("wh.movementType"), kMovementKinds, QStringLiteral("receive"),
                       QStringLiteral("wh.mv."));
    // Starting at "1" lets an untouched quantity pass the number check; the cost starts blank,
    // meaning none.
    quantity_ = numberInput("adjustQuantity", QStringLiteral("1"));
    cost_ = numberInput("adjustCost", QString());
    notes_ = notesInput("adjustNotes", QString());
    QWidget *fields = fieldColumn({ui::labeled(i18n::tr("wh.warehouse"), warehouse_),
                                   ui::labeled(i18n::tr("wh.product"), product_),
                                   form::sideBySide({ui::labeled(i18n::tr("wh.movementType"), kind_),
                                                     ui::labeled(i18n::tr("wh.quantity"), quantity_)}),
                                   ui::labeled(i18n::tr("wh.costPrice"), cost_),
                                   ui::labeled(i18n::tr("wh.notes"), notes_)});
    setForm(i18n::tr("act.adjustStock"), fields, warehouse_);
}

// Unlike the reorder fields, the quantity may not be blank, so it is parsed directly. The cost is
// optional and uses the looser check.
bool AdjustmentForm::readyToSave()
{
    if (!parseDecimal(quantity_->text()))
        return faultAt(quantity_, i18n::tr("validate.number"));
    if (!blankOrNumber(cost_))
        return faultAt(cost_, i18n::tr("validate.number"));
    return true;
}

// The fallback quantity of 1.0 is not reached once readyToSave() has passed, because that demands
// a number. With nothing chosen, an id goes out as 0.
MovementInput AdjustmentForm::input() const
{
    return MovementInput{
        .warehouseId = chosenId(warehouse_).value_or(0),
        .productId = chosenId(product_).value_or(0),
        .kind = kind_->currentData().toString(),
        .quantity = parseDecimal(quantity_->text()).value_or(1.0),
        .costPrice = parseDecimal(cost_->text()),
        .notes = notes_->toPlainText(),
    };
}

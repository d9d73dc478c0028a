/*
 * Shows the stock transfers with their filters, opens one in a dialog and creates new ones. The
 * screen's TransfersArea holds the rows: filter changes and page requests go to it, and its
 * changed signal leads back to present(), which configures the table anew. The dialogs hand their
 * result back through the route: TransferDetail returns a step that open() passes to the area, and
 * TransferLineDialog returns a product and quantity that TransferForm adds to its lines. The
 * coroutines check that their widget still exists after waiting, before they use it.
 */
#include "screens/warehouses/warehouse_transfers_screen.h"

#include "areas/warehouses/stock_areas.h"
#include "areas/warehouses/warehouse_requests.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/dialog_shell.h"
#include "widgets/entity_list.h"
#include "widgets/paging_bar.h"
#include "widgets/responsive_table.h"
#include "widgets/form/field_problems.h"
#include "widgets/pill.h"

#include <QButtonGroup>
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

// The position plus one is the chip's id in buildFilters, and the text is both the filter value
// and the end of the "rec." label key. A new status therefore also needs a translation.
const QStringList kStatuses{QStringLiteral("draft"), QStringLiteral("in_transit"), QStringLiteral("completed"),
                            QStringLiteral("canceled")};

// A side without a name shows as "?", so route() keeps its shape: a missing source and "B" give "?
// → B".
QString sideName(const std::optional<QString> &name) { return name.value_or(QStringLiteral("?")); }

QString route(const StockTransfer &row) { return sideName(row.fromName) + QStringLiteral(" → ") + sideName(row.toName); }

// Empty when there is no date: joinParts drops that from the card, while the table column puts a
// dash in its place.
QString createdText(const StockTransfer &row) { return row.createdAt ? i18n::fmtShortDateTime(*row.createdAt) : QString(); }

QString countText(const StockTransfer &row) { return QString::number(row.itemsCount) + QStringLiteral(" ×"); }

QString timesText(double quantity) { return QString::number(qint64(quantity)) + QStringLiteral(" ×"); }

// One row of a line list: the name, then the count and what stands after it.
QWidget *lineRow(const QString &name, const QString &count, QWidget *trailing = nullptr)
{
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("transferLine"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 4, 0, 4);
    auto *title = new QLabel;
    // Set before the text so that a product name containing markup is shown literally; QLabel
    // would otherwise detect rich text by itself.
    title->setTextFormat(Qt::PlainText);
    title->setText(name);
    title->setObjectName(QStringLiteral("lineName"));
    row->addWidget(title, 1);
    QLabel *quantity = plainLabel(count, 13, QFont::DemiBold);
    quantity->setObjectName(QStringLiteral("lineQuantity"));
    row->addWidget(quantity);
    if (trailing)
        row->addWidget(trailing);
    return line;
}

} // namespace

// The first present() draws the area's state before loading begins, and start() comes last, when
// the connections and widgets it may report to are in place.
WarehouseTransfersScreen::WarehouseTransfersScreen(QWidget *parent) : QWidget(parent), area_(new TransfersArea(this))
{
    setObjectName(QStringLiteral("warehouseTransfersScreen"));
    // Must exist before ListPage::build, which takes it as one of the heading's actions.
    create_ = pageButton("transferCreate", i18n::tr("act.newTransfer"), QStringLiteral("add"));
    connect(create_, &QPushButton::clicked, this, [this] { utils::detached(create(), "new transfer"); });
    page_ = ListPage::build(this, QStringLiteral("transfers"), i18n::tr("nav.warehouse.transfers"), {create_}, buildFilters(),
                            [this] { area_->reload(); });
    // Replaces the name "transfersTable" that build() derived from the prefix.
    page_.table->setObjectName(QStringLiteral("transfersList"));
    connect(page_.pager, &PagingBar::pageWanted, area_, &TransfersArea::loadPage);
    connect(area_, &TransfersArea::changed, this, &WarehouseTransfersScreen::present);
    // There may be no AppState instance; the button's visibility is then set just once, by the
    // call below.
    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, &WarehouseTransfersScreen::updatePermissions);
    updatePermissions();
    present();
    area_->start();
}

QWidget *WarehouseTransfersScreen::buildFilters()
{
    auto *filters = new QWidget;
    auto *column = ui::bareColumn(filters, 10);
    warehouse_ = new WarehouseFilter("transferWarehouse");
    // chosen() is none for "all warehouses", which the area receives as no warehouse filter.
    connect(warehouse_, &WarehouseFilter::changed, this, [this] { area_->setWarehouse(warehouse_->chosen()); });
    column->addWidget(warehouse_);
    auto *chips = ui::rowIn(column, 8);
    statuses_ = new QButtonGroup(this);
    statuses_->setExclusive(true);
    // The id does double duty: it names the chip, as in "listChip2", and tells the click handler
    // which status was meant.
    const auto addChip = [this, chips](const QString &label, int id) {
        auto *chip = new Chip(label, false);
        chip->setObjectName(QStringLiteral("listChip%1").arg(id));
        statuses_->addButton(chip, id);
        chips->addWidget(chip);
    };
    addChip(i18n::tr("common.all"), 0);
    for (qsizetype i = 0; i < kStatuses.size(); ++i)
        addChip(i18n::tr(QString(QStringLiteral("rec.") + kStatuses.at(i))), int(i) + 1);
    chips->addStretch(1);
    // Checking a button in code does not emit idClicked, so this only marks "all" and leaves the
    // area's filter alone.
    statuses_->button(0)->setChecked(true);
    // Id 0 clears the filter; any other id is one past its place in kStatuses, so id 2 reads index
    // 1, "in_transit".
    connect(statuses_, &QButtonGroup::idClicked, this, [this](int id) {
        area_->setStatus(id == 0 ? std::nullopt : std::optional<QString>(kStatuses.at(id - 1)));
    });
    return filters;
}

// Runs once from the constructor and then on every change of the area. It builds the whole table
// setup anew, so columns, cards and tap handler always go together with the current rows.
void WarehouseTransfersScreen::present()
{
    page_.follow(area_->list());
    // Turns a function that reads a text from a transfer into one that makes a table cell, so the
    // columns below need only name their text. The status column makes a pill instead and does
    // without it.
    const auto text = [](auto read) {
        return [read](const StockTransfer &row) { return TableCell::of(read(row)); };
    };
    TableSetup<StockTransfer> setup;
    setup.rows = area_->rows();
    setup.columns = {
        {i18n::tr("wh.from"), text([](const StockTransfer &r) { return sideName(r.fromName); })},
        {i18n::tr("wh.to"), text([](const StockTransfer &r) { return sideName(r.toName); })},
        {i18n::tr("wh.notes"), text([](const StockTransfer &r) { return orDash(r.number); })},
        {i18n::tr("wh.quantity"), text(countText), true},
        {i18n::tr("common.date"), text([](const StockTransfer &r) {
             const QString at = createdText(r);
             return at.isEmpty() ? i18n::kDash : at;
         })},
        {i18n::tr("common.status"), [](const StockTransfer &r) { return TableCell::ofPill(entity_list::statusPill(r.status)); }},
    };
    // The narrow layout's counterpart of the columns: both sides become the title, and a missing
    // number or date simply drops out of the subtitle.
    setup.cardBuilder = [](const StockTransfer &row) {
        const QString subtitle = joinParts({row.number.value_or(QString()), countText(row), createdText(row)});
        return rowCard(QStringLiteral("swap_horiz"), T::muted, route(row), subtitle,
                       entity_list::makePill(entity_list::statusPill(row.status)));
    };
    setup.onRowTap = [this](const StockTransfer &row) { utils::detached(open(row), "transfer detail"); };
    page_.table->configure(std::move(setup));
}

// Affects only the button for new transfers. open() asks for the same permission again when it
// builds a detail.
void WarehouseTransfersScreen::updatePermissions()
{
    create_->setVisible(AppState::userCan(QStringLiteral("warehouse_transfers.manage")));
}

// `row` is taken by value because the coroutine outlives the tap, and a reload may replace the
// listed rows while it waits. Only its id is used; the dialog shows the freshly fetched transfer.
QCoro::Task<> WarehouseTransfersScreen::open(StockTransfer row)
{
    QPointer self(this);
    const Fetched<std::optional<StockTransfer>> fetched = co_await area_->detail(row.id);
    if (!self)
        co_return;
    if (fetched.failure) {
        SnackBar::enqueue(this, *fetched.failure);
        co_return;
    }
    // No failure and no transfer either: there is nothing to show, so it ends without a message.
    if (!fetched.value)
        co_return;
    const StockTransfer transfer = *fetched.value;
    const bool mayManage = AppState::userCan(QStringLiteral("warehouse_transfers.manage"));
    // Captures copies, so the dialog depends neither on this screen's rows nor on a later change
    // of permission.
    const responsive::ContentBuilder build = [transfer, mayManage](QWidget *host) -> QWidget * {
        return new TransferDetail(transfer, mayManage, host);
    };
    const std::optional<QString> step = co_await responsive::showAppModal<QString>(this, build);
    // `step` is none when the dialog was closed without its step button, and the transfer then
    // stays as it is.
    if (!self || !step)
        co_return;
    const std::optional<QString> failure = co_await area_->takeStep(row.id, *step);
    if (self && failure)
        SnackBar::enqueue(this, *failure);
}

// Fetches both pick lists before opening the form, one after the other, so the form never has to
// show a loading state of its own.
QCoro::Task<> WarehouseTransfersScreen::create()
{
    QPointer self(this);
    const QList<PickOption> warehouses = co_await warehouse_requests::warehouses();
    if (!self)
        co_return;
    const QList<PickOption> products = co_await warehouse_requests::products();
    if (!self)
        co_return;
    // A transfer needs two different warehouses and something to move. With one warehouse the form
    // could never pass readyToSave(), so it is not opened at all.
    if (warehouses.size() < 2 || products.isEmpty()) {
        SnackBar::enqueue(this, i18n::tr("common.noData"));
        co_return;
    }
    responsive::FormRouteOptions options;
    options.fitHeight = true;
    options.maxWidth = 440;
    TransfersArea *area = area_;
    const responsive::ContentBuilder build = [area, warehouses, products](QWidget *host) -> QWidget * {
        return new TransferForm(area, warehouses, products, host);
    };
    // The route's result is not needed: the form saves through the area it was given.
    co_await responsive::openFormRoute<bool>(this, build, options);
}

// ---- The detail -------------------------------------------------------------

TransferDetail::TransferDetail(const StockTransfer &transfer, bool mayManage, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("transferDetail"));
    const QString number = orDash(transfer.number);
    setRouteTitle(this, number);
    auto *column = ui::paddedColumn(this, {20, 18, 20, 18}, 4);
    auto *top = ui::rowIn(column);
    QLabel *title = plainLabel(number, 18, QFont::Bold);
    title->setObjectName(QStringLiteral("transferNumber"));
    top->addWidget(title);
    const QString status = transfer.status;
    top->addWidget(entity_list::makePill(entity_list::statusPill(status)));
    top->addStretch(1);
    QLabel *sides = mutedLabel(route(transfer), 13);
    sides->setObjectName(QStringLiteral("transferRoute"));
    column->addWidget(sides);
    column->addWidget(makeDivider());
    for (const TransferLine &line : transfer.lines)
        column->addWidget(lineRow(orDash(line.productName), QString::number(line.quantity) + QStringLiteral(" ×")));
    const QString notes = transfer.notes;
    if (!notes.isEmpty()) {
        column->addSpacing(10);
        QLabel *notesLabel = mutedLabel(notes, 13);
        notesLabel->setWordWrap(true);
        column->addWidget(notesLabel);
    }
    // The status decides the one step on offer: a draft can be shipped, a transfer in transit
    // received. Other statuses, or a user without the permission, get no button.
    const bool draft = status == u"draft";
    if (mayManage && (draft || status == u"in_transit")) {
        column->addSpacing(16);
        auto *step = new QPushButton(i18n::tr(draft ? "wh.ship" : "wh.receive"));
        step->setObjectName(draft ? QStringLiteral("transferShip") : QStringLiteral("transferReceive"));
        step->setIcon(icons::icon(draft ? QStringLiteral("local_shipping") : QStringLiteral("inventory"), QColor(Qt::white)));
        const QString value = draft ? QStringLiteral("ship") : QStringLiteral("receive");
        // The dialog changes nothing itself. It closes with "ship" or "receive", and open() sends
        // that to the area.
        connect(step, &QPushButton::clicked, this, [this, value] { responsive::closeRoute(this, value); });
        column->addWidget(step);
    }
}

// ---- The form ---------------------------------------------------------------

TransferForm::TransferForm(TransfersArea *area, const QList<PickOption> &warehouses, QList<PickOption> products,
                           QWidget *parent)
    : WarehouseForm("transferForm", [this, area] { return area->create(input()); }, false, parent),
      products_(std::move(products))
{
    // Preselects the first warehouse as source and the second as destination, so an untouched form
    // already names two different ones. value() yields a default option instead of failing on an
    // empty list.
    from_ = idChoice("transferFrom", i18n::tr("wh.from"), warehouses, std::nullopt, warehouses.value(0).id);
    to_ = idChoice("transferTo", i18n::tr("wh.to"), warehouses, std::nullopt,
                   warehouses.value(warehouses.size() > 1 ? 1 : 0).id);

    auto *fields = new QWidget;
    auto *column = ui::bareColumn(fields, 12);
    column->addWidget(ui::labeled(i18n::tr("wh.from"), from_));
    column->addWidget(ui::labeled(i18n::tr("wh.to"), to_));
    auto *heading = ui::rowIn(column);
    heading->addWidget(mutedLabel(i18n::tr("wh.product"), 13, QFont::DemiBold), 1);
    auto *add = new QPushButton(i18n::tr("wh.addItem"));
    add->setObjectName(QStringLiteral("transferAddItem"));
    add->setProperty("variant", QStringLiteral("text"));
    add->setIcon(icons::icon(QStringLiteral("add"), &T::accent));
    connect(add, &QPushButton::clicked, this, [this] { utils::detached(addItem(), "transfer line"); });
    lockWhileBusy(add);
    heading->addWidget(add);
    auto *lines = new QWidget;
    // Holds just the line rows, apart from the other fields, because showLines() empties this
    // layout completely each time.
    linesBox_ = ui::bareColumn(lines);
    column->addWidget(lines);
    notes_ = new QPlainTextEdit;
    notes_->setObjectName(QStringLiteral("transferNotes"));
    notes_->setFixedHeight(60);
    // Tab moves on to the next field instead of typing a tab character into the notes.
    notes_->setTabChangesFocus(true);
    column->addWidget(ui::labeled(i18n::tr("wh.notes"), notes_));
    // Comes last, since it needs the finished fields; from_ is passed as the form's first field.
    setForm(i18n::tr("act.newTransfer"), fields, from_);
}

// Waits for the line dialog, then adds its answer to lines_. Picking the same product twice gives
// two separate lines; quantities are not merged.
QCoro::Task<> TransferForm::addItem()
{
    QPointer self(this);
    const QList<PickOption> products = products_;
    const responsive::ContentBuilder build = [products](QWidget *host) -> QWidget * {
        return new TransferLineDialog(products, host);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 340;
    const std::optional<QVariant> value = co_await responsive::showAppModal<QVariant>(this, build, options);
    // Closing the dialog without a value leaves the lines unchanged.
    if (!self || !value || !value->isValid())
        co_return;
    // The order is set by TransferLineDialog::add(): the product id first, then the quantity. Both
    // places must change together.
    const QVariantList picked = value->toList();
    const qint64 id = picked.value(0).toLongLong();
    QString name;
    // The dialog returns only the id, so the label is looked up here for display. With no match
    // the name stays empty.
    for (const PickOption &product : products_) {
        if (product.id == id) {
            name = product.label;
            break;
        }
    }
    lines_.append({id, name, picked.value(1).toDouble()});
    showLines();
}

// Rebuilds all rows from lines_. Each remove button keeps the index its line had when drawn, so
// any change to lines_ must be followed by this call: after removing index 0 of three, the
// remaining two are redrawn as 0 and 1.
void TransferForm::showLines()
{
    // takeAt only detaches the item from the layout, so the row widget and the item are deleted
    // separately. It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = linesBox_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        QToolButton *remove =
            ui::iconButton(QStringLiteral("lineRemove"), QStringLiteral("close"), i18n::tr("common.delete"), ui::IconTone::muted);
        // The lines stand one under the other: the name says which one it deletes.
        remove->setAccessibleName(i18n::tr("common.delete") + QStringLiteral(": ") + lines_.at(i).productName);
        connect(remove, &QToolButton::clicked, this, [this, i] {
            lines_.removeAt(i);
            showLines();
        });
        linesBox_->addWidget(lineRow(lines_.at(i).productName, timesText(lines_.at(i).quantity), remove));
    }
}

// Requires two different warehouses and at least one line. Two drop-downs without a choice also
// compare equal and are refused.
bool TransferForm::readyToSave()
{
    if (chosenId(from_) == chosenId(to_) || lines_.isEmpty()) {
        toast(i18n::tr("common.noData"));
        return false;
    }
    return true;
}

// Collects the current state of the widgets and lines_. The product name is left out, as it serves
// only the display.
TransferInput TransferForm::input() const
{
    TransferInput input{.fromId = chosenId(from_).value_or(0), .toId = chosenId(to_).value_or(0),
                        .notes = notes_->toPlainText(), .lines = {}};
    for (const Line &line : lines_)
        input.lines.append({line.productId, line.quantity});
    return input;
}

// ---- The line dialog --------------------------------------------------------

TransferLineDialog::TransferLineDialog(const QList<PickOption> &products, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("transferLineDialog"));
    const QString title = i18n::tr("wh.addItem");
    setRouteTitle(this, title);
    auto *column = ui::paddedColumn(this, {20, 18, 20, 14}, 12);
    column->addWidget(plainLabel(title, 16, QFont::Bold));
    // With neither an empty item nor a current id, the first product is preselected.
    product_ = idChoice("lineProduct", i18n::tr("wh.product"), products, std::nullopt, std::nullopt);
    column->addWidget(ui::labeled(i18n::tr("wh.product"), product_));
    // Starts with a valid quantity, so the dialog can be confirmed at once for a single piece.
    quantity_ = new QLineEdit(QStringLiteral("1"));
    quantity_->setObjectName(QStringLiteral("lineQuantityField"));
    quantity_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(ui::labeled(i18n::tr("wh.quantity"), quantity_));
    auto *add = new QPushButton(i18n::tr("common.add"));
    add->setObjectName(QStringLiteral("lineAdd"));
    connect(add, &QPushButton::clicked, this, &TransferLineDialog::add);
    column->addLayout(dialogButtons(this, "lineCancel", add));
}

// Closes the dialog only with a number above zero. Otherwise it stays open with the problem shown
// at the field: "abc" or an empty text gets the number message, "0" or "-2" the one about positive
// quantities.
void TransferLineDialog::add()
{
    const std::optional<double> quantity = parseDecimal(quantity_->text());
    if (!quantity) {
        form::showProblem(quantity_, i18n::tr("validate.number"));
        form::focusProblem(quantity_);
        return;
    }
    if (*quantity <= 0) {
        form::showProblem(quantity_, i18n::tr("wh.quantityPositive"));
        form::focusProblem(quantity_);
        return;
    }
    // Packs id and quantity into one value for the route, in the order TransferForm::addItem()
    // reads them: product 7 with "2" closes with {7, 2.0}.
    responsive::closeRoute(this, QVariantList{QVariant::fromValue(chosenId(product_).value_or(0)), *quantity});
}

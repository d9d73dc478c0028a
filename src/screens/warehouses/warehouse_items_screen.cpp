#include "screens/warehouses/warehouse_items_screen.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/chips.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/entity_list.h"
#include "widgets/entity_list_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace models;
using namespace warehouse_screens;

namespace {

const QStringList kMovementKinds{QStringLiteral("receive"), QStringLiteral("issue"), QStringLiteral("adjustment"),
                                 QStringLiteral("return"), QStringLiteral("damage")};

QString orDash(const Json &item, const char *key) { return asString(member(item, key), entity_list::kDash); }

QColor quantityColor(const Json &item) { return warehouse_items::isLow(item) ? palette::amber : palette::green; }

QString quantityShown(const Json &item) { return QString::number(asInt(member(item, "quantity"))) + QStringLiteral(" ×"); }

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
    edit->setTabChangesFocus(true);
    return edit;
}

QWidget *fieldColumn(const QList<QWidget *> &fields)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (QWidget *field : fields)
        column->addWidget(field);
    return box;
}

// A number text that is blank (none) or a number; false when it is neither.
bool blankOrNumber(const QLineEdit *edit)
{
    return edit->text().trimmed().isEmpty() || parseDecimal(edit->text()).has_value();
}

QCoro::Task<bool> openForm(QWidget *context, responsive::ContentBuilder build)
{
    responsive::FormRouteOptions options;
    options.fitHeight = true;
    options.maxWidth = 480;
    const std::optional<bool> saved = co_await responsive::openFormRoute<bool>(context, std::move(build), options);
    co_return saved.value_or(false);
}

} // namespace

namespace warehouse_items {

bool isLow(const Json &item)
{
    const std::optional<qint64> level = asIntOrNull(member(item, "reorder_level"));
    if (level)
        return asInt(member(item, "available_quantity")) <= *level;
    return textAt(item, "stock_status") == u"low_stock";
}

} // namespace warehouse_items

WarehouseItemsScreen::WarehouseItemsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("warehouseItemsScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 12);

    adjust_ = new QPushButton(i18n::tr("act.adjustStock"));
    adjust_->setObjectName(QStringLiteral("adjustStock"));
    adjust_->setIcon(icons::icon(QStringLiteral("tune"), QColor(Qt::white)));
    connect(adjust_, &QPushButton::clicked, this, [this] { utils::detached(adjustStock(), "stock adjustment"); });

    const auto edit = [this](const Json &row) {
        return CellAction{QStringLiteral("edit"), T::muted, i18n::tr("wh.editReorder"),
                          [this, row] { utils::detached(editReorder(row), "reorder settings"); }};
    };
    const auto text = [](auto read) {
        return [read](const Json &row) { return TableCell::of(read(row)); };
    };
    const auto number = [](const char *key) {
        return [key](const Json &row) { return TableCell::of(QString::number(asInt(member(row, key)))); };
    };
    EntityListOptions options;
    options.title = i18n::tr("nav.warehouse.items");
    options.path = QStringLiteral("/warehouse/items");
    options.queryBuilder = [this] { return extraQuery(); };
    options.actions = {adjust_};
    options.header = buildFilters();
    options.columns = {
        {i18n::tr("wh.product"), text(productText)},
        {i18n::tr("wh.code"), text([](const Json &r) { return orDash(r, "product_sku"); })},
        {i18n::tr("wh.warehouse"), text([](const Json &r) { return orDash(r, "warehouse_name"); })},
        {i18n::tr("wh.binLocation"), text([](const Json &r) { return orDash(r, "bin_location"); })},
        {i18n::tr("wh.quantity"), [](const Json &r) {
             TableCell cell = TableCell::of(quantityShown(r));
             cell.bold = true;
             cell.color = quantityColor(r);
             return cell;
         }, true},
        {i18n::tr("wh.reserved"), number("reserved_quantity"), true},
        {i18n::tr("wh.available"), number("available_quantity"), true},
        {i18n::tr("wh.reorderLevel"), [](const Json &r) {
             const std::optional<qint64> level = asIntOrNull(member(r, "reorder_level"));
             return TableCell::of(level ? QString::number(*level) : entity_list::kDash);
         }, true},
        {i18n::tr("common.actions"), [edit](const Json &r) {
             if (!AppState::userCan(QStringLiteral("warehouse_items.manage")))
                 return TableCell::of(QString());
             return TableCell::ofActions({edit(r)});
         }},
    };
    options.rowBuilder = [this](const Json &row) {
        const qint64 reserved = asInt(member(row, "reserved_quantity"));
        const QString bin = textAt(row, "bin_location");
        const QString subtitle = joinParts(
            {textAt(row, "product_sku"), textAt(row, "warehouse_name"),
             reserved > 0 ? QString(i18n::tr("wh.reserved") + u' ' + QString::number(reserved)) : QString(),
             bin.isEmpty() ? QString() : QString(i18n::tr("wh.binLocation") + u' ' + bin)});
        auto *end = new QWidget;
        auto *endRow = new QHBoxLayout(end);
        endRow->setContentsMargins(0, 0, 0, 0);
        auto *figures = new QVBoxLayout;
        QLabel *quantity = plainLabel(quantityShown(row), 14, QFont::Bold);
        quantity->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(quantityColor(row))));
        figures->addWidget(quantity, 0, Qt::AlignRight);
        figures->addWidget(mutedLabel(i18n::tr("wh.available") + u' '
                                          + QString::number(asInt(member(row, "available_quantity"))), 11),
                           0, Qt::AlignRight);
        endRow->addLayout(figures);
        if (AppState::userCan(QStringLiteral("warehouse_items.manage"))) {
            auto *button = new QToolButton;
            button->setObjectName(QStringLiteral("itemEdit"));
            button->setIcon(icons::icon(QStringLiteral("edit"), &T::muted));
            button->setAccessibleName(i18n::tr("wh.editReorder"));
            button->setToolTip(ui::plainToolTip(i18n::tr("wh.editReorder")));
            button->setAutoRaise(true);
            connect(button, &QToolButton::clicked, this, [this, row] { utils::detached(editReorder(row), "reorder settings"); });
            endRow->addWidget(button);
        }
        return rowCard(QStringLiteral("inventory_2"), warehouse_items::isLow(row) ? palette::amber : T::muted,
                       productText(row), subtitle, end);
    };
    list_ = new EntityListView(std::move(options));
    list_->setObjectName(QStringLiteral("warehouseItemsList"));
    column->addWidget(list_);

    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, &WarehouseItemsScreen::updatePermissions);
    updatePermissions();
}

QWidget *WarehouseItemsScreen::buildFilters()
{
    auto *filters = new QWidget;
    filters->setObjectName(QStringLiteral("itemFilters"));
    auto *row = new QHBoxLayout(filters);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    warehouse_ = new WarehouseFilter("itemWarehouse");
    connect(warehouse_, &WarehouseFilter::changed, this, &WarehouseItemsScreen::reload);
    row->addWidget(warehouse_, 1);
    low_ = new Chip(i18n::tr("stock.low_stock"), true);
    low_->setObjectName(QStringLiteral("itemLowStock"));
    low_->setCheckable(true);
    low_->setAccessibleName(i18n::tr("stock.low_stock"));
    connect(low_, &Chip::toggled, this, [this](bool on) {
        lowStock_ = on;
        reload();
    });
    row->addWidget(low_, 0, Qt::AlignBottom);
    return filters;
}

Query WarehouseItemsScreen::extraQuery() const
{
    Query query;
    if (const std::optional<qint64> id = warehouse_->chosen())
        query.append({QStringLiteral("warehouse_id"), QString::number(*id)});
    if (lowStock_)
        query.append({QStringLiteral("low_stock"), QStringLiteral("1")});
    return query;
}

void WarehouseItemsScreen::reload() { utils::detached(list_->refresh(), "stock items"); }

void WarehouseItemsScreen::updatePermissions()
{
    adjust_->setVisible(AppState::userCan(QStringLiteral("warehouse_movements.create")));
}

QCoro::Task<> WarehouseItemsScreen::editReorder(Json item)
{
    QPointer self(this);
    const responsive::ContentBuilder build = [item](QWidget *host) -> QWidget * { return new ReorderForm(item, host); };
    const bool saved = co_await openForm(this, build);
    if (self && saved)
        reload();
}

QCoro::Task<> WarehouseItemsScreen::adjustStock()
{
    QPointer self(this);
    QList<Json> warehouses = warehouse_->warehouses();
    if (warehouses.isEmpty()) {
        warehouses = co_await loadList(QStringLiteral("/warehouse/warehouses"));
        if (!self)
            co_return;
    }
    const QList<Json> products = co_await loadProducts();
    if (!self)
        co_return;
    if (warehouses.isEmpty() || products.isEmpty()) {
        SnackBar::enqueue(this, i18n::tr("common.noData"));
        co_return;
    }
    const responsive::ContentBuilder build = [warehouses, products](QWidget *host) -> QWidget * {
        return new AdjustmentForm(warehouses, products, host);
    };
    const bool saved = co_await openForm(this, build);
    if (self && saved)
        reload();
}

// ---- The reorder settings ---------------------------------------------------

ReorderForm::ReorderForm(const Json &item, QWidget *parent)
    : WarehouseForm("reorderForm", {QStringLiteral("/warehouse/items"), asInt(member(item, "id"))}, parent)
{
    level_ = numberInput("reorderLevel", fieldText(member(item, "reorder_level")));
    quantity_ = numberInput("reorderQuantity", fieldText(member(item, "reorder_quantity")));
    bin_ = new QLineEdit(textAt(item, "bin_location"));
    bin_->setObjectName(QStringLiteral("reorderBin"));
    cost_ = numberInput("reorderCost", fieldText(member(item, "cost_price")));
    notes_ = notesInput("reorderNotes", textAt(item, "notes"));
    QWidget *fields = fieldColumn({ui::labeled(i18n::tr("wh.reorderLevel"), level_),
                                   ui::labeled(i18n::tr("wh.reorderQty"), quantity_),
                                   ui::labeled(i18n::tr("wh.binLocation"), bin_),
                                   ui::labeled(i18n::tr("wh.costPrice"), cost_),
                                   ui::labeled(i18n::tr("wh.notes"), notes_)});
    setForm(i18n::tr("wh.editReorder"), fields, level_);
}

bool ReorderForm::readyToSave()
{
    for (QLineEdit *edit : {level_, quantity_, cost_}) {
        if (!blankOrNumber(edit))
            return faultAt(edit, i18n::tr("validate.number"));
    }
    return true;
}

Json ReorderForm::body() const
{
    Json body = Json::object();
    body["reorder_level"] = orNull(parseDecimal(level_->text()));
    body["reorder_quantity"] = orNull(parseDecimal(quantity_->text()));
    body["bin_location"] = bin_->text().trimmed();
    body["cost_price"] = orNull(parseDecimal(cost_->text()));
    body["notes"] = notes_->toPlainText().trimmed();
    return body;
}

// ---- The stock movement -----------------------------------------------------

AdjustmentForm::AdjustmentForm(const QList<Json> &warehouses, const QList<Json> &products, QWidget *parent)
    : WarehouseForm("adjustmentForm", {QStringLiteral("/warehouse/movements"), std::nullopt}, parent)
{
    const auto name = [](const char *key) { return [key](const Json &row) { return textAt(row, key); }; };
    warehouse_ = idChoice("adjustWarehouse", i18n::tr("wh.warehouse"), warehouses, name("warehouse_name"), std::nullopt,
                          std::nullopt);
    product_ = idChoice("adjustProduct", i18n::tr("wh.product"), products, name("product_name"), std::nullopt, std::nullopt);
    kind_ = codeChoice("adjustKind", i18n::tr("wh.movementType"), kMovementKinds, QStringLiteral("receive"));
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

bool AdjustmentForm::readyToSave()
{
    if (!parseDecimal(quantity_->text()))
        return faultAt(quantity_, i18n::tr("validate.number"));
    if (!blankOrNumber(cost_))
        return faultAt(cost_, i18n::tr("validate.number"));
    return true;
}

Json AdjustmentForm::body() const
{
    Json body = Json::object();
    body["warehouse_id"] = chosenId(warehouse_).value_or(0);
    body["product_id"] = chosenId(product_).value_or(0);
    body["movement_type"] = kind_->currentData().toString();
    body["quantity"] = parseDecimal(quantity_->text()).value_or(1.0);
    if (const std::optional<double> cost = parseDecimal(cost_->text()))
        body["cost_price"] = *cost;
    const QString notes = notes_->toPlainText().trimmed();
    if (!notes.isEmpty())
        body["notes"] = notes;
    return body;
}

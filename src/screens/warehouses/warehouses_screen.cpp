/*
 * Shows the company's warehouses with their stock figures, and lets the user edit, delete or stock
 * them from the product catalogue. The screen holds no rows itself: the area signals a change, and
 * the table or the figures are rebuilt from it. Row actions run as detached coroutines that open a
 * dialog and check after a wait that the screen still exists. The seeding dialog loads its
 * products once, then filters them locally; selection and typed quantities are kept by product id,
 * apart from the row widgets, which are thrown away on each filter change.
 */
#include "screens/warehouses/warehouses_screen.h"

#include "areas/warehouses/warehouse_requests.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/chips.h"
#include "ui/field_icons.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/entity_list.h"
#include "widgets/paging_bar.h"
#include "widgets/responsive_table.h"
#include "widgets/pill.h"
#include "widgets/stat_cards.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace warehouse_screens;

namespace {

// Empty for a warehouse that is not the default, so each caller decides what stands in its place:
// the table shows a dash, while the card hands the empty part to joinParts.
QString defaultMark(const Warehouse &row)
{
    return row.isDefault ? QString(QStringLiteral("★ ") + i18n::tr("wh.default")) : QString();
}

// With 3 items and a total of 40 this gives "3 SKU · 40 ×".
QString quantityText(const Warehouse &row)
{
    return QString::number(row.itemsCount) + QStringLiteral(" SKU · ") + QString::number(row.totalQuantity) + QStringLiteral(" ×");
}

// Any one of the three permissions is enough for a row to get a menu; rowMenu then tests each
// entry by its own permission. An entry added there under a new permission must be added here too,
// or users who hold just that one never see the menu.
bool mayChangeWarehouses()
{
    return AppState::userCan(QStringLiteral("warehouses.edit")) || AppState::userCan(QStringLiteral("warehouses.delete"))
           || AppState::userCan(QStringLiteral("warehouse_items.manage"));
}

} // namespace

// The order matters: add_ must exist before the page that takes it as a button, and buildHeader
// already reads area_, which the initializer list has set. The signals are connected and the empty
// table is configured before the area starts, so no change it announces is missed.
WarehousesScreen::WarehousesScreen(QWidget *parent) : QWidget(parent), area_(new WarehousesArea(this))
{
    setObjectName(QStringLiteral("warehousesScreen"));
    add_ = pageButton("warehouseAdd", i18n::tr("common.add"), QStringLiteral("add"));
    connect(add_, &QPushButton::clicked, this, [this] { utils::detached(form(std::nullopt), "warehouse form"); });
    page_ = ListPage::build(this, QStringLiteral("warehouses"), i18n::tr("nav.warehouse.list"), {add_}, buildHeader(),
                            [this] { area_->reload(); });
    page_.table->setObjectName(QStringLiteral("warehouseList"));
    connect(area_, &WarehousesArea::changed, this, &WarehousesScreen::present);
    connect(area_, &WarehousesArea::figuresChanged, this, &WarehousesScreen::showStats);
    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, &WarehousesScreen::updatePermissions);
    updatePermissions();
    present();
    area_->start();
}

// Runs at construction and on each change of the area, and replaces the whole table setup. The
// setup gets its own rows, and the cell functions capture what they need by value, because they
// are called after this method has returned.
void WarehousesScreen::present()
{
    page_.follow(area_->list());
    const bool mayChange = mayChangeWarehouses();
    // Turns a function that reads a string from a warehouse into one that makes a table cell, so
    // that the text columns need only name their value.
    const auto text = [](auto read) {
        return [read](const Warehouse &row) { return TableCell::of(read(row)); };
    };
    TableSetup<Warehouse> setup;
    setup.rows = area_->rows();
    setup.columns = {
        {i18n::tr("common.name"), text([](const Warehouse &r) { return r.title(); })},
        {i18n::tr("wh.default"), text([](const Warehouse &r) {
             const QString mark = defaultMark(r);
             return mark.isEmpty() ? i18n::kDash : mark;
         })},
        {i18n::tr("wh.location"), text([](const Warehouse &r) { return orDash(r.locationName); })},
        {i18n::tr("wh.manager"), text([](const Warehouse &r) { return r.managerName.isEmpty() ? i18n::kDash : r.managerName; })},
        {i18n::tr("wh.quantity"), text([](const Warehouse &r) { return quantityText(r); }), true},
        {i18n::tr("common.actions"), [this, mayChange](const Warehouse &r) {
             // The column stays in place with an empty cell when the user may change nothing. The
             // permission is the one read when the table was set up; rowMenu asks again when the
             // menu opens.
             if (!mayChange)
                 return TableCell::of(QString());
             return TableCell::ofActions({CellAction::more([this, r] { return rowMenu(r); })});
         }},
    };
    // The card form of the same row. It shares rowMenu with the table, so both offer the same
    // actions under the same permissions.
    setup.cardBuilder = [this, mayChange](const Warehouse &row) {
        QWidget *menu = nullptr;
        if (mayChange)
            menu = menuButton(QStringLiteral("warehouseMenu"), row.title(), [this, row] { return rowMenu(row); });
        const QString subtitle =
            joinParts({defaultMark(row), row.locationName.value_or(QString()), row.managerName, quantityText(row)});
        return rowCard(QStringLiteral("warehouse"), row.isDefault ? T::accent : T::muted, row.title(), subtitle, menu);
    };
    page_.table->configure(std::move(setup));
}

QWidget *WarehousesScreen::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("warehouseStats"));
    statsBox_ = new QVBoxLayout(header);
    statsBox_->setContentsMargins(0, 0, 0, 0);
    showStats();
    return header;
}

// Rebuilds the row of cards instead of updating it. The first call comes from buildHeader, when
// stats_ is still null and the delete does nothing; later calls remove the old cards, which also
// takes them out of the layout, before the new ones are added.
void WarehousesScreen::showStats()
{
    const std::optional<WarehouseFigures> &figures = area_->figures();
    // Takes a pointer to the figure's member, so one function serves all four cards. Until the
    // area has figures each card shows an ellipsis, which keeps "not loaded" apart from a real 0.
    const auto value = [&figures](qint64 WarehouseFigures::*field) {
        return figures ? QString::number((*figures).*field) : QStringLiteral("…");
    };
    delete stats_;
    stats_ = new StatCardsRow(
        {{i18n::tr("m2.whWarehouses"), value(&WarehouseFigures::warehouses), QStringLiteral("warehouse"), T::accent},
         {i18n::tr("m2.whSkus"), value(&WarehouseFigures::distinctProducts), QStringLiteral("qr_code"), palette::violet},
         {i18n::tr("m2.whTotalQty"), value(&WarehouseFigures::totalQuantity), QStringLiteral("inventory_2"), palette::green},
         {i18n::tr("m2.whLowStock"), value(&WarehouseFigures::lowStock), QStringLiteral("warning"), palette::amber}});
    statsBox_->addWidget(stats_);
}

void WarehousesScreen::updatePermissions() { add_->setVisible(AppState::userCan(QStringLiteral("warehouses.create"))); }

QMenu *WarehousesScreen::rowMenu(const Warehouse &row)
{
    if (!mayChangeWarehouses())
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("warehouseRowMenu"));
    menu->setAccessibleName(i18n::tr("common.actions"));
    // Adds an entry only if the user holds its permission. The untranslated value becomes the
    // action's object name, so the entry can be found whatever the language. The function to run
    // is copied into the connection, since this lambda is gone by the time the entry is clicked.
    const auto item = [this, menu](const char *permission, const char *label, const char *value,
                                   std::function<QCoro::Task<>()> run) {
        if (!AppState::userCan(QString::fromLatin1(permission)))
            return;
        QAction *action = menu->addAction(i18n::tr(label));
        action->setObjectName(QString::fromLatin1(value));
        connect(action, &QAction::triggered, this, [run] { utils::detached(run(), "warehouse action"); });
    };
    item("warehouses.edit", "common.edit", "edit", [this, row] { return form(row); });
    item("warehouse_items.manage", "wh.seedProducts", "seed", [this, row] { return seed(row); });
    item("warehouses.delete", "common.delete", "delete", [this, row] { return remove(row); });
    return menu;
}

// An empty row means a new warehouse. The row is taken by value because the coroutine outlives the
// click that started it. The two pick lists are fetched one after the other before the dialog
// opens, and the screen may be destroyed during either wait, hence a check after each.
QCoro::Task<> WarehousesScreen::form(std::optional<Warehouse> row)
{
    QPointer self(this);
    const QList<PickOption> locations = co_await warehouse_requests::locations();
    if (!self)
        co_return;
    const QList<PickOption> users = co_await warehouse_requests::users();
    if (!self)
        co_return;
    responsive::FormRouteOptions options;
    options.fitHeight = true;
    options.maxWidth = 520;
    WarehousesArea *area = area_;
    const responsive::ContentBuilder build = [area, row, locations, users](QWidget *host) -> QWidget * {
        return new WarehouseFormDialog(area, row, locations, users, host);
    };
    co_await responsive::openFormRoute<bool>(this, build, options);
}

// The row is a copy held by the coroutine, so its name stays valid while the dialog is open, even
// if the area reloads its list meanwhile.
QCoro::Task<> WarehousesScreen::remove(Warehouse row)
{
    const qint64 id = row.id;
    const app_dialog::Delete remove = app_dialog::areaDelete(area_, &WarehousesArea::remove, id);
    co_await app_dialog::confirmedDelete(this, row.name, remove);
}

QCoro::Task<> WarehousesScreen::seed(Warehouse row)
{
    QPointer self(this);
    // Shared between this coroutine and the dialog's callback, so the callback has somewhere valid
    // to write however long the dialog lives. It stays empty if the dialog closes without a
    // completed seeding, and then no message is shown below.
    auto result = std::make_shared<std::optional<SeedResult>>();
    const qint64 id = row.id;
    const QString name = row.name;
    WarehousesArea *area = area_;
    const responsive::ContentBuilder build = [area, id, name, result](QWidget *host) -> QWidget * {
        return new SeedDialog(area, id, name, [result](const SeedResult &done) { *result = done; }, host);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 720;
    options.scrollsItself = true;
    co_await responsive::showAppModal<bool>(this, build, options);
    if (!self || !*result)
        co_return;
    SnackBar::enqueue(this, i18n::trv(QStringLiteral("m2.seedResult"), {{QStringLiteral("seeded"), (*result)->seeded},
                                                                        {QStringLiteral("skipped"), (*result)->skipped}}));
}

// ---- The warehouse form -----------------------------------------------------

WarehouseFormDialog::WarehouseFormDialog(WarehousesArea *area, std::optional<Warehouse> row,
                                         const QList<PickOption> &locations, const QList<PickOption> &users, QWidget *parent)
    : WarehouseForm(
          "warehouseForm",
          [this, area, id = row ? std::optional<qint64>(row->id) : std::nullopt] { return area->save(input(), id); },
          row.has_value(), parent),
      row_(std::move(row))
{
    // A new warehouse starts from a default-constructed one, so the fields below need no separate
    // case. The base class was given the id before row_ took over the row by move; the save
    // function keeps that id, or none for a new warehouse.
    const Warehouse r = row_.value_or(Warehouse{});
    locationId_ = r.locationId;
    managerId_ = r.managerUserId;

    auto *fields = new QWidget;
    auto *column = ui::bareColumn(fields, 12);

    const QString nameLabel = i18n::tr("common.name") + QStringLiteral(" *");
    name_ = new QLineEdit(r.name);
    name_->setObjectName(QStringLiteral("warehouseName"));
    column->addWidget(ui::labeled(nameLabel, name_));
    code_ = new QLineEdit(r.code);
    code_->setObjectName(QStringLiteral("warehouseCode"));
    column->addWidget(ui::labeled(i18n::tr("wh.code"), code_));

    location_ = idChoice("warehouseLocation", i18n::tr("wh.location"), locations, i18n::tr("common.none"), locationId_);
    // The activated signal comes only from the user's choice, not from filling the box in code, so
    // the touched flag means that the user operated this field. Picking the same entry again also
    // sets it.
    connect(location_, &QComboBox::activated, this, [this] {
        locationId_ = chosenId(location_);
        locationTouched_ = true;
    });
    column->addWidget(ui::labeled(i18n::tr("wh.location"), location_));
    manager_ = idChoice("warehouseManager", i18n::tr("wh.manager"), users, i18n::tr("common.none"), managerId_);
    connect(manager_, &QComboBox::activated, this, [this] {
        managerId_ = chosenId(manager_);
        managerTouched_ = true;
    });
    column->addWidget(ui::labeled(i18n::tr("wh.manager"), manager_));

    desc_ = new QPlainTextEdit(r.description);
    desc_->setObjectName(QStringLiteral("warehouseDescription"));
    desc_->setFixedHeight(64);
    column->addWidget(ui::labeled(i18n::tr("common.description"), desc_));

    isDefault_ = new QCheckBox(i18n::tr("wh.default"));
    isDefault_->setObjectName(QStringLiteral("warehouseDefault"));
    isDefault_->setChecked(r.isDefault);
    column->addWidget(isDefault_);
    isActive_ = new QCheckBox(i18n::tr("prod.active"));
    isActive_->setObjectName(QStringLiteral("warehouseActive"));
    // A new warehouse is offered as active whatever the default value of the struct; an edited one
    // keeps its own state.
    isActive_->setChecked(row_ ? r.isActive : true);
    column->addWidget(isActive_);

    setForm(i18n::tr(row_ ? "common.edit" : "act.newWarehouse"), fields, name_);
}

// A name of blanks alone counts as empty. The name is the only field required here.
bool WarehouseFormDialog::readyToSave() { return !name_->text().trimmed().isEmpty(); }

// The two cleared flags are set whenever an existing warehouse had that field operated, even if
// another entry was picked; the chosen id travels beside them. For a new warehouse they are false,
// as there is no earlier value to clear.
WarehouseInput WarehouseFormDialog::input() const
{
    return WarehouseInput{
        .name = name_->text(),
        .code = code_->text(),
        .locationId = locationId_,
        .managerUserId = managerId_,
        .locationCleared = row_ && locationTouched_,
        .managerCleared = row_ && managerTouched_,
        .description = desc_->toPlainText(),
        .isDefault = isDefault_->isChecked(),
        .isActive = isActive_->isChecked(),
    };
}

// ---- Seeding ----------------------------------------------------------------

SeedDialog::SeedDialog(WarehousesArea *area, qint64 warehouseId, QString warehouseName,
                       std::function<void(const SeedResult &)> onSeeded, QWidget *parent)
    : QWidget(parent), area_(area), warehouseId_(warehouseId), onSeeded_(std::move(onSeeded))
{
    setObjectName(QStringLiteral("seedDialog"));
    const QString title = i18n::tr("wh.seedProducts") + QStringLiteral(" — ") + warehouseName;
    setRouteTitle(this, title);
    auto *column = ui::paddedColumn(this, {20, 16, 20, 12}, 10);
    QLabel *heading = plainLabel(title, 17, QFont::Bold);
    heading->setObjectName(QStringLiteral("seedTitle"));
    column->addWidget(heading);

    // The order in which pages are added is relied on: 0 is the spinner, shown first, 1 the error
    // message and 2 the product list, which load selects by its number.
    body_ = new QStackedWidget;
    auto *spinner = new ProgressSpinner;
    body_->addWidget(spinner);
    message_ = mutedLabel(QString(), 14);
    message_->setObjectName(QStringLiteral("seedError"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    body_->addWidget(message_);

    auto *view = new QWidget;
    auto *viewColumn = new QVBoxLayout(view);
    viewColumn->setContentsMargins(0, 0, 0, 0);
    auto *filters = ui::rowIn(viewColumn);
    search_ = ui::searchField(QStringLiteral("seedSearch"));
    connect(search_, &QLineEdit::textChanged, this, &SeedDialog::showRows);
    filters->addWidget(search_, 2);
    categoryBox_ = new QComboBox;
    categoryBox_->setObjectName(QStringLiteral("seedCategory"));
    filters->addWidget(ui::labeled(i18n::tr("prod.category"), categoryBox_, nullptr, ui::Density::compact), 1);
    connect(categoryBox_, &QComboBox::activated, this, [this](int index) {
        // Entry 0 is "all", added by load, and clears the filter; so does an index below 0. Other
        // entries filter by their own text, which is the category name itself.
        category_ = index <= 0 ? std::nullopt : std::optional<QString>(categoryBox_->itemText(index));
        showRows();
    });

    auto *toggles = ui::rowIn(viewColumn);
    all_ = new QCheckBox(i18n::tr("common.selectAll"));
    all_->setObjectName(QStringLiteral("seedSelectAll"));
    connect(all_, &QCheckBox::clicked, this, &SeedDialog::toggleAll);
    toggles->addWidget(all_);
    // The flag is a reference to a member of this dialog, so capturing it by reference remains
    // valid after the constructor ends. Do not pass a local variable here.
    const auto chip = [this, toggles](const char *name, const char *label, bool &flag) {
        auto *c = new Chip(i18n::tr(label), true);
        c->setObjectName(QString::fromLatin1(name));
        c->setCheckable(true);
        c->setAccessibleName(i18n::tr(label));
        connect(c, &Chip::toggled, this, [this, &flag](bool on) {
            flag = on;
            showRows();
        });
        toggles->addWidget(c);
    };
    chip("seedHideExisting", "m2.seedHideExisting", hideExisting_);
    chip("seedHideInactive", "m2.seedHideInactive", hideInactive_);
    toggles->addStretch(1);
    count_ = mutedLabel(QString(), 13);
    count_->setObjectName(QStringLiteral("seedCount"));
    toggles->addWidget(count_);
    viewColumn->addWidget(makeDivider());

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("seedRows"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(320);
    auto *rowsHost = new QWidget;
    rows_ = ui::bareColumn(rowsHost);
    scroll->setWidget(rowsHost);
    viewColumn->addWidget(scroll, 1);
    body_->addWidget(view);
    column->addWidget(body_, 1);

    confirm_ = new BusyButton(QStringLiteral("seedConfirm"), 16);
    confirm_->setLabel(i18n::tr("common.add"));
    connect(confirm_, &QPushButton::clicked, this, [this] { utils::detached(submit(), "seed products"); });
    column->addLayout(dialogButtons(this, "seedCancel", confirm_));

    // Both calls must stay last. updateControls touches the checkbox, the counter and the button,
    // and load begins to run at once, up to its first wait, so every widget it may use has to
    // exist.
    updateControls();
    utils::detached(load(), "seedable products");
}

// Runs once. A failure replaces the list with its message; a success fills the categories before
// the first showRows. The check of self guards against the dialog being closed during the request.
QCoro::Task<> SeedDialog::load()
{
    QPointer self(this);
    if (!area_)
        co_return;
    const Fetched<QList<SeedableProduct>> fetched = co_await area_->seedable(warehouseId_);
    if (!self)
        co_return;
    loading_ = false;
    if (fetched.failure) {
        message_->setText(*fetched.failure);
        body_->setCurrentWidget(message_);
        co_return;
    }
    products_ = fetched.value;
    categoryBox_->addItem(i18n::tr("common.all"));
    categoryBox_->addItems(categories());
    body_->setCurrentIndex(2);
    showRows();
}

// Collects each category name once, leaving out products without one. The sort follows character
// codes, not the rules of the user's language.
QStringList SeedDialog::categories() const
{
    QStringList names;
    for (const SeedableProduct &p : products_) {
        const QString &name = p.categoryName;
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A product must pass every filter that is set. The search ignores case and outer blanks and looks
// in name and SKU joined by a space: for "Red Cup" with SKU "RC-1" the text is "red cup rc-1", so
// "cup" and "rc-1" both match.
QList<SeedableProduct> SeedDialog::filtered() const
{
    const QString q = search_->text().trimmed().toLower();
    QList<SeedableProduct> kept;
    for (const SeedableProduct &p : products_) {
        if (hideExisting_ && p.inWarehouse)
            continue;
        if (hideInactive_ && !p.isActive)
            continue;
        if (category_ && p.categoryName != *category_)
            continue;
        const QString haystack = (p.name.value_or(QString()) + u' ' + p.sku).toLower();
        if (!q.isEmpty() && !haystack.contains(q))
            continue;
        kept.append(p);
    }
    return kept;
}

// Rebuilds the list from the current filters. All row widgets are deleted, so nothing the user
// entered may live only in them: ticks come back from selected_ and amounts from quantities_. The
// loop also meets the closing stretch, which has no widget, and deleting null is harmless.
void SeedDialog::showRows()
{
    while (QLayoutItem *item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<SeedableProduct> shown = filtered();
    for (const SeedableProduct &p : shown) {
        if (rows_->count() > 0)
            rows_->addWidget(makeDivider());
        rows_->addWidget(row(p));
    }
    if (shown.isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("common.noData"), 13);
        none->setObjectName(QStringLiteral("seedNoRows"));
        none->setAlignment(Qt::AlignCenter);
        rows_->addWidget(none);
    }
    rows_->addStretch(1);
    updateControls();
}

// The first showing of a product stores its catalogue stock as the proposed amount; later ones
// return what is stored. If the stock is "12" and the user types "5", the row still says "5" after
// a filter has hidden it and shown it again.
QString SeedDialog::quantityText(const SeedableProduct &product)
{
    if (!quantities_.contains(product.id))
        quantities_.insert(product.id, product.stockQuantity);
    return quantities_.value(product.id);
}

QWidget *SeedDialog::row(const SeedableProduct &product)
{
    const qint64 id = product.id;
    const bool existing = product.inWarehouse;
    const bool active = product.isActive;
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("seedRow_%1").arg(id));
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(4, 6, 4, 6);
    const QString name = orDash(product.name);
    auto *check = new QCheckBox;
    check->setObjectName(QStringLiteral("seedCheck"));
    check->setAccessibleName(name);
    // Set before the signal is connected, so restoring a tick while building the row does not run
    // the handler.
    check->setChecked(selected_.contains(id));
    // A product already in the warehouse is shown but cannot be picked, and its quantity is locked
    // below. toggleAll and updateControls skip such products for the same reason.
    check->setEnabled(!existing);
    connect(check, &QCheckBox::toggled, this, [this, id](bool on) {
        if (on && !selected_.contains(id))
            selected_.append(id);
        else if (!on)
            selected_.removeAll(id);
        updateControls();
    });
    layout->addWidget(check);

    auto *texts = ui::columnIn(layout, 2, 1);
    auto *top = ui::rowIn(texts);
    QLabel *title = active && !existing ? plainLabel(name, 14) : mutedLabel(name, 14);
    title->setObjectName(QStringLiteral("seedName"));
    top->addWidget(title);
    if (!active)
        top->addWidget(new Pill(i18n::tr("products.inactive"), T::muted, true));
    if (existing)
        top->addWidget(new Pill(i18n::tr("m2.seedExisting"), palette::amber, true));
    top->addStretch(1);
    // Shows the amount held in this warehouse for a product already there, and the catalogue's
    // stock for one that is not.
    const QString current = existing ? product.warehouseQuantity : product.stockQuantity;
    QLabel *second = mutedLabel(joinParts({product.sku, product.categoryName,
                                           current.isEmpty() ? QString()
                                                             : QString(i18n::tr("m2.currentQty") + QStringLiteral(": ") + current)}),
                                12);
    second->setObjectName(QStringLiteral("seedDetails"));
    texts->addWidget(second);

    auto *quantity = new QLineEdit(quantityText(product));
    quantity->setObjectName(QStringLiteral("seedQuantity"));
    quantity->setAccessibleName(i18n::tr("wh.quantity"));
    quantity->setPlaceholderText(i18n::tr("wh.quantity"));
    quantity->setFixedWidth(90);
    quantity->setEnabled(!existing);
    connect(quantity, &QLineEdit::textEdited, this, [this, id](const QString &text) { quantities_.insert(id, text); });
    layout->addWidget(quantity);
    return line;
}

// Acts only on products that pass the filters and are not yet in the warehouse. Selections hidden
// by a filter stay as they are, both when ticking and when clearing. The rows are then rebuilt,
// since their checkboxes do not follow selected_ by themselves.
void SeedDialog::toggleAll(bool on)
{
    for (const SeedableProduct &p : filtered()) {
        if (p.inWarehouse)
            continue;
        const qint64 id = p.id;
        if (on && !selected_.contains(id))
            selected_.append(id);
        else if (!on)
            selected_.removeAll(id);
    }
    showRows();
}

// The select-all box is ticked when at least one visible product can be picked and all such
// products are selected. With three visible, one of them already in the warehouse and the other
// two selected, it is ticked; with none to pick it is not. Setting it here does not emit clicked,
// so toggleAll is not run.
void SeedDialog::updateControls()
{
    bool any = false;
    bool every = true;
    for (const SeedableProduct &p : filtered()) {
        if (p.inWarehouse)
            continue;
        any = true;
        every = every && selected_.contains(p.id);
    }
    all_->setChecked(any && every);
    // Counts the whole selection, including products the filters hide at the moment, because those
    // are sent as well.
    count_->setText(i18n::trv(QStringLiteral("m2.seedSelected"), {{QStringLiteral("n"), selected_.size()}}));
    confirm_->setBusy(busy_);
    confirm_->setEnabled(!busy_ && !selected_.isEmpty());
}

// Follows the order of selection. A typed amount that does not parse falls back to the catalogue's
// stock, so the product is still sent; if that does not parse either, the quantity is left unset.
QList<WarehousesArea::SeedItem> SeedDialog::items() const
{
    QList<WarehousesArea::SeedItem> items;
    for (const qint64 id : selected_) {
        QString catalogue;
        for (const SeedableProduct &p : products_) {
            if (p.id == id)
                catalogue = p.stockQuantity;
        }
        std::optional<double> quantity;
        if (quantities_.contains(id))
            quantity = parseDecimal(quantities_.value(id));
        if (!quantity)
            quantity = parseDecimal(catalogue);
        items.append({id, quantity});
    }
    return items;
}

QCoro::Task<> SeedDialog::submit()
{
    // Gathered before the question is asked, so the number the user confirms is the number of
    // items sent.
    const QList<WarehousesArea::SeedItem> chosen = items();
    if (chosen.isEmpty() || busy_ || !area_)
        co_return;
    QPointer self(this);
    const app_dialog::ConfirmOptions ask{.title = i18n::tr("wh.seedProducts")};
    const QString question = i18n::trv(QStringLiteral("m2.seedConfirm"), {{QStringLiteral("n"), qint64(chosen.size())}});
    const bool confirmed = co_await app_dialog::showAppConfirm(this, question, i18n::tr("common.confirm"), ask);
    // The dialog or the area may have gone while the question was open, so both are tested again
    // before the request.
    if (!self || !confirmed || !area_)
        co_return;
    busy_ = true;
    updateControls();
    const Fetched<SeedResult> done = co_await area_->seed(warehouseId_, chosen);
    if (!self)
        co_return;
    if (done.failure) {
        // The dialog stays open with its selection and amounts, so the user can try again.
        busy_ = false;
        updateControls();
        SnackBar::enqueue(this, *done.failure);
        co_return;
    }
    // The callback must run before the route closes: closing resumes the screen's seed coroutine,
    // which reads the result the callback stored. busy_ is left true, which keeps the button
    // disabled until the dialog is gone.
    onSeeded_(done.value);
    responsive::closeRoute(this, true);
}

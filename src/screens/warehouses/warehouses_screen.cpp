#include "screens/warehouses/warehouses_screen.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/busy_button.h"
#include "ui/chips.h"
#include "ui/field_icons.h"
#include "ui/icons.h"
#include "ui/menu_position.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/entity_list.h"
#include "widgets/entity_list_view.h"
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

using namespace models;
using namespace warehouse_screens;

namespace {

const QString kWarehousesPath = QStringLiteral("/warehouse/warehouses");

QString warehouseTitle(const Json &row)
{
    const QString code = textAt(row, "warehouse_code");
    return textAt(row, "warehouse_name") + (code.isEmpty() ? QString() : QStringLiteral(" (") + code + u')');
}

QString defaultMark(const Json &row)
{
    return asBool(member(row, "is_default")) ? QString(QStringLiteral("★ ") + i18n::tr("wh.default")) : QString();
}

QString quantityText(const Json &row)
{
    return QString::number(asInt(member(row, "items_count"))) + QStringLiteral(" SKU · ")
           + QString::number(asInt(member(row, "total_quantity"))) + QStringLiteral(" ×");
}

bool mayChangeWarehouses()
{
    return AppState::userCan(QStringLiteral("warehouses.edit")) || AppState::userCan(QStringLiteral("warehouses.delete"))
           || AppState::userCan(QStringLiteral("warehouse_items.manage"));
}

QString userLabel(const Json &user)
{
    const QString name = entity_list::fullName(user, "first_name", "last_name", QString());
    return name.isEmpty() ? textAt(user, "email") : name;
}

} // namespace

WarehousesScreen::WarehousesScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("warehousesScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 12);

    add_ = new QPushButton(i18n::tr("common.add"));
    add_->setObjectName(QStringLiteral("warehouseAdd"));
    add_->setIcon(icons::icon(QStringLiteral("add"), QColor(Qt::white)));
    connect(add_, &QPushButton::clicked, this, [this] { utils::detached(form(std::nullopt), "warehouse form"); });

    const auto openMenu = [this](const Json &row) {
        if (QMenu *menu = rowMenu(row)) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(ui::menuPosition());
        }
    };
    EntityListOptions options;
    options.title = i18n::tr("nav.warehouse.list");
    options.path = kWarehousesPath;
    options.showSearch = false;
    options.paginated = false;
    options.actions = {add_};
    options.header = buildHeader();
    const auto text = [](auto read) {
        return [read](const Json &row) { return TableCell::of(read(row)); };
    };
    options.columns = {
        {i18n::tr("common.name"), text([](const Json &r) { return warehouseTitle(r); })},
        {i18n::tr("wh.default"), text([](const Json &r) {
             const QString mark = defaultMark(r);
             return mark.isEmpty() ? entity_list::kDash : mark;
         })},
        {i18n::tr("wh.location"), text([](const Json &r) { return asString(member(r, "location_name"), entity_list::kDash); })},
        {i18n::tr("wh.manager"), text([](const Json &r) {
             return entity_list::fullName(r, "manager_first_name", "manager_last_name");
         })},
        {i18n::tr("wh.quantity"), text([](const Json &r) { return quantityText(r); }), true},
        {i18n::tr("common.actions"), [openMenu](const Json &r) {
             if (!mayChangeWarehouses())
                 return TableCell::of(QString());
             return TableCell::ofActions({{QStringLiteral("more_vert"), T::muted, i18n::tr("common.actions"),
                                           [openMenu, r] { openMenu(r); }}});
         }},
    };
    options.rowBuilder = [this](const Json &row) {
        const bool isDefault = asBool(member(row, "is_default"));
        QWidget *menu = nullptr;
        if (mayChangeWarehouses())
            menu = menuButton(QStringLiteral("warehouseMenu"), [this, row] { return rowMenu(row); });
        const QString subtitle = joinParts({defaultMark(row), textAt(row, "location_name"),
                                            entity_list::fullName(row, "manager_first_name", "manager_last_name", QString()),
                                            quantityText(row)});
        return rowCard(QStringLiteral("warehouse"), isDefault ? T::accent : T::muted, warehouseTitle(row), subtitle, menu);
    };
    list_ = new EntityListView(std::move(options));
    list_->setObjectName(QStringLiteral("warehouseList"));
    column->addWidget(list_);

    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, &WarehousesScreen::updatePermissions);
    updatePermissions();
    utils::detached(loadDashboard(), "warehouse dashboard");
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

void WarehousesScreen::showStats()
{
    const auto value = [this](const char *key) {
        return dashboard_ ? QString::number(asInt(member(*dashboard_, key))) : QStringLiteral("…");
    };
    const Json &low = dashboard_ ? member(*dashboard_, "low_stock") : member(Json(), "low_stock");
    const QString lowCount = dashboard_ ? QString::number(low.is_array() ? low.size() : 0) : QStringLiteral("…");
    delete stats_;
    stats_ = new StatCardsRow({{i18n::tr("m2.whWarehouses"), value("warehouses_count"), QStringLiteral("warehouse"), T::accent},
                               {i18n::tr("m2.whSkus"), value("distinct_products"), QStringLiteral("qr_code"), palette::violet},
                               {i18n::tr("m2.whTotalQty"), value("total_quantity"), QStringLiteral("inventory_2"), palette::green},
                               {i18n::tr("m2.whLowStock"), lowCount, QStringLiteral("warning"), palette::amber}});
    statsBox_->addWidget(stats_);
}

void WarehousesScreen::updatePermissions() { add_->setVisible(AppState::userCan(QStringLiteral("warehouses.create"))); }

QCoro::Task<> WarehousesScreen::loadDashboard()
{
    QPointer self(this);
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/warehouse/dashboard"));
        if (!self)
            co_return;
        dashboard_ = member(reply, "data").is_object() ? member(reply, "data") : Json::object();
        showStats();
    } catch (...) {
        // The figures stay as they were.
    }
}

QMenu *WarehousesScreen::rowMenu(const Json &row)
{
    if (!mayChangeWarehouses())
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("warehouseRowMenu"));
    menu->setAccessibleName(i18n::tr("common.actions"));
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

void WarehousesScreen::changed()
{
    utils::detached(list_->refresh(), "warehouse list");
    utils::detached(loadDashboard(), "warehouse dashboard");
}

QCoro::Task<> WarehousesScreen::form(std::optional<Json> row)
{
    QPointer self(this);
    const QList<Json> locations = co_await loadList(QStringLiteral("/locations"));
    if (!self)
        co_return;
    const QList<Json> users = co_await loadList(QStringLiteral("/users"));
    if (!self)
        co_return;
    responsive::FormRouteOptions options;
    options.fitHeight = true;
    options.maxWidth = 520;
    const responsive::ContentBuilder build = [row, locations, users](QWidget *host) -> QWidget * {
        return new WarehouseFormDialog(row, locations, users, host);
    };
    const std::optional<bool> saved = co_await responsive::openFormRoute<bool>(this, build, options);
    if (!self || !saved.value_or(false))
        co_return;
    changed();
}

QCoro::Task<> WarehousesScreen::remove(Json row)
{
    QPointer self(this);
    const QString path = kWarehousesPath + u'/' + QString::number(asInt(member(row, "id")));
    const bool deleted = co_await app_dialog::confirmedDelete(this, textAt(row, "warehouse_name"), path);
    if (deleted && self)
        changed();
}

QCoro::Task<> WarehousesScreen::seed(Json row)
{
    QPointer self(this);
    auto result = std::make_shared<std::optional<Json>>();
    const qint64 id = asInt(member(row, "id"));
    const QString name = textAt(row, "warehouse_name");
    const responsive::ContentBuilder build = [id, name, result](QWidget *host) -> QWidget * {
        return new SeedDialog(id, name, [result](const Json &data) { *result = data; }, host);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 720;
    options.scrollsItself = true;
    co_await responsive::showAppModal<bool>(this, build, options);
    if (!self || !*result)
        co_return;
    const Json &data = **result;
    SnackBar::enqueue(this, i18n::trv(QStringLiteral("m2.seedResult"),
                                      {{QStringLiteral("seeded"), asInt(member(data, "seeded"))},
                                       {QStringLiteral("skipped"), asInt(member(data, "skipped"))}}));
    changed();
}

// ---- The warehouse form -----------------------------------------------------

WarehouseFormDialog::WarehouseFormDialog(std::optional<Json> row, QList<Json> locations, QList<Json> users,
                                         QWidget *parent)
    : WarehouseForm("warehouseForm",
                    {kWarehousesPath, row ? std::optional<qint64>(asInt(member(*row, "id"))) : std::nullopt}, parent),
      row_(std::move(row))
{
    const Json r = row_.value_or(Json::object());
    locationId_ = asIntOrNull(member(r, "location_id"));
    managerId_ = asIntOrNull(member(r, "manager_user_id"));

    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    const QString nameLabel = i18n::tr("common.name") + QStringLiteral(" *");
    name_ = new QLineEdit(textAt(r, "warehouse_name"));
    name_->setObjectName(QStringLiteral("warehouseName"));
    column->addWidget(ui::labeled(nameLabel, name_));
    code_ = new QLineEdit(textAt(r, "warehouse_code"));
    code_->setObjectName(QStringLiteral("warehouseCode"));
    column->addWidget(ui::labeled(i18n::tr("wh.code"), code_));

    location_ = idChoice("warehouseLocation", i18n::tr("wh.location"), locations,
                         [](const Json &l) { return textAt(l, "location_name"); }, i18n::tr("common.none"), locationId_);
    connect(location_, &QComboBox::activated, this, [this] {
        locationId_ = chosenId(location_);
        locationTouched_ = true;
    });
    column->addWidget(ui::labeled(i18n::tr("wh.location"), location_));
    manager_ = idChoice("warehouseManager", i18n::tr("wh.manager"), users, userLabel, i18n::tr("common.none"), managerId_);
    connect(manager_, &QComboBox::activated, this, [this] {
        managerId_ = chosenId(manager_);
        managerTouched_ = true;
    });
    column->addWidget(ui::labeled(i18n::tr("wh.manager"), manager_));

    desc_ = new QPlainTextEdit(textAt(r, "description"));
    desc_->setObjectName(QStringLiteral("warehouseDescription"));
    desc_->setFixedHeight(64);
    column->addWidget(ui::labeled(i18n::tr("common.description"), desc_));

    isDefault_ = new QCheckBox(i18n::tr("wh.default"));
    isDefault_->setObjectName(QStringLiteral("warehouseDefault"));
    isDefault_->setChecked(asBool(member(r, "is_default")));
    column->addWidget(isDefault_);
    isActive_ = new QCheckBox(i18n::tr("prod.active"));
    isActive_->setObjectName(QStringLiteral("warehouseActive"));
    isActive_->setChecked(row_ ? asBool(member(r, "is_active")) : true);
    column->addWidget(isActive_);

    setForm(i18n::tr(row_ ? "common.edit" : "act.newWarehouse"), fields, name_);
}

bool WarehouseFormDialog::readyToSave() { return !name_->text().trimmed().isEmpty(); }

Json WarehouseFormDialog::body() const
{
    Json body = Json::object();
    body["warehouse_name"] = name_->text().trimmed();
    body["warehouse_code"] = code_->text().trimmed();
    // An edit that cleared the choice sends null; otherwise only a chosen id goes.
    if (locationId_ || (row_ && locationTouched_))
        body["location_id"] = orNull(locationId_);
    if (managerId_ || (row_ && managerTouched_))
        body["manager_user_id"] = orNull(managerId_);
    body["description"] = desc_->toPlainText().trimmed();
    body["is_default"] = isDefault_->isChecked();
    body["is_active"] = isActive_->isChecked();
    return body;
}

// ---- Seeding ----------------------------------------------------------------

namespace {

QString seedPath(qint64 warehouseId, const char *tail)
{
    return kWarehousesPath + u'/' + QString::number(warehouseId) + QLatin1String(tail);
}

bool isExisting(const Json &product) { return asBool(member(product, "already_in_warehouse")); }

} // namespace

SeedDialog::SeedDialog(qint64 warehouseId, QString warehouseName, std::function<void(const Json &)> onSeeded,
                       QWidget *parent)
    : QWidget(parent), warehouseId_(warehouseId), onSeeded_(std::move(onSeeded))
{
    setObjectName(QStringLiteral("seedDialog"));
    const QString title = i18n::tr("wh.seedProducts") + QStringLiteral(" — ") + warehouseName;
    setRouteTitle(this, title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 12);
    column->setSpacing(10);
    QLabel *heading = plainLabel(title, 17, QFont::Bold);
    heading->setObjectName(QStringLiteral("seedTitle"));
    column->addWidget(heading);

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
    auto *filters = new QHBoxLayout;
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("seedSearch"));
    search_->setPlaceholderText(i18n::tr("common.search"));
    search_->setAccessibleName(i18n::tr("common.search"));
    ui::addSearchIcon(search_);
    connect(search_, &QLineEdit::textChanged, this, &SeedDialog::showRows);
    filters->addWidget(search_, 2);
    categoryBox_ = new QComboBox;
    categoryBox_->setObjectName(QStringLiteral("seedCategory"));
    filters->addWidget(ui::labeled(i18n::tr("prod.category"), categoryBox_, nullptr, ui::Density::compact), 1);
    connect(categoryBox_, &QComboBox::activated, this, [this](int index) {
        category_ = index <= 0 ? std::nullopt : std::optional<QString>(categoryBox_->itemText(index));
        showRows();
    });
    viewColumn->addLayout(filters);

    auto *toggles = new QHBoxLayout;
    all_ = new QCheckBox(i18n::tr("common.selectAll"));
    all_->setObjectName(QStringLiteral("seedSelectAll"));
    connect(all_, &QCheckBox::clicked, this, &SeedDialog::toggleAll);
    toggles->addWidget(all_);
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
    viewColumn->addLayout(toggles);
    viewColumn->addWidget(makeDivider());

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("seedRows"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(320);
    auto *rowsHost = new QWidget;
    rows_ = new QVBoxLayout(rowsHost);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    scroll->setWidget(rowsHost);
    viewColumn->addWidget(scroll, 1);
    body_->addWidget(view);
    column->addWidget(body_, 1);

    confirm_ = new BusyButton(QStringLiteral("seedConfirm"), 16);
    confirm_->setLabel(i18n::tr("common.add"));
    connect(confirm_, &QPushButton::clicked, this, [this] { utils::detached(submit(), "seed products"); });
    column->addLayout(dialogButtons(this, "seedCancel", confirm_));

    updateControls();
    utils::detached(load(), "seedable products");
}

QCoro::Task<> SeedDialog::load()
{
    QPointer self(this);
    std::optional<QString> failure;
    QList<Json> rows;
    try {
        const Json reply = co_await ApiClient::instance().get(seedPath(warehouseId_, "/seedable-products"));
        for (const Json &row : member(reply, "data")) {
            if (row.is_object())
                rows.append(row);
        }
    } catch (const ApiException &e) {
        failure = e.error;
    }
    if (!self)
        co_return;
    loading_ = false;
    if (failure) {
        message_->setText(*failure);
        body_->setCurrentWidget(message_);
        co_return;
    }
    products_ = rows;
    categoryBox_->addItem(i18n::tr("common.all"));
    categoryBox_->addItems(categories());
    body_->setCurrentIndex(2);
    showRows();
}

QStringList SeedDialog::categories() const
{
    QStringList names;
    for (const Json &p : products_) {
        const QString name = textAt(p, "category_name");
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

QList<Json> SeedDialog::filtered() const
{
    const QString q = search_->text().trimmed().toLower();
    QList<Json> kept;
    for (const Json &p : products_) {
        if (hideExisting_ && isExisting(p))
            continue;
        if (hideInactive_ && !asBool(member(p, "is_active")))
            continue;
        if (category_ && textAt(p, "category_name") != *category_)
            continue;
        const QString haystack = (textAt(p, "product_name") + u' ' + textAt(p, "sku")).toLower();
        if (!q.isEmpty() && !haystack.contains(q))
            continue;
        kept.append(p);
    }
    return kept;
}

void SeedDialog::showRows()
{
    while (QLayoutItem *item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<Json> shown = filtered();
    for (const Json &p : shown) {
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

QString SeedDialog::quantityText(const Json &product)
{
    const qint64 id = asInt(member(product, "id"));
    if (!quantities_.contains(id))
        quantities_.insert(id, fieldText(member(product, "stock_quantity")));
    return quantities_.value(id);
}

QWidget *SeedDialog::row(const Json &product)
{
    const qint64 id = asInt(member(product, "id"));
    const bool existing = isExisting(product);
    const bool active = asBool(member(product, "is_active"));
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("seedRow_%1").arg(id));
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(4, 6, 4, 6);
    const QString name = asString(member(product, "product_name"), entity_list::kDash);
    auto *check = new QCheckBox;
    check->setObjectName(QStringLiteral("seedCheck"));
    check->setAccessibleName(name);
    check->setChecked(selected_.contains(id));
    check->setEnabled(!existing);
    connect(check, &QCheckBox::toggled, this, [this, id](bool on) {
        if (on && !selected_.contains(id))
            selected_.append(id);
        else if (!on)
            selected_.removeAll(id);
        updateControls();
    });
    layout->addWidget(check);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *top = new QHBoxLayout;
    QLabel *title = active && !existing ? plainLabel(name, 14) : mutedLabel(name, 14);
    title->setObjectName(QStringLiteral("seedName"));
    top->addWidget(title);
    if (!active)
        top->addWidget(new Pill(i18n::tr("products.inactive"), T::muted, true));
    if (existing)
        top->addWidget(new Pill(i18n::tr("m2.seedExisting"), palette::amber, true));
    top->addStretch(1);
    texts->addLayout(top);
    const QString current = fieldText(member(product, existing ? "warehouse_quantity" : "stock_quantity"));
    QLabel *second = mutedLabel(joinParts({textAt(product, "sku"), textAt(product, "category_name"),
                                           current.isEmpty() ? QString()
                                                             : QString(i18n::tr("m2.currentQty") + QStringLiteral(": ") + current)}),
                                12);
    second->setObjectName(QStringLiteral("seedDetails"));
    texts->addWidget(second);
    layout->addLayout(texts, 1);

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

void SeedDialog::toggleAll(bool on)
{
    for (const Json &p : filtered()) {
        if (isExisting(p))
            continue;
        const qint64 id = asInt(member(p, "id"));
        if (on && !selected_.contains(id))
            selected_.append(id);
        else if (!on)
            selected_.removeAll(id);
    }
    showRows();
}

void SeedDialog::updateControls()
{
    bool any = false;
    bool every = true;
    for (const Json &p : filtered()) {
        if (isExisting(p))
            continue;
        any = true;
        every = every && selected_.contains(asInt(member(p, "id")));
    }
    all_->setChecked(any && every);
    count_->setText(i18n::trv(QStringLiteral("m2.seedSelected"), {{QStringLiteral("n"), selected_.size()}}));
    confirm_->setBusy(busy_);
    confirm_->setEnabled(!busy_ && !selected_.isEmpty());
}

Json SeedDialog::items() const
{
    Json items = Json::array();
    for (const qint64 id : selected_) {
        Json product = Json::object();
        for (const Json &p : products_) {
            if (asInt(member(p, "id")) == id)
                product = p;
        }
        std::optional<double> quantity;
        if (quantities_.contains(id))
            quantity = parseDecimal(quantities_.value(id));
        if (!quantity)
            quantity = parseDecimal(fieldText(member(product, "stock_quantity")));
        Json item = Json::object();
        item["product_id"] = id;
        item["quantity"] = orNull(quantity);
        items.push_back(item);
    }
    return items;
}

QCoro::Task<> SeedDialog::submit()
{
    const Json chosen = items();
    if (chosen.empty() || busy_)
        co_return;
    QPointer self(this);
    app_dialog::ConfirmOptions ask;
    ask.title = i18n::tr("wh.seedProducts");
    ask.cancelText = i18n::tr("common.cancel");
    ask.type = ConfirmType::warning;
    const QString question = i18n::trv(QStringLiteral("m2.seedConfirm"), {{QStringLiteral("n"), qint64(chosen.size())}});
    const bool confirmed = co_await app_dialog::showAppConfirm(this, question, i18n::tr("common.confirm"), ask);
    if (!self || !confirmed)
        co_return;
    busy_ = true;
    updateControls();
    Json body = Json::object();
    body["items"] = chosen;
    std::optional<QString> failure;
    Json data = Json::object();
    try {
        const Json reply = co_await ApiClient::instance().post(seedPath(warehouseId_, "/seed-from-products"), body);
        if (member(reply, "data").is_object())
            data = member(reply, "data");
    } catch (const ApiException &e) {
        failure = e.error;
    }
    if (!self)
        co_return;
    if (failure) {
        busy_ = false;
        updateControls();
        SnackBar::enqueue(this, *failure);
        co_return;
    }
    onSeeded_(data);
    responsive::closeRoute(this, true);
}

#include "screens/warehouses/warehouse_transfers_screen.h"

#include "api/api_exception.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/dialog_shell.h"
#include "widgets/entity_list.h"
#include "widgets/entity_list_view.h"
#include "widgets/form/field_problems.h"
#include "widgets/pill.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

using namespace models;
using namespace warehouse_screens;

namespace {

const QString kTransfersPath = QStringLiteral("/warehouse/transfers");
const QStringList kStatuses{QStringLiteral("draft"), QStringLiteral("in_transit"), QStringLiteral("completed"),
                            QStringLiteral("canceled")};

QString sideName(const Json &row, const char *key) { return asString(member(row, key), QStringLiteral("?")); }

QString route(const Json &row)
{
    return sideName(row, "from_warehouse_name") + QStringLiteral(" → ") + sideName(row, "to_warehouse_name");
}

QString statusOf(const Json &row) { return asString(member(row, "status"), QStringLiteral("draft")); }

QString createdText(const Json &row)
{
    const std::optional<QDateTime> at = asDate(member(row, "created_at"));
    return at ? i18n::fmtShortDateTime(*at) : QString();
}

QString countText(const Json &row) { return QString::number(asInt(member(row, "items_count"))) + QStringLiteral(" ×"); }

QString timesText(double quantity) { return QString::number(qint64(quantity)) + QStringLiteral(" ×"); }

// One row of a line list: the name, then the count and what stands after it.
QWidget *lineRow(const QString &name, const QString &count, QWidget *trailing = nullptr)
{
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("transferLine"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 4, 0, 4);
    auto *title = new QLabel;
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

WarehouseTransfersScreen::WarehouseTransfersScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("warehouseTransfersScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 12);

    create_ = new QPushButton(i18n::tr("act.newTransfer"));
    create_->setObjectName(QStringLiteral("transferCreate"));
    create_->setIcon(icons::icon(QStringLiteral("add"), QColor(Qt::white)));
    connect(create_, &QPushButton::clicked, this, [this] { utils::detached(create(), "new transfer"); });

    const auto text = [](auto read) {
        return [read](const Json &row) { return TableCell::of(read(row)); };
    };
    EntityListOptions options;
    options.title = i18n::tr("nav.warehouse.transfers");
    options.path = kTransfersPath;
    options.queryBuilder = [this] { return extraQuery(); };
    options.showSearch = false;
    for (const QString &status : kStatuses)
        options.filters.append({i18n::tr(QString(QStringLiteral("rec.") + status)), status});
    options.actions = {create_};
    warehouse_ = new WarehouseFilter("transferWarehouse");
    connect(warehouse_, &WarehouseFilter::changed, this, &WarehouseTransfersScreen::reload);
    options.header = warehouse_;
    options.columns = {
        {i18n::tr("wh.from"), text([](const Json &r) { return sideName(r, "from_warehouse_name"); })},
        {i18n::tr("wh.to"), text([](const Json &r) { return sideName(r, "to_warehouse_name"); })},
        {i18n::tr("wh.notes"), text([](const Json &r) { return asString(member(r, "transfer_number"), entity_list::kDash); })},
        {i18n::tr("wh.quantity"), text(countText), true},
        {i18n::tr("common.date"), text([](const Json &r) {
             const QString at = createdText(r);
             return at.isEmpty() ? entity_list::kDash : at;
         })},
        {i18n::tr("common.status"), [](const Json &r) { return TableCell::ofPill(entity_list::statusPill(statusOf(r))); }},
    };
    options.rowBuilder = [](const Json &row) {
        const QString subtitle = joinParts({textAt(row, "transfer_number"), countText(row), createdText(row)});
        return rowCard(QStringLiteral("swap_horiz"), T::muted, route(row), subtitle,
                       entity_list::makePill(entity_list::statusPill(statusOf(row))));
    };
    options.onRowTap = [this](const Json &row) { utils::detached(open(row), "transfer detail"); };
    list_ = new EntityListView(std::move(options));
    list_->setObjectName(QStringLiteral("transfersList"));
    column->addWidget(list_);

    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, &WarehouseTransfersScreen::updatePermissions);
    updatePermissions();
}

Query WarehouseTransfersScreen::extraQuery() const
{
    Query query;
    if (const std::optional<qint64> id = warehouse_->chosen())
        query.append({QStringLiteral("warehouse_id"), QString::number(*id)});
    return query;
}

void WarehouseTransfersScreen::updatePermissions()
{
    create_->setVisible(AppState::userCan(QStringLiteral("warehouse_transfers.manage")));
}

void WarehouseTransfersScreen::reload() { utils::detached(list_->refresh(), "transfers"); }

QCoro::Task<> WarehouseTransfersScreen::open(Json row)
{
    QPointer self(this);
    const QString path = kTransfersPath + u'/' + QString::number(asInt(member(row, "id")));
    Json transfer;
    std::optional<QString> failure;
    try {
        const Json reply = co_await ApiClient::instance().get(path);
        transfer = member(reply, "data");
    } catch (const ApiException &e) {
        failure = e.error;
    } catch (const std::exception &e) {
        failure = api::failureText(e);
    }
    if (!self)
        co_return;
    if (failure) {
        SnackBar::enqueue(this, *failure);
        co_return;
    }
    if (transfer.is_null())
        co_return;
    const bool mayManage = AppState::userCan(QStringLiteral("warehouse_transfers.manage"));
    const responsive::ContentBuilder build = [transfer, mayManage](QWidget *host) -> QWidget * {
        return new TransferDetail(transfer, mayManage, host);
    };
    const std::optional<QString> step = co_await responsive::showAppModal<QString>(this, build);
    if (!self || !step)
        co_return;
    const QString stepPath = path + u'/' + *step;
    const Json empty = Json::object();
    failure = co_await failureOf(ApiClient::instance().post(stepPath, empty));
    if (!self)
        co_return;
    if (failure) {
        SnackBar::enqueue(this, *failure);
        co_return;
    }
    reload();
}

QCoro::Task<> WarehouseTransfersScreen::create()
{
    QPointer self(this);
    const QList<Json> warehouses = co_await loadList(QStringLiteral("/warehouse/warehouses"));
    if (!self)
        co_return;
    const QList<Json> products = co_await loadProducts();
    if (!self)
        co_return;
    if (warehouses.size() < 2 || products.isEmpty()) {
        SnackBar::enqueue(this, i18n::tr("common.noData"));
        co_return;
    }
    responsive::FormRouteOptions options;
    options.fitHeight = true;
    options.maxWidth = 440;
    const responsive::ContentBuilder build = [warehouses, products](QWidget *host) -> QWidget * {
        return new TransferForm(warehouses, products, host);
    };
    const std::optional<bool> saved = co_await responsive::openFormRoute<bool>(this, build, options);
    if (self && saved.value_or(false))
        reload();
}

// ---- The detail -------------------------------------------------------------

TransferDetail::TransferDetail(const Json &transfer, bool mayManage, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("transferDetail"));
    const QString number = asString(member(transfer, "transfer_number"), entity_list::kDash);
    setRouteTitle(this, number);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    QLabel *title = plainLabel(number, 18, QFont::Bold);
    title->setObjectName(QStringLiteral("transferNumber"));
    top->addWidget(title);
    const QString status = statusOf(transfer);
    top->addWidget(entity_list::makePill(entity_list::statusPill(status)));
    top->addStretch(1);
    column->addLayout(top);
    QLabel *sides = mutedLabel(route(transfer), 13);
    sides->setObjectName(QStringLiteral("transferRoute"));
    column->addWidget(sides);
    column->addWidget(makeDivider());
    for (const Json &item : member(transfer, "items")) {
        if (!item.is_object())
            continue;
        column->addWidget(lineRow(asString(member(item, "product_name"), entity_list::kDash),
                                  QString::number(asInt(member(item, "quantity"))) + QStringLiteral(" ×")));
    }
    const QString notes = textAt(transfer, "notes");
    if (!notes.isEmpty()) {
        column->addSpacing(10);
        QLabel *notesLabel = mutedLabel(notes, 13);
        notesLabel->setWordWrap(true);
        column->addWidget(notesLabel);
    }
    const bool draft = status == u"draft";
    if (mayManage && (draft || status == u"in_transit")) {
        column->addSpacing(16);
        auto *step = new QPushButton(i18n::tr(draft ? "wh.ship" : "wh.receive"));
        step->setObjectName(draft ? QStringLiteral("transferShip") : QStringLiteral("transferReceive"));
        step->setIcon(icons::icon(draft ? QStringLiteral("local_shipping") : QStringLiteral("inventory"), QColor(Qt::white)));
        const QString value = draft ? QStringLiteral("ship") : QStringLiteral("receive");
        connect(step, &QPushButton::clicked, this, [this, value] { responsive::closeRoute(this, value); });
        column->addWidget(step);
    }
}

// ---- The form ---------------------------------------------------------------

TransferForm::TransferForm(QList<Json> warehouses, QList<Json> products, QWidget *parent)
    : WarehouseForm("transferForm", {kTransfersPath, std::nullopt}, parent), products_(std::move(products))
{
    const auto name = [](const Json &w) { return textAt(w, "warehouse_name"); };
    from_ = idChoice("transferFrom", i18n::tr("wh.from"), warehouses, name, std::nullopt,
                     asInt(member(warehouses.value(0), "id")));
    to_ = idChoice("transferTo", i18n::tr("wh.to"), warehouses, name, std::nullopt,
                   asInt(member(warehouses.value(warehouses.size() > 1 ? 1 : 0), "id")));

    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(ui::labeled(i18n::tr("wh.from"), from_));
    column->addWidget(ui::labeled(i18n::tr("wh.to"), to_));
    auto *heading = new QHBoxLayout;
    heading->addWidget(mutedLabel(i18n::tr("wh.product"), 13, QFont::DemiBold), 1);
    auto *add = new QPushButton(i18n::tr("wh.addItem"));
    add->setObjectName(QStringLiteral("transferAddItem"));
    add->setProperty("variant", QStringLiteral("text"));
    add->setIcon(icons::icon(QStringLiteral("add"), &T::accent));
    connect(add, &QPushButton::clicked, this, [this] { utils::detached(addItem(), "transfer line"); });
    lockWhileBusy(add);
    heading->addWidget(add);
    column->addLayout(heading);
    auto *lines = new QWidget;
    linesBox_ = new QVBoxLayout(lines);
    linesBox_->setContentsMargins(0, 0, 0, 0);
    linesBox_->setSpacing(0);
    column->addWidget(lines);
    notes_ = new QPlainTextEdit;
    notes_->setObjectName(QStringLiteral("transferNotes"));
    notes_->setFixedHeight(60);
    notes_->setTabChangesFocus(true);
    column->addWidget(ui::labeled(i18n::tr("wh.notes"), notes_));
    setForm(i18n::tr("act.newTransfer"), fields, from_);
}

QCoro::Task<> TransferForm::addItem()
{
    QPointer self(this);
    const QList<Json> products = products_;
    const responsive::ContentBuilder build = [products](QWidget *host) -> QWidget * {
        return new TransferLineDialog(products, host);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 340;
    const std::optional<QVariant> value = co_await responsive::showAppModal<QVariant>(this, build, options);
    if (!self || !value || !value->isValid())
        co_return;
    const QVariantList picked = value->toList();
    const qint64 id = picked.value(0).toLongLong();
    QString name;
    for (const Json &p : products_) {
        if (asInt(member(p, "id")) == id) {
            name = textAt(p, "product_name");
            break;
        }
    }
    lines_.append({id, name, picked.value(1).toDouble()});
    showLines();
}

void TransferForm::showLines()
{
    while (QLayoutItem *item = linesBox_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("lineRemove"));
        remove->setIcon(icons::icon(QStringLiteral("close"), &T::muted));
        remove->setAutoRaise(true);
        remove->setAccessibleName(i18n::tr("common.delete") + QStringLiteral(": ") + lines_.at(i).productName);
        remove->setToolTip(ui::plainToolTip(i18n::tr("common.delete")));
        connect(remove, &QToolButton::clicked, this, [this, i] {
            lines_.removeAt(i);
            showLines();
        });
        linesBox_->addWidget(lineRow(lines_.at(i).productName, timesText(lines_.at(i).quantity), remove));
    }
}

bool TransferForm::readyToSave()
{
    if (chosenId(from_) == chosenId(to_) || lines_.isEmpty()) {
        toast(i18n::tr("common.noData"));
        return false;
    }
    return true;
}

Json TransferForm::body() const
{
    Json body = Json::object();
    body["from_warehouse_id"] = chosenId(from_).value_or(0);
    body["to_warehouse_id"] = chosenId(to_).value_or(0);
    body["notes"] = notes_->toPlainText().trimmed();
    Json items = Json::array();
    for (const Line &line : lines_) {
        Json item = Json::object();
        item["product_id"] = line.productId;
        item["quantity"] = line.quantity;
        items.push_back(item);
    }
    body["items"] = items;
    return body;
}

// ---- The line dialog --------------------------------------------------------

TransferLineDialog::TransferLineDialog(const QList<Json> &products, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("transferLineDialog"));
    const QString title = i18n::tr("wh.addItem");
    setRouteTitle(this, title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(12);
    column->addWidget(plainLabel(title, 16, QFont::Bold));
    product_ = idChoice("lineProduct", i18n::tr("wh.product"), products,
                        [](const Json &p) { return textAt(p, "product_name"); }, std::nullopt, std::nullopt);
    column->addWidget(ui::labeled(i18n::tr("wh.product"), product_));
    quantity_ = new QLineEdit(QStringLiteral("1"));
    quantity_->setObjectName(QStringLiteral("lineQuantityField"));
    quantity_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(ui::labeled(i18n::tr("wh.quantity"), quantity_));
    auto *add = new QPushButton(i18n::tr("common.add"));
    add->setObjectName(QStringLiteral("lineAdd"));
    connect(add, &QPushButton::clicked, this, &TransferLineDialog::add);
    column->addLayout(dialogButtons(this, "lineCancel", add));
}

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
    responsive::closeRoute(this, QVariantList{QVariant::fromValue(chosenId(product_).value_or(0)), *quantity});
}

#include "screens/warehouses/warehouse_movements_screen.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/warehouses/warehouse_screens.h"
#include "theme.h"
#include "ui/date_time_pickers.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "utils/detached.h"
#include "widgets/entity_list.h"
#include "widgets/entity_list_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace models;
using namespace warehouse_screens;

namespace {

const QStringList kKinds{QStringLiteral("receive"),      QStringLiteral("issue"),  QStringLiteral("adjustment"),
                         QStringLiteral("transfer_in"),  QStringLiteral("transfer_out"), QStringLiteral("return"),
                         QStringLiteral("damage")};

QString shownTime(const Json &row)
{
    const std::optional<QDateTime> at = asDate(member(row, "performed_at"));
    return at ? i18n::fmtShortDateTime(*at) : QString();
}

QString beforeAfter(const Json &row)
{
    return QString::number(asInt(member(row, "quantity_before"))) + QStringLiteral(" → ")
           + QString::number(asInt(member(row, "quantity_after")));
}

// A movement kind as words ("transfer_in" reads "transfer in"): the codes are
// shown as themselves, but a stored code is never put on screen as is.
QString kindText(const QString &code)
{
    QString text = code;
    return text.replace(u'_', u' ');
}

QString orDash(const QString &text) { return text.isEmpty() ? entity_list::kDash : text; }

QString dayKey(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

namespace warehouse_movements {

Sign signOf(qint64 delta)
{
    if (delta < 0)
        return {QString::number(delta), palette::red, QStringLiteral("arrow_upward")};
    return {u'+' + QString::number(delta), palette::green, QStringLiteral("arrow_downward")};
}

} // namespace warehouse_movements

DayButton::DayButton(const char *name, QString caption, QWidget *parent) : QWidget(parent), caption_(std::move(caption))
{
    setObjectName(QString::fromLatin1(name));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    button_ = new QPushButton;
    button_->setObjectName(QStringLiteral("dayButton"));
    button_->setProperty("variant", QStringLiteral("outlined"));
    button_->setIcon(icons::icon(QStringLiteral("calendar_today"), &T::accent));
    button_->setIconSize(QSize(15, 15));
    connect(button_, &QPushButton::clicked, this, [this] { utils::detached(pick(), "day filter"); });
    row->addWidget(button_);
    clear_ = new QToolButton;
    clear_->setObjectName(QStringLiteral("dayClear"));
    clear_->setIcon(icons::icon(QStringLiteral("close"), &T::muted));
    clear_->setIconSize(QSize(15, 15));
    clear_->setAutoRaise(true);
    const QString clearText = i18n::tr("common.clearDate");
    clear_->setAccessibleName(clearText + QStringLiteral(": ") + caption_);
    clear_->setToolTip(ui::plainToolTip(clearText));
    connect(clear_, &QToolButton::clicked, this, [this] {
        setDay(std::nullopt);
        Q_EMIT changed();
    });
    row->addWidget(clear_);
    setDay(std::nullopt);
}

void DayButton::setDay(std::optional<QDate> day)
{
    day_ = day;
    button_->setText(day_ ? dayKey(*day_) : caption_);
    button_->setAccessibleName(day_ ? QString(caption_ + QStringLiteral(": ") + dayKey(*day_)) : caption_);
    clear_->setVisible(day_.has_value());
}

QCoro::Task<> DayButton::pick()
{
    QPointer self(this);
    const QDate initial = day_.value_or(QDate::currentDate());
    const std::optional<QDate> picked =
        co_await pickers::showDatePicker(this, initial, QDate(2000, 1, 1), QDate(2100, 1, 1));
    if (!self || !picked)
        co_return;
    setDay(picked);
    Q_EMIT changed();
}

WarehouseMovementsScreen::WarehouseMovementsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("warehouseMovementsScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 12);

    const auto text = [](auto read) {
        return [read](const Json &row) { return TableCell::of(read(row)); };
    };
    EntityListOptions options;
    options.title = i18n::tr("nav.warehouse.movements");
    options.path = QStringLiteral("/warehouse/movements");
    options.queryBuilder = [this] { return extraQuery(); };
    options.showSearch = false;
    options.header = buildFilters();
    options.columns = {
        {i18n::tr("wh.product"), text(productText)},
        {i18n::tr("wh.movementType"), text([](const Json &r) { return orDash(kindText(textAt(r, "movement_type"))); })},
        {i18n::tr("wh.warehouse"), text([](const Json &r) { return orDash(textAt(r, "warehouse_name")); })},
        {i18n::tr("wh.notes"), text([](const Json &r) { return orDash(textAt(r, "reference_number")); })},
        {i18n::tr("common.date"), text([](const Json &r) { return orDash(shownTime(r)); })},
        {i18n::tr("m2.performer"), text([](const Json &r) {
             return entity_list::fullName(r, "performer_first_name", "performer_last_name");
         })},
        {i18n::tr("wh.quantity"), [](const Json &r) {
             const warehouse_movements::Sign sign = warehouse_movements::signOf(asInt(member(r, "quantity_delta")));
             TableCell cell = TableCell::of(sign.text);
             cell.bold = true;
             cell.color = sign.color;
             return cell;
         }, true},
        {i18n::tr("wh.available"), text(beforeAfter), true},
    };
    options.rowBuilder = [](const Json &row) {
        const warehouse_movements::Sign sign = warehouse_movements::signOf(asInt(member(row, "quantity_delta")));
        const QString subtitle = joinParts(
            {kindText(textAt(row, "movement_type")), textAt(row, "warehouse_name"), textAt(row, "reference_number"), shownTime(row),
             entity_list::fullName(row, "performer_first_name", "performer_last_name", QString())});
        auto *figures = new QWidget;
        auto *stack = new QVBoxLayout(figures);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        QLabel *quantity = plainLabel(sign.text, 14, QFont::Bold);
        quantity->setObjectName(QStringLiteral("movementQuantity"));
        quantity->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(sign.color)));
        stack->addWidget(quantity, 0, Qt::AlignRight);
        stack->addWidget(mutedLabel(beforeAfter(row), 11), 0, Qt::AlignRight);
        return rowCard(sign.icon, sign.color, productText(row), subtitle, figures);
    };
    list_ = new EntityListView(std::move(options));
    list_->setObjectName(QStringLiteral("movementsList"));
    column->addWidget(list_);
}

QWidget *WarehouseMovementsScreen::buildFilters()
{
    auto *filters = new QWidget;
    filters->setObjectName(QStringLiteral("movementFilters"));
    auto *row = new QHBoxLayout(filters);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    warehouse_ = new WarehouseFilter("movementWarehouse");
    connect(warehouse_, &WarehouseFilter::changed, this, &WarehouseMovementsScreen::reload);
    row->addWidget(warehouse_, 1);
    kind_ = new QComboBox;
    kind_->setObjectName(QStringLiteral("movementKind"));
    kind_->addItem(i18n::tr("common.all"));
    for (const QString &kind : kKinds)
        kind_->addItem(kindText(kind), kind);
    connect(kind_, &QComboBox::activated, this, &WarehouseMovementsScreen::reload);
    row->addWidget(ui::labeled(i18n::tr("wh.movementType"), kind_, nullptr, ui::Density::compact), 1);
    from_ = new DayButton("movementFrom", i18n::tr("wh.dateFrom"));
    to_ = new DayButton("movementTo", i18n::tr("wh.dateTo"));
    for (DayButton *day : {from_, to_}) {
        connect(day, &DayButton::changed, this, &WarehouseMovementsScreen::reload);
        row->addWidget(day, 0, Qt::AlignBottom);
    }
    return filters;
}

Query WarehouseMovementsScreen::extraQuery() const
{
    Query query;
    if (const std::optional<qint64> id = warehouse_->chosen())
        query.append({QStringLiteral("warehouse_id"), QString::number(*id)});
    if (const QString kind = kind_->currentData().toString(); !kind.isEmpty())
        query.append({QStringLiteral("type"), kind});
    if (from_->day())
        query.append({QStringLiteral("from"), dayKey(*from_->day())});
    if (to_->day())
        query.append({QStringLiteral("to"), dayKey(*to_->day())});
    return query;
}

void WarehouseMovementsScreen::reload() { utils::detached(list_->refresh(), "movements"); }

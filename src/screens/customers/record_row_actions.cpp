#include "screens/customers/record_row_actions.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "models/records.h"
#include "screens/customers/delivery_form.h"
#include "screens/customers/order_form.h"
#include "screens/customers/record_cells.h"
#include "screens/customers/record_detail.h"
#include "screens/customers/record_forms.h"
#include "screens/customers/request_form.h"
#include "screens/customers/transaction_form.h"
#include "theme.h"
#include "ui/hover_feedback.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "ui/responsive.h"
#include "widgets/app_dialog.h"
#include "widgets/entity_list.h"
#include "widgets/pickers.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

constexpr double kStatusDialogWidth = 360;


QString recordPath(RecordKind kind, const Json &row)
{
    return record_kind::endpoint(kind) + QLatin1Char('/')
           + QString::number(models::asInt(models::member(row, "id")));
}

// The time a zone suffix ("Z", "+04:00", "-0530") stands for, as seconds east of UTC.
std::optional<int> zoneOffset(const QString &zone)
{
    if (zone.isEmpty())
        return std::nullopt;
    if (zone == u"Z" || zone == u"z")
        return 0;
    const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
    const int seconds = digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60;
    return zone.startsWith(QLatin1Char('-')) ? -seconds : seconds;
}

Query typeQuery(const QString &entityType) { return {{QStringLiteral("entity_type"), entityType}}; }

QWidget *statusDot(const QColor &color)
{
    auto *dot = new QLabel;
    dot->setObjectName(QStringLiteral("statusDot"));
    dot->setProperty("color", color);
    dot->setFixedSize(12, 12);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(color.name()));
    return dot;
}

QWidget *configuredStatusPanel(QWidget *parent, const QList<Json> &statuses)
{
    auto *panel = new QWidget(parent);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 18, 12, 12);
    column->setSpacing(2);
    auto *heading = new QLabel(i18n::tr("act.changeStatus"));
    heading->setObjectName(QStringLiteral("pickerTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(theme::font(17, QFont::Bold));
    heading->setContentsMargins(12, 0, 12, 8);
    column->addWidget(heading);
    for (const Json &status : statuses) {
        const QString name = models::asString(models::member(status, "status_name"), QStringLiteral("—"));
        const QString id = QString::number(models::asInt(models::member(status, "id")));
        const Json &hex = models::memberElse(status, "color", "status_color");
        const QColor color = entity_list::parseHexColor(models::asStringOrNull(hex)).value_or(T::accent);
        auto *option = new QWidget;
        option->setObjectName(QStringLiteral("statusOption"));
        option->setAccessibleName(name);
        auto *row = new QHBoxLayout(option);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        row->addWidget(statusDot(color));
        auto *label = new QLabel(name);
        label->setObjectName(QStringLiteral("statusLabel"));
        label->setTextFormat(Qt::PlainText);
        label->setFont(theme::font(14));
        row->addWidget(label, 1);
        HoverFeedback *feedback = HoverFeedback::attach(option, 8);
        QObject::connect(feedback, &HoverFeedback::clicked, panel, [panel, id] { responsive::closeRoute(panel, id); });
        column->addWidget(option);
    }
    return panel;
}

} // namespace

namespace record_actions {

bool isRefundable(const Json &row)
{
    return models::asString(models::member(row, "transaction_type")) == u"payment"
           && models::asString(models::member(row, "status")) == u"completed"
           && models::member(row, "original_transaction_id").is_null()
           && !models::asBool(models::member(row, "is_refunded"));
}

QList<MenuEntry> menuEntries(RecordKind kind, const Json &row, bool canEdit, bool canDelete)
{
    QList<MenuEntry> entries{{QStringLiteral("view"), QStringLiteral("common.view")}};
    if (canEdit) {
        entries.append({QStringLiteral("edit"), QStringLiteral("common.edit")});
        entries.append({QStringLiteral("status"), QStringLiteral("act.changeStatus")});
        if (kind == RecordKind::requests && !models::asBool(models::member(row, "is_converted_to_order")))
            entries.append({QStringLiteral("convert"), QStringLiteral("act.convertToOrder")});
        if (kind == RecordKind::transactions && isRefundable(row))
            entries.append({QStringLiteral("refund"), QStringLiteral("rec.refund")});
    }
    if (canDelete)
        entries.append({QStringLiteral("delete"), QStringLiteral("common.delete")});
    return entries;
}

Json sqlSafe(const Json &value)
{
    if (!value.is_string())
        return value;
    static const QRegularExpression isoDateTime(QStringLiteral(
        "^(\\d{4}-\\d{2}-\\d{2})T(\\d{2}:\\d{2}:\\d{2})(?:\\.\\d+)?(Z|z|[+-]\\d{2}(?::?\\d{2})?)?"));
    const QString text = models::asString(value);
    const QRegularExpressionMatch match = isoDateTime.match(text);
    if (!match.hasMatch())
        return value;
    const QDate date = QDate::fromString(match.captured(1), Qt::ISODate);
    const QTime time = QTime::fromString(match.captured(2), Qt::ISODate);
    const std::optional<int> offset = zoneOffset(match.captured(3));
    if (!offset || !date.isValid() || !time.isValid())
        return Json(QString(match.captured(1) + QLatin1Char(' ') + match.captured(2)));
    // The server reads zone-less times as local wall-clock time.
    const QDateTime instant(date, time, Qt::OffsetFromUTC, *offset);
    return Json(instant.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QCoro::Task<QList<Json>> loadEntityStatuses(QString entityType)
{
    QList<Json> statuses;
    try {
        const Json reply =
            co_await ApiClient::instance().get(QStringLiteral("/customer-interactions/statuses"), typeQuery(entityType));
        const Json &data = models::member(reply, "data");
        if (data.is_array()) {
            for (const Json &item : data) {
                if (item.is_object())
                    statuses.append(item);
            }
        }
    } catch (...) {
        statuses.clear();
    }
    co_return statuses;
}

QCoro::Task<std::optional<QString>> pickConfiguredStatus(QWidget *context, QList<Json> statuses)
{
    responsive::AppModalOptions modal;
    modal.maxWidth = kStatusDialogWidth;
    modal.showCloseButton = false;
    const responsive::ContentBuilder build = [statuses](QWidget *parent) {
        return configuredStatusPanel(parent, statuses);
    };
    co_return co_await responsive::showAppModal<QString>(context, build, modal);
}

} // namespace record_actions

RecordRowActions::RecordRowActions(RecordKind kind, QWidget *context, std::function<void()> reload)
    : QObject(context), kind_(kind), context_(context), reload_(std::move(reload))
{
}

bool RecordRowActions::isBusy(const Json &row) const
{
    return busy_.contains(models::asInt(models::member(row, "id")));
}

void RecordRowActions::run(const QString &value, const Json &row)
{
    if (value != u"view" && isBusy(row))
        return;
    utils::detached(guarded(value, row), "record action");
}

QCoro::Task<> RecordRowActions::guarded(QString value, Json row)
{
    const qint64 id = models::asInt(models::member(row, "id"));
    const bool marks = value != u"view";
    if (marks)
        busy_.append(id);
    QPointer self(this);
    try {
        co_await dispatch(value, row);
    } catch (const ApiException &e) {
        if (self)
            showError(e.error);
    } catch (...) {
        if (self && marks)
            busy_.removeOne(id);
        throw;
    }
    if (self && marks)
        busy_.removeOne(id);
}

QCoro::Task<> RecordRowActions::dispatch(QString value, Json row)
{
    if (value == u"view")
        co_await openDetail(row);
    else if (value == u"edit")
        co_await edit(row);
    else if (value == u"status")
        co_await changeStatus(row);
    else if (value == u"convert")
        co_await convert(row);
    else if (value == u"refund")
        co_await refund(row);
    else if (value == u"delete")
        co_await remove(row);
}

void RecordRowActions::showError(const QString &text)
{
    if (context_)
        SnackBar::enqueue(context_, text);
}

QCoro::Task<> RecordRowActions::openDetail(Json row)
{
    if (!context_)
        co_return;
    const QString title = record_cells::numberOf(row, record_cells::numberKey(kind_));
    co_await record_detail::open(context_, record_kind::base(kind_),
                                 int(models::asInt(models::member(row, "id"))), title);
}

QCoro::Task<> RecordRowActions::create()
{
    QPointer self(this);
    bool saved = false;
    switch (kind_) {
    case RecordKind::requests: saved = co_await record_forms::openRequestForm(context_, std::nullopt); break;
    case RecordKind::orders: saved = co_await record_forms::openOrderForm(context_, std::nullopt); break;
    case RecordKind::deliveries: saved = co_await record_forms::openDeliveryForm(context_, std::nullopt); break;
    case RecordKind::transactions: saved = co_await record_forms::openTransactionForm(context_, std::nullopt); break;
    case RecordKind::activityLog: break;
    }
    if (self && saved)
        reload_();
}

QCoro::Task<> RecordRowActions::edit(Json row)
{
    QPointer self(this);
    const Json reply = co_await ApiClient::instance().get(recordPath(kind_, row));
    if (!self || !context_)
        co_return;
    const Json &data = models::member(reply, "data");
    const Json record = data.is_object() ? data : row;
    bool saved = false;
    switch (kind_) {
    case RecordKind::requests: saved = co_await record_forms::openRequestForm(context_, RequestRecord::fromJson(record)); break;
    case RecordKind::orders: saved = co_await record_forms::openOrderForm(context_, OrderRecord::fromJson(record)); break;
    case RecordKind::deliveries: saved = co_await record_forms::openDeliveryForm(context_, record); break;
    case RecordKind::transactions: saved = co_await record_forms::openTransactionForm(context_, record); break;
    case RecordKind::activityLog: break;
    }
    if (self && saved)
        reload_();
}

QCoro::Task<> RecordRowActions::changeStatus(Json row)
{
    QPointer self(this);
    const QList<Json> configured = co_await record_actions::loadEntityStatuses(record_kind::entityType(kind_));
    if (!self || !context_)
        co_return;
    std::optional<QString> choice;
    if (!configured.isEmpty())
        choice = co_await record_actions::pickConfiguredStatus(context_, configured);
    else
        choice = co_await pickers::pickStatus(context_, i18n::tr("act.changeStatus"), record_kind::statuses(kind_));
    if (!self || !choice)
        co_return;

    const QString path = recordPath(kind_, row);
    const Json reply = co_await ApiClient::instance().get(path);
    if (!self)
        co_return;
    const Json &data = models::member(reply, "data");
    Json body = Json::object();
    if (data.is_object()) {
        for (auto it = data.begin(); it != data.end(); ++it)
            body[it.key()] = record_actions::sqlSafe(it.value());
    }
    body["status"] = *choice;
    co_await ApiClient::instance().put(path, body);
    if (self)
        reload_();
}

QCoro::Task<> RecordRowActions::convert(Json row)
{
    QPointer self(this);
    const QString path = QStringLiteral("/customer-interactions/requests/")
                         + QString::number(models::asInt(models::member(row, "id"))) + QStringLiteral("/convert");
    co_await ApiClient::instance().post(path);
    if (!self)
        co_return;
    if (context_)
        SnackBar::enqueue(context_, i18n::tr("act.done"));
    reload_();
}

QCoro::Task<> RecordRowActions::refund(Json row)
{
    QPointer self(this);
    const bool refunded = co_await record_forms::showRefundDialog(context_, row);
    if (self && refunded)
        reload_();
}

QCoro::Task<> RecordRowActions::remove(Json row)
{
    QPointer self(this);
    app_dialog::ConfirmOptions options;
    options.title = QString(i18n::tr("common.delete") + QLatin1Char('?'));
    options.cancelText = i18n::tr("common.cancel");
    options.type = ConfirmType::danger;
    const bool confirmed =
        co_await app_dialog::showAppConfirm(context_, record_cells::rowLabel(kind_, row), i18n::tr("common.delete"), options);
    if (!self || !confirmed)
        co_return;
    co_await ApiClient::instance().del(recordPath(kind_, row));
    if (self)
        reload_();
}

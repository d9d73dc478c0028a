/*
 * Decides which actions a record row offers and carries out the chosen one. run starts guarded,
 * which marks the row as busy and hands over to dispatch, and dispatch awaits the coroutine of
 * that action. Those that change a record call reload_ only after a success. Each of them can
 * outlive this object while a dialog or request is open, so a QPointer to it is tested after an
 * await before members are used again.
 */
#include "screens/customers/record_row_actions.h"

#include "areas/customers/records_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/records.h"
#include "screens/customers/delivery_form.h"
#include "screens/customers/order_form.h"
#include "screens/customers/record_cells.h"
#include "screens/customers/record_detail.h"
#include "screens/customers/record_forms.h"
#include "screens/customers/request_form.h"
#include "screens/customers/transaction_form.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/hover_feedback.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "ui/responsive.h"
#include "widgets/app_dialog.h"
#include "widgets/entity_list.h"
#include "widgets/pickers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr double kStatusDialogWidth = 360;


QWidget *statusDot(const QColor &color)
{
    auto *dot = new QLabel;
    dot->setObjectName(QStringLiteral("statusDot"));
    dot->setProperty("color", color);
    dot->setFixedSize(12, 12);
    // A radius of 6 is half the fixed size of 12, which makes the square a circle.
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(color.name()));
    return dot;
}

QWidget *configuredStatusPanel(QWidget *parent, const QList<RecordStatus> &statuses)
{
    auto *panel = new QWidget(parent);
    auto *column = ui::paddedColumn(panel, {12, 18, 12, 12}, 2);
    auto *heading = new QLabel(i18n::tr("act.changeStatus"));
    heading->setObjectName(QStringLiteral("pickerTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(theme::font(17, QFont::Bold));
    heading->setContentsMargins(12, 0, 12, 8);
    column->addWidget(heading);
    for (const RecordStatus &status : statuses) {
        const QString name = status.name.isEmpty() ? i18n::kDash : status.name;
        // Copied because the click handler runs long after the loop, when the reference to the
        // list's element can no longer be relied on.
        const QString id = status.id;
        // A colour that cannot be parsed falls back to the theme accent, so the option still gets
        // a dot.
        const QColor color = entity_list::parseHexColor(status.color).value_or(T::accent);
        auto *option = new QWidget;
        option->setObjectName(QStringLiteral("statusOption"));
        option->setAccessibleName(name);
        auto *row = ui::paddedRow(option, {12, 10, 12, 10}, 10);
        row->addWidget(statusDot(color));
        auto *label = new QLabel(name);
        label->setObjectName(QStringLiteral("statusLabel"));
        label->setTextFormat(Qt::PlainText);
        label->setFont(theme::font(14));
        row->addWidget(label, 1);
        HoverFeedback *feedback = HoverFeedback::attach(option, 8);
        // Closes the route with the status id, not the shown name. The id is a QString, matching
        // the result type pickConfiguredStatus asks of showAppModal.
        QObject::connect(feedback, &HoverFeedback::clicked, panel, [panel, id] { responsive::closeRoute(panel, id); });
        column->addWidget(option);
    }
    return panel;
}

} // namespace

namespace record_actions {

// The first text of each entry is the value dispatch compares against, the second a translation
// key; a new entry needs a branch there too. Convert and refund count as edits, so without canEdit
// they are left out even for a row that qualifies.
QList<MenuEntry> menuEntries(RecordKind kind, const RecordRow &row, bool canEdit, bool canDelete)
{
    QList<MenuEntry> entries{{QStringLiteral("view"), QStringLiteral("common.view")}};
    if (canEdit) {
        entries.append({QStringLiteral("edit"), QStringLiteral("common.edit")});
        entries.append({QStringLiteral("status"), QStringLiteral("act.changeStatus")});
        if (kind == RecordKind::requests && !row.convertedToOrder)
            entries.append({QStringLiteral("convert"), QStringLiteral("act.convertToOrder")});
        if (kind == RecordKind::transactions && row.isRefundable())
            entries.append({QStringLiteral("refund"), QStringLiteral("rec.refund")});
    }
    if (canDelete)
        entries.append({QStringLiteral("delete"), QStringLiteral("common.delete")});
    return entries;
}

// Gives the id of the chosen status, or none when the dialog closes without a choice. The list is
// taken by value so that it lives as long as the coroutine.
QCoro::Task<std::optional<QString>> pickConfiguredStatus(QWidget *context, QList<RecordStatus> statuses)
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
    : QObject(context), kind_(kind), area_(new RecordsArea(kind, this)), context_(context), reload_(std::move(reload))
{
}

bool RecordRowActions::isBusy(const RecordRow &row) const { return busy_.contains(row.id); }

// A second action on a busy row is dropped silently, but viewing stays possible because it changes
// nothing. guarded takes its arguments by value, since the caller's references may be gone before
// the detached task ends.
void RecordRowActions::run(const QString &value, const RecordRow &row)
{
    if (value != u"view" && isBusy(row))
        return;
    utils::detached(guarded(value, row), "record action");
}

QCoro::Task<> RecordRowActions::guarded(QString value, RecordRow row)
{
    const qint64 id = row.id;
    const bool marks = value != u"view";
    // QCoro tasks start running at once, so the mark is set before run returns and the next click
    // already finds it. It stays through the whole action, including the time a dialog is open.
    if (marks)
        busy_.append(id);
    // Turns null if this object is destroyed during the action; busy_ must not be touched after
    // that.
    QPointer self(this);
    try {
        co_await dispatch(value, row);
    } catch (...) {
        // The mark is removed on failure as well, or the row would refuse every later action but
        // view. The exception then goes on to the detached caller.
        if (self && marks)
            busy_.removeOne(id);
        throw;
    }
    if (self && marks)
        busy_.removeOne(id);
}

// A value that matches no branch ends without doing anything.
QCoro::Task<> RecordRowActions::dispatch(QString value, RecordRow row)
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
    // Without a context widget there is nowhere to show the message, so it is dropped.
    if (context_)
        SnackBar::enqueue(context_, text);
}

QCoro::Task<> RecordRowActions::openDetail(RecordRow row)
{
    if (!context_)
        co_return;
    co_await record_detail::open(context_, record_kind::base(kind_), int(row.id), record_cells::numberOf(row));
}

// Does not pass through guarded, as a new record has no row id to mark yet. The forms take
// std::nullopt as "no stored record".
QCoro::Task<> RecordRowActions::create()
{
    QPointer self(this);
    bool saved = false;
    switch (kind_) {
    case RecordKind::requests: saved = co_await record_forms::openRequestForm(context_, std::nullopt); break;
    case RecordKind::orders: saved = co_await record_forms::openOrderForm(context_, std::nullopt); break;
    case RecordKind::deliveries: saved = co_await record_forms::openDeliveryForm(context_, std::nullopt); break;
    case RecordKind::transactions: saved = co_await record_forms::openTransactionForm(context_, std::nullopt); break;
    // The activity log has no form, so saved stays false and nothing is reloaded.
    case RecordKind::activityLog: break;
    }
    if (self && saved)
        reload_();
}

QCoro::Task<> RecordRowActions::edit(RecordRow row)
{
    QPointer self(this);
    // The form is filled from the stored record and not from the row, because a list row carries
    // no lines and saving it would wipe those on the server.
    const Fetched<Json> stored = co_await area_->loadRecord(row.id);
    if (!self || !context_)
        co_return;
    // Nothing is saved over a record that could not be read.
    if (!stored.ok() || !stored.value.is_object()) {
        // A load that succeeded but brought no JSON object has no failure text, so the general
        // message stands in.
        showError(stored.failure.value_or(i18n::tr("common.loadFailed")));
        co_return;
    }
    const Json &record = stored.value;
    bool saved = false;
    switch (kind_) {
    case RecordKind::requests: saved = co_await record_forms::openRequestForm(context_, RequestRecord::fromJson(record)); break;
    case RecordKind::orders: saved = co_await record_forms::openOrderForm(context_, OrderRecord::fromJson(record)); break;
    case RecordKind::deliveries:
        saved = co_await record_forms::openDeliveryForm(context_, DeliveryRecord::fromJson(record));
        break;
    case RecordKind::transactions:
        saved = co_await record_forms::openTransactionForm(context_, TransactionRecord::fromJson(record));
        break;
    case RecordKind::activityLog: break;
    }
    if (self && saved)
        reload_();
}

QCoro::Task<> RecordRowActions::changeStatus(RecordRow row)
{
    QPointer self(this);
    // Without the company's own statuses (none, or not loaded) the built-in words are offered.
    const Fetched<QList<RecordStatus>> statuses = co_await RecordsArea::loadStatuses(record_kind::entityType(kind_));
    if (!self || !context_)
        co_return;
    // A failed load is treated like an empty list, so the status can still be changed with a
    // built-in word.
    const QList<RecordStatus> configured = statuses.ok() ? statuses.value : QList<RecordStatus>();
    std::optional<QString> choice;
    if (!configured.isEmpty())
        choice = co_await record_actions::pickConfiguredStatus(context_, configured);
    else
        choice = co_await pickers::pickStatus(context_, i18n::tr("act.changeStatus"), record_kind::statuses(kind_));
    // A picker closed without a choice ends here, before any request is sent.
    if (!self || !choice)
        co_return;

    // The choice is a configured id or a built-in word, depending on the picker used. The call
    // returns the text of a refusal, and no text means the change went through.
    const std::optional<QString> refusal = co_await area_->changeStatus(row.id, *choice);
    if (!self)
        co_return;
    if (refusal)
        showError(*refusal);
    else
        reload_();
}

QCoro::Task<> RecordRowActions::convert(RecordRow row)
{
    QPointer self(this);
    const std::optional<QString> refusal = co_await area_->convert(row.id);
    if (!self)
        co_return;
    if (refusal) {
        showError(*refusal);
        co_return;
    }
    // The context may have gone during the request; the message is then skipped, but the list is
    // still reloaded.
    if (context_)
        SnackBar::enqueue(context_, i18n::tr("act.done"));
    reload_();
}

QCoro::Task<> RecordRowActions::refund(RecordRow row)
{
    QPointer self(this);
    // The dialog sends the refund and shows its errors itself, so only success matters here. A
    // missing amount becomes 0, and with that maximum the form accepts no amount at all.
    const bool refunded = co_await record_forms::showRefundDialog(context_, row.id, row.amountMinor.value_or(0));
    if (self && refunded)
        reload_();
}

QCoro::Task<> RecordRowActions::remove(RecordRow row)
{
    QPointer self(this);
    const qint64 id = row.id;
    // Binds the area's remove to this row's id; confirmedDelete gets it together with the label
    // that names the record.
    const app_dialog::Delete removeRow = app_dialog::areaDelete(area_, &RecordsArea::remove, id);
    const bool deleted = co_await app_dialog::confirmedDelete(context_, record_cells::rowLabel(kind_, row), removeRow);
    if (self && deleted)
        reload_();
}

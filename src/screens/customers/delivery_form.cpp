/*
 * Builds the form that creates a delivery for a picked order or edits a stored one, and turns its
 * fields into the input that is saved. Whether record_ is set decides the mode: a new delivery
 * gets an order box and quantity lines, while a stored one shows its order as a fixed card.
 * Picking an order fetches it, rebuilds the lines and prefills empty fields. On saving,
 * readyToSave checks the entries and input gathers them, both reading quantities through
 * quantityOf. The requests run as coroutines, so code after a wait first tests that the form still
 * exists.
 */
#include "screens/customers/delivery_form.h"

#include "areas/customers/records_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "ui/boxes.h"
#include "ui/rounded_box.h"
#include "widgets/form/address_fields.h"
#include "screens/customers/record_forms.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "utils/detached.h"
#include "widgets/entity_list.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace models;
using namespace record_form_parts;

namespace {


// These strings are the stored values as well as the endings of the label keys: "courier" is shown
// through "recf.dt.courier". A new type therefore needs a matching translation.
const QStringList kDeliveryTypes{QStringLiteral("physical_shipping"), QStringLiteral("courier"),
                                 QStringLiteral("pickup"), QStringLiteral("service_visit"), QStringLiteral("digital")};
const QStringList kDeliveryStatuses{QStringLiteral("pending"), QStringLiteral("delivered"), QStringLiteral("canceled")};

} // namespace

// The base class is initialised before record_, so it reads the id before the record is moved
// away. The body must use record_, as the parameter has been emptied by then.
DeliveryFormScreen::DeliveryFormScreen(std::optional<DeliveryRecord> delivery, QWidget *parent)
    : RecordForm("deliveryForm", RecordKind::deliveries, delivery ? std::optional<qint64>(delivery->id) : std::nullopt,
                 parent),
      record_(std::move(delivery))
{
    // Stays in force for a new delivery and for a stored type that is not in kDeliveryTypes.
    // Saving such a record then sends physical_shipping, since input() takes the type from here.
    deliveryType_ = QStringLiteral("physical_shipping");
    if (record_) {
        orderId_ = record_->orderId;
        if (kDeliveryTypes.contains(record_->deliveryType))
            deliveryType_ = record_->deliveryType;
    }
    const QString title = record_ ? QString(i18n::tr("common.edit") + QStringLiteral(" · ")
                                            + (record_->number.isEmpty() ? QStringLiteral("#") : record_->number))
                                  : i18n::tr("deliv.new");
    // Must come before the rest: it creates orderBox_, typeBox_ and status_, which the next calls
    // use. orderBox_ stays null when editing, so the type box is passed instead.
    QWidget *body = buildBody();
    setFrame(title, body, orderBox_ ? static_cast<QWidget *>(orderBox_) : typeBox_);
    if (!record_)
        utils::detached(loadOrders(), "delivery orders");
    utils::detached(status_->load(QStringLiteral("delivery"), std::nullopt), "delivery statuses");
}

// The member pointer selects which text of the record fills the field, so one helper serves the
// plain text fields. A new delivery starts with an empty string.
QLineEdit *DeliveryFormScreen::text(const char *name, const char *labelKey, QString DeliveryRecord::*value,
                                    const QString &hint)
{
    return lineInput(name, i18n::tr(labelKey), record_ ? (*record_).*value : QString(), hint);
}

QWidget *DeliveryFormScreen::buildBody()
{
    auto *body = new QWidget;
    auto *column = ui::bareColumn(body, 14);
    column->addWidget(buildOrder());
    // linesColumn_ exists only for a new delivery. showLines() uses it without a test, which holds
    // because it is reached through the order box, and that box is built in the same mode.
    if (!record_) {
        auto *lines = new QWidget;
        linesColumn_ = ui::bareColumn(lines, 8);
        lines->setVisible(false);
        column->addWidget(lines);
    }
    buildFields(column);
    return body;
}

// Returns the labelled order box for a new delivery, or a read-only card with the order number for
// a stored one.
QWidget *DeliveryFormScreen::buildOrder()
{
    if (!record_) {
        const QString label = i18n::tr("deliv.pickOrder") + QStringLiteral(" *");
        orderBox_ = choiceBox("deliveryOrder", label);
        // activated fires on a user's choice, not on setCurrentIndex, so filling the box in
        // loadOrders() starts no order request.
        connect(orderBox_, &QComboBox::activated, this, [this](int index) {
            utils::detached(pickOrder(orderBox_->itemData(index).toLongLong()), "delivery order lines");
        });
        return ui::labeled(label, orderBox_);
    }
    // The order of a stored delivery cannot change.
    QFrame *card = ui::roundedBox(QStringLiteral("deliveryOrderCard"), T::card, T::border, 12);
    auto *row = ui::paddedRow(card, {14, 10, 14, 10}, 12);
    auto *icon = new QLabel;
    icon->setPixmap(icons::icon(QStringLiteral("receipt_long"), &T::accent).pixmap(22, 22));
    row->addWidget(icon);
    auto *texts = ui::columnIn(row, 2, 1);
    auto *number = new ElidedLabel(record_->orderNumber.isEmpty() ? i18n::kDash : record_->orderNumber);
    number->setObjectName(QStringLiteral("deliveryOrderNumber"));
    number->setFont(theme::font(14, QFont::Medium));
    texts->addWidget(number);
    QLabel *caption = plainLabel(i18n::tr("rec.order"), 12);
    caption->setProperty("kind", QStringLiteral("muted"));
    texts->addWidget(caption);
    return card;
}

void DeliveryFormScreen::buildFields(QVBoxLayout *column)
{
    // For a new delivery this is a record parsed from an empty object, so the widgets below take
    // their starting values from one place in both modes.
    const DeliveryRecord r = record_.value_or(DeliveryRecord::fromJson(Json::object()));

    typeBox_ = choiceBox("deliveryType", i18n::tr("recf.deliveryType"));
    fillChoices(typeBox_, kDeliveryTypes, deliveryType_,
                [](const QString &type) { return i18n::tr(QStringLiteral("recf.dt.") + type); });
    // The handler uses serviceTypeRow_, which is created further down. That works because it is
    // reached through the member when the user picks a type, after the form is built.
    connect(typeBox_, &QComboBox::activated, this, [this](int index) {
        deliveryType_ = typeBox_->itemData(index).toString();
        serviceTypeRow_->setVisible(deliveryType_ == u"service_visit");
    });
    // A stored status outside the three known ones starts as pending, while its status id, if
    // there is one, is still handed over as text.
    status_ = new StatusChoice(QStringLiteral("deliv-status"), kDeliveryStatuses,
                               kDeliveryStatuses.contains(r.status) ? r.status : QStringLiteral("pending"),
                               r.statusId ? std::optional<QString>(QString::number(*r.statusId)) : std::nullopt);
    column->addWidget(form::sideBySide({ui::labeled(i18n::tr("recf.deliveryType"), typeBox_), status_}));

    // Hidden for other types, but its text is still sent.
    serviceType_ = text("deliveryServiceType", "deliv.serviceType", &DeliveryRecord::serviceType);
    serviceTypeRow_ = ui::labeled(i18n::tr("deliv.serviceType"), serviceType_);
    serviceTypeRow_->setVisible(deliveryType_ == u"service_visit");
    column->addWidget(serviceTypeRow_);

    scheduledDate_ = new DateField("deliveryScheduledDate", i18n::tr("deliv.scheduledDate"),
                                   r.scheduledDay, &DateField::aroundFieldDay);
    column->addWidget(scheduledDate_);
    timeStart_ = text("deliveryTimeStart", "deliv.timeStart", &DeliveryRecord::timeStart, QStringLiteral("HH:MM"));
    timeEnd_ = text("deliveryTimeEnd", "deliv.timeEnd", &DeliveryRecord::timeEnd, QStringLiteral("HH:MM"));
    column->addWidget(form::sideBySide({ui::labeled(i18n::tr("deliv.timeStart"), timeStart_), ui::labeled(i18n::tr("deliv.timeEnd"), timeEnd_)}));
    carrier_ = text("deliveryCarrier", "deliv.carrier", &DeliveryRecord::carrier);
    tracking_ = text("deliveryTracking", "deliv.tracking", &DeliveryRecord::tracking);
    column->addWidget(form::sideBySide({ui::labeled(i18n::tr("deliv.carrier"), carrier_), ui::labeled(i18n::tr("deliv.tracking"), tracking_)}));
    shippingMethod_ = text("deliveryShippingMethod", "deliv.shippingMethod", &DeliveryRecord::shippingMethod);
    packages_ = new NumberField("deliveryPackages", i18n::tr("deliv.packages"), QString::number(r.packages),
                                NumberField::Kind::whole);
    packages_->setFixedWidth(110);
    column->addWidget(form::sideBySide({ui::labeled(i18n::tr("deliv.shippingMethod"), shippingMethod_), packages_}, {1, 0}));
    recipient_ = text("deliveryRecipient", "deliv.recipient", &DeliveryRecord::recipient);
    recipientPhone_ = text("deliveryRecipientPhone", "deliv.recipientPhone", &DeliveryRecord::recipientPhone);
    column->addWidget(form::sideBySide({ui::labeled(i18n::tr("deliv.recipient"), recipient_),
                                  ui::labeled(i18n::tr("deliv.recipientPhone"), recipientPhone_)}));
    address_ = new AddressFields(QStringLiteral("delivery"), r.address);
    column->addWidget(address_);
    assignee_ = new AssigneeChoice("deliveryAssignee", r.assignee);
    column->addWidget(ui::labeled(i18n::tr("recf.assignedTo"), assignee_));
    signature_ = new QCheckBox(i18n::tr("deliv.signatureRequired"));
    signature_->setObjectName(QStringLiteral("deliverySignature"));
    signature_->setAccessibleName(signature_->text());
    signature_->setChecked(r.signatureRequired);
    column->addWidget(signature_);
    instructions_ = multiLineInput("deliveryInstructions", i18n::tr("deliv.instructions"), r.instructions, 2);
    column->addWidget(ui::labeled(i18n::tr("deliv.instructions"), instructions_));
    notes_ = multiLineInput("deliveryNotes", i18n::tr("contacts.notes"), r.notes, 2);
    column->addWidget(ui::labeled(i18n::tr("contacts.notes"), notes_));
}

QCoro::Task<> DeliveryFormScreen::loadOrders()
{
    // The form may be closed while the request runs. The guarded pointer turns null then, and the
    // coroutine must leave before touching a member.
    QPointer self(this);
    Fetched<QList<RecordChoice>> orders = co_await RecordsArea::offeredOrders();
    // On a failure there is nothing to offer; the save then asks for an order.
    if (!self || !orders.ok())
        co_return;
    offeredOrders_ = std::move(orders.value);
    orderBox_->clear();
    for (const RecordChoice &order : std::as_const(offeredOrders_))
        orderBox_->addItem(choiceLabel(order), order.id);
    // A combo box selects its first entry by itself when filled from empty. Setting -1 keeps it
    // blank, so an order is not shown as chosen while orderId_ is unset.
    orderBox_->setCurrentIndex(orderId_ ? orderBox_->findData(*orderId_) : -1);
}

// Only the reply for the order picked last fills the lines.
QCoro::Task<> DeliveryFormScreen::pickOrder(qint64 orderId)
{
    // The id is set and the old lines are dropped before the request starts, so quantities of the
    // previous order can't be saved under the new one. Until the reply comes, the section shows
    // its no-items text.
    orderId_ = orderId;
    orderLines_.clear();
    showLines();
    return orderLoads_.run(
        [this, orderId](utils::LatestLoad::Ticket ticket) { return fetchOrder(orderId, std::move(ticket)); });
}

QCoro::Task<> DeliveryFormScreen::fetchOrder(qint64 orderId, utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    const Fetched<Json> stored = co_await RecordsArea::loadOrder(orderId);
    // On a failure there are no lines to deliver and nothing is prefilled.
    if (!self || !ticket.current() || !stored.ok())
        co_return;
    // A reply that is not an object is treated as an empty one, which gives no lines and no
    // prefilled text.
    const Json order = stored.value.is_object() ? stored.value : Json::object();
    orderLines_ = parseObjects(optionalList(order, "items"), &OrderLine::fromJson, NonObjects::Skip);
    showLines();
    prefill(order);
}

void DeliveryFormScreen::showLines()
{
    // The map holds plain pointers to the fields deleted just below, so it is emptied first;
    // otherwise quantityOf() could reach a deleted field.
    quantities_.clear();
    // takeAt hands over the layout item but the item does not own its widget, so both are deleted.
    // The loop ends when takeAt returns null on an empty column.
    while (QLayoutItem *item = linesColumn_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    linesColumn_->parentWidget()->setVisible(orderId_.has_value());
    QLabel *heading = plainLabel(i18n::tr("rec.items"), 12, QFont::Bold);
    heading->setProperty("kind", QStringLiteral("muted"));
    linesColumn_->addWidget(heading);
    if (orderLines_.isEmpty()) {
        QLabel *none = plainLabel(i18n::tr("deliv.noOrderItems"), 13);
        none->setObjectName(QStringLiteral("deliveryNoLines"));
        none->setProperty("kind", QStringLiteral("muted"));
        linesColumn_->addWidget(none);
        return;
    }
    for (const OrderLine &line : std::as_const(orderLines_)) {
        const qint64 id = line.id;
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *texts = ui::columnIn(layout, 2, 1);
        auto *name = new ElidedLabel(line.itemName.isEmpty() ? i18n::kDash : line.itemName);
        name->setFont(theme::font(13.5, QFont::Medium));
        texts->addWidget(name);
        QLabel *left = plainLabel(i18n::tr("deliv.remaining") + QStringLiteral(": ") + record_forms::trimNumber(line.remaining()),
                                  11.5);
        left->setObjectName(QStringLiteral("deliveryRemaining"));
        left->setProperty("kind", QStringLiteral("muted"));
        texts->addWidget(left);
        const QByteArray fieldName = "deliverQty_" + QByteArray::number(id);
        auto *quantity = new NumberField(fieldName.constData(), i18n::tr("deliv.deliverQty"), QStringLiteral("0"));
        quantity->setFixedWidth(92);
        layout->addWidget(quantity, 0, Qt::AlignTop);
        quantities_.insert(id, quantity);
        linesColumn_->addWidget(row);
    }
}

// Fills only what is still empty; an empty first address line takes the
// order's address together with its city.
void DeliveryFormScreen::prefill(const Json &order)
{
    // Each field is tested when the reply arrives, so text typed while the order was loading is
    // kept.
    if (recipient_->text().isEmpty())
        recipient_->setText(customerOf(RecordChoice::fromJson(order)));
    if (address_->line1()->text().isEmpty()) {
        address_->line1()->setText(asString(member(order, "delivery_address_line1")));
        address_->city()->setText(asString(member(order, "delivery_city")));
    }
    if (instructions_->toPlainText().isEmpty())
        instructions_->setPlainText(asString(member(order, "delivery_instructions")));
}

// Gives 0 both for a line without a field and for a field without a number, so callers can treat 0
// as "not delivered".
double DeliveryFormScreen::quantityOf(const OrderLine &line) const
{
    const NumberField *field = quantities_.value(line.id);
    return field ? field->value().value_or(0.0) : 0.0;
}

// Equal to what remains passes; one unit more stops the whole save. A line
// left at 0 is not delivered, so it passes even when nothing remains of it.
bool DeliveryFormScreen::quantitiesFit()
{
    // Comes first because quantityOf() reads a field without a number as 0, and the comparison
    // below would let that pass.
    if (!checkNumbers(quantities_.values()))
        return false;
    for (const OrderLine &line : std::as_const(orderLines_)) {
        const double quantity = quantityOf(line);
        // The small margin absorbs rounding in doubles. If 0.1 is typed and the remainder is
        // 0.09999999999999998, which is what 1.0 - 0.9 yields, the line still passes; with 3
        // remaining, 4 is refused.
        if (quantity > 0 && quantity > line.remaining() + 1e-9) {
            toast(i18n::tr("deliv.overQty") + QStringLiteral(": ") + (line.itemName.isEmpty() ? QStringLiteral("#") : line.itemName));
            return false;
        }
    }
    return true;
}

// Leaves out lines with nothing to deliver: quantities 2, 0 and 1 give two entries, each with its
// order line id.
QList<DeliveredLine> DeliveryFormScreen::deliveredLines() const
{
    QList<DeliveredLine> lines;
    for (const OrderLine &line : std::as_const(orderLines_)) {
        if (const double quantity = quantityOf(line); quantity > 0)
            lines.append({line.id, quantity});
    }
    return lines;
}

// Stops at the first problem, in the order of order, quantities, packages. The first two are
// skipped when editing, because a stored delivery has neither an order box nor quantity fields.
bool DeliveryFormScreen::readyToSave()
{
    if (!record_ && !orderId_)
        return faultAt(orderBox_, i18n::tr("deliv.needOrder"));
    if (!record_ && !quantitiesFit())
        return false;
    return checkNumbers({packages_});
}

DeliveryInput DeliveryFormScreen::input() const
{
    DeliveryInput input;
    // Comes from the picked order, or from the stored record when editing, where the constructor
    // copied it.
    input.orderId = orderId_;
    input.deliveryType = deliveryType_;
    input.serviceType = serviceType_->text();
    input.scheduledDate = scheduledDate_->text();
    input.timeStart = timeStart_->text();
    input.timeEnd = timeEnd_->text();
    input.carrier = carrier_->text();
    input.tracking = tracking_->text();
    input.shippingMethod = shippingMethod_->text();
    // An empty package count is sent as 1.
    input.packages = packages_->value() ? qint64(*packages_->value()) : qint64(1);
    input.address = address_->address();
    input.recipient = recipient_->text();
    input.recipientPhone = recipientPhone_->text();
    input.instructions = instructions_->toPlainText();
    input.assignee = assignee_->value();
    input.status = status_->value();
    input.signatureRequired = signature_->isChecked();
    input.notes = notes_->toPlainText();
    // Lines are set only on creation; an edit leaves the list as DeliveryInput starts it.
    if (!record_)
        input.lines = deliveredLines();
    return input;
}

// This is a plain function returning the task, so the widgets are read at the moment of the call
// and later typing does not alter what is sent.
QCoro::Task<std::optional<QString>> DeliveryFormScreen::saveInput(std::optional<qint64> id)
{
    return area()->save(input(), id);
}

namespace record_forms {

// The record is copied into the factory, so it doesn't depend on this function's parameter when
// the form is built. The host passed to the factory becomes the form's parent.
QCoro::Task<bool> openDeliveryForm(QWidget *parent, std::optional<DeliveryRecord> delivery)
{
    return record_form_parts::openForm(
        parent, [delivery](QWidget *host) -> QWidget * { return new DeliveryFormScreen(delivery, host); },
        wideRoute());
}

} // namespace record_forms

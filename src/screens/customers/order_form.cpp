/*
 * Fills in, checks and saves a customer order. The constructor copies the record into plain
 * members, builds the widgets from them and then starts two loads that finish on their own. Some
 * widgets write each change back to those members through signals; the others are read when
 * input() gathers the whole form for saveInput(). Changes to the lines, discount or shipping lead
 * to refreshTotal(), and the same total() becomes the paid amount when the order is marked as
 * paid.
 */
#include "screens/customers/order_form.h"

#include "areas/customers/records_area.h"
#include "i18n/i18n.h"
#include "ui/boxes.h"
#include "widgets/form/address_fields.h"
#include "screens/customers/record_forms.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/segmented_control.h"
#include "utils/detached.h"
#include "widgets/entity_list.h"
#include "widgets/line_items.h"
#include "widgets/pickers.h"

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


const QStringList kOrderTypes{QStringLiteral("product_sale"), QStringLiteral("service"),
                              QStringLiteral("subscription"), QStringLiteral("mixed")};
const QStringList kOrderStatuses{QStringLiteral("pending"), QStringLiteral("processing"), QStringLiteral("completed"),
                               QStringLiteral("canceled")};

// From the day before today to 1 January three years ahead, opening on today.
DayRange upcomingDays(const QString &)
{
    const QDate today = QDate::currentDate();
    return {today, today.addDays(-1), QDate(today.year() + 3, 1, 1)};
}

// "paid" when the whole (positive) total is paid, "partial" when something is, else "later".
QString paymentModeOf(const OrderRecord &record)
{
    // With a total of 100, a paid amount of 100 or 120 gives "paid" and 40 gives "partial". A
    // total of 0 with nothing paid gives "later", because of the first condition.
    if (record.totalAmount > 0 && record.amountPaid >= record.totalAmount)
        return QStringLiteral("paid");
    return record.amountPaid > 0 ? QStringLiteral("partial") : QStringLiteral("later");
}

QString rawText(const std::optional<OrderRecord> &record, const char *key)
{
    // Serves fields that are read from the record's raw JSON; a new order has no record and gets
    // an empty text.
    return record ? asString(member(record->raw, key)) : QString();
}

QString rawDay(const std::optional<OrderRecord> &record, const char *key)
{
    return record ? dayText(member(record->raw, key)) : QString();
}

QString amountText(const std::optional<OrderRecord> &record, double OrderRecord::*amount)
{
    // The pointer to member lets one helper serve the discount, the shipping and the paid amount.
    // A new order starts at 0.
    return record ? record_forms::trimNumber((*record).*amount) : QStringLiteral("0");
}

std::optional<qint64> signedInUser()
{
    const AppState *state = AppState::instance();
    // Without an app state or its bootstrap there is no user to name, and a new order then starts
    // with no assignee given.
    if (!state || !state->bootstrap())
        return std::nullopt;
    return state->bootstrap()->user.id;
}

// "#R-12 · Anna Petrosyan"
} // namespace

// Reading record->id in the base initializer is sound although record is moved from below: C++
// initializes the base class before the members.
OrderFormScreen::OrderFormScreen(std::optional<OrderRecord> record, QWidget *parent)
    : RecordForm("orderForm", RecordKind::orders,
                 record ? std::optional<qint64>(record->id) : std::nullopt, parent),
      record_(std::move(record))
{
    // These members have to be set before buildBody(), which reads them for the first state of its
    // widgets.
    if (record_) {
        contactId_ = record_->contactId;
        sourceRequestId_ = asIntOrNull(member(record_->raw, "source_request_id"));
        orderType_ = record_->orderType;
        currency_ = record_->currency;
        paymentMode_ = paymentModeOf(*record_);
        items_ = record_->items;
    } else {
        orderType_ = QStringLiteral("product_sale");
        // The currency is set here and nowhere else in the form: a new order is in AMD, an edited
        // one keeps its own.
        currency_ = QStringLiteral("AMD");
        paymentMode_ = QStringLiteral("later");
    }
    const QString title = record_ ? QString(i18n::tr("common.edit") + QStringLiteral(" · ") + record_->orderNumber)
                                  : i18n::tr("rec.newOrder");
    QWidget *body = buildBody();
    setFrame(title, body, customer_);

    // Both loads run beside the user's typing; either may finish first.
    const std::optional<QString> preferred =
        record_ ? std::nullopt : std::optional<QString>(QStringLiteral("completed"));
    // A new order builds its status box with "pending" and names "completed" as the preferred
    // status for the load. An edited order names none, so no preference competes with its stored
    // status.
    utils::detached(status_->load(QStringLiteral("order"), preferred), "order statuses");
    utils::detached(loadRequests(), "order open requests");
}

// The members are destroyed after this body but before the QWidget base deletes its children.
// Without the explicit release, the editor would still exist after the list it works on is gone.
OrderFormScreen::~OrderFormScreen()
{
    // The line editor works on items_: it goes first.
    releaseFrame();
}

QWidget *OrderFormScreen::buildBody()
{
    auto *body = new QWidget;
    auto *column = ui::bareColumn(body, 14);

    customer_ = new CustomerTile("orderCustomer", QStringLiteral("customer"), record_ ? record_->name : QString());
    // Until the user picks someone, contactId_ stays the stored contact, or empty for a new order,
    // which readyToSave() refuses.
    connect(customer_, &CustomerTile::picked, this, [this](const PickedContact &contact) {
        contactId_ = contact.contactId;
    });
    column->addWidget(customer_);

    requestLink_ = choiceBox("orderRequestLink", i18n::tr("rec.linkRequest"));
    // QComboBox emits activated only for a choice made by the user, so clearing and refilling the
    // box in fillRequests() leaves sourceRequestId_ alone.
    connect(requestLink_, &QComboBox::activated, this, [this](int index) {
        const QVariant id = requestLink_->itemData(index);
        // The "no request" entry carries an invalid QVariant, which clears the link; the other
        // entries carry a request id.
        sourceRequestId_ = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    // No open requests are loaded yet, so this shows "no request" plus the stored link of an
    // edited order. loadRequests() fills the box again later.
    fillRequests();
    column->addWidget(ui::labeled(i18n::tr("rec.linkRequest"), requestLink_));

    typeBox_ = choiceBox("orderType", i18n::tr("rec.orderType"));
    fillChoices(typeBox_, kOrderTypes, orderType_,
                [](const QString &type) { return i18n::codeLabel(QStringLiteral("recf.ot."), type); });
    connect(typeBox_, &QComboBox::activated, this, [this](int index) {
        const QString type = typeBox_->itemData(index).toString();
        // An entry without a code falls back to product_sale, so a choice can't leave the order
        // type empty.
        orderType_ = type.isEmpty() ? QStringLiteral("product_sale") : type;
    });
    const std::optional<qint64> statusId = record_ ? asIntOrNull(member(record_->raw, "status_id")) : std::nullopt;
    status_ = new StatusChoice(QStringLiteral("order-status"), kOrderStatuses,
                               record_ ? record_->status : QStringLiteral("pending"),
                               statusId ? std::optional<QString>(QString::number(*statusId)) : std::nullopt);
    column->addWidget(form::sideBySide({ui::labeled(i18n::tr("rec.orderType"), typeBox_), status_}));

    // A new order is offered to the signed-in user, while an edited one takes its stored assignee,
    // even when that is nobody.
    assignee_ = new AssigneeChoice("orderAssignee",
                                   record_ ? asIntOrNull(member(record_->raw, "assigned_to")) : signedInUser());
    column->addWidget(ui::labeled(i18n::tr("recf.assignedTo"), assignee_));

    // The editor changes items_ in place, so total() and input() read the current lines straight
    // from the member.
    lines_ = new OrderItemsEditor(items_, [this] { refreshTotal(); }, currency_);
    column->addWidget(lines_);

    discount_ = new NumberField("orderDiscount", i18n::tr("rec.discount"), amountText(record_, &OrderRecord::discountAmount));
    shipping_ = new NumberField("orderShipping", i18n::tr("rec.shipping"), amountText(record_, &OrderRecord::shippingAmount));
    connect(discount_, &NumberField::edited, this, &OrderFormScreen::refreshTotal);
    connect(shipping_, &NumberField::edited, this, &OrderFormScreen::refreshTotal);
    column->addWidget(form::sideBySide({discount_, shipping_}));

    auto *totalBox = new QFrame;
    totalBox->setObjectName(QStringLiteral("orderTotalBox"));
    // The id selector keeps the background and the rounded corners to the box itself; a bare rule
    // would also reach the labels inside it.
    totalBox->setStyleSheet(QStringLiteral("#orderTotalBox { background: %1; border-radius: 10px; }")
                                .arg(T::field.name(QColor::HexArgb)));
    auto *totalRow = new QHBoxLayout(totalBox);
    totalRow->setContentsMargins(14, 10, 14, 10);
    QLabel *totalCaption = plainLabel(i18n::tr("rec.total"), 13.5);
    totalCaption->setProperty("kind", QStringLiteral("muted"));
    totalRow->addWidget(totalCaption);
    totalRow->addStretch(1);
    total_ = plainLabel(QString(), 16, QFont::Bold);
    total_->setObjectName(QStringLiteral("orderTotal"));
    totalRow->addWidget(total_);
    column->addWidget(totalBox);
    // The first total can be shown only now: total() reads discount_ and shipping_, and
    // refreshTotal() returns early while total_ is null.
    refreshTotal();

    column->addWidget(buildPayment());

    requiresDelivery_ = new QCheckBox(i18n::tr("rec.requiresDelivery"));
    requiresDelivery_->setObjectName(QStringLiteral("orderRequiresDelivery"));
    requiresDelivery_->setAccessibleName(requiresDelivery_->text());
    requiresDelivery_->setChecked(record_ && record_->requiresDelivery);
    column->addWidget(requiresDelivery_);
    column->addWidget(buildDelivery());
    // Switched off, the fields hide but keep their text.
    connect(requiresDelivery_, &QCheckBox::toggled, delivery_, &QWidget::setVisible);
    // The box was checked before toggled was connected, and the signal comes only on a change, so
    // the first visibility is set by hand.
    delivery_->setVisible(requiresDelivery_->isChecked());

    notes_ = multiLineInput("orderNotes", i18n::tr("rec.internalNotes"), record_ ? record_->notes.value_or(QString()) : QString(), 3);
    column->addWidget(ui::labeled(i18n::tr("rec.internalNotes"), notes_));
    customerNotes_ = multiLineInput("orderCustomerNotes", i18n::tr("rec.customerNotes"), rawText(record_, "customer_notes"), 2);
    column->addWidget(ui::labeled(i18n::tr("rec.customerNotes"), customerNotes_));
    return body;
}

QWidget *OrderFormScreen::buildPayment()
{
    auto *box = new QWidget;
    auto *column = ui::bareColumn(box, 8);
    QLabel *heading = plainLabel(i18n::tr("rec.payment"), 12, QFont::Bold);
    heading->setProperty("kind", QStringLiteral("muted"));
    column->addWidget(heading);
    payment_ = new SegmentedControl({{QStringLiteral("paid"), i18n::tr("rec.payPaid"), {}},
                                     {QStringLiteral("partial"), i18n::tr("rec.payPartial"), {}},
                                     {QStringLiteral("later"), i18n::tr("rec.payLater"), {}}},
                                    paymentMode_);
    payment_->setObjectName(QStringLiteral("orderPayment"));
    payment_->setAccessibleName(i18n::tr("rec.payment"));
    connect(payment_, &SegmentedControl::currentChanged, this, [this](const QString &mode) {
        // Switching the mode hides fields but keeps their text. amountPaid() and input() go by
        // paymentMode_, so a hidden amount or due date is not used.
        paymentMode_ = mode;
        showPaymentMode();
    });
    column->addWidget(payment_, 0, Qt::AlignLeft);
    // Only a partly paid order opens with its stored amount. One paid in full at 100 holds 0 in
    // this hidden field, so a switch to "partial" starts from 0.
    const bool partial = paymentMode_ == u"partial";
    amountPaid_ = new NumberField("orderAmountPaid", i18n::tr("rec.amountPaid"),
                                  partial ? amountText(record_, &OrderRecord::amountPaid) : QStringLiteral("0"));
    column->addWidget(amountPaid_);
    dueDate_ = new DateField("orderDueDate", i18n::tr("rec.dueDate"), rawDay(record_, "payment_due_date"), &upcomingDays);
    column->addWidget(dueDate_);
    showPaymentMode();
    return box;
}

QWidget *OrderFormScreen::buildDelivery()
{
    const auto text = [this](const char *key) { return rawText(record_, key); };
    const auto day = [this](const char *key) { return rawDay(record_, key); };
    delivery_ = new QWidget;
    auto *column = ui::bareColumn(delivery_, 14);
    requestedDate_ = new DateField("orderRequestedDate", i18n::tr("rec.requestedDate"), day("requested_delivery_date"),
                                   &upcomingDays);
    promisedDate_ = new DateField("orderPromisedDate", i18n::tr("rec.promisedDate"), day("promised_delivery_date"),
                                  &upcomingDays);
    column->addWidget(form::sideBySide({requestedDate_, promisedDate_}));
    // The address is read from the raw record under keys with the delivery_ prefix; a new order
    // passes an empty JSON object.
    address_ = new AddressFields(QStringLiteral("order"),
                                 PostalAddress::fromJson(record_ ? record_->raw : Json::object(), QStringLiteral("delivery_")));
    column->addWidget(address_);
    instructions_ = multiLineInput("orderInstructions", i18n::tr("deliv.instructions"), text("delivery_instructions"), 2);
    column->addWidget(ui::labeled(i18n::tr("deliv.instructions"), instructions_));
    return delivery_;
}

QCoro::Task<> OrderFormScreen::loadRequests()
{
    // The form may be closed while the requests load. The QPointer is then null, and it has to be
    // tested after co_await before any member is touched.
    QPointer self(this);
    Fetched<QList<RecordChoice>> requests = co_await RecordsArea::openRequests();
    // On a failure the link offers no open requests; a stored link stays.
    if (!self || !requests.ok())
        co_return;
    openRequests_ = std::move(requests.value);
    // The refill selects by sourceRequestId_ and not by the old index, so a choice made while the
    // load ran is kept.
    fillRequests();
}

// A linked request that is no longer open (converted, say) keeps its own
// entry, so the link of an edited order stays selected.
void OrderFormScreen::fillRequests()
{
    requestLink_->clear();
    requestLink_->addItem(i18n::tr("rec.noRequest"), QVariant());
    bool linkedShown = false;
    for (const RecordChoice &request : std::as_const(openRequests_)) {
        const qint64 id = request.id;
        requestLink_->addItem(choiceLabel(request), id);
        linkedShown = linkedShown || (sourceRequestId_ && *sourceRequestId_ == id);
    }
    // With requests 3 and 5 open and the order linked to 9, a "#9" entry is added. Without it
    // findData() below would return -1 and the box would show no selection, though the link is
    // still saved.
    if (sourceRequestId_ && !linkedShown)
        requestLink_->addItem(QStringLiteral("#") + QString::number(*sourceRequestId_), *sourceRequestId_);
    requestLink_->setCurrentIndex(sourceRequestId_ ? requestLink_->findData(*sourceRequestId_) : 0);
}

void OrderFormScreen::showPaymentMode()
{
    // In the "paid" mode both fields are hidden, since the paid amount is then the whole total and
    // no due date is sent.
    amountPaid_->setVisible(paymentMode_ == u"partial");
    dueDate_->setVisible(paymentMode_ == u"later");
}

double OrderFormScreen::total() const
{
    // Lines worth 200 with a discount of 20 and shipping of 5 give 185.
    return OrderItemsEditor::subtotal(items_) - discount_->value().value_or(0) + shipping_->value().value_or(0);
}

double OrderFormScreen::amountPaid() const
{
    // The amount is worked out at the time of the call, so a "paid" order follows later edits of
    // its lines. With a total of 185 the modes give 185, the typed amount and 0.
    if (paymentMode_ == u"paid")
        return total();
    return paymentMode_ == u"partial" ? amountPaid_->value().value_or(0) : 0.0;
}

void OrderFormScreen::refreshTotal()
{
    if (total_)
        total_->setText(entity_list::money(total(), Json(currency_)));
}

bool OrderFormScreen::readyToSave()
{
    // input() sends items_ as the order's lines. If they were not loaded with the record, a save
    // would send a list that doesn't match the stored order, so this check comes first.
    if (record_ && !hasLoadedLines(record_->raw)) {
        toast(i18n::tr("recf.linesNotLoaded"));
        return false;
    }
    if (!contactId_)
        return faultAt(customer_, i18n::tr("rec.pickCustomer"));
    if (items_.isEmpty()) {
        toast(i18n::tr("rec.noItems"));
        return false;
    }
    if (lines_->hasInvalidInput()) {
        toast(i18n::tr("validate.number"));
        return false;
    }
    // The paid amount is checked only when it is in use; unreadable text in the hidden field must
    // not block a save in the other modes.
    QList<NumberField *> numbers{discount_, shipping_};
    if (paymentMode_ == u"partial")
        numbers.append(amountPaid_);
    return checkNumbers(numbers);
}

OrderInput OrderFormScreen::input() const
{
    OrderInput input;
    input.contactId = contactId_;
    input.sourceRequestId = sourceRequestId_;
    input.orderType = orderType_;
    // The delivery fields below are read whether or not this box is checked, as hiding them keeps
    // their text.
    input.requiresDelivery = requiresDelivery_->isChecked();
    input.requestedDeliveryDate = requestedDate_->text();
    input.promisedDeliveryDate = promisedDate_->text();
    input.deliveryAddress = address_->address();
    input.deliveryInstructions = instructions_->toPlainText();
    if (paymentMode_ == u"later")
        input.paymentDueDate = dueDate_->text();
    input.assignee = assignee_->value();
    input.status = status_->value();
    // Blank amounts become 0 just as in total(), so the values sent agree with the total on
    // screen.
    input.discount = discount_->value().value_or(0.0);
    input.shipping = shipping_->value().value_or(0.0);
    input.notes = notes_->toPlainText();
    input.customerNotes = customerNotes_->toPlainText();
    input.currency = currency_;
    input.amountPaid = amountPaid();
    input.items = items_;
    return input;
}

QCoro::Task<std::optional<QString>> OrderFormScreen::saveInput(std::optional<qint64> id)
{
    return area()->save(input(), id);
}

namespace record_forms {

QCoro::Task<bool> openOrderForm(QWidget *parent, std::optional<OrderRecord> record)
{
    // The lambda holds its own copy of the record, so it doesn't matter when openForm() calls it
    // to build the form.
    return record_form_parts::openForm(
        parent, [record](QWidget *host) -> QWidget * { return new OrderFormScreen(record, host); }, wideRoute());
}

} // namespace record_forms

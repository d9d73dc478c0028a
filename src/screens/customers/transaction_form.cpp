/*
 * Works as a form whose state is split in two: customer, order, type, method and currency live in
 * members, while amount, date, reference and notes stay in their widgets until input() gathers
 * everything for saving. The constructor fills the members first, because the widgets built next
 * take their opening choice from them. Picking a customer drops the chosen order and starts two
 * independent loads, and each reply redraws its own part only if the form still exists and its
 * ticket is still current. The save button calls submit, and readyToSave() and saveInput() supply
 * the checks and the save itself to the base class.
 */
#include "screens/customers/transaction_form.h"

#include "areas/customers/records_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "screens/customers/record_forms.h"
#include "theme.h"
#include "ui/icons.h"
#include "utils/money.h"
#include "widgets/entity_list.h"
#include "widgets/pickers.h"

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


// Each code is both the value stored in the choice box's item data, and so saved, and the input
// for its label, as with recf.tt. and "refund".
const QStringList kTypes{QStringLiteral("payment"), QStringLiteral("debit"), QStringLiteral("refund")};
const QStringList kMethods{QStringLiteral("cash"), QStringLiteral("credit_card"), QStringLiteral("bank_transfer"),
                           QStringLiteral("idram"), QStringLiteral("telcell"), QStringLiteral("other")};
const QStringList kCurrencies{QStringLiteral("AMD"), QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("RUB")};

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// From 1 January three years back to today, opening on today: no future day.
DayRange pastDays(const QString &)
{
    // The clock is read once, so the opening day and the upper bound agree even at midnight. On 10
    // March 2025 the range runs from 1 January 2022 to 10 March 2025.
    const QDate day = QDate::currentDate();
    return {day, QDate(day.year() - 3, 1, 1), day};
}

// A blank or whitespace-only method gets the label of "other", so no label is looked up for an
// empty code.
QString methodLabel(const QString &code)
{
    return code.trimmed().isEmpty() ? i18n::tr("recf.pm.other") : i18n::codeLabel(QStringLiteral("recf.pm."), code);
}

// "Last payment: Mar 5 · 1,500.00 AMD (Cash)"
QString lastPaymentText(const PaymentLine &payment)
{
    return i18n::tr("rec.lastPayment") + QStringLiteral(": ")
           + (payment.date ? i18n::fmtShortDate(*payment.date) : QString()) + QStringLiteral(" · ")
           + money::shown(payment.amountMinor, payment.currency) + QStringLiteral(" (") + methodLabel(payment.method)
           + QLatin1Char(')');
}

// The box keeps a reference to target and writes each pick into it, so target must live as long as
// the box is in use. The callers pass members of the form.
QComboBox *fixedChoice(const char *name, const char *labelKey, const QStringList &values, QString &target,
                       const std::function<QString(const QString &)> &label)
{
    QComboBox *box = choiceBox(name, i18n::tr(labelKey));
    fillChoices(box, values, target, label);
    // QComboBox emits activated only for a choice made by the user, so filling the box or setting
    // its index from code leaves target as it was.
    QObject::connect(box, &QComboBox::activated, box,
                     [box, &target](int index) { target = box->itemData(index).toString(); });
    return box;
}

// The prefix is captured by copy because the returned function is used after this call has ended.
std::function<QString(const QString &)> prefixed(const QString &prefix)
{
    return [prefix](const QString &value) { return i18n::codeLabel(prefix, value); };
}

} // namespace

// The base class is initialised before record_, so the id is read from the parameter before its
// content is moved away.
TransactionFormScreen::TransactionFormScreen(std::optional<TransactionRecord> transaction, QWidget *parent)
    : RecordForm("transactionForm", RecordKind::transactions,
                 transaction ? std::optional<qint64>(transaction->id) : std::nullopt, parent),
      record_(std::move(transaction))
{
    // A new transaction takes its defaults from a record read out of an empty JSON object, so new
    // and edited forms follow one path from here on. These members must be set before buildBody(),
    // which opens the choice boxes on them.
    const TransactionRecord r = record_.value_or(TransactionRecord::fromJson(Json::object()));
    contactId_ = r.contactId;
    orderId_ = r.orderId;
    type_ = r.type;
    method_ = r.method;
    currency_ = r.currency;

    // Inputs on the card colour, as on a sheet.
    setStyleSheet(QStringLiteral("QLineEdit, QPlainTextEdit, QComboBox { background: %1; }")
                      .arg(T::card.name(QColor::HexArgb)));
    const QString title = record_ ? QString(i18n::tr("common.edit") + QStringLiteral(" · ")
                                            + (r.number.isEmpty() ? QStringLiteral("#") : r.number))
                                  : i18n::tr("rec.recordPayment");
    // Called on its own line because it creates customer_, which is an argument of setFrame(). C++
    // does not fix the order in which arguments are evaluated.
    QWidget *body = buildBody();
    setFrame(title, body, customer_, buildFooter());
    // A new transaction starts its loads later, from chooseCustomer().
    if (record_)
        loadCustomerData();
}

QWidget *TransactionFormScreen::buildBody()
{
    const TransactionRecord r = record_.value_or(TransactionRecord::fromJson(Json::object()));
    auto *body = new QWidget;
    auto *column = ui::bareColumn(body, 14);

    // An edited record without a customer name shows a dash, while a new one passes an empty text.
    const QString name = record_ ? (r.customerName.isEmpty() ? i18n::kDash : r.customerName) : QString();
    customer_ = new CustomerTile("transactionCustomer", QStringLiteral("customer"), name);
    connect(customer_, &CustomerTile::picked, this,
            [this](const PickedContact &contact) { chooseCustomer(contact.contactId); });
    column->addWidget(customer_);

    lastPaymentBox_ = new QFrame;
    lastPaymentBox_->setObjectName(QStringLiteral("transactionLastPayment"));
    QColor tint = T::accent;
    tint.setAlphaF(0.10);
    lastPaymentBox_->setStyleSheet(QStringLiteral("#transactionLastPayment { background: %1; border-radius: 10px; }")
                                       .arg(tint.name(QColor::HexArgb)));
    auto *paymentRow = new QHBoxLayout(lastPaymentBox_);
    paymentRow->setContentsMargins(12, 8, 12, 8);
    auto *history = new QLabel;
    history->setPixmap(icons::icon(QStringLiteral("history"), &T::accent).pixmap(18, 18));
    paymentRow->addWidget(history, 0, Qt::AlignTop);
    lastPaymentText_ = plainLabel(QString(), 12.5);
    lastPaymentText_->setObjectName(QStringLiteral("transactionLastPaymentText"));
    lastPaymentText_->setWordWrap(true);
    // Two lines of text plus 2 px at most: with a line spacing of 15 px the limit is 32 px.
    lastPaymentText_->setMaximumHeight(lastPaymentText_->fontMetrics().lineSpacing() * 2 + 2);
    paymentRow->addWidget(lastPaymentText_, 1);
    column->addWidget(lastPaymentBox_);
    // Nothing is loaded yet, so this call hides the box.
    showLastPayment();

    orderBox_ = choiceBox("transactionOrder", i18n::tr("rec.order"));
    // The first row carries an invalid QVariant and so clears the order. Every other row carries
    // its order's id.
    connect(orderBox_, &QComboBox::activated, this, [this](int index) {
        const QVariant id = orderBox_->itemData(index);
        orderId_ = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    orderRow_ = ui::labeled(i18n::tr("rec.order"), orderBox_);
    column->addWidget(orderRow_);
    // The list is still empty here, so the row starts hidden and appears when loadOrders() brings
    // at least one order.
    showOrders();

    QComboBox *type = fixedChoice("transactionType", "rec.txnType", kTypes, type_, prefixed(QStringLiteral("recf.tt.")));
    QComboBox *method =
        fixedChoice("transactionMethod", "rec.payMethod", kMethods, method_, prefixed(QStringLiteral("recf.pm.")));
    column->addWidget(form::sideBySide({ui::labeled(i18n::tr("rec.txnType"), type), ui::labeled(i18n::tr("rec.payMethod"), method)}));

    // An amount of zero or less opens as an empty field instead of a number that readyToSave()
    // would refuse.
    amount_ = new NumberField("transactionAmount", i18n::tr("rec.amount") + QStringLiteral(" *"),
                              r.amount > 0 ? record_forms::trimNumber(r.amount) : QString());
    QComboBox *currency = fixedChoice("transactionCurrency", "rec.currency", kCurrencies, currency_,
                                      [](const QString &code) { return code; });
    column->addWidget(form::sideBySide({amount_, ui::labeled(i18n::tr("rec.currency"), currency)}, {2, 1}));

    date_ = new DateField("transactionDate", i18n::tr("rec.date"), r.day.isEmpty() ? today() : r.day, &pastDays);
    column->addWidget(date_);
    reference_ = lineInput("transactionReference", i18n::tr("rec.reference"), r.reference);
    column->addWidget(ui::labeled(i18n::tr("rec.reference"), reference_));
    notes_ = multiLineInput("transactionNotes", i18n::tr("contacts.notes"), r.notes, 3);
    column->addWidget(ui::labeled(i18n::tr("contacts.notes"), notes_));
    return body;
}

QWidget *TransactionFormScreen::buildFooter()
{
    auto *footer = new QWidget;
    auto *row = ui::bareRow(footer, 10);
    row->addStretch(1);
    auto *cancel = new QPushButton(i18n::tr("common.cancel"));
    cancel->setObjectName(QStringLiteral("transactionCancel"));
    cancel->setProperty("variant", QStringLiteral("outlined"));
    cancel->setAccessibleName(cancel->text());
    // In a dialog an auto-default button can answer the Enter key, so it is turned off to keep
    // Enter from cancelling.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    auto *save = new BusyButton(QStringLiteral("transactionSave"), 18);
    setRoutePrimary(save);
    save->setLabel(i18n::tr("common.save"));
    // Measured after the label is set, with 72 px as the floor for short labels.
    save->setMinimumWidth(qMax(save->sizeHint().width(), 72));
    connect(save, &QPushButton::clicked, this, &TransactionFormScreen::submit);
    lockWhileBusy(cancel);
    lockWhileBusy(save);
    row->addWidget(cancel);
    row->addWidget(save);
    return footer;
}

// Another customer's orders never stay on offer: the list empties at once.
void TransactionFormScreen::chooseCustomer(qint64 contactId)
{
    contactId_ = contactId;
    // An order belongs to one customer. If the id stayed, input() would pair the new customer with
    // the old customer's order.
    orderId_.reset();
    orders_.clear();
    showOrders();
    loadCustomerData();
}

void TransactionFormScreen::loadCustomerData()
{
    if (!contactId_)
        return;
    // Copied, so both loads ask for the customer chosen at this moment even if contactId_ changes
    // before they run.
    const qint64 contactId = *contactId_;
    // Cleared before the load starts, so the previous customer's payment is not shown while
    // waiting, nor after a failed load.
    lastPayment_.reset();
    showLastPayment();
    orderLoads_.start(
        [this, contactId](utils::LatestLoad::Ticket ticket) { return loadOrders(contactId, std::move(ticket)); },
        "transaction customer orders");
    paymentLoads_.start(
        [this, contactId](utils::LatestLoad::Ticket ticket) { return loadLastPayment(contactId, std::move(ticket)); },
        "transaction last payment");
}

QCoro::Task<> TransactionFormScreen::loadOrders(qint64 contactId, utils::LatestLoad::Ticket ticket)
{
    // The form can be closed during the await. self must be tested first after it, before any
    // member is touched.
    QPointer self(this);
    Fetched<QList<RecordChoice>> orders = co_await RecordsArea::customerOrders(contactId);
    // A failed load goes unreported and leaves the list empty, with the order row hidden.
    if (!self || !ticket.current() || !orders.ok())
        co_return;
    orders_ = std::move(orders.value);
    showOrders();
}

QCoro::Task<> TransactionFormScreen::loadLastPayment(qint64 contactId, utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    Fetched<std::optional<PaymentLine>> payment = co_await RecordsArea::lastPayment(contactId);
    if (!self || !ticket.current() || !payment.ok())
        co_return;
    // A customer without payments leaves lastPayment_ as loadCustomerData() reset it, and the box
    // stays hidden.
    if (payment.value)
        lastPayment_ = std::move(payment.value);
    showLastPayment();
}

// An order of the record that is not among those loaded shows no choice and is kept.
void TransactionFormScreen::showOrders()
{
    orderBox_->clear();
    orderBox_->addItem(i18n::tr("common.no"), QVariant());
    for (const RecordChoice &order : std::as_const(orders_)) {
        // Order totals are shown in AMD, whatever currency is chosen for the transaction.
        orderBox_->addItem(order.number.value_or(QString()) + QStringLiteral(" · ")
                               + money::shown(order.totalMinor, QStringLiteral("AMD")),
                           order.id);
    }
    // With orders 4 and 9 loaded, an orderId_ of 9 selects row 2, no id selects row 0, and 12
    // gives -1, which clears the display. Setting the index emits no activated signal, so orderId_
    // is not overwritten.
    orderBox_->setCurrentIndex(orderId_ ? orderBox_->findData(*orderId_) : 0);
    // Hiding the row does not clear orderId_, so input() still sends an order set by the record.
    orderRow_->setVisible(!orders_.isEmpty());
}

void TransactionFormScreen::showLastPayment()
{
    lastPaymentText_->setText(lastPayment_ ? lastPaymentText(*lastPayment_) : QString());
    lastPaymentBox_->setVisible(lastPayment_.has_value());
}

// The checks run in the order of the form and stop at the first that fails, so one fault is
// pointed out at a time.
bool TransactionFormScreen::readyToSave()
{
    if (!contactId_)
        return faultAt(customer_, i18n::tr("rec.pickCustomer"));
    if (!checkNumbers({amount_}))
        return false;
    // A missing value counts as 0.0 and is refused together with zero and negative amounts, while
    // 0.01 passes.
    if (amount_->value().value_or(0.0) <= 0)
        return faultAt(amount_->edit(), i18n::tr("rec.amountRequired"));
    return true;
}

// Meant to run after readyToSave() has passed: it checks nothing, and a missing amount would go
// out as 0.0.
CustomerTransactionInput TransactionFormScreen::input() const
{
    CustomerTransactionInput input;
    input.contactId = contactId_;
    input.orderId = orderId_;
    input.type = type_;
    input.method = method_;
    input.amount = amount_->value().value_or(0.0);
    input.currency = currency_;
    input.date = date_->text();
    input.reference = reference_->text();
    input.notes = notes_->toPlainText();
    return input;
}

QCoro::Task<std::optional<QString>> TransactionFormScreen::saveInput(std::optional<qint64> id)
{
    return area()->save(input(), id);
}

namespace record_forms {

QCoro::Task<bool> openTransactionForm(QWidget *parent, std::optional<TransactionRecord> transaction)
{
    responsive::FormRouteOptions options;
    options.fitHeight = true;
    // The builder holds its own copy of the record, so it does not depend on this function's
    // parameter.
    return record_form_parts::openForm(
        parent, [transaction](QWidget *host) -> QWidget * { return new TransactionFormScreen(transaction, host); },
        options);
}

} // namespace record_forms

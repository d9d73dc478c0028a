/*
 * Builds the transaction form and turns it into the TransactionInput that a save sends. type_ and
 * categoryId_ are the state the form goes by: user choices and templates change them first, then
 * present() brings the labels, visible fields and category list into line. The category box is
 * only a view of categoryId_, so an id that it cannot show survives. readyToSave() checks the
 * date, the amount and, for a transfer, the two accounts before input() goes to the area.
 */
#include "screens/finance/tx_form_sheet.h"

#include "areas/finance/finance_kit.h"
#include "areas/finance/transactions_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/finance/finance_ui.h"
#include "ui/plain_label.h"
#include "utils/money.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace finance_ui;

namespace {

// Selects `code`, adding it first if the box lacks it, with the code as both label and value. The
// new item is the last one, so in a box that had three items it is selected at index 3.
void showOrAddCode(QComboBox *box, const QString &code)
{
    if (!showValue(box, code)) {
        box->addItem(code, code);
        box->setCurrentIndex(box->count() - 1);
    }
}

} // namespace

namespace finance_ui {

QCoro::Task<> openTransactionForm(QWidget *context, TransactionsArea *area, std::optional<FinanceTransaction> row,
                                  TxFormSheet::Lookups lookups)
{
    co_await openFormSheet<TxFormSheet>(context, area, 760, std::move(row), std::move(lookups));
}

} // namespace finance_ui

// row.has_value() is read for the base before `row` is moved into row_, as bases are initialised
// first. The save callback holds only `this` and looks up area_ and row_ when a save runs.
TxFormSheet::TxFormSheet(TransactionsArea *area, std::optional<FinanceTransaction> row, Lookups lookups, QWidget *parent)
    : SheetShell(
          "txForm",
          [this] { return area_->saveTransaction(input(), storedId(row_)); },
          row.has_value(), area, parent),
      area_(area), row_(std::move(row)), lookups_(std::move(lookups))
{
    type_ = row_ ? row_->typeOrDefault() : kExpenseType;
    categoryId_ = row_ ? row_->categoryId : std::nullopt;

    QVBoxLayout *column = fieldColumn();

    // Templates are offered only for a new transaction. Otherwise templateBox_ stays null, which
    // chooseTemplate() and the choice of the first focus allow for.
    if (!row_ && !lookups_.templates.isEmpty()) {
        // The first choice carries an empty value, which idOf() turns into "no template".
        QList<Choice> templates{{i18n::tr("fin.tx.noTemplate"), QVariant()}};
        for (const RecurringTemplate &t : lookups_.templates)
            templates.append({t.name.value_or(QString()) + QStringLiteral(" (")
                                  + money::shown(t.amount, t.currency.value_or(QStringLiteral("AMD"))) + u')',
                              t.id});
        templateBox_ = choiceBox(QStringLiteral("txTemplate"), templates, QVariant());
        connect(templateBox_, &QComboBox::activated, this, [this] { chooseTemplate(idOf(chosenValue(templateBox_))); });
        column->addWidget(field(i18n::tr("fin.tx.template"), templateBox_));
    }

    QList<Choice> types;
    for (const QString &type : {kExpenseType, kIncomeType, kTransferType})
        types.append({finance::typeLabel(type), type});
    typeBox_ = choiceBox(QStringLiteral("txType"), types, type_);
    connect(typeBox_, &QComboBox::activated, this, [this] { chooseType(chosenValue(typeBox_).toString()); });
    column->addWidget(field(i18n::tr("fin.tx.type"), typeBox_));

    date_ = new DateInput(QStringLiteral("txDate"), i18n::tr("fin.tx.date"),
                          row_ ? finance::dateOnly(row_->transactionDate) : finance::todayStr(), false);
    column->addWidget(field(i18n::tr("fin.tx.date"), date_));

    amount_ = numberInput(QStringLiteral("txAmount"), row_ ? money::fixed(row_->amount) : QString());
    column->addWidget(field(i18n::tr("fin.tx.amount"), amount_));

    currency_ = choiceBox(QStringLiteral("txCurrency"), currencyChoices(), row_ ? row_->currencyOrDefault() : QStringLiteral("AMD"));
    column->addWidget(field(i18n::tr("fin.currency"), currency_));

    account_ = choiceBox(QStringLiteral("txAccount"), accountChoices(lookups_.accounts), QVariant());
    if (row_ && row_->accountId)
        showOrAdd(account_, row_->accountId, row_->accountName);
    // The caption is kept because present() rewords it: the same field is the source account of a
    // transfer.
    column->addWidget(field(i18n::tr("fin.tx.account"), account_, &accountCaption_));

    transferTo_ = choiceBox(QStringLiteral("txTransferTo"), accountChoices(lookups_.accounts), QVariant());
    if (row_ && row_->transferAccountId)
        showOrAdd(transferTo_, row_->transferAccountId, row_->transferAccountName);
    transferToField_ = field(i18n::tr("fin.tx.transferTo"), transferTo_);
    column->addWidget(transferToField_);

    category_ = new QComboBox;
    category_->setObjectName(QStringLiteral("txCategory"));
    // Only a choice by the user writes the id. Refilling the box from code does not emit
    // activated, so fillCategories() cannot overwrite an id the list lacks.
    connect(category_, &QComboBox::activated, this, [this] { categoryId_ = idOf(chosenValue(category_)); });
    categoryField_ = field(i18n::tr("fin.tx.category"), category_);
    column->addWidget(categoryField_);

    counterparty_ = textInput(QStringLiteral("txCounterparty"), row_ ? row_->counterparty.value_or(QString()) : QString());
    counterpartyField_ = field(i18n::tr("fin.tx.counterpartyPayee"), counterparty_, &counterpartyCaption_);
    column->addWidget(counterpartyField_);

    description_ = new QPlainTextEdit(row_ ? row_->description.value_or(QString()) : QString());
    description_->setObjectName(QStringLiteral("txDescription"));
    description_->setTabChangesFocus(true);
    description_->setFixedHeight(description_->fontMetrics().lineSpacing() * 3 + 18);
    column->addWidget(field(i18n::tr("fin.description"), description_));
    column->addStretch(1);

    // Touches almost every field, so it has to follow the creation of them all.
    present();
    setSheet(i18n::tr(row_ ? "fin.tx.edit" : "fin.tx.add"), column->parentWidget(), templateBox_ ? static_cast<QWidget *>(templateBox_) : typeBox_);
}


// Only two kinds are looked for: income for an income, expense for everything else. A transfer
// thus gets the expense categories, but its category field is hidden.
QList<FinanceCategory> TxFormSheet::kindCategories() const
{
    const QString kind = type_ == kIncomeType ? kIncomeType : kExpenseType;
    QList<FinanceCategory> matching;
    for (const FinanceCategory &category : lookups_.categories) {
        if (category.kind.value_or(QString()) == kind)
            matching.append(category);
    }
    return matching;
}

void TxFormSheet::fillCategories()
{
    // Starts from an empty list because present() runs again at each change of type or template;
    // otherwise the items would pile up. The dash with an empty value always stands at index 0.
    category_->clear();
    category_->addItem(i18n::kDash, QVariant());
    for (const FinanceCategory &category : kindCategories())
        category_->addItem(category.name, category.id);
    // A category not offered shows as none; the form keeps its id.
    if (!showValue(category_, idValue(categoryId_)))
        category_->setCurrentIndex(0);
}

// Brings the widgets into line with type_ and categoryId_ and changes neither. Captions and
// accessible names are set together, so that a screen reader hears the wording that is on screen.
void TxFormSheet::present()
{
    const bool transfer = type_ == kTransferType;
    const QString accountLabel = i18n::tr(transfer ? "fin.tx.transferFrom" : "fin.tx.account");
    accountCaption_->setText(accountLabel);
    account_->setAccessibleName(accountLabel);
    transferToField_->setVisible(transfer);
    categoryField_->setVisible(!transfer);
    counterpartyField_->setVisible(!transfer);
    const bool income = type_ == kIncomeType;
    const QString counterpartyLabel = i18n::tr(income ? "fin.tx.counterpartyPayer" : "fin.tx.counterpartyPayee");
    counterpartyCaption_->setText(counterpartyLabel);
    counterparty_->setAccessibleName(counterpartyLabel);
    counterparty_->setPlaceholderText(i18n::tr(income ? "fin.tx.counterpartyPayerHint" : "fin.tx.counterpartyPayeeHint"));
    showValue(typeBox_, type_);
    fillCategories();
}

// The category belongs to the old type's kind, so its id is dropped before the list is refilled.
// The counterparty of a transfer is cleared, not just hidden, because input() reads that field
// whatever the type.
void TxFormSheet::chooseType(const QString &type)
{
    type_ = type;
    categoryId_.reset();
    if (type_ == kTransferType)
        counterparty_->clear();
    present();
}

void TxFormSheet::chooseTemplate(std::optional<qint64> id)
{
    template_ = id;
    // Keeps the box in step when the call comes from code and not from the box.
    if (templateBox_)
        showValue(templateBox_, idValue(id));
    if (!id)
        return;
    // Points into lookups_.templates, which stays unchanged while the pointer is in use. An id
    // that is not in the list leaves the fields as they are, just as none does.
    const RecurringTemplate *chosen = nullptr;
    for (const RecurringTemplate &t : lookups_.templates) {
        if (t.id == *id) {
            chosen = &t;
            break;
        }
    }
    if (!chosen)
        return;
    // A template only ever makes an income or an expense; a kind other than income becomes an
    // expense.
    type_ = chosen->kind == kIncomeType ? kIncomeType : kExpenseType;
    amount_->setText(money::fixed(chosen->amount));
    showOrAddCode(currency_, chosen->currency.value_or(QStringLiteral("AMD")));
    // A template without an account sets the field back to none, so an account chosen earlier does
    // not stay with the new values.
    if (chosen->accountId)
        showOrAdd(account_, chosen->accountId, std::nullopt);
    else
        showValue(account_, QVariant());
    // Set directly and not through chooseType(), which would reset it. present() below then
    // selects it in the refilled list.
    categoryId_ = chosen->categoryId;
    counterparty_->setText(chosen->counterparty.value_or(QString()));
    description_->setPlainText(chosen->name.value_or(QString()));
    present();
}

// The category comes from categoryId_ and not from the box, which shows the dash for an id it does
// not offer. The 0 for an unreadable amount is never sent after readyToSave(), which refuses it.
TransactionInput TxFormSheet::input() const
{
    return TransactionInput{
        .type = type_,
        .amount = finance::parseAmount(amount_->text()).value_or(0),
        .currency = chosenValue(currency_).toString(),
        .transactionDate = date_->text(),
        .accountId = idOf(chosenValue(account_)),
        .transferAccountId = idOf(chosenValue(transferTo_)),
        .categoryId = categoryId_,
        .counterparty = counterparty_->text(),
        .description = description_->toPlainText(),
    };
}

bool TxFormSheet::readyToSave()
{
    const std::optional<qint64> amount = finance::parseAmount(amount_->text());
    // The date comes first: with both date and amount missing, the message appears at the date.
    if (date_->text().isEmpty())
        return refuseInput(date_->box(), i18n::tr("fin.tx.errRequired"));
    if (!amount || *amount <= 0)
        return refuseInput(amount_, i18n::tr("fin.tx.errRequired"));
    if (type_ == kTransferType) {
        const std::optional<qint64> from = idOf(chosenValue(account_));
        const std::optional<qint64> to = idOf(chosenValue(transferTo_));
        // The message goes to the field to correct: with no source account to the source,
        // otherwise to the target. From 3 to 3, or from 3 to none, marks the target.
        if (!from || !to || *from == *to)
            return refuseInput(from ? transferTo_ : account_, i18n::tr("fin.tx.errTransfer"));
    }
    return true;
}

/*
 * Builds the form for one money account and reads it back as an AccountInput. openAccountForm
 * hands the account to openFormSheet, which makes the sheet; an empty optional means a new account
 * and fills the fields with defaults. The widgets hold the edited values, while account_ keeps the
 * stored record for its id and the title. On a save, readyToSave checks the fields and input()
 * then reads them.
 */
#include "screens/finance/money_account_sheet.h"

#include "areas/finance/finance_kit.h"
#include "areas/finance/finance_overview_area.h"
#include "i18n/i18n.h"
#include "screens/finance/finance_ui.h"
#include "ui/plain_label.h"
#include "utils/money.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace finance_ui;

namespace {

// Each value is both what gets stored and the tail of a translation key, so a new type also needs
// its "fin.type." text: "bank" is captioned by "fin.type.bank" and saved as "bank".
const QStringList kAccountTypes{QStringLiteral("cash"), QStringLiteral("bank"), QStringLiteral("card"), QStringLiteral("other")};

QList<Choice> accountTypeChoices()
{
    QList<Choice> choices;
    for (const QString &type : kAccountTypes)
        choices.append({i18n::tr(QStringLiteral("fin.type.") + type), type});
    return choices;
}

} // namespace

namespace finance_ui {

QCoro::Task<> openAccountForm(QWidget *context, FinanceOverviewArea *area, std::optional<MoneyAccount> account)
{
    co_await openFormSheet<MoneyAccountSheet>(context, area, 560, std::move(account));
}

} // namespace finance_ui

// The base is initialised before the members, so has_value() reads the parameter before it is
// moved into account_. For the same reason the save lambda must not run until construction has set
// area_ and account_.
MoneyAccountSheet::MoneyAccountSheet(FinanceOverviewArea *area, std::optional<MoneyAccount> account, QWidget *parent)
    : SheetShell(
          "accountForm",
          [this] { return area_->saveAccount(input(), storedId(account_)); },
          account.has_value(), area, parent),
      area_(area), account_(std::move(account))
{
    QVBoxLayout *column = fieldColumn();

    name_ = textInput(QStringLiteral("accountName"), account_ ? account_->name.value_or(QString()) : QString());
    column->addWidget(ui::labeled(i18n::tr("fin.accountName"), name_));

    // A stored account without a type starts as "cash", the same as a new one.
    const QString type = account_ ? account_->accountType.value_or(QStringLiteral("cash")) : QStringLiteral("cash");
    type_ = choiceBox(QStringLiteral("accountType"), accountTypeChoices(), type);
    column->addWidget(ui::labeled(i18n::tr("fin.accountType"), type_));

    const QString currency = account_ ? account_->currencyOrDefault() : QStringLiteral("AMD");
    currency_ = choiceBox(QStringLiteral("accountCurrency"), currencyChoices(), currency);
    column->addWidget(ui::labeled(i18n::tr("fin.currency"), currency_));

    opening_ = numberInput(QStringLiteral("accountOpening"), account_ ? money::fixed(account_->openingBalance) : QStringLiteral("0"));
    column->addWidget(ui::labeled(i18n::tr("fin.openingBalance"), opening_));

    description_ = textInput(QStringLiteral("accountDescription"), account_ ? account_->description : QString());
    column->addWidget(ui::labeled(i18n::tr("fin.description"), description_));
    column->addStretch(1);

    setSheet(i18n::tr(account_ ? "fin.editAccount" : "fin.newAccount"), column->parentWidget(), name_);
}

AccountInput MoneyAccountSheet::input() const
{
    // The fallback to 0 matters only when input() is called without readyToSave, which refuses an
    // opening balance that cannot be parsed.
    return AccountInput{
        .name = name_->text(),
        .accountType = chosenValue(type_).toString(),
        .currency = chosenValue(currency_).toString(),
        .openingBalance = finance::parseAmount(opening_->text()).value_or(0),
        .description = description_->text(),
    };
}

bool MoneyAccountSheet::readyToSave()
{
    // Trimming serves the check alone: a name of spaces is refused, but input() passes on the text
    // as typed.
    if (name_->text().trimmed().isEmpty())
        return refuseInput(name_, i18n::tr("fin.nameRequired"));
    // An opening balance that is no amount is refused, not sent as 0.
    if (!finance::parseAmount(opening_->text()))
        return refuseInput(opening_, i18n::tr("fin.err.INVALID_AMOUNT"));
    return true;
}

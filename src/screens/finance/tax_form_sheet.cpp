/*
 * Builds the tax form and turns its controls into the TaxInput that a save sends. The period is
 * spread over a type box and the year, month and quarter inputs; present() shows the ones the type
 * needs and period() joins them into one text again. keepStoredPeriod_ overrides that joining for
 * a stored period that could not be parsed, until touched() clears it. readyToSave() has to pass
 * before input() is sent, because input() replaces unusable numbers with 0.
 */
#include "screens/finance/tax_form_sheet.h"

#include "areas/finance/finance_kit.h"
#include "areas/finance/taxes_area.h"
#include "i18n/i18n.h"
#include "screens/finance/finance_ui.h"
#include "ui/plain_label.h"
#include "utils/money.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace finance_ui;

namespace {

// A whole year the periods are written for; none for another text.
std::optional<int> periodYear(const QString &text)
{
    // Spaces around the number are allowed: " 2024 " gives 2024, while "1999", "2101", "20a" and
    // an empty text give none.
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    return ok && year >= 2000 && year <= 2100 ? std::optional<int>(year) : std::nullopt;
}

} // namespace

namespace finance_ui {

QStringList taxTypes()
{
    // Each code is stored as the tax type and also ends a translation key: "vat" is labelled by
    // fin.taxes.type.vat. A new code needs its translation too.
    return {QStringLiteral("income_tax"), QStringLiteral("vat"),      QStringLiteral("profit_tax"), QStringLiteral("turnover_tax"),
            QStringLiteral("social"),     QStringLiteral("property"), QStringLiteral("other")};
}

QCoro::Task<> openTaxForm(QWidget *context, TaxesArea *area, std::optional<TaxRecord> row, QList<MoneyAccount> accounts)
{
    co_await openFormSheet<TaxFormSheet>(context, area, 640, std::move(row), std::move(accounts));
}

} // namespace finance_ui

// The base is initialised before the members, so row.has_value() is read before `row` is moved
// into row_. The save callback captures only `this` and reads area_ and row_ when it runs, by
// which time both are set.
TaxFormSheet::TaxFormSheet(TaxesArea *area, std::optional<TaxRecord> row, QList<MoneyAccount> accounts, QWidget *parent)
    : SheetShell(
          "taxForm",
          [this] { return area_->save(input(), storedId(row_)); },
          row.has_value(), area, parent),
      area_(area), row_(std::move(row))
{
    // For a new tax an empty text is parsed; the year, month and quarter that come back are the
    // starting values of the controls below.
    const finance::TaxPeriod parsed = finance::parseTaxPeriod(row_ ? row_->period : QString());
    periodType_ = row_ ? parsed.kind : QStringLiteral("month");
    // An empty kind on a stored row means its text could not be read as a period. The type box
    // then shows none, but the text itself is still what gets sent.
    keepStoredPeriod_ = row_ && parsed.kind.isEmpty();

    QVBoxLayout *column = fieldColumn();

    QList<Choice> types;
    for (const QString &type : taxTypes())
        types.append({i18n::tr(QStringLiteral("fin.taxes.type.") + type), type});
    const QString type = row_ ? row_->taxTypeOrDefault() : QStringLiteral("other");
    taxType_ = choiceBox(QStringLiteral("taxType"), types, type, i18n::tr(QStringLiteral("fin.taxes.type.") + type));
    column->addWidget(field(i18n::tr("fin.taxes.taxType"), taxType_));

    const QList<Choice> periodTypes{{i18n::tr("fin.taxes.periodMonth"), QStringLiteral("month")},
                                    {i18n::tr("fin.taxes.periodQuarter"), QStringLiteral("quarter")},
                                    {i18n::tr("fin.taxes.periodYear"), QStringLiteral("year")},
                                    {i18n::tr("fin.taxes.periodNone"), QString()}};
    periodTypeBox_ = choiceBox(QStringLiteral("taxPeriodType"), periodTypes, QVariant(periodType_));
    // QComboBox::activated comes from the user's choice only, so the showValue() in present() does
    // not lead back here.
    connect(periodTypeBox_, &QComboBox::activated, this, [this] { choosePeriodType(chosenValue(periodTypeBox_).toString()); });
    column->addWidget(field(i18n::tr("fin.taxes.periodType"), periodTypeBox_));

    year_ = textInput(QStringLiteral("taxYear"), QString::number(parsed.year));
    year_->setInputMethodHints(Qt::ImhDigitsOnly);
    // textEdited, unlike textChanged, is not emitted for setText(), so only typing counts as using
    // the control.
    connect(year_, &QLineEdit::textEdited, this, &TaxFormSheet::touched);
    yearField_ = field(i18n::tr("fin.taxes.year"), year_);
    column->addWidget(yearField_);

    QList<Choice> months;
    for (int m = 1; m <= 12; ++m)
        months.append({finance::monthName(m), m});
    month_ = choiceBox(QStringLiteral("taxMonth"), months, parsed.month);
    connect(month_, &QComboBox::activated, this, &TaxFormSheet::touched);
    monthField_ = field(i18n::tr("fin.taxes.month"), month_);
    column->addWidget(monthField_);

    const QList<Choice> quarters{{QStringLiteral("I"), 1}, {QStringLiteral("II"), 2}, {QStringLiteral("III"), 3}, {QStringLiteral("IV"), 4}};
    quarter_ = choiceBox(QStringLiteral("taxQuarter"), quarters, parsed.quarter);
    connect(quarter_, &QComboBox::activated, this, &TaxFormSheet::touched);
    quarterField_ = field(i18n::tr("fin.taxes.quarter"), quarter_);
    column->addWidget(quarterField_);

    amount_ = numberInput(QStringLiteral("taxAmount"), row_ ? money::fixed(row_->amount) : QString());
    column->addWidget(field(i18n::tr("fin.tx.amount"), amount_));

    currency_ = choiceBox(QStringLiteral("taxCurrency"), currencyChoices(), row_ ? row_->currencyOrDefault() : QStringLiteral("AMD"));
    column->addWidget(field(i18n::tr("fin.currency"), currency_));

    due_ = new DateInput(QStringLiteral("taxDue"), i18n::tr("fin.taxes.dueDate"), row_ ? row_->dueDay() : QString(), true);
    column->addWidget(field(i18n::tr("fin.taxes.dueDate"), due_));

    account_ = choiceBox(QStringLiteral("taxAccount"), accountChoices(accounts), QVariant());
    if (row_ && row_->accountId)
        showOrAdd(account_, row_->accountId);
    column->addWidget(field(i18n::tr("fin.sal.account"), account_));

    notes_ = notesInput(QStringLiteral("taxNotes"), row_ ? row_->notes : QString());
    column->addWidget(field(i18n::tr("fin.rec.notes"), notes_));
    column->addStretch(1);

    // Needs the type box and the three period fields to exist, so it comes after they are built.
    present();
    setSheet(i18n::tr(row_ ? "fin.taxes.edit" : "fin.taxes.add"), column->parentWidget(), taxType_);
}

void TaxFormSheet::touched() { keepStoredPeriod_ = false; }

// Even the choice of none counts as a use of the controls: a stored text that was no period is
// given up, and period() composes from the empty type instead. The flag is cleared here because a
// call from code sends no signal that would do it.
void TaxFormSheet::choosePeriodType(const QString &type)
{
    periodType_ = type;
    touched();
    present();
}

// The type alone decides what is visible: "month" shows year and month, "quarter" year and
// quarter, "year" the year only, and an empty type none of the three.
void TaxFormSheet::present()
{
    // The year, month and quarter keep their values while hidden.
    showValue(periodTypeBox_, QVariant(periodType_));
    yearField_->setVisible(!periodType_.isEmpty());
    monthField_->setVisible(periodType_ == u"month");
    quarterField_->setVisible(periodType_ == u"quarter");
}

QString TaxFormSheet::period() const
{
    // The flag is set only when there is a row, so row_ holds a value here.
    if (keepStoredPeriod_)
        return row_->period;
    // The 0 is reached with a period type chosen only if input() is called without the check in
    // readyToSave(), which refuses such a year.
    const int year = periodYear(year_->text()).value_or(0);
    return finance::composeTaxPeriod(periodType_, year, chosenValue(month_).toInt(), chosenValue(quarter_).toInt());
}

TaxInput TaxFormSheet::input() const
{
    return TaxInput{
        .taxType = chosenValue(taxType_).toString(),
        .period = period(),
        .amount = finance::parseAmount(amount_->text()).value_or(0),
        .currency = chosenValue(currency_).toString(),
        .dueDate = due_->text(),
        .accountId = idOf(chosenValue(account_)),
        .notes = notes_->toPlainText(),
    };
}

bool TaxFormSheet::readyToSave()
{
    const std::optional<qint64> amount = finance::parseAmount(amount_->text());
    // Zero is accepted here, unlike in a transaction: "0" passes, "-5" and an empty text are
    // refused.
    if (!amount || *amount < 0)
        return refuseInput(amount_, i18n::tr("fin.taxes.errRequired"));
    // A year no period can be written for is said, not sent as no period.
    if (!keepStoredPeriod_ && !periodType_.isEmpty() && !periodYear(year_->text()))
        return refuseInput(year_, i18n::tr("fin.err.INVALID_PERIOD"));
    return true;
}

/*
 * Builds the form for one salary record, keeps a net pay preview in step with it and reads it back
 * as a SalaryInput. The number fields and the currency box call presentPreview when they change,
 * and it recomputes the net from the field texts. chooseEmployee writes an employee's terms into
 * the same fields, so the preview follows those too; for piece-rate pay it then waits for a work
 * total. The employee link lives in employeeId_, apart from the name typed. On a save, readyToSave
 * checks the fields before input() reads them.
 */
#include "screens/finance/salary_form_sheet.h"

#include "areas/finance/finance_kit.h"
#include "areas/finance/salaries_area.h"
#include "i18n/i18n.h"
#include "screens/finance/finance_ui.h"
#include "theme.h"
#include "ui/plain_label.h"
#include "ui/rounded_box.h"
#include "utils/detached.h"
#include "utils/money.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace finance_ui;

namespace {

// Without a position the name stands alone, so no dash is left hanging.
QString employeeLabel(const PayrollEmployee &employee)
{
    return employee.position.isEmpty() ? employee.name : employee.name + QStringLiteral(" — ") + employee.position;
}

} // namespace

namespace finance_ui {

QCoro::Task<> openSalaryForm(QWidget *context, SalariesArea *area, std::optional<SalaryRecord> row,
                             SalaryFormSheet::Lookups lookups)
{
    co_await openFormSheet<SalaryFormSheet>(context, area, 820, std::move(row), std::move(lookups));
}

} // namespace finance_ui

// The base is initialised before the members: has_value() reads the row before it is moved into
// row_, and the save lambda must not run until area_ and row_ are set.
SalaryFormSheet::SalaryFormSheet(SalariesArea *area, std::optional<SalaryRecord> row, Lookups lookups, QWidget *parent)
    : SheetShell(
          "salaryForm",
          [this] { return area_->save(input(), storedId(row_)); },
          row.has_value(), area, parent),
      area_(area), row_(std::move(row)), lookups_(std::move(lookups))
{
    employeeId_ = row_ ? row_->employeeId : std::nullopt;
    // Points into the member row_, not the moved-from parameter, and is null for a new record.
    // Each number field below tests it to choose between the stored figure and a default.
    const SalaryFigures *f = row_ ? &row_->figures : nullptr;

    QVBoxLayout *column = fieldColumn();

    // With no employees to offer, employeeBox_ stays null, so later uses have to test it first.
    if (!lookups_.employees.isEmpty()) {
        // Manual entry carries a null value, which reaches chooseEmployee as no id.
        QList<Choice> employees{{i18n::tr("fin.sal.manualEntry"), QVariant()}};
        for (const PayrollEmployee &employee : lookups_.employees)
            employees.append({employeeLabel(employee), employee.id});
        employeeBox_ = choiceBox(QStringLiteral("salEmployeeChoice"), employees, QVariant());
        // An employee not listed (no longer active) shows as manual entry; its id is kept.
        showValue(employeeBox_, idValue(employeeId_));
        // Only a choice by the user emits activated, so the showValue calls here and in
        // chooseEmployee do not start another choice.
        connect(employeeBox_, &QComboBox::activated, this,
                [this] { utils::detached(chooseEmployee(idOf(chosenValue(employeeBox_))), "salary employee"); });
        column->addWidget(field(i18n::tr("fin.sal.selectEmployee"), employeeBox_));
    }

    employee_ = textInput(QStringLiteral("salEmployee"), row_ ? row_->employeeName : QString());
    column->addWidget(field(i18n::tr("fin.sal.employee"), employee_));
    position_ = textInput(QStringLiteral("salPosition"), row_ ? row_->position : QString());
    column->addWidget(field(i18n::tr("fin.sal.position"), position_));
    period_ = textInput(QStringLiteral("salPeriod"), row_ ? row_->period : finance::currentPeriod(), i18n::tr("fin.sal.periodHint"));
    column->addWidget(field(i18n::tr("fin.sal.period"), period_));

    gross_ = previewedInput("salGross", f ? money::fixed(f->grossAmount) : QString());
    bonus_ = previewedInput("salBonus", f ? money::fixed(f->bonus) : QStringLiteral("0"));
    column->addWidget(form::sideBySide({field(i18n::tr("fin.sal.grossAmount"), gross_), field(i18n::tr("fin.sal.bonus"), bonus_)}));

    currency_ = choiceBox(QStringLiteral("salCurrency"), currencyChoices(), row_ ? row_->currencyOrDefault() : QStringLiteral("AMD"));
    // The currency does not enter the net calculation; it changes how the amount is shown.
    connect(currency_, &QComboBox::activated, this, &SalaryFormSheet::presentPreview);
    column->addWidget(field(i18n::tr("fin.currency"), currency_));

    taxRate_ = previewedInput("salTaxRate", f ? finance::rateText(f->incomeTaxRate) : QStringLiteral("20"));
    socialRate_ = previewedInput("salSocialRate", f ? finance::rateText(f->socialRate) : QStringLiteral("5"));
    column->addWidget(form::sideBySide({field(i18n::tr("fin.sal.incomeTaxRate"), taxRate_),
                                        field(i18n::tr("fin.sal.socialRate"), socialRate_)}));
    stamp_ = previewedInput("salStamp", f ? money::fixed(f->stampAmount) : QStringLiteral("1500"));
    other_ = previewedInput("salOther", f ? money::fixed(f->otherDeductions) : QStringLiteral("0"));
    column->addWidget(form::sideBySide({field(i18n::tr("fin.sal.stamp"), stamp_),
                                        field(i18n::tr("fin.sal.otherDeductions"), other_)}));

    QFrame *previewBox = ui::roundedBox(QStringLiteral("salPreviewBox"), T::field, T::border, 10);
    auto *previewRow = new QHBoxLayout(previewBox);
    previewRow->setContentsMargins(14, 10, 14, 10);
    QLabel *previewCaption = mutedLabel(i18n::tr("fin.sal.netPreview"), 12.5);
    previewRow->addWidget(previewCaption, 1);
    preview_ = plainLabel(QString(), 18, QFont::Bold);
    preview_->setObjectName(QStringLiteral("salNetPreview"));
    preview_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::green)));
    preview_->setAccessibleName(i18n::tr("fin.sal.netPreview"));
    previewRow->addWidget(preview_);
    column->addWidget(previewBox);

    // input() takes the account from this box, so a stored account missing from the lookups is
    // added to keep it through a save.
    account_ = choiceBox(QStringLiteral("salAccount"), accountChoices(lookups_.accounts), QVariant());
    if (row_ && row_->accountId)
        showOrAdd(account_, row_->accountId);
    column->addWidget(field(i18n::tr("fin.sal.account"), account_));

    payDate_ = new DateInput(QStringLiteral("salPayDate"), i18n::tr("fin.sal.payDate"),
                             row_ && row_->payDate ? finance::dateOnly(*row_->payDate) : QString(), true);
    column->addWidget(field(i18n::tr("fin.sal.payDate"), payDate_));

    notes_ = notesInput(QStringLiteral("salNotes"), row_ ? row_->notes : QString());
    column->addWidget(field(i18n::tr("fin.rec.notes"), notes_));
    column->addStretch(1);

    // Gives the preview its first value, now that the fields it reads exist.
    presentPreview();
    // The two pointers have different types, so both are cast to QWidget for the conditional to
    // compile. The employee box is passed when there is one, otherwise the name field.
    setSheet(i18n::tr(row_ ? "fin.sal.edit" : "fin.sal.add"), column->parentWidget(),
             employeeBox_ ? static_cast<QWidget *>(employeeBox_) : static_cast<QWidget *>(employee_));
}

QLineEdit *SalaryFormSheet::previewedInput(const char *objectName, const QString &text)
{
    QLineEdit *edit = finance_ui::numberInput(QString::fromLatin1(objectName), text);
    // The preview follows every keystroke.
    connect(edit, &QLineEdit::textChanged, this, &SalaryFormSheet::presentPreview);
    return edit;
}

// Works on the raw field texts, so it can be called while a number is half typed. The order of the
// six texts has to match what finance::netPreview takes.
qint64 SalaryFormSheet::netPreview() const
{
    return finance::netPreview({gross_->text(), bonus_->text(), taxRate_->text(), socialRate_->text(), stamp_->text(), other_->text()});
}

void SalaryFormSheet::presentPreview()
{
    // Called while the fields are made: the preview comes once they all are.
    if (!preview_ || !other_)
        return;
    preview_->setText(money::shown(netPreview(), chosenValue(currency_).toString()));
}

// Runs without a pause up to the request for piece-rate work, so for a monthly employee or manual
// entry the form is complete when the call returns. Only the wait for the work total can be
// overtaken by another choice.
QCoro::Task<> SalaryFormSheet::chooseEmployee(std::optional<qint64> id)
{
    QPointer self(this);
    // Each call takes its own number. If a piece-rate employee is chosen as 1 and another as 2
    // before the first reply, that reply finds 1 against choices_ at 2 and is dropped. Manual
    // entry counts as well, so it also cancels a waiting reply.
    const int choice = ++choices_;
    // Set before the early returns: manual entry clears the link but leaves the typed texts, and
    // an id not in the lookups is kept without filling any field.
    employeeId_ = id;
    if (employeeBox_)
        showValue(employeeBox_, idValue(id));
    if (!id)
        co_return;
    const PayrollEmployee *employee = nullptr;
    for (const PayrollEmployee &e : lookups_.employees) {
        if (e.id == *id) {
            employee = &e;
            break;
        }
    }
    if (!employee)
        co_return;
    // A copy held by the coroutine, so nothing below depends on the pointer into lookups_.
    const PayrollEmployee chosen = *employee;
    employee_->setText(chosen.name);
    position_->setText(chosen.position);
    const QString currency = chosen.currencyOrDefault();
    // A currency the box does not offer is added and selected, since input() and the preview both
    // read the currency from the box.
    if (!showValue(currency_, currency)) {
        currency_->addItem(currency, currency);
        currency_->setCurrentIndex(currency_->count() - 1);
    }
    // setText emits textChanged, so each of these calls refreshes the preview without an explicit
    // call.
    taxRate_->setText(finance::rateText(chosen.incomeTaxRate));
    socialRate_->setText(finance::rateText(chosen.socialRate));
    stamp_->setText(money::fixed(chosen.stampAmount));
    if (!chosen.isPiece()) {
        gross_->setText(money::fixed(chosen.baseSalary));
        co_return;
    }
    // The period is read when the employee is chosen; editing the month afterwards does not ask
    // again. Until the reply comes, the gross field keeps its earlier text, and it stays that way
    // if no total is returned. After the wait, self has to be tested first because choices_
    // belongs to the form.
    const std::optional<qint64> work = co_await SalariesArea::unsettledWork(chosen.id, period_->text());
    // Gone, or another choice came meanwhile: this reply is not the form's any more.
    if (!self || choice != choices_ || !work)
        co_return;
    gross_->setText(money::fixed(*work));
}

SalaryInput SalaryFormSheet::input() const
{
    // Both helpers turn unreadable or empty text into 0. After readyToSave that can happen only to
    // fields left empty, as other unreadable text has been refused.
    const auto amount = [](const QLineEdit *edit) { return finance::parseAmount(edit->text()).value_or(0); };
    const auto rate = [](const QLineEdit *edit) { return finance::parseExactRate(edit->text()).value_or(0); };
    return SalaryInput{
        .employeeId = employeeId_,
        .employeeName = employee_->text(),
        .position = position_->text(),
        .period = period_->text(),
        .grossAmount = amount(gross_),
        .bonus = amount(bonus_),
        .incomeTaxRate = rate(taxRate_),
        .socialRate = rate(socialRate_),
        .stampAmount = amount(stamp_),
        .otherDeductions = amount(other_),
        .currency = chosenValue(currency_).toString(),
        .accountId = idOf(chosenValue(account_)),
        .payDate = payDate_->text(),
        .notes = notes_->toPlainText(),
    };
}

bool SalaryFormSheet::readyToSave()
{
    const QString required = i18n::tr("fin.sal.errRequired");
    if (employee_->text().trimmed().isEmpty())
        return refuseInput(employee_, required);
    if (!finance::isPeriod(period_->text().trimmed()))
        return refuseInput(period_, required);
    // The gross pay is checked apart from the numbers below because it has no exception for an
    // empty field.
    if (!finance::parseAmount(gross_->text()))
        return refuseInput(gross_, required);
    // Left empty a field counts as 0; a text that is no number is said, not sent as 0.
    const auto refuseNumber = [this](QLineEdit *input, const QString &field) {
        // The field's caption is put into the message, so the user can tell which number is meant.
        return refuseInput(input, i18n::trv(QStringLiteral("fin.emp.errNumber"), {{QStringLiteral("field"), field}}));
    };
    // The flag picks the parser: rates go through parseExactRate and amounts through parseAmount,
    // the same split as in input(). A number field added to the form needs a row here, or its bad
    // text would be sent as 0.
    const struct {
        QLineEdit *edit;
        const char *label;
        bool rate;
    } numbers[] = {{bonus_, "fin.sal.bonus", false},     {taxRate_, "fin.sal.incomeTaxRate", true},
                   {socialRate_, "fin.sal.socialRate", true}, {stamp_, "fin.sal.stamp", false},
                   {other_, "fin.sal.otherDeductions", false}};
    for (const auto &number : numbers) {
        const QString text = number.edit->text();
        const bool read = number.rate ? finance::parseExactRate(text).has_value() : finance::parseAmount(text).has_value();
        // Stops at the first bad field in table order. An empty bonus passes, while "abc" in it is
        // refused under the bonus caption.
        if (!text.trimmed().isEmpty() && !read)
            return refuseNumber(number.edit, i18n::tr(number.label));
    }
    return true;
}

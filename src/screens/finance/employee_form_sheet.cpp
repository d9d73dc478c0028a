/*
 * Builds the fields for one payroll employee, filled from a stored row or with starting values,
 * and turns them back into the record that is saved. The widgets hold the state between those two
 * steps; the row is kept for its id and its stored base salary. readyToSave judges the raw texts
 * and input() converts them with fallbacks, so the two must agree on which fields may fail to
 * parse. The chosen pay type links them: it decides whether the base salary is shown and whether
 * its text is checked.
 */
#include "screens/finance/employee_form_sheet.h"

#include "areas/finance/finance_kit.h"
#include "areas/finance/payroll_employees_area.h"
#include "i18n/i18n.h"
#include "screens/finance/finance_ui.h"
#include "ui/plain_label.h"
#include "utils/money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace finance_ui;

namespace {

// The pay type of a new employee, and the one assumed when a stored row or the choice box gives
// none.
const QString kMonthly = QStringLiteral("monthly");

} // namespace

namespace finance_ui {

QCoro::Task<> openEmployeeForm(QWidget *context, PayrollEmployeesArea *area, std::optional<PayrollEmployee> row)
{
    co_await openFormSheet<EmployeeFormSheet>(context, area, 760, std::move(row));
}

} // namespace finance_ui

// The base class is built before area_ and row_, so the save callback may only be stored at that
// point and run later. The same order lets has_value() look at the parameter before row_ takes it
// over by move.
EmployeeFormSheet::EmployeeFormSheet(PayrollEmployeesArea *area, std::optional<PayrollEmployee> row, QWidget *parent)
    : SheetShell(
          "employeeForm",
          [this] { return area_->saveEmployee(input(), storedId(row_)); },
          row.has_value(), area, parent),
      area_(area), row_(std::move(row))
{
    QVBoxLayout *column = fieldColumn();

    name_ = textInput(QStringLiteral("empName"), row_ ? row_->name : QString());
    column->addWidget(ui::labeled(i18n::tr("fin.emp.name"), name_));
    position_ = textInput(QStringLiteral("empPosition"), row_ ? row_->position : QString());
    column->addWidget(ui::labeled(i18n::tr("fin.emp.position"), position_));

    const QList<Choice> types{{i18n::tr("fin.emp.type.monthly"), kMonthly}, {i18n::tr("fin.emp.type.piece"), QStringLiteral("piece")}};
    salaryType_ = choiceBox(QStringLiteral("empPayType"), types, row_ ? row_->salaryType.value_or(kMonthly) : kMonthly);
    // QComboBox emits activated only for a choice made by the user, so the starting state needs
    // the separate present() call at the end of the constructor.
    connect(salaryType_, &QComboBox::activated, this, &EmployeeFormSheet::present);
    column->addWidget(ui::labeled(i18n::tr("fin.emp.payType"), salaryType_));

    baseSalary_ = numberInput(QStringLiteral("empBaseSalary"), row_ ? money::fixed(row_->baseSalary) : QStringLiteral("0"));
    // The labelled wrapper is kept as a member because present() hides it, caption and input
    // together.
    baseSalaryField_ = ui::labeled(i18n::tr("fin.emp.baseSalary"), baseSalary_);
    column->addWidget(baseSalaryField_);

    currency_ = choiceBox(QStringLiteral("empCurrency"), currencyChoices(), row_ ? row_->currencyOrDefault() : QStringLiteral("AMD"));
    column->addWidget(ui::labeled(i18n::tr("fin.currency"), currency_));

    taxRate_ = numberInput(QStringLiteral("empTaxRate"), row_ ? finance::rateText(row_->incomeTaxRate) : QStringLiteral("20"));
    socialRate_ = numberInput(QStringLiteral("empSocialRate"), row_ ? finance::rateText(row_->socialRate) : QStringLiteral("5"));
    stamp_ = numberInput(QStringLiteral("empStamp"), row_ ? money::fixed(row_->stampAmount) : QStringLiteral("1500"));
    column->addWidget(form::sideBySide({ui::labeled(i18n::tr("fin.sal.incomeTaxRate"), taxRate_),
                                        ui::labeled(i18n::tr("fin.sal.socialRate"), socialRate_),
                                        ui::labeled(i18n::tr("fin.sal.stamp"), stamp_)}));

    phone_ = textInput(QStringLiteral("empPhone"), row_ ? row_->phone : QString());
    email_ = textInput(QStringLiteral("empEmail"), row_ ? row_->email : QString());
    column->addWidget(form::sideBySide({ui::labeled(i18n::tr("fin.emp.phone"), phone_), ui::labeled(i18n::tr("fin.emp.email"), email_)}));

    // Stays empty for a new employee and for a stored one without a hire date.
    const QString hired = row_ && row_->hireDate ? finance::dateOnly(*row_->hireDate) : QString();
    hireDate_ = new DateInput(QStringLiteral("empHireDate"), i18n::tr("fin.emp.hireDate"), hired, true);
    column->addWidget(ui::labeled(i18n::tr("fin.emp.hireDate"), hireDate_));

    notes_ = notesInput(QStringLiteral("empNotes"), row_ ? row_->notes : QString());
    column->addWidget(ui::labeled(i18n::tr("fin.rec.notes"), notes_));

    // For a new employee active_ stays null, and input() then leaves the active flag unset rather
    // than sending a value.
    if (row_) {
        active_ = new QCheckBox(i18n::tr("fin.emp.active"));
        active_->setObjectName(QStringLiteral("empActive"));
        active_->setChecked(row_->isActive);
        column->addWidget(active_);
    }
    column->addStretch(1);

    // Needs both salaryType_ and baseSalaryField_, so it comes after the fields are built.
    present();
    setSheet(i18n::tr(row_ ? "fin.emp.edit" : "fin.emp.add"), column->parentWidget(), name_);
}

QString EmployeeFormSheet::salaryType() const
{
    const QString type = chosenValue(salaryType_).toString();
    return type.isEmpty() ? kMonthly : type;
}

// Hiding keeps the typed text: switching to piece-rate and back shows the same amount again.
void EmployeeFormSheet::present() { baseSalaryField_->setVisible(salaryType() == kMonthly); }

// Converts without refusing anything. The zero fallbacks for rates and stamp duty are not reached
// once readyToSave() has passed; the base salary's fallback can be, since that check is skipped
// for piece-rate pay.
EmployeeInput EmployeeFormSheet::input() const
{
    // A piece-rate employee's hidden base salary is sent as it stood when it is no number.
    const qint64 storedBase = row_ ? row_->baseSalary : 0;
    // With a stored base of 250000, piece-rate pay and "abc" left in the hidden field, 250000 is
    // sent; for a new employee it would be 0. Text that parses is sent as typed, even while
    // hidden.
    return EmployeeInput{
        .name = name_->text(),
        .position = position_->text(),
        .salaryType = salaryType(),
        .baseSalary = finance::parseAmount(baseSalary_->text()).value_or(storedBase),
        .currency = chosenValue(currency_).toString(),
        .incomeTaxRate = finance::parseRate(taxRate_->text()).value_or(0),
        .socialRate = finance::parseRate(socialRate_->text()).value_or(0),
        .stampAmount = finance::parseAmount(stamp_->text()).value_or(0),
        .phone = phone_->text(),
        .email = email_->text(),
        .hireDate = hireDate_->text(),
        .notes = notes_->toPlainText(),
        .isActive = active_ ? std::optional<bool>(active_->isChecked()) : std::nullopt,
    };
}

bool EmployeeFormSheet::refuseNumber(QWidget *input, const QString &field)
{
    return refuseInput(input, i18n::trv(QStringLiteral("fin.emp.errNumber"), {{QStringLiteral("field"), field}}));
}

// Checks run in the order of the fields and stop at the first refusal, so one attempt raises one
// warning. The base salary is checked only while it is shown, because the user could not correct a
// hidden field. A new numeric field needs its check here, or its fallback in input() would be sent
// silently.
bool EmployeeFormSheet::readyToSave()
{
    // The trimming serves this test only; input() passes the name on as typed.
    if (name_->text().trimmed().isEmpty())
        return refuseInput(name_, i18n::tr("fin.emp.errName"));
    // A number that does not parse is refused, not sent as 0.
    if (salaryType() == kMonthly && !finance::parseAmount(baseSalary_->text()))
        return refuseNumber(baseSalary_, i18n::tr("fin.emp.baseSalary"));
    if (!finance::parseRate(taxRate_->text()))
        return refuseNumber(taxRate_, i18n::tr("fin.sal.incomeTaxRate"));
    if (!finance::parseRate(socialRate_->text()))
        return refuseNumber(socialRate_, i18n::tr("fin.sal.socialRate"));
    if (!finance::parseAmount(stamp_->text()))
        return refuseNumber(stamp_, i18n::tr("fin.sal.stamp"));
    return true;
}

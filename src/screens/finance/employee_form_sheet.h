#pragma once
// The form of one payroll employee: name, position, how the employee is paid
// (a fixed monthly salary, whose amount shows only then, or piece-rate work),
// the currency, the deduction defaults a salary copies (income-tax and social
// rates, stamp duty), contacts, hire date, notes and, for a stored employee,
// whether it is active. Saved through the employees area, which reloads the
// list once the server took it. A blank name, and an amount or rate that is
// no number, are refused before anything is sent.

#include "models/payroll.h"
#include "screens/finance/sheet_shell.h"

#include <QCoroTask>
#include <QPointer>
#include <optional>

class PayrollEmployeesArea;
class QCheckBox;

class EmployeeFormSheet final : public SheetShell
{
    Q_OBJECT
public:
    EmployeeFormSheet(PayrollEmployeesArea *area, std::optional<PayrollEmployee> row, QWidget *parent = nullptr);

    // What a save sends, from what the form holds now (checked numbers).
    EmployeeInput input() const;

protected:
    bool readyToSave() override;

private:
    QString salaryType() const;
    // The base salary shows only for a monthly salary.
    void present();
    // A warning naming the field whose text is no number; false.
    bool refuseNumber(QWidget *input, const QString &field);

    QPointer<PayrollEmployeesArea> area_;
    std::optional<PayrollEmployee> row_;
    QLineEdit *name_ = nullptr;
    QLineEdit *position_ = nullptr;
    QComboBox *salaryType_ = nullptr;
    QWidget *baseSalaryField_ = nullptr;
    QLineEdit *baseSalary_ = nullptr;
    QComboBox *currency_ = nullptr;
    QLineEdit *taxRate_ = nullptr;
    QLineEdit *socialRate_ = nullptr;
    QLineEdit *stamp_ = nullptr;
    QLineEdit *phone_ = nullptr;
    QLineEdit *email_ = nullptr;
    DateInput *hireDate_ = nullptr;
    QPlainTextEdit *notes_ = nullptr;
    QCheckBox *active_ = nullptr;
};

namespace finance_ui {
// Opens the form over the window of `context` (760 px at most); completes when it closes.
QCoro::Task<> openEmployeeForm(QWidget *context, PayrollEmployeesArea *area, std::optional<PayrollEmployee> row);
} // namespace finance_ui

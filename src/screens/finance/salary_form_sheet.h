#pragma once
// The form of one salary: optionally taken from a payroll employee (the name,
// position, currency, rates, stamp duty and gross pay: a monthly employee's
// base salary, a piece-rate one's unsettled work of the month typed), the
// month, the gross pay, bonus, rates and deductions with a live preview of
// the net pay, the account, pay date and notes. A reply on a piece-rate
// employee's work that comes after another choice is left unused. A blank
// name, a gross pay that is no number and a month not written YYYY-MM are
// refused, and so is any other amount or rate typed that is no number (left
// empty it counts as 0), before anything is sent.

#include "models/finance.h"
#include "models/payroll.h"
#include "screens/finance/sheet_shell.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <optional>

class SalariesArea;

class SalaryFormSheet final : public SheetShell
{
    Q_OBJECT
public:
    // What the form offers, as the page had it when the form opened.
    struct Lookups {
        QList<MoneyAccount> accounts;
        QList<PayrollEmployee> employees;
    };

    SalaryFormSheet(SalariesArea *area, std::optional<SalaryRecord> row, Lookups lookups, QWidget *parent = nullptr);

    // What a save sends, from what the form holds now (checked numbers).
    SalaryInput input() const;
    std::optional<qint64> employeeId() const { return employeeId_; }
    // The net pay previewed now, in minor units.
    qint64 netPreview() const;

    // As a choice in the employee field (none: manual entry).
    QCoro::Task<> chooseEmployee(std::optional<qint64> id);

protected:
    bool readyToSave() override;

private:
    // A number input the net pay preview follows.
    QLineEdit *previewedInput(const char *objectName, const QString &text);
    void presentPreview();

    QPointer<SalariesArea> area_;
    std::optional<SalaryRecord> row_;
    Lookups lookups_;
    std::optional<qint64> employeeId_;
    // Counts the employee choices: a work total asked for an earlier one is not used.
    int choices_ = 0;

    QComboBox *employeeBox_ = nullptr;
    QLineEdit *employee_ = nullptr;
    QLineEdit *position_ = nullptr;
    QLineEdit *period_ = nullptr;
    QLineEdit *gross_ = nullptr;
    QLineEdit *bonus_ = nullptr;
    QComboBox *currency_ = nullptr;
    QLineEdit *taxRate_ = nullptr;
    QLineEdit *socialRate_ = nullptr;
    QLineEdit *stamp_ = nullptr;
    QLineEdit *other_ = nullptr;
    QLabel *preview_ = nullptr;
    QComboBox *account_ = nullptr;
    DateInput *payDate_ = nullptr;
    QPlainTextEdit *notes_ = nullptr;
};

namespace finance_ui {
// Opens the form over the window of `context` (820 px at most); completes when it closes.
QCoro::Task<> openSalaryForm(QWidget *context, SalariesArea *area, std::optional<SalaryRecord> row,
                             SalaryFormSheet::Lookups lookups);
} // namespace finance_ui

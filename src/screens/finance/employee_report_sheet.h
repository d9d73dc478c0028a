#pragma once
// What one payroll employee earns in one pay period: a piece-rate employee's
// work entries and their total, then the salary breakdown (gross, income tax,
// social payment, stamp duty, other deductions, net) of the stored salary or
// of the server's preview, and the stored salary's status. A user who manages
// the payroll generates the period's salary from it, once the report of the
// month typed is in and shows no salary and something to pay. Every edit of
// the month reloads it once it is a month.

#include "models/payroll.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

class BusyButton;
class EmployeeReportArea;
class PeriodField;
class QVBoxLayout;
class StatusView;

class EmployeeReportSheet final : public QWidget
{
    Q_OBJECT
public:
    EmployeeReportSheet(PayrollEmployee employee, QString period, QWidget *parent = nullptr);

    EmployeeReportArea *area() const { return area_; }
    // Whether the generate button is offered now.
    bool offersGeneration() const;

    // Asks first, then generates the salary of the month typed and reads the report again.
    QCoro::Task<> generate();

private:
    QWidget *entriesBox(const EmployeeReport &report) const;
    QWidget *breakdownBox(const EmployeeReport &report) const;
    QWidget *salaryStatus(const SalaryFigures &salary) const;
    void present();

    PayrollEmployee employee_;
    EmployeeReportArea *area_;
    PeriodField *period_ = nullptr;
    StatusView *body_ = nullptr;
    QVBoxLayout *report_ = nullptr;
    BusyButton *generate_ = nullptr;
};

namespace finance_ui {
// Opens the report over the window of `context` (760 px at most); completes when it closes.
QCoro::Task<> openEmployeeReport(QWidget *context, PayrollEmployee employee, QString period);
} // namespace finance_ui

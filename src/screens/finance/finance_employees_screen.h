#pragma once
// The payroll employees page ("finance-employees"), bound to its
// PayrollEmployeesArea: the employees of one pay period with the statistics
// of the active ones, a search, filters by period and inactive employees,
// and the sheets it opens: the employee form, the work types, an employee's
// work log and period report, and the month's salary generation. Changes
// need "finance.salaries.manage"; the work types, work log and report are
// open to everyone who sees the page.

#include "models/payroll.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class FilterBar;
class PayrollEmployeesArea;
class QLineEdit;
class QMenu;
class QVBoxLayout;
class ResponsiveTable;
class StatusView;
struct FilterFieldDef;

class FinanceEmployeesScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit FinanceEmployeesScreen(QWidget *parent = nullptr);

    PayrollEmployeesArea *area() const { return area_; }
    ResponsiveTable *table() const { return table_; }
    FilterBar *filterBar() const { return filterBar_; }

    // The row menu of an employee (what the user may do with it), popped up.
    QMenu *rowMenu(const PayrollEmployee &row);

    QCoro::Task<> employeeForm(std::optional<PayrollEmployee> row);
    QCoro::Task<> deleteEmployee(qint64 id);
    QCoro::Task<> openWorkTypes();
    QCoro::Task<> openWorkLog(PayrollEmployee row);
    // The report of the period given, else of the page's period.
    QCoro::Task<> openReport(PayrollEmployee row, std::optional<QString> period = std::nullopt);
    QCoro::Task<> openBulk();

private:
    QWidget *buildHeading();
    QList<FilterFieldDef> filterFields() const;
    QWidget *employeeCard(const PayrollEmployee &row);
    void present();
    void presentStats();

    PayrollEmployeesArea *area_;
    QLineEdit *search_ = nullptr;
    FilterBar *filterBar_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    StatusView *body_ = nullptr;
    ResponsiveTable *table_ = nullptr;
};

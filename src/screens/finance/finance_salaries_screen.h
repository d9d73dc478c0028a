#pragma once
// The salaries page ("finance-salaries"), bound to its SalariesArea: the
// company's salaries with a search and filters by month and status, the
// gross, deductions, net and unpaid net totals, and each salary's gross,
// income tax, social payment, stamp duty and net. A user who manages salaries
// adds them, opens one by a click, marks a pending one paid and deletes one;
// "finance.export" downloads the filtered salaries as CSV.

#include "models/payroll.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class FilterBar;
class QLineEdit;
class QMenu;
class QVBoxLayout;
class ResponsiveTable;
class SalariesArea;
class StatusView;

class FinanceSalariesScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit FinanceSalariesScreen(QWidget *parent = nullptr);

    SalariesArea *area() const { return area_; }
    ResponsiveTable *table() const { return table_; }
    FilterBar *filterBar() const { return filterBar_; }

    QMenu *rowMenu(const SalaryRecord &row);
    QCoro::Task<> form(std::optional<SalaryRecord> row);
    QCoro::Task<> pay(SalaryRecord row);
    QCoro::Task<> deleteSalary(qint64 id);
    QCoro::Task<> exportCsv();

private:
    void present();
    void presentStats();

    SalariesArea *area_;
    QLineEdit *search_ = nullptr;
    FilterBar *filterBar_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    StatusView *body_ = nullptr;
    ResponsiveTable *table_ = nullptr;
};

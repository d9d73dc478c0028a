#pragma once
// The taxes page ("finance-taxes"), bound to its TaxesArea: the company's
// taxes with chips by status and a filter by tax type, the pending, overdue
// and paid totals and the number overdue, overdue taxes marked in red. A user
// who manages finance adds taxes, opens one by a click, marks a pending one
// paid and deletes one; "finance.export" downloads every tax as CSV.

#include "models/finance.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class FilterBar;
class QMenu;
class QVBoxLayout;
class ResponsiveTable;
class StatusView;
class TaxesArea;

class FinanceTaxesScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit FinanceTaxesScreen(QWidget *parent = nullptr);

    TaxesArea *area() const { return area_; }
    ResponsiveTable *table() const { return table_; }
    FilterBar *filterBar() const { return filterBar_; }

    QMenu *rowMenu(const TaxRecord &row);
    QCoro::Task<> form(std::optional<TaxRecord> row);
    QCoro::Task<> pay(TaxRecord row);
    QCoro::Task<> deleteTax(qint64 id);
    QCoro::Task<> exportCsv();

private:
    void present();
    void presentStats();

    TaxesArea *area_;
    FilterBar *filterBar_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    StatusView *body_ = nullptr;
    ResponsiveTable *table_ = nullptr;
};

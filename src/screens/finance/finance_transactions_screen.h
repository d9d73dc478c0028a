#pragma once
// The finance transactions page ("finance-transactions"), bound to its
// TransactionsArea: the company's transactions a page of 25 at a time with
// the income, expense and net of the filters, a search, filters by type,
// account, category and dates, the categories sheet, the import of a CSV or
// spreadsheet file, the CSV export, and the form to add or edit one. Adding,
// editing and deleting need "finance.manage", the import "finance.import",
// the export "finance.export".

#include "models/finance.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class FilterBar;
class PagingBar;
class QLineEdit;
class QMenu;
class QVBoxLayout;
class ResponsiveTable;
class StatusView;
class TransactionsArea;
struct FilterFieldDef;

class FinanceTransactionsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit FinanceTransactionsScreen(QWidget *parent = nullptr);

    TransactionsArea *area() const { return area_; }
    ResponsiveTable *table() const { return table_; }
    FilterBar *filterBar() const { return filterBar_; }

    QCoro::Task<> txForm(std::optional<FinanceTransaction> row);
    QCoro::Task<> deleteTransaction(qint64 id);
    QCoro::Task<> openCategories();
    QCoro::Task<> exportCsv();
    QCoro::Task<> importFile();

private:
    QWidget *buildHeading();
    QList<FilterFieldDef> filterFields() const;
    void present();
    void presentTotals();
    QMenu *rowMenu(const FinanceTransaction &row);

    TransactionsArea *area_;
    QLineEdit *search_ = nullptr;
    FilterBar *filterBar_ = nullptr;
    QVBoxLayout *totalsSlot_ = nullptr;
    StatusView *body_ = nullptr;
    ResponsiveTable *table_ = nullptr;
    PagingBar *pager_ = nullptr;
};

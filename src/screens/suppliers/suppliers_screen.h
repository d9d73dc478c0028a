#pragma once
// The company's suppliers a page at a time: statistics of the page, the
// search and the status filter, one line per supplier with its actions, and
// the page bar. A line opens the supplier's page; the header opens the price
// comparison, the import and the form of a new supplier.

#include "widgets/sup_paged_list.h"

#include <QPointer>
#include <QWidget>
#include <chrono>

class QLineEdit;
class QVBoxLayout;
class SupDropdown;
class SuppliersArea;
struct SupplierRow;

namespace suppliers_screen {
// The pause after the last keystroke before the search loads.
inline constexpr std::chrono::milliseconds kSearchPause{320};
} // namespace suppliers_screen

class SuppliersScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit SuppliersScreen(QWidget *parent = nullptr);

    SuppliersArea *area() const { return area_; }

private:
    void present();
    void buildHeader();
    void buildStats();
    void buildRows();
    QWidget *rowLine(const SupplierRow &row);
    QCoro::Task<> openDetail(qint64 id);
    QCoro::Task<> openForm(qint64 id);
    QCoro::Task<> archive(qint64 id);
    QCoro::Task<> pushCompare();
    QCoro::Task<> pushImport();

    SuppliersArea *area_;
    QVBoxLayout *headerSlot_;
    QVBoxLayout *statsSlot_;
    QLineEdit *search_;
    SupDropdown *status_;
    supplier_common::SupPagedList list_;
};

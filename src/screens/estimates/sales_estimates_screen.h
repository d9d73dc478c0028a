#pragma once
// The company's sales estimates: the header with the create button, five
// statistic cards, the search, the status filter and a refresh, and one line
// per estimate with its actions over the page bar. A line opens the estimate
// in its view; the editor makes and changes drafts; a draft can be deleted.

#include "widgets/sup_paged_list.h"

#include <QCoroTask>
#include <QWidget>
#include <chrono>

class EstimatesArea;
class QLineEdit;
class QVBoxLayout;
class SupDropdown;
struct EstimateRow;

namespace sales_estimates_screen {
// The pause after the last keystroke before the search loads.
inline constexpr std::chrono::milliseconds kSearchPause{350};
} // namespace sales_estimates_screen

class SalesEstimatesScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit SalesEstimatesScreen(QWidget *parent = nullptr);

    EstimatesArea *area() const { return area_; }

private:
    void present();
    void buildHeader();
    void buildStats();
    void buildRows();
    QWidget *rowLine(const EstimateRow &row);
    QCoro::Task<> view(qint64 id);
    QCoro::Task<> edit(qint64 id);
    QCoro::Task<> create();
    QCoro::Task<> remove(qint64 id);

    EstimatesArea *area_;
    QVBoxLayout *headerSlot_;
    QVBoxLayout *statsSlot_;
    QLineEdit *search_;
    SupDropdown *status_;
    supplier_common::SupPagedList list_;
};

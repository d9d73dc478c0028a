#pragma once
// The finance landing page ("finance"), bound to its FinanceOverviewArea:
// four totals of the month, the money accounts (added, edited and deleted
// by a user who manages finance), twelve months of income and expense as
// bars, the expenses by category as a ring, and what falls due. The charts
// stand side by side from 860 px of width and move to new data in 150 ms.

#include "models/finance.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class FinanceOverviewArea;
class PieChartView;
class QBoxLayout;
class QVBoxLayout;
class SeriesChartView;
class StatusView;

class FinanceOverviewScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit FinanceOverviewScreen(QWidget *parent = nullptr);

    FinanceOverviewArea *area() const { return area_; }

    // At this width of the page and more the two charts stand side by side.
    static constexpr int kChartsSideBySide = 860;

    QCoro::Task<> accountForm(std::optional<MoneyAccount> account);
    QCoro::Task<> deleteAccount(qint64 id);

private:
    QWidget *buildHeader();
    void present();
    void presentContent(const FinanceOverview &overview);
    QWidget *accountsCard(const FinanceOverview &overview);
    QWidget *accountTile(const MoneyAccount &account);
    QWidget *upcomingCard(const FinanceOverview &overview);
    void presentCharts(const FinanceOverview &overview);

    FinanceOverviewArea *area_;
    int shownGeneration_ = -1;
    StatusView *body_ = nullptr;
    QWidget *page_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    QVBoxLayout *accountsSlot_ = nullptr;
    QVBoxLayout *upcomingSlot_ = nullptr;
    QWidget *charts_ = nullptr;
    QBoxLayout *chartsLayout_ = nullptr;
    QVBoxLayout *barSlot_ = nullptr;
    QVBoxLayout *donutSlot_ = nullptr;
    SeriesChartView *bars_ = nullptr;
    PieChartView *donut_ = nullptr;
};

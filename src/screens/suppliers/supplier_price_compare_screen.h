#pragma once
// The current prices of every supplier side by side: statistics, the search,
// the comparison currency, the sort and the available-only filter, and the
// table of the offers, grouped by item, the best of each marked (a list of
// cards where the window is narrow).

#include "models/suppliers_compare.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QWidget>
#include <chrono>

class PageHeader;
class PriceCompareArea;
class QLineEdit;
class QTimer;
class QVBoxLayout;
class ResponsiveTable;
class StatusView;
class SupCheckLine;
class SupDropdown;

namespace supplier_price_compare_screen {
inline constexpr std::chrono::milliseconds kSearchPause{320};
} // namespace supplier_price_compare_screen

// The shown offers; each row's display text is what a screen reader reads.
class ComparedOfferModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setRows(QList<ComparedOffer> rows, QString currency);
    const ComparedOffer &at(int row) const { return rows_.at(row); }
    const QList<ComparedOffer> &rows() const { return rows_; }
    QString currency() const { return currency_; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<ComparedOffer> rows_;
    QString currency_;
};

class SupplierPriceCompareScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit SupplierPriceCompareScreen(QWidget *parent = nullptr);

    PriceCompareArea *area() const { return area_; }
    const ComparedOfferModel *model() const { return model_; }

private:
    void present();
    void showRows();
    void showTable();
    QCoro::Task<> pushImport();

    PriceCompareArea *area_;
    ComparedOfferModel *model_;
    PageHeader *header_;
    QVBoxLayout *statsSlot_;
    QLineEdit *search_;
    QTimer *searchPause_;
    SupDropdown *currency_;
    SupDropdown *sort_;
    SupCheckLine *available_;
    StatusView *status_;
    ResponsiveTable *table_;
    supplier_compare::Sort sortMode_ = supplier_compare::Sort::landed;
    bool availableOnly_ = false;
};

#pragma once
// The current prices of every supplier side by side: statistics, the search,
// the comparison currency, the sort and the available-only filter, and one
// painted table of the offers, grouped by item, the best of each tinted.

#include "models/suppliers_compare.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QStyledItemDelegate>
#include <QWidget>
#include <chrono>

class PageHeader;
class PriceCompareArea;
class QLineEdit;
class QListView;
class QTimer;
class QVBoxLayout;
class StatusView;
class SupCheckLine;
class SupDropdown;

namespace supplier_price_compare_screen {
inline constexpr std::chrono::milliseconds kSearchPause{320};
// The widths of the eight columns, in parts of the row.
inline constexpr int kColumnParts[8] = {3, 3, 2, 2, 2, 2, 2, 2};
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
    // A row whose group differs from the one above it starts a group.
    bool startsGroup(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<ComparedOffer> rows_;
    QString currency_;
};

class ComparedOfferDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The column rects of a row.
    static QList<QRect> columns(const QRect &row);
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
    QListView *table_;
    supplier_compare::Sort sortMode_ = supplier_compare::Sort::landed;
    bool availableOnly_ = false;
};

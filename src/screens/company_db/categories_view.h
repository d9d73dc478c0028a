#pragma once
// The first view of the company database: the categories as a grid of cards
// with their access state, filtered on the client by a search box. An open
// category is handed to the screen, a pending one explains itself, and one
// still to buy opens the purchase dialog.

#include "models/company_db.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class ProgressSpinner;

class CdbCategoriesView final : public QWidget
{
    Q_OBJECT
public:
    explicit CdbCategoriesView(std::function<void(const CdbCategory &)> onOpen, QWidget *parent = nullptr);

    // The grid's columns for its width: one per 300 px, one to five.
    static int columnsFor(int width);

    // Loads the categories and the unit price; a failure is shown in place of
    // the grid. Never throws. A reply to a superseded load is dropped.
    QCoro::Task<> reload();

    bool isLoading() const { return loading_; }
    const QList<CdbCategory> &categories() const { return categories_; }
    qint64 unitPrice() const { return unitPrice_; }
    // The categories that match the search box, in the server's order.
    QList<CdbCategory> shown() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> fetchCategories(utils::LatestLoad::Ticket ticket);
    void tap(const CdbCategory &category);
    void updateView();
    void rebuildGrid();
    void arrangeGrid();

    std::function<void(const CdbCategory &)> onOpen_;
    QList<CdbCategory> categories_;
    qint64 unitPrice_ = CdbCategories::kDefaultUnitPrice;
    bool loading_ = true;
    std::optional<QString> error_;
    utils::LatestLoad loads_;

    QLineEdit *search_;
    ProgressSpinner *spinner_;
    QLabel *message_;
    QWidget *grid_;
    QGridLayout *gridLayout_;
    QList<QWidget *> cards_;
    int columns_ = 0;
};

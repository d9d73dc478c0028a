#pragma once
// The first view of the company database: the categories as a grid of cards
// with their access state, filtered on the client by a search box; the
// spinner, failure and empty line are the body's. An open
// category is handed to the screen, a pending one explains itself, and one
// still to buy opens the purchase dialog.

#include "models/company_db.h"

#include <QList>
#include <QWidget>
#include <functional>

class CdbCategoriesArea;
class QGridLayout;
class QLineEdit;
class StatusView;

class CdbCategoriesView final : public QWidget
{
    Q_OBJECT
public:
    // Shows the categories of `area`, which it does not own.
    CdbCategoriesView(CdbCategoriesArea *area, std::function<void(const CdbCategory &)> onOpen,
                      QWidget *parent = nullptr);

    // The grid's columns for its width: one per 300 px, one to five.
    static int columnsFor(int width);

    CdbCategoriesArea *area() const { return area_; }
    // The categories that match the search box, in the server's order.
    QList<CdbCategory> shown() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void tap(const CdbCategory &category);
    void rebuildGrid();
    void arrangeGrid();

    CdbCategoriesArea *area_;
    std::function<void(const CdbCategory &)> onOpen_;

    QLineEdit *search_;
    StatusView *body_;
    QWidget *grid_;
    QGridLayout *gridLayout_;
    QList<QWidget *> cards_;
    int columns_ = 0;
};

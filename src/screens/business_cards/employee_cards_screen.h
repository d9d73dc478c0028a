#pragma once
// The company's employee business cards: a tile per card with a live
// thumbnail, its title, address, state and view count, and the actions to
// open it, copy its link and (with the right) edit, duplicate or delete it;
// a new card opens the code editor.

#include "models/business_card.h"

#include <QCoroTask>
#include <QFrame>
#include <QWidget>
#include <optional>

class BusinessCardsArea;
class LazyGrid;
class QPushButton;
class QStackedWidget;

namespace employee_cards {

// Columns for the grid's width: one per 358 px (a tile and its gap), 1 to 6.
int gridColumns(int width);

} // namespace employee_cards

// One card's tile; it asks for its thumbnail the first time it is built.
class CardTile final : public QFrame
{
    Q_OBJECT
public:
    CardTile(const BusinessCard &card, QString publicUrl, bool canManage, QWidget *parent = nullptr);

Q_SIGNALS:
    void copyWanted();
    void editWanted();
    void duplicateWanted();
    void deleteWanted();

private:
    QCoro::Task<> loadThumb();
    void resizeEvent(QResizeEvent *event) override;

    qint64 id_;
    QString publicUrl_;
    QStackedWidget *thumb_;
    QWidget *clickLayer_;
};

class EmployeeCardsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit EmployeeCardsScreen(QWidget *parent = nullptr);

    BusinessCardsArea *area() const { return area_; }

private:
    void present();
    QWidget *tile(int index, QWidget *parent);
    QCoro::Task<> openNew();
    QCoro::Task<> openFields(BusinessCard card, bool edit);
    void copyLink(const QString &slug);
    void toast(const QString &message);
    QCoro::Task<> remove(BusinessCard card);

    BusinessCardsArea *area_;
    QPushButton *new_;
    QStackedWidget *body_;
    LazyGrid *grid_;
};

#pragma once
// The read-only journal of stock movements across the warehouses, narrowed by
// warehouse, kind and a range of days; a view over its MovementsArea.

#include "screens/warehouses/warehouse_screens.h"

#include <QColor>
#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QWidget>
#include <optional>

class MovementsArea;
class ResponsiveTable;
class QComboBox;
class QPushButton;
class QToolButton;
class WarehouseFilter;

namespace warehouse_movements {

// How a movement's signed quantity shows: its text, colour and row icon.
struct Sign {
    QString text;
    QColor color;
    QString icon;
};
Sign signOf(qint64 delta);

} // namespace warehouse_movements

// A day filter: the caption while no day is set, else the day as
// "yyyy-MM-dd", with a button that clears it.
class DayButton final : public QWidget
{
    Q_OBJECT
public:
    DayButton(const char *name, QString caption, QWidget *parent = nullptr);

    std::optional<QDate> day() const { return day_; }
    void setDay(std::optional<QDate> day);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> pick();

    QString caption_;
    std::optional<QDate> day_;
    QPushButton *button_;
    QToolButton *clear_;
};

class WarehouseMovementsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit WarehouseMovementsScreen(QWidget *parent = nullptr);

    MovementsArea *area() const { return area_; }
    ResponsiveTable *table() const { return page_.table; }

private:
    QWidget *buildFilters();
    void filtersChanged();
    void present();

    MovementsArea *area_;
    warehouse_screens::ListPage page_;
    WarehouseFilter *warehouse_ = nullptr;
    QComboBox *kind_ = nullptr;
    DayButton *from_ = nullptr;
    DayButton *to_ = nullptr;
};

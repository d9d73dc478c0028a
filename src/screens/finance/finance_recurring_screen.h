#pragma once
// The recurring payments page ("finance-recurring"), bound to its
// RecurringArea: every template with its kind, amount, day, account,
// category, whether it is in force and posted by itself, and when it was last
// posted. A user who manages finance adds templates, opens one by a click,
// posts one now and deletes one; everyone else only reads the list.

#include "models/finance.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class QMenu;
class RecurringArea;
class ResponsiveTable;
class StatusView;

class FinanceRecurringScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit FinanceRecurringScreen(QWidget *parent = nullptr);

    RecurringArea *area() const { return area_; }
    ResponsiveTable *table() const { return table_; }

    QMenu *rowMenu(const RecurringTemplate &row);
    QCoro::Task<> form(std::optional<RecurringTemplate> row);
    QCoro::Task<> postNow(qint64 id);
    QCoro::Task<> deleteTemplate(qint64 id);

private:
    void present();

    RecurringArea *area_;
    StatusView *body_ = nullptr;
    ResponsiveTable *table_ = nullptr;
};

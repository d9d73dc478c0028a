#pragma once
// The work log of one payroll employee in one pay period: its entries (each
// open until a salary settles it), the month's total and, for a user who
// manages the payroll, the form that adds an entry (a work type fills its
// name and price) and the delete of open entries. Every edit of the month
// reloads it once it is a month; until one is, the sheet says how to write
// one. Its report button closes it with the month typed, for the page to open
// that month's report; a text that is no month it refuses.

#include "models/payroll.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class BusyButton;
class DateInput;
class QComboBox;
class QLabel;
class QLineEdit;
class PeriodField;
class QVBoxLayout;
class StatusView;
class WorkLogArea;

class WorkLogSheet final : public QWidget
{
    Q_OBJECT
public:
    WorkLogSheet(PayrollEmployee employee, QString period, QList<WorkType> types, QWidget *parent = nullptr);

    WorkLogArea *area() const { return area_; }
    std::optional<qint64> chosenType() const { return chosenType_; }

    // As a choice in the work type field: a listed type fills the name and
    // the price (as stored); the free work choice leaves both.
    void typeChosen(std::optional<qint64> id);
    // Adds the form's entry; an entry without a type or a name and price, a
    // quantity not above 0 or a price below 0 is refused with a warning.
    QCoro::Task<> add();
    QCoro::Task<> deleteEntry(qint64 id);

private:
    QWidget *buildAddForm();
    QWidget *entryBox(const WorkEntry &entry, bool manage);
    void present();

    PayrollEmployee employee_;
    QList<WorkType> types_;
    WorkLogArea *area_;
    std::optional<qint64> chosenType_;
    PeriodField *period_ = nullptr;
    StatusView *body_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
    QLabel *total_ = nullptr;
    QComboBox *type_ = nullptr;
    QLineEdit *workName_ = nullptr;
    QLineEdit *quantity_ = nullptr;
    QLineEdit *unitPrice_ = nullptr;
    DateInput *workDate_ = nullptr;
    QLineEdit *notes_ = nullptr;
    BusyButton *add_ = nullptr;
};

namespace finance_ui {
// Opens the work log over the window of `context` (820 px at most): the month
// its report button closed it with, or none.
QCoro::Task<std::optional<QString>> openWorkLog(QWidget *context, PayrollEmployee employee, QString period,
                                                QList<WorkType> types);
} // namespace finance_ui

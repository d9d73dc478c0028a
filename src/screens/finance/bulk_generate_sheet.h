#pragma once
// The generation of one month's salaries for every payroll employee at once:
// the month (its text checked before anything is sent), then which salaries
// were made and which employees were left out and why. A sheet runs one
// generation that the server took; after a refusal it can run again.

#include "models/payroll.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

class BusyButton;
class PayrollEmployeesArea;
class PeriodField;
class QVBoxLayout;

class BulkGenerateSheet final : public QWidget
{
    Q_OBJECT
public:
    BulkGenerateSheet(PayrollEmployeesArea *area, QString period, QWidget *parent = nullptr);

    bool isDone() const { return done_; }

    // Generates the month typed; a text that is no month is refused with the month's hint.
    QCoro::Task<> run();

private:
    void showResult(const SalaryGeneration &generation);

    QPointer<PayrollEmployeesArea> area_;
    bool done_ = false;
    PeriodField *period_ = nullptr;
    QVBoxLayout *result_ = nullptr;
    BusyButton *run_ = nullptr;
};

namespace finance_ui {
// Opens the sheet over the window of `context` (560 px at most); completes when it closes.
QCoro::Task<> openBulkGenerate(QWidget *context, PayrollEmployeesArea *area, QString period);
} // namespace finance_ui

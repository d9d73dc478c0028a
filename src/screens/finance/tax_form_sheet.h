#pragma once
// The form of one tax: its type, its period (a month, a quarter or a whole
// year of a year from 2000 to 2100, or none), amount and currency, due date,
// account and notes. A new tax starts on this month, quarter I; a stored one
// on its period. A stored period that is no period is kept as it is while the
// period controls are left alone. An amount that is no number of 0 or more,
// and a year outside 2000 to 2100, are refused before anything is sent.

#include "models/finance.h"
#include "screens/finance/sheet_shell.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <optional>

class TaxesArea;

class TaxFormSheet final : public SheetShell
{
    Q_OBJECT
public:
    TaxFormSheet(TaxesArea *area, std::optional<TaxRecord> row, QList<MoneyAccount> accounts, QWidget *parent = nullptr);

    // What a save sends, from what the form holds now (a checked amount and year).
    TaxInput input() const;
    QString periodType() const { return periodType_; }

    // As a choice in the period type field ("month", "quarter", "year", or empty for none).
    void choosePeriodType(const QString &type);

protected:
    bool readyToSave() override;

private:
    // The period the controls make; the stored text while they were left alone on one that is no period.
    QString period() const;
    void touched();
    void present();

    QPointer<TaxesArea> area_;
    std::optional<TaxRecord> row_;
    QString periodType_;
    // The stored period is kept until a period control is used.
    bool keepStoredPeriod_ = false;

    QComboBox *taxType_ = nullptr;
    QComboBox *periodTypeBox_ = nullptr;
    QWidget *yearField_ = nullptr;
    QLineEdit *year_ = nullptr;
    QWidget *monthField_ = nullptr;
    QComboBox *month_ = nullptr;
    QWidget *quarterField_ = nullptr;
    QComboBox *quarter_ = nullptr;
    QLineEdit *amount_ = nullptr;
    QComboBox *currency_ = nullptr;
    DateInput *due_ = nullptr;
    QComboBox *account_ = nullptr;
    QPlainTextEdit *notes_ = nullptr;
};

namespace finance_ui {
// The seven tax types, in the order they are offered.
QStringList taxTypes();
// Opens the form over the window of `context` (640 px at most); completes when it closes.
QCoro::Task<> openTaxForm(QWidget *context, TaxesArea *area, std::optional<TaxRecord> row, QList<MoneyAccount> accounts);
} // namespace finance_ui

#pragma once
// The form of one recurring payment: its name, kind (the categories offered
// follow it, and a change of kind clears the category), amount and currency,
// the day of the month (a day of 1 to 30 from the picker, or the last day),
// with a hint of the next posting that follows the day and the start date,
// the account, category, start date, counterparty, whether the server posts
// it by itself and whether it is in force, and notes. A held account or
// category the offer lacks is sent back as it was. A blank name, an amount
// that is no number above 0 and an empty start are refused before anything
// is sent.

#include "models/finance.h"
#include "screens/finance/sheet_shell.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <optional>

class DayChoiceBox;
class RecurringArea;
class SwitchToggle;

class RecurringFormSheet final : public SheetShell
{
    Q_OBJECT
public:
    // What the form offers, as the page had it when the form opened.
    struct Lookups {
        QList<MoneyAccount> accounts;
        QList<FinanceCategory> categories;
    };

    RecurringFormSheet(RecurringArea *area, std::optional<RecurringTemplate> row, Lookups lookups, QWidget *parent = nullptr);

    // What a save sends, from what the form holds now (a checked amount).
    RecurringInput input() const;
    int dayOfMonth() const { return day_; }
    QString kind() const { return kind_; }
    QString dayHint() const;

    // As a choice in the type field: the category goes.
    void chooseKind(const QString &kind);
    void chooseDay(int day);
    // The picker over the form; a day picked becomes the form's.
    QCoro::Task<> pickDay();

protected:
    bool readyToSave() override;

private:
    QWidget *dayChoice();
    void fillCategories();
    void present();

    QPointer<RecurringArea> area_;
    std::optional<RecurringTemplate> row_;
    Lookups lookups_;
    QString kind_;
    int day_ = 1;
    std::optional<qint64> categoryId_;

    QLineEdit *name_ = nullptr;
    QComboBox *kindBox_ = nullptr;
    QLineEdit *amount_ = nullptr;
    QComboBox *currency_ = nullptr;
    DayChoiceBox *pickMode_ = nullptr;
    DayChoiceBox *lastMode_ = nullptr;
    QLabel *dayHint_ = nullptr;
    QComboBox *account_ = nullptr;
    QComboBox *category_ = nullptr;
    DateInput *start_ = nullptr;
    QLabel *counterpartyCaption_ = nullptr;
    QLineEdit *counterparty_ = nullptr;
    SwitchToggle *autoPost_ = nullptr;
    SwitchToggle *active_ = nullptr;
    QPlainTextEdit *notes_ = nullptr;
};

namespace finance_ui {
// Opens the form over the window of `context` (760 px at most); completes when it closes.
QCoro::Task<> openRecurringForm(QWidget *context, RecurringArea *area, std::optional<RecurringTemplate> row,
                                RecurringFormSheet::Lookups lookups);
} // namespace finance_ui

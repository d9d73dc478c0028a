#pragma once
// The form of one money account: its name, type, currency, opening balance
// and description, saved through the overview's area (which reloads the
// overview once the server took it). A blank name and an opening balance
// that is no amount are refused before anything is sent.

#include "models/finance.h"
#include "screens/finance/sheet_shell.h"

#include <QCoroTask>
#include <QPointer>
#include <optional>

class FinanceOverviewArea;

class MoneyAccountSheet final : public SheetShell
{
    Q_OBJECT
public:
    MoneyAccountSheet(FinanceOverviewArea *area, std::optional<MoneyAccount> account, QWidget *parent = nullptr);

    // What a save sends, from what the form holds now (a checked opening balance).
    AccountInput input() const;

protected:
    bool readyToSave() override;

private:
    QPointer<FinanceOverviewArea> area_;
    std::optional<MoneyAccount> account_;
    QLineEdit *name_ = nullptr;
    QComboBox *type_ = nullptr;
    QComboBox *currency_ = nullptr;
    QLineEdit *opening_ = nullptr;
    QLineEdit *description_ = nullptr;
};

namespace finance_ui {
// Opens the form over the window of `context` (560 px at most); completes when it closes.
QCoro::Task<> openAccountForm(QWidget *context, FinanceOverviewArea *area, std::optional<MoneyAccount> account);
} // namespace finance_ui

#pragma once
// The form of one money transaction: an expense, an income or a transfer
// between two accounts, a new one optionally filled from a recurring payment.
// The fields follow the type as it changes: a transfer has a second account
// and neither category nor counterparty. An edited transaction keeps a
// category that is no longer offered (the field shows "—", the id is sent
// back). A missing date, an amount that is not above zero, and a transfer
// without two different accounts are refused before anything is sent.

#include "models/finance.h"
#include "screens/finance/sheet_shell.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <optional>

class TransactionsArea;

class TxFormSheet final : public SheetShell
{
    Q_OBJECT
public:
    // What the form offers, as the page had it when the form opened.
    struct Lookups {
        QList<MoneyAccount> accounts;
        QList<FinanceCategory> categories;
        QList<RecurringTemplate> templates;
    };

    TxFormSheet(TransactionsArea *area, std::optional<FinanceTransaction> row, Lookups lookups, QWidget *parent = nullptr);

    // What a save sends, from what the form holds now (a checked amount).
    TransactionInput input() const;
    QString type() const { return type_; }
    std::optional<qint64> categoryId() const { return categoryId_; }

    // As a choice in the type field: the category goes, a transfer's counterparty too.
    void chooseType(const QString &type);
    // As a choice in the template field: a template fills the form, none leaves it.
    void chooseTemplate(std::optional<qint64> id);

protected:
    bool readyToSave() override;

private:
    // The categories of the type's kind, in the order given.
    QList<FinanceCategory> kindCategories() const;
    void fillCategories();
    void present();

    QPointer<TransactionsArea> area_;
    std::optional<FinanceTransaction> row_;
    Lookups lookups_;
    QString type_;
    std::optional<qint64> categoryId_;
    std::optional<qint64> template_;

    QComboBox *templateBox_ = nullptr;
    QComboBox *typeBox_ = nullptr;
    DateInput *date_ = nullptr;
    QLineEdit *amount_ = nullptr;
    QComboBox *currency_ = nullptr;
    QLabel *accountCaption_ = nullptr;
    QComboBox *account_ = nullptr;
    QWidget *transferToField_ = nullptr;
    QComboBox *transferTo_ = nullptr;
    QWidget *categoryField_ = nullptr;
    QComboBox *category_ = nullptr;
    QWidget *counterpartyField_ = nullptr;
    QLabel *counterpartyCaption_ = nullptr;
    QLineEdit *counterparty_ = nullptr;
    QPlainTextEdit *description_ = nullptr;
};

namespace finance_ui {
// Opens the form over the window of `context` (760 px at most); completes when it closes.
QCoro::Task<> openTransactionForm(QWidget *context, TransactionsArea *area, std::optional<FinanceTransaction> row,
                                  TxFormSheet::Lookups lookups);
} // namespace finance_ui

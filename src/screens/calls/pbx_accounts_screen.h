#pragma once
// The company's PBX accounts and its call-AI rules, as a page pushed from the
// call log: each account's provider, the webhook address the exchange calls,
// its connection status, AI and last event; below them the rules. With
// "integrations.manage" accounts and rules can be added, edited and deleted
// and addresses copied; without it the page is read-only and the secret in an
// address is masked. The page owns its PbxArea and lends it to the forms it
// opens; once a form closes the page reloads.

#include "models/pbx.h"
#include "ui/tab_order.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class PbxArea;
class QVBoxLayout;
class StatusView;

class PbxAccountsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit PbxAccountsScreen(QWidget *parent = nullptr);

    PbxArea *area() const { return area_; }

    // A new account (none) or an edit: an edit first fetches the whole account with its numbers.
    QCoro::Task<> openAccountForm(std::optional<PbxAccount> account);
    QCoro::Task<> openRuleForm(std::optional<PbxRule> rule);

private:
    QCoro::Task<> deleteAccount(qint64 id);
    QCoro::Task<> deleteRule(qint64 id);
    void copy(const QString &text);
    void present();
    QWidget *buildContent();
    QWidget *buildHead();
    QWidget *buildAccounts();
    QWidget *buildRules();
    QWidget *accountCard(const PbxAccount &account);
    QWidget *webhookCell(const PbxAccount &account);
    QWidget *ruleCard(const PbxRule &rule);

    PbxArea *area_;
    bool shown_ = false;         // whether the content shows the lists of the last load
    bool shownManage_ = false;   // whether the shown lists offer the managing buttons
    StatusView *stack_ = nullptr;
    QVBoxLayout *contentSlot_ = nullptr;
    QWidget *content_ = nullptr;
    tab_order::KeptFocus keptFocus_;
};

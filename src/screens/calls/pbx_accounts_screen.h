#pragma once
// The company's PBX accounts and its call-AI rules, as a page pushed from the
// call log: each account's provider, the webhook address the exchange calls,
// its connection status, AI and last event; below them the rules. With
// "integrations.manage" accounts and rules can be added, edited and deleted
// and addresses copied; without it the page is read-only and the secret in an
// address is masked.

#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class QColor;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace pbx {
// The address the exchange reports calls to: the server origin, "/api/pbx-webhook/" and the secret.
QString webhookUrl(const QString &secret);
// The objects among the items of the list `key`; none when it is not a list.
QList<Json> objectsIn(const Json &object, const char *key);
// A small flat icon button named by its tooltip, as the page and its forms use it.
QToolButton *smallButton(const QString &objectName, const QString &icon, const QColor &color, const QString &tip);
// The danger question before a delete; true when confirmed.
QCoro::Task<bool> confirmDelete(QWidget *context, QString message);
// Stores a form's body: POST for a new row, PUT for an edit. The server's refusal, or none.
QCoro::Task<std::optional<QString>> store(bool editing, QString path, Json body);
// The provider keys in the order the account form offers them.
QStringList providerKeys();
// The provider's label, as it stands (a key outside the table shows as itself).
QString providerLabel(const QString &provider);
} // namespace pbx

class PbxAccountsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit PbxAccountsScreen(QWidget *parent = nullptr);

    const QList<Json> &accounts() const { return accounts_; }
    const QList<Json> &rules() const { return rules_; }
    bool isLoading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }

    void reload();
    // A new account (none) or an edit: an edit first fetches the whole account with its numbers.
    QCoro::Task<> openAccountForm(std::optional<Json> account);
    QCoro::Task<> openRuleForm(std::optional<Json> rule);

private:
    QCoro::Task<> load();
    QCoro::Task<> deleteRow(QString path, QString message);
    void copy(const QString &text);
    void present();
    QWidget *buildContent();
    QWidget *buildHead();
    QWidget *buildAccounts();
    QWidget *buildRules();
    QWidget *accountCard(const Json &account);
    QWidget *webhookCell(const Json &account);
    QWidget *ruleCard(const Json &rule);

    QList<Json> accounts_;
    QList<Json> rules_;
    bool loading_ = true;
    std::optional<QString> error_;
    bool shownManage_ = false;   // whether the shown lists offer the managing buttons
    QStackedWidget *stack_ = nullptr;
    QLabel *errorText_ = nullptr;
    QVBoxLayout *contentSlot_ = nullptr;
    QWidget *content_ = nullptr;
};

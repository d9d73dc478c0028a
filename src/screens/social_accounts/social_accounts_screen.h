#pragma once
// The company's social-network and messenger accounts: four totals over a
// grid of account cards. A user with "integrations.manage" adds, edits,
// tests, synchronises and deletes accounts, reads the webhook details an
// outside platform needs and opens an account's AI reply rules.
//
// Every successful load replaces the list and then the totals; a load asked
// for while one runs follows it, and only the newest reply counts.

#include "models/social_account.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class AccountCardGrid;
class SocialAccountsArea;
class StatusView;
enum class ConfirmType;

class SocialAccountsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit SocialAccountsScreen(QWidget *parent = nullptr);

    bool isLoading() const;
    const QList<SocialAccountRow> &accounts() const;
    std::optional<QString> error() const;
    const SocialAccountTotals &totals() const;

    // (Re)loads the list and the totals; the refresh and retry buttons call it.
    void load();

private:
    void takeLoad();
    void present();
    void presentStats();

    QWidget *accountCard(const SocialAccountRow &account, bool canManage);
    QPushButton *cardBtn(const char *name, const QString &icon, const QString &label,
                         std::function<void(QPushButton *)> onPressed, bool danger = false);
    QWidget *statCol(const QString &value, const QString &label);

    QCoro::Task<> form(std::optional<SocialAccountRow> account);
    QCoro::Task<> remove(SocialAccountRow account);
    QCoro::Task<> action(qint64 id, QString verb, QPointer<QPushButton> button);
    QCoro::Task<> syncFacebookComments(qint64 id, QPointer<QPushButton> button);
    QCoro::Task<> fullSyncFacebook(qint64 id, QPointer<QPushButton> button);
    QCoro::Task<> showWebhookInfo(SocialAccountRow account);
    QCoro::Task<> openRules(SocialAccountRow account);
    void toast(const QString &message, ConfirmType type);

    SocialAccountsArea *area_;

    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *statsRow_ = nullptr;
    QLabel *title_ = nullptr;
    StatusView *status_ = nullptr;
    AccountCardGrid *grid_ = nullptr;
};

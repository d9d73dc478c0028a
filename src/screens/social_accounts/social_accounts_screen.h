#pragma once
// The company's social-network and messenger accounts: four totals over a
// grid of account cards. A user with "integrations.manage" adds, edits,
// tests, synchronises and deletes accounts, reads the webhook details an
// outside platform needs and opens an account's AI reply rules.
//
// Every successful load replaces the list and then the totals; a load asked
// for while one runs follows it, and only the newest reply counts.

#include "services/list_loader.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class AccountCardGrid;
enum class ConfirmType;

struct SocialAccountTotals {
    int total = 0;
    int connected = 0;
    qint64 followers = 0;
    qint64 posts = 0;
};

class SocialAccountsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit SocialAccountsScreen(QWidget *parent = nullptr);

    bool isLoading() const { return loader_.isLoading(); }
    const QList<Json> &accounts() const { return loader_.rows(); }
    std::optional<QString> error() const { return loader_.error(); }
    const SocialAccountTotals &totals() const { return totals_; }

    // (Re)loads the list and the totals; the refresh and retry buttons call it.
    void load();
    static SocialAccountTotals computeStats(const QList<Json> &accounts);

private:
    void takeLoad();
    void present();
    void presentStats();

    QWidget *accountCard(const Json &account, bool canManage);
    QPushButton *cardBtn(const char *name, const QString &icon, const QString &label,
                         std::function<void(QPushButton *)> onPressed, bool danger = false);
    QWidget *statCol(const QString &value, const QString &label);

    QCoro::Task<> form(std::optional<Json> account);
    QCoro::Task<> remove(Json account);
    QCoro::Task<> action(qint64 id, QString verb, QPointer<QPushButton> button);
    QCoro::Task<> syncFacebookComments(qint64 id, QPointer<QPushButton> button);
    QCoro::Task<> fullSyncFacebook(qint64 id, QPointer<QPushButton> button);
    QCoro::Task<> showWebhookInfo(Json account);
    QCoro::Task<> openRules(Json account);
    void toast(const QString &message, ConfirmType type);

    ListLoader loader_;
    SocialAccountTotals totals_;

    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *statsRow_ = nullptr;
    QLabel *title_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    QLabel *errorText_ = nullptr;
    AccountCardGrid *grid_ = nullptr;
};

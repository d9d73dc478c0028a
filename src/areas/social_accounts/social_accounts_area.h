#pragma once
// The company's social-network and messenger accounts: the list (one reply,
// no pages) with its totals, the actions on one account, the webhook details
// an outside platform needs, and what the add and edit wizard asks the server.
//
// The totals follow a load that worked, once every load asked for has ended;
// a load asked for while one runs follows it, and only the newest reply counts.

#include "api/request_types.h"
#include "models/social_account.h"
#include "services/row_list.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class SocialAccountsArea final : public QObject
{
    Q_OBJECT
public:
    explicit SocialAccountsArea(QObject *parent = nullptr);

    const QList<SocialAccountRow> &accounts() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }
    bool isLoading() const { return list_.loader().isLoading(); }
    std::optional<QString> error() const { return list_.loader().error(); }
    const SocialAccountTotals &totals() const { return totals_; }

    // (Re)loads the list and then the totals.
    void load();

    // The stored account for the wizard; the list's object when it cannot be read.
    static QCoro::Task<SocialAccountDetail> formObject(SocialAccountRow account);
    // Each ends with the refusal text or nothing; a delete that worked reloads.
    QCoro::Task<std::optional<QString>> remove(qint64 id);
    // "test" or "sync": the server's message (empty when none); one that worked reloads.
    QCoro::Task<Fetched<QString>> runAction(qint64 id, QString verb);
    // The result text of the Facebook comment sync and of the full sync.
    static QCoro::Task<Fetched<QString>> syncFacebookComments(qint64 id);
    static QCoro::Task<Fetched<QString>> fullSyncFacebook(qint64 id);
    // WhatsApp's address is always ours; another platform's stored one wins, even empty.
    static QCoro::Task<SocialWebhookInfo> webhookInfo(SocialAccountRow account);

Q_SIGNALS:
    void changed();

private:
    RowList<SocialAccountRow> list_;
    SocialAccountTotals totals_;
};

namespace social_accounts {

// Where the accounts are served.
inline const QString kAccountsPath = QStringLiteral("/social-accounts");

// The server's address, which the server's browser flows come back to.
QString baseUrl();
// What the server offers and keeps under "/social-accounts/<which>"; none
// when it could not be had.
QCoro::Task<std::optional<SocialConnectOffer>> facebookOffer();      // "facebook/fb-config"
QCoro::Task<std::optional<SocialConnectOffer>> whatsAppOffer();      // "whatsapp/es-config"
QCoro::Task<std::optional<SocialConnectOffer>> instagramOffer();     // "instagram/login-config"
QCoro::Task<std::optional<SocialCredentials>> credentials(qint64 id);   // "<id>/credentials"
// The ids of the accounts of one platform; none when they could not be had.
QCoro::Task<std::optional<QList<qint64>>> platformAccountIds(QString platform);
// What a save sends: the trimmed texts (empty ones null), the flags, the
// server's address, and each credential and setting typed (the settings of
// Viber Business nested under "extra_config").
Json accountBody(const SocialAccountInput &input);
// The Facebook sign-in of `platform` with the account's settings as typed.
Json facebookAuthBody(const QString &platform, const SocialAccountInput &input);
// The address of the Facebook sign-in for `body`; empty when none came.
QCoro::Task<QString> facebookAuthUrl(Json body);
// Creates (no id) or changes an account: the refusal text or nothing.
QCoro::Task<std::optional<QString>> saveAccount(SocialAccountInput input, std::optional<qint64> id);

} // namespace social_accounts

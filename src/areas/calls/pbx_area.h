#pragma once
// The company's PBX accounts and its call-AI rules: both lists, loaded
// together (a failure of either leaves both empty with its text), the latest
// load winning; an account with its numbers; and every change of accounts,
// numbers and rules, each ending with the server's refusal text or nothing.
// A delete reloads the lists once the server took it.

#include "api/request_types.h"
#include "models/pbx.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace pbx {
// The address the exchange reports calls to: the server origin, "/api/pbx-webhook/" and the secret.
QString webhookUrl(const QString &secret);
// 24 bytes of the system's secure random source as 48 lower-case hex digits.
QString newSecret();
// Masks the account's exchange key and webhook secret in the log from the moment a reply brings them.
void maskSecrets(const QList<PbxAccount> &accounts);
} // namespace pbx

class PbxArea final : public QObject
{
    Q_OBJECT
public:
    explicit PbxArea(QObject *parent = nullptr);

    const QList<PbxAccount> &accounts() const { return accounts_; }
    const QList<PbxRule> &rules() const { return rules_; }
    bool isLoading() const { return loads_.isRunning(); }
    const std::optional<QString> &error() const { return error_; }

    // Both lists again; a reload asked for while one runs follows it.
    void reload();
    QCoro::Task<> load();

    // The whole account with its numbers; the row as it is when the reply has none.
    QCoro::Task<Fetched<PbxAccount>> loadAccount(PbxAccount row);
    // POST for a new account, PUT for a stored one.
    QCoro::Task<std::optional<QString>> saveAccount(PbxAccountInput input, std::optional<qint64> id);
    QCoro::Task<std::optional<QString>> deleteAccount(qint64 id);
    // The server's new secret; `current` when its reply names none.
    QCoro::Task<Fetched<QString>> regenerateSecret(qint64 id, QString current);

    QCoro::Task<Fetched<QList<PbxNumber>>> loadNumbers(qint64 accountId);
    QCoro::Task<std::optional<QString>> addNumber(qint64 accountId, PbxNumberInput input);
    // PATCH, or PUT with the same body on a server that refuses PATCH on numbers.
    QCoro::Task<std::optional<QString>> reassignNumber(qint64 accountId, qint64 numberId, std::optional<qint64> userId);
    QCoro::Task<std::optional<QString>> deleteNumber(qint64 accountId, qint64 numberId);

    QCoro::Task<std::optional<QString>> saveRule(PbxRuleInput input, std::optional<qint64> id);
    QCoro::Task<std::optional<QString>> deleteRule(qint64 id);

    static Json accountBody(const PbxAccountInput &input, bool isNew);
    static Json ruleBody(const PbxRuleInput &input);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);
    QCoro::Task<std::optional<QString>> store(bool editing, QString path, Json body);
    QCoro::Task<std::optional<QString>> deleteThenReload(QString path);

    QList<PbxAccount> accounts_;
    QList<PbxRule> rules_;
    std::optional<QString> error_;
    utils::LatestLoad loads_;
};

#pragma once
// The company's PBX accounts, their numbers, and the call-AI rules.

#include "models/bootstrap.h"
#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A number of a PBX account and the operator it rings.
struct PbxNumber {
    qint64 id = 0;
    QString phoneNumber;
    QString extension;
    QString label;
    std::optional<qint64> assignedUserId;
    // The server's `assigned_user`, when it sent one.
    QString assignedFirstName;
    QString assignedLastName;
    QString assignedEmail;

    static PbxNumber fromJson(const Json &object);
    // The operator: the server's `assigned_user`, else the user of that id,
    // else "User #id"; "" when none is attached.
    QString assignedName(const QList<User> &users) const;
};

struct PbxAccount {
    qint64 id = 0;
    std::optional<QString> accountLabel;
    std::optional<QString> provider;   // none when the server sent none
    QString webhookSecret;
    QString connectionStatus;
    bool isActive = false;
    bool aiEnabled = false;
    QString aiSystemPrompt;
    std::optional<QString> transcriptLanguage;
    QString atcBaseUrl;
    QString atcAuthKey;
    bool autoCreateLead = false;
    bool syncAutoCreateLead = false;
    std::optional<QDateTime> lastEventAt;
    QString lastErrorMessage;
    QList<PbxNumber> numbers;          // sent with a single account

    static PbxAccount fromJson(const Json &object);
    // The label, or "—".
    QString shownLabel() const;
};

// What the account form sends.
struct PbxAccountInput {
    QString provider;
    QString accountLabel;
    QString atcBaseUrl;
    QString atcAuthKey;
    bool aiEnabled = true;
    QString aiSystemPrompt;
    QString transcriptLanguage;
    bool autoCreateLead = true;
    bool syncAutoCreateLead = false;
    bool isActive = true;
    QString webhookSecret;   // sent with a new account only
};

// A number to add to an account.
struct PbxNumberInput {
    QString phoneNumber;
    QString extension;
    QString label;
    qint64 assignedUserId = 0;
};

// A named instruction for the AI, for the calls of one account or of all.
struct PbxRule {
    qint64 id = 0;
    std::optional<qint64> pbxAccountId;
    QString name;
    std::optional<QString> description;   // kept only when the server sent a text
    QString instructions;
    bool isActive = false;

    static PbxRule fromJson(const Json &object);
};

struct PbxRuleInput {
    QString name;
    QString instructions;
    std::optional<qint64> pbxAccountId;
    bool isActive = true;
    std::optional<QString> description;
};

namespace pbx {
// The provider keys in the order the account form offers them.
QStringList providerKeys();
// The provider's label, as it stands (a key outside the table shows as itself).
QString providerLabel(const QString &provider);
} // namespace pbx

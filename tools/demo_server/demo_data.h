#pragma once

#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct DemoUser {
    qint64 id;
    QString email;
    QString password;
    QString firstName;
    QString lastName;
    QString role;            // "author" has every permission
    QString roleName;
    QStringList permissions;

    Json toJson() const;
};

// The seeded company the demo server serves, kept in memory.
class DemoData final
{
public:
    DemoData();

    Json company;
    QList<DemoUser> users;
    Json contactStatuses = Json::array();
    Json companySettings = Json::object();
    Json partner = Json::object();
    QString partnerAccessKey;

    const DemoUser *userByEmail(const QString &email) const;
    const DemoUser *userForToken(const QString &token) const;
    // Issues an access and a refresh token for the user.
    std::pair<QString, QString> issueTokens(qint64 userId);
    // Swaps a refresh token for new tokens; empty when it is not known.
    std::pair<QString, QString> renew(const QString &refreshToken);
    void revoke(const QString &token);
    Json bootstrapFor(const DemoUser &user) const;

private:
    QHash<QString, qint64> accessTokens_;
    QHash<QString, qint64> refreshTokens_;
};

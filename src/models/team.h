#pragma once
// The users and teams of the company administration.

#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A company user as the users administration lists it.
struct TeamUser {
    qint64 id = 0;
    QString email;
    QString firstName;
    QString lastName;
    std::optional<QString> phone;
    std::optional<QString> avatarUrl;
    std::optional<QString> role;
    std::optional<QString> companyRoleName;
    std::optional<qint64> companyRoleId;
    std::optional<QString> pbxExtension;
    bool isActive = false;
    std::optional<QDateTime> lastLogin;

    static TeamUser fromJson(const Json &object);
    QString fullName() const;
    // The owner of the company account.
    bool isOwner() const;
};

// A user team with its manager and members.
struct UserTeam {
    qint64 id = 0;
    QString name;
    std::optional<QString> description;
    std::optional<qint64> managerUserId;
    std::optional<qint64> parentTeamId;
    std::optional<QString> parentTeamName;
    bool isActive = true;
    std::optional<TeamUser> manager;
    QList<TeamUser> members;
    QList<qint64> memberIds;

    static UserTeam fromJson(const Json &object);
    bool isMember(qint64 userId) const;
};

#pragma once
// The signed-in user, the company and the permissions the app starts from.

#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct User {
    qint64 id = 0;
    QString email;
    QString firstName;
    QString lastName;
    std::optional<QString> role;
    std::optional<QString> companyRoleName;
    std::optional<QString> companyRoleKey;

    static User fromJson(const Json &object);
    QString fullName() const;
    QString initials() const;
    QString displayRole() const;
};

struct Company {
    QString companyName;
    QString companySlug;
    std::optional<QString> logoUrl;

    static Company fromJson(const Json &object);
};

struct ContactStatus {
    qint64 id = 0;
    QString statusName;
    QString statusType;

    static ContactStatus fromJson(const Json &object);
};

// The signed-in user, the company and the permissions (GET /app/bootstrap).
struct Bootstrap {
    User user;
    Company company;
    QStringList permissions;              // distinct, in the order received
    QList<ContactStatus> contactStatuses;
    QList<User> users;
    Json counters = Json::object();

    static Bootstrap fromJson(const Json &object);
    bool can(const QString &permission) const;
};

#pragma once
// The company's roles, the permission catalogue they are made of and the
// role templates, as the roles pages read them. Every reader is lenient and
// bounded: a catalogue keeps at most kMaxCatalogue permissions in all, and a
// category's list sent as JSON text is decoded once, within the parse limits.

#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace roles {
// More entries than any company has; past it a list is cut.
inline constexpr qsizetype kMaxCatalogue = 5000;
} // namespace roles

// A permission a role grants, as the role's details list it.
struct GrantedPermission {
    qint64 id = 0;
    QString key;
    QString name;
    QString nameHy;

    static GrantedPermission fromJson(const Json &object);
    // The label in the interface's language (a translation of its key first).
    QString label() const;
};

// One role of GET "/roles", or its details from GET "/roles/<id>".
struct RoleRow {
    qint64 id = 0;
    QString name;            // role_name, else name
    QString key;
    QString templateKey;
    QString templateName;
    qint64 usersCount = 0;   // users_count, else user_count
    qint64 detailUsersCount = 0;   // users_count alone, as the details show it
    qint64 permissionsCount = 0;   // permissions_count, else permission_count
    std::optional<QDateTime> createdAt;
    QString createdByName;
    QString description;
    QList<GrantedPermission> permissions;   // the object elements, in the server's order

    static RoleRow fromJson(const Json &object);
    // The template the role was made from, by its label; empty for a custom role.
    QString templateLabel() const;
};

// One of GET "/roles/templates".
struct RoleTemplate {
    qint64 id = 0;
    QString templateKey;
    QString roleName;
    QString roleNameHy;
    QString description;
    qint64 permissionsCount = 0;

    static RoleTemplate fromJson(const Json &object);
    // The label: the translation of its key, else its name in the interface's language.
    QString label() const;
};

// One permission of the catalogue.
struct CataloguePermission {
    qint64 id = 0;
    QString key;      // key, else permission_key
    QString name;     // name, else permission_name
    QString nameHy;   // name_hy, else permission_name_hy
    qint64 sortOrder = 0;

    static CataloguePermission fromJson(const Json &object);
    QString label() const;
};

// One category of GET "/roles/permissions".
struct PermissionCategory {
    QString key;
    QString name;
    QString nameHy;
    QString icon;
    QList<CataloguePermission> permissions;   // by sort_order, ties in the server's order

    static PermissionCategory fromJson(const Json &object);
    QString label() const;
    // The Material icon for the category's Font Awesome name.
    QString materialIcon() const;
};

namespace roles {
// The categories of a catalogue reply, at most kMaxCatalogue permissions in all.
QList<PermissionCategory> catalogueOf(const Json &reply);
// The ids of the object elements of a reply's "data" list (a template's permissions).
QList<qint64> idsOf(const Json &reply);
// The template label for a key and a name pair (the roles list shows it for a row).
QString templateLabel(const QString &templateKey, const QString &name, const QString &nameHy);
} // namespace roles

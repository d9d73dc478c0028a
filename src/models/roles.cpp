/*
 * Reads roles, role templates and the permission catalogue from JSON, and gives them display
 * labels and icons. A catalogue reply flows from catalogueOf through PermissionCategory to
 * CataloguePermission, with a cap on the permissions kept across all categories. Where two
 * spellings of a key are in use, small helpers read a value under either one. Labels go through
 * i18n::dbLabel with a translation key built from the record's own key plus the names stored with
 * it.
 */
#include "models/roles.h"

#include "i18n/i18n.h"
#include "models/readers.h"

#include <algorithm>

using namespace models;

namespace {

QString textElse(const Json &o, const char *key, const char *otherKey) { return asString(memberElse(o, key, otherKey)); }

qint64 countElse(const Json &o, const char *key, const char *otherKey) { return asInt(memberElse(o, key, otherKey), 0); }

// A category's permissions: a list, or a text holding one.
Json permissionList(const Json &value)
{
    // The result is an array whatever comes in: text that decodes to something else, like any
    // other non-list value, gives an empty one, so the caller can loop without a check.
    if (value.is_string()) {
        const Json decoded = json::parse(QByteArray::fromStdString(value.get<std::string>()));
        return decoded.is_array() ? decoded : Json::array();
    }
    return value.is_array() ? value : Json::array();
}

// `names` holds icon names without their "fa-" prefix, parted by single spaces because
// materialIcon() splits on that; `icon` is what they all map to.
struct IconName {
    const char *names;
    const char *icon;
};

const IconName kIcons[] = {
    {"house home", "home"},
    {"address-book id-card", "contacts"},
    {"users user-group people-group", "group"},
    {"handshake", "handshake"},
    {"warehouse boxes-stacked box", "warehouse"},
    {"bullhorn", "campaign"},
    {"comments message envelope", "forum"},
    {"bolt", "bolt"},
    {"list-check tasks", "checklist"},
    {"photo-film images", "perm_media"},
    {"building", "business"},
    {"chart-line chart-bar", "bar_chart"},
    {"gear cog", "settings"},
    {"shield shield-halved", "shield"},
};

} // namespace

GrantedPermission GrantedPermission::fromJson(const Json &o)
{
    // Designated initializers have to follow the order in which the members are declared, here and
    // in the readers below.
    return GrantedPermission{
        .id = asInt(member(o, "id"), 0),
        .key = textAt(o, "permission_key"),
        .name = textAt(o, "permission_name"),
        .nameHy = textAt(o, "permission_name_hy"),
    };
}

QString GrantedPermission::label() const { return i18n::dbLabel(QStringLiteral("permissions.") + key, name, nameHy); }

RoleRow RoleRow::fromJson(const Json &o)
{
    QList<GrantedPermission> granted;
    for (const Json &element : objectRows(member(o, "permissions"), std::identity{}, roles::kMaxCatalogue))
        granted.append(GrantedPermission::fromJson(element));
    return RoleRow{
        .id = asInt(member(o, "id"), 0),
        .name = textElse(o, "role_name", "name"),
        .key = textAt(o, "role_key"),
        .templateKey = textAt(o, "template_key"),
        .templateName = textAt(o, "template_name"),
        .usersCount = countElse(o, "users_count", "user_count"),
        .detailUsersCount = asInt(member(o, "users_count"), 0),
        .permissionsCount = countElse(o, "permissions_count", "permission_count"),
        .createdAt = asDate(member(o, "created_at")),
        .createdByName = textAt(o, "created_by_name"),
        .description = textAt(o, "description"),
        .permissions = std::move(granted),
    };
}

// A role row reads a single template name, so the second name is passed empty.
QString RoleRow::templateLabel() const { return roles::templateLabel(templateKey, templateName, QString()); }

RoleTemplate RoleTemplate::fromJson(const Json &o)
{
    return RoleTemplate{
        .id = asInt(member(o, "id"), 0),
        .templateKey = textAt(o, "template_key"),
        .roleName = textAt(o, "role_name"),
        .roleNameHy = textAt(o, "role_name_hy"),
        .description = textAt(o, "description"),
        .permissionsCount = asInt(member(o, "permissions_count"), 0),
    };
}

QString RoleTemplate::label() const { return roles::templateLabel(templateKey, roleName, roleNameHy); }

CataloguePermission CataloguePermission::fromJson(const Json &o)
{
    return CataloguePermission{
        .id = asInt(member(o, "id"), 0),
        .key = textElse(o, "key", "permission_key"),
        .name = textElse(o, "name", "permission_name"),
        .nameHy = textElse(o, "name_hy", "permission_name_hy"),
        .sortOrder = asInt(member(o, "sort_order"), 0),
    };
}

QString CataloguePermission::label() const { return i18n::dbLabel(QStringLiteral("permissions.") + key, name, nameHy); }

PermissionCategory PermissionCategory::fromJson(const Json &o)
{
    QList<CataloguePermission> permissions;
    for (const Json &element : objectRows(permissionList(member(o, "permissions")), std::identity{}, roles::kMaxCatalogue))
        permissions.append(CataloguePermission::fromJson(element));
    // Stable, so permissions with equal sort_order, including those without one (0), keep the
    // order of the reply.
    std::stable_sort(permissions.begin(), permissions.end(),
                     [](const CataloguePermission &a, const CataloguePermission &b) { return a.sortOrder < b.sortOrder; });
    return PermissionCategory{
        .key = textAt(o, "category"),
        .name = textAt(o, "category_name"),
        .nameHy = textAt(o, "category_name_hy"),
        .icon = textAt(o, "icon"),
        .permissions = std::move(permissions),
    };
}

QString PermissionCategory::label() const
{
    return i18n::dbLabel(QStringLiteral("permissions.category.") + key, name, nameHy);
}

// Reduces the stored icon classes to a bare name and looks it up in kIcons: "fa-solid fa-box"
// becomes "fa-box", then "box", which gives "warehouse". The style class must go before the prefix
// is cut, or "solid fa-box" would remain and match nothing. An empty or unlisted name gives
// "folder_open".
QString PermissionCategory::materialIcon() const
{
    QString name = icon.trimmed();
    name.remove(QStringLiteral("fa-solid"));
    name.remove(QStringLiteral("fa-regular"));
    name = name.trimmed();
    if (name.startsWith(QStringLiteral("fa-")))
        name = name.mid(3);
    for (const IconName &entry : kIcons) {
        // Compares whole words, so "box" is not found inside "boxes-stacked".
        if (!name.isEmpty() && QString::fromLatin1(entry.names).split(u' ').contains(name))
            return QString::fromLatin1(entry.icon);
    }
    return QStringLiteral("folder_open");
}

namespace roles {

QList<PermissionCategory> catalogueOf(const Json &reply)
{
    QList<PermissionCategory> categories;
    // Permissions that may still be added, counted over all categories together. With 5 left, a
    // category of 8 is cut to 5 and the loop stops at the next one.
    qsizetype room = kMaxCatalogue;
    for (const Json &element : objectRows(member(reply, "data"), std::identity{}, kMaxCatalogue)) {
        if (room <= 0)
            break;
        PermissionCategory category = PermissionCategory::fromJson(element);
        // The category is already sorted, so the cut drops the permissions with the highest
        // sort_order.
        if (category.permissions.size() > room)
            category.permissions.resize(room);
        // Must come before the move below, which takes the permissions out of `category`.
        room -= category.permissions.size();
        categories.append(std::move(category));
    }
    return categories;
}

QList<qint64> idsOf(const Json &reply)
{
    QList<qint64> ids;
    // An object without a usable id still adds a 0, and repeated ids are kept.
    for (const Json &element : objectRows(member(reply, "data"), std::identity{}, kMaxCatalogue))
        ids.append(asInt(member(element, "id"), 0));
    return ids;
}

QString templateLabel(const QString &templateKey, const QString &name, const QString &nameHy)
{
    return i18n::dbLabel(QStringLiteral("permissions.template.") + templateKey, name, nameHy);
}

} // namespace roles

/*
 * Builds the app's starting state from one JSON object. Bootstrap::fromJson hands the nested
 * objects and lists to the readers of User, Company and ContactStatus, and the User reader serves
 * both the signed-in user and the user list. The name, initials and role texts are worked out from
 * the stored fields at each call, so they follow later changes to those fields.
 */
#include "models/bootstrap.h"

#include "models/readers.h"

using namespace models;

User User::fromJson(const Json &o)
{
    return User{
        .id = asInt(member(o, "id")),
        .email = asString(member(o, "email")),
        .firstName = asString(member(o, "first_name")),
        .lastName = asString(member(o, "last_name")),
        .role = asStringOrNull(member(o, "role")),
        .companyRoleName = asStringOrNull(member(o, "company_role_name")),
        .companyRoleKey = asStringOrNull(member(o, "company_role_key")),
    };
}

QString User::fullName() const
{
    const QString name = joinedName(firstName, lastName);
    return name.isEmpty() ? email : name;
}

QString User::initials() const
{
    return initialsOf(firstName, lastName, QStringLiteral("?"));
}

QString User::displayRole() const
{
    // Either field is enough, and this comes before the company's role name: role "author" with
    // the company role name "Sales" shows "Author". An unset optional compares unequal, so it
    // needs no check.
    if (companyRoleKey == u"author" || role == u"author")
        return QStringLiteral("Author");
    if (companyRoleName && !companyRoleName->isEmpty())
        return *companyRoleName;
    return role.value_or(QString());
}

Company Company::fromJson(const Json &o)
{
    return Company{
        .companyName = asString(member(o, "company_name")),
        .companySlug = asString(member(o, "company_slug")),
        .logoUrl = asStringOrNull(member(o, "logo_url")),
    };
}

ContactStatus ContactStatus::fromJson(const Json &o)
{
    return ContactStatus{
        .id = asInt(member(o, "id")),
        .statusName = asString(member(o, "status_name")),
        .statusType = asString(member(o, "status_type"), QStringLiteral("both")),
    };
}

Bootstrap Bootstrap::fromJson(const Json &o)
{
    Bootstrap b;
    b.user = User::fromJson(requiredObject(o, "user"));
    b.company = Company::fromJson(requiredObject(o, "company"));
    // Keeps the first of each repeated permission: a, b, a is stored as a, b.
    for (const QString &permission : textForms(optionalList(o, "permissions"))) {
        if (!b.permissions.contains(permission))
            b.permissions.append(permission);
    }
    b.contactStatuses = parseObjects(optionalList(o, "contact_statuses"), &ContactStatus::fromJson,
                                     NonObjects::Fail);
    b.users = parseObjects(optionalList(o, "users"), &User::fromJson, NonObjects::Fail);
    b.counters = optionalObject(o, "counters");
    return b;
}

bool Bootstrap::can(const QString &permission) const
{
    // An author passes for every permission, listed or not. Only `role` counts here, while
    // displayRole() also looks at companyRoleKey.
    return user.role == u"author" || permissions.contains(permission);
}

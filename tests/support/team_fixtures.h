#pragma once
// The routes and rows of the team pages the tests share: users (the owner,
// the signed-in user 7 and others), user teams with a parent and a manager,
// roles, the permission catalogue and role templates.

#include "fake_server.h"
#include "json_fixtures.h"
#include "session_fixtures.h"

#include <QString>

namespace test::team {

// The JSON helpers every team test reads and writes rows with.
using test::dumped;
using test::quoted;

inline const QString kUsers = QStringLiteral("/api/v1/users");
inline const QString kUserTeams = QStringLiteral("/api/v1/user-teams");
inline const QString kRoles = QStringLiteral("/api/v1/roles");
inline const QString kCatalogue = QStringLiteral("/api/v1/roles/permissions");
inline const QString kTemplates = QStringLiteral("/api/v1/roles/templates");

inline QString userPath(qint64 id) { return kUsers + u'/' + QString::number(id); }
inline QString teamPath(qint64 id) { return kUserTeams + u'/' + QString::number(id); }
inline QString rolePath(qint64 id) { return kRoles + u'/' + QString::number(id); }
inline QString templatePermissions(qint64 id) { return kTemplates + u'/' + QString::number(id) + u"/permissions"; }

// The owner (1), Anna B (4), the signed-in Ann Bee (7), and a user without names (9).
inline Json users()
{
    return quoted(R"([
        {'id': 1, 'email': 'owner@shop.am', 'first_name': 'Olga', 'last_name': 'Hakobyan', 'role': 'author',
         'is_active': true, 'last_login': '2026-12-01T09:00:00Z'},
        {'id': 4, 'email': 'anna@shop.am', 'first_name': 'Anna', 'last_name': 'B', 'role': 'user',
         'company_role_name': 'Sales', 'company_role_id': 2, 'is_active': true, 'phone': '+37491000000'},
        {'id': 7, 'email': 'ann@shop.am', 'first_name': 'Ann', 'last_name': 'Bee', 'role': 'user',
         'company_role_name': 'Manager', 'company_role_id': 3, 'is_active': true},
        {'id': 9, 'email': 'zz@shop.am', 'first_name': '', 'last_name': '', 'is_active': false}
    ])");
}

// Sales (1, managed by 4, members 4 and 7) with a child Retail (2, parent 1)
// and its child Kiosk (3, parent 2), and Support (5, members 7).
inline Json teams()
{
    return quoted(R"([
        {'id': 1, 'name': 'Sales', 'manager_user_id': 4, 'member_ids': [4, 7], 'is_active': true},
        {'id': 2, 'name': 'Retail', 'parent_team_id': 1, 'parent_team_name': 'Sales', 'member_ids': [9]},
        {'id': 3, 'name': 'Kiosk', 'parent_team_id': 2, 'member_ids': []},
        {'id': 5, 'name': 'Support', 'manager_user_id': 1, 'member_ids': [7, 1], 'is_active': false}
    ])");
}

inline Json roles()
{
    return quoted(R"([
        {'id': 2, 'role_name': 'Sales', 'role_key': 'sales', 'template_key': 'sales_manager',
         'template_name': 'Sales manager', 'users_count': 3, 'permissions_count': 12},
        {'id': 3, 'name': 'Manager', 'user_count': 2, 'permission_count': 5, 'created_by_name': 'Olga'},
        {'id': 6, 'role_name': 'Sales', 'role_key': 'sales_2'}
    ])");
}

// Two categories, out of sort order, the second one's list sent as JSON text.
inline Json catalogue()
{
    Json categories = quoted(R"([
        {'category': 'users', 'category_name': 'Users', 'icon': 'fa-solid fa-users', 'permissions': [
            {'id': 12, 'key': 'users.edit', 'name': 'Edit users', 'sort_order': 2},
            {'id': 11, 'key': 'users.view', 'name': 'View users', 'sort_order': 1}]},
        {'category': 'roles', 'category_name': 'Roles', 'icon': 'fa-shield'}
    ])");
    const Json roles = quoted(R"([
        {'id': 21, 'permission_key': 'roles.view', 'permission_name': 'View roles'},
        {'id': 22, 'key': 'roles.edit', 'name': 'Edit roles', 'sort_order': 1}
    ])");
    categories[1]["permissions"] = roles.dump();
    return categories;
}

inline Json templates()
{
    return quoted(R"([
        {'id': 31, 'template_key': 'sales_manager', 'role_name': 'Sales manager', 'description': 'Sells',
         'permissions_count': 2},
        {'id': 32, 'template_key': 'staff', 'role_name': 'Staff', 'permissions_count': 1}
    ])");
}

// The server's replies to the team page's loads: the users, and the user
// teams `teamsReply` (the rows of teams() by default).
inline void serveTeam(FakeServer &server, const Json &teamsReply = envelope(teams()))
{
    server.onJson(QStringLiteral("GET"), kUsers, envelope(users()));
    server.onJson(QStringLiteral("GET"), kUserTeams, teamsReply);
}

inline Json idList(std::initializer_list<int> ids)
{
    Json list = Json::array();
    for (int id : ids) {
        Json o = Json::object();
        o["id"] = id;
        list.push_back(o);
    }
    return list;
}

} // namespace test::team

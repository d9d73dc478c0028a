/*
 * Reads users and teams from JSON. UserTeam::fromJson builds its manager and its members through
 * TeamUser::fromJson, so every nested user follows the same rules as a user read alone. The
 * members and the member ids come from separate keys, and isMember asks only the ids.
 */
#include "models/team.h"

#include "models/readers.h"

using namespace models;

TeamUser TeamUser::fromJson(const Json &o)
{
    return TeamUser{
        .id = asInt(member(o, "id")),
        .email = asString(member(o, "email")),
        .firstName = asString(member(o, "first_name")),
        .lastName = asString(member(o, "last_name")),
        .phone = asStringOrNull(member(o, "phone")),
        .avatarUrl = asStringOrNull(member(o, "avatar_url")),
        .role = asStringOrNull(member(o, "role")),
        .companyRoleName = asStringOrNull(member(o, "company_role_name")),
        .companyRoleId = asIntOrNull(member(o, "company_role_id")),
        .pbxExtension = asStringOrNull(member(o, "pbx_extension")),
        .isActive = asBool(member(o, "is_active")),
        .lastLogin = asDate(member(o, "last_login")),
    };
}

// Trimming removes the joining space when one name is missing, so an empty first name with "Lee"
// gives "Lee". With both empty the email stands in.
QString TeamUser::fullName() const
{
    const QString name = QString(firstName + QLatin1Char(' ') + lastName).trimmed();
    return name.isEmpty() ? email : name;
}

// A user without a role compares unequal and so is no owner.
bool TeamUser::isOwner() const
{
    return role == u"author";
}

namespace {

// The manager as a user of its own, from the team's manager_* keys; always active.
std::optional<TeamUser> managerOf(const Json &team)
{
    // The id alone decides whether there is a manager; a name or email without it is ignored.
    if (!asIntOrNull(member(team, "manager_user_id")))
        return std::nullopt;
    // Renames the keys to those TeamUser::fromJson reads. Phone, role and the other keys not set
    // here are absent from the resulting user.
    Json user = Json::object();
    user["id"] = member(team, "manager_user_id");
    user["first_name"] = member(team, "manager_first_name");
    user["last_name"] = member(team, "manager_last_name");
    user["email"] = member(team, "manager_email");
    user["avatar_url"] = member(team, "manager_avatar_url");
    user["is_active"] = 1;
    return TeamUser::fromJson(user);
}

// Unreadable elements become 0 and drop out with the non-positive ones: [4, null, 0, 9] gives 4,
// 9. The list is walked without a type check, so pass it through optionalList first.
QList<qint64> positiveIds(const Json &list)
{
    QList<qint64> ids;
    for (const Json &element : list) {
        const qint64 id = asInt(element, 0);
        if (id > 0)
            ids.append(id);
    }
    return ids;
}

} // namespace

UserTeam UserTeam::fromJson(const Json &o)
{
    return UserTeam{
        .id = asInt(member(o, "id")),
        .name = asString(member(o, "name")),
        .description = asStringOrNull(member(o, "description")),
        .managerUserId = asIntOrNull(member(o, "manager_user_id")),
        .parentTeamId = asIntOrNull(member(o, "parent_team_id")),
        .parentTeamName = asStringOrNull(member(o, "parent_team_name")),
        .isActive = asBoolOrTrue(member(o, "is_active")),
        .manager = managerOf(o),
        .members = parseObjects(optionalList(o, "members"), &TeamUser::fromJson, NonObjects::Skip),
        .memberIds = positiveIds(optionalList(o, "member_ids")),
    };
}

// A user listed under "members" but not under "member_ids" does not count as a member here.
bool UserTeam::isMember(qint64 userId) const
{
    return memberIds.contains(userId);
}

/*
 * Holds the choices of the user team form and turns them into a request. The constructor takes
 * manager, parent and members from the edited team; the setters change them, and memberIds() is
 * the cleaned list that body() sends. loadUsers() fetches the people to choose from. save() sends
 * a PUT for an existing team or a POST for a new one and returns the text of a failure.
 */
#include "areas/team/team_form_area.h"

#include "api/api_client.h"
#include "areas/team/team_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "utils/detached.h"

#include <QPointer>
#include <QSet>
#include <algorithm>

TeamFormArea::TeamFormArea(std::optional<UserTeam> team, QList<UserTeam> teams, QObject *parent)
    : QObject(parent), team_(std::move(team)), teams_(std::move(teams))
{
    if (team_) {
        managerId_ = team_->managerUserId;
        parentId_ = team_->parentTeamId;
        // The manager is no member, also when the stored list names them.
        members_ = team_->memberIds;
        if (managerId_)
            members_.removeAll(*managerId_);
    }
}

void TeamFormArea::setManager(std::optional<qint64> id)
{
    managerId_ = id;
    if (id)
        members_.removeAll(*id);
    Q_EMIT changed();
}

void TeamFormArea::setMember(qint64 id, bool member)
{
    // Ticking twice adds nothing, which keeps the order of ticking; unticking also drops repeats
    // that a stored list may hold.
    if (member && !members_.contains(id))
        members_.append(id);
    else if (!member)
        members_.removeAll(id);
    Q_EMIT changed();
}

QList<qint64> TeamFormArea::memberIds() const
{
    QList<qint64> ids;
    for (qint64 id : members_) {
        // With `members_` 4, 7, 4 and manager 7 the result is just 4. With no manager the first
        // test passes for each id.
        if (id != managerId_ && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

QList<TeamUser> TeamFormArea::candidates(const QString &query) const
{
    const QString q = query.trimmed().toLower();
    QList<TeamUser> out;
    for (const TeamUser &user : users_) {
        if (user.id == managerId_)
            continue;
        if (q.isEmpty() || user.fullName().toLower().contains(q) || user.email.toLower().contains(q))
            out.append(user);
    }
    return out;
}

QList<UserTeam> TeamFormArea::parentChoices() const
{
    if (!team_)
        return teams_;
    // The edited team and every team below it, found by walking down the parents.
    QSet<qint64> below{team_->id};
    // The teams may come in any order, so passes repeat until one adds nothing. Editing team 1
    // with the list 3 (parent 2), 2 (parent 1), the first pass adds 2, the second adds 3 and the
    // third ends the loop. An id goes in once, so even a circle in the stored parents ends.
    for (bool grew = true; grew;) {
        grew = false;
        for (const UserTeam &t : teams_) {
            if (t.parentTeamId && below.contains(*t.parentTeamId) && !below.contains(t.id)) {
                below.insert(t.id);
                grew = true;
            }
        }
    }
    QList<UserTeam> out;
    for (const UserTeam &t : teams_) {
        if (!below.contains(t.id))
            out.append(t);
    }
    return out;
}

void TeamFormArea::start() { utils::detached(loadUsers(), "team form users"); }

QCoro::Task<> TeamFormArea::loadUsers()
{
    QPointer self(this);
    std::optional<QString> failure;
    QList<TeamUser> users;
    try {
        const Json reply = co_await ApiClient::instance().get(team::kUsers);
        users = models::dataRows(reply, &TeamUser::fromJson);
    } catch (const std::exception &e) {
        failure = api::failureText(e);
    }
    if (!self)
        co_return;
    // Stable, so people with equal names keep the reply's order. After a failure the list is empty
    // here, and it replaces `users_` along with the error.
    std::stable_sort(users.begin(), users.end(), [](const TeamUser &a, const TeamUser &b) {
        return a.fullName().toLower() < b.fullName().toLower();
    });
    users_ = std::move(users);
    error_ = failure;
    loading_ = false;
    Q_EMIT changed();
}

Json TeamFormArea::body(const QString &name, const QString &description, bool isActive) const
{
    Json body = Json::object();
    body["name"] = name.trimmed();
    body["description"] = description.trimmed();
    body["manager_user_id"] = models::orNull(managerId_);
    body["parent_team_id"] = models::orNull(parentId_);
    Json members = Json::array();
    for (qint64 id : memberIds())
        members.push_back(id);
    body["member_ids"] = members;
    // A new team sends no `is_active`, whatever the argument says.
    if (team_)
        body["is_active"] = isActive;
    return body;
}

QCoro::Task<std::optional<QString>> TeamFormArea::save(QString name, QString description, bool isActive)
{
    // Body and path are complete before the wait and no member is read after it, so later changes
    // in the form do not alter this save.
    const Json payload = body(name, description, isActive);
    const QString path = team_ ? QString(team::kUserTeams + u'/' + QString::number(team_->id)) : team::kUserTeams;
    try {
        co_await api::putOrPost(team_.has_value(), path, payload);
    } catch (const ApiException &e) {
        co_return e.error;
    } catch (const std::exception &) {
        co_return i18n::tr("pages.users.err_save_team");
    }
    co_return std::nullopt;
}

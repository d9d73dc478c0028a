/*
 * Keeps the users and user teams for the team page and works out what the signed-in user may do to
 * them. Users load through a RowList; teams load through `teamLoads_`, whose ticket tells
 * fetchTeams() whether its reply still counts. Rights and chips are plain functions over the
 * signed-in user and the rows passed in. A delete that goes through loads its list again, and
 * listeners hear of new state through changed().
 */
#include "areas/team/team_area.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "state/app_state.h"

#include <QPointer>

namespace {

const QColor kManagedAmber(0xD97706);
const QColor kMemberBlue(0x3B82F6);

bool userCan(const char *permission) { return AppState::userCan(QString::fromLatin1(permission)); }

} // namespace

namespace team {

QString userPath(qint64 id) { return kUsers + u'/' + QString::number(id); }

bool canReadTeams() { return userCan("users.view") || userCan("users.edit") || userCan("teams.manage"); }

bool canManageTeams() { return userCan("teams.manage"); }

qint64 signedInId()
{
    const AppState *state = AppState::instance();
    return state && state->bootstrap() ? state->bootstrap()->user.id : 0;
}

// The owner's row can be edited only by the owner, and neither the owner's row nor one's own can
// be removed. An owner holding both permissions gets edit but not remove on their own row; on a
// colleague's row they get both.
UserRowRights rightsFor(const TeamUser &user)
{
    const bool own = user.id == signedInId();
    return UserRowRights{
        .own = own,
        .edit = userCan("users.edit") && (!user.isOwner() || own),
        .remove = userCan("users.delete") && !user.isOwner() && !own,
    };
}

bool mayEditFromView(const TeamUser &user) { return rightsFor(user).edit; }

QList<TeamChip> chipsOf(const QList<UserTeam> &teams, qint64 userId)
{
    QList<TeamChip> chips;
    for (const UserTeam &t : teams) {
        if (t.managerUserId == userId)
            chips.append({t.name, kManagedAmber, true});
    }
    // A manager who is also listed as a member was handled above, so the manager test here keeps
    // one team from giving two chips.
    for (const UserTeam &t : teams) {
        if (t.managerUserId != userId && t.isMember(userId))
            chips.append({t.name, kMemberBlue, false});
    }
    return chips;
}

QUrl avatarAddress(const std::optional<QString> &avatarUrl)
{
    if (!avatarUrl || avatarUrl->isEmpty())
        return {};
    return QUrl(ApiClient::instance().publicUrl(*avatarUrl));
}

QString initialsOf(const TeamUser &user) { return models::initialsOf(user.firstName, user.lastName, QStringLiteral("?")); }

} // namespace team

TeamArea::TeamArea(QObject *parent)
    : QObject(parent), users_(team::kUsers, [](int) { return Query(); }, &TeamUser::fromJson),
      teamLoads_([this] { Q_EMIT changed(); })
{
    users_.changed = [this] { Q_EMIT changed(); };
}

void TeamArea::reloadUsers() { users_.start(1); }

QCoro::Task<> TeamArea::loadTeams()
{
    // Without the right to read teams nothing is asked and no error is set; the teams stay as they
    // were.
    if (!team::canReadTeams())
        co_return;
    co_await teamLoads_.run([this](utils::LatestLoad::Ticket ticket) { return fetchTeams(std::move(ticket)); });
}

void TeamArea::startTeams()
{
    if (team::canReadTeams())
        teamLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchTeams(std::move(ticket)); }, "user teams");
}

QCoro::Task<> TeamArea::fetchTeams(utils::LatestLoad::Ticket ticket)
{
    teamsError_.reset();
    Q_EMIT changed();
    std::optional<QString> failure;
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(team::kUserTeams);
    } catch (const ApiException &e) {
        failure = e.error;
    } catch (const std::exception &) {
        failure = i18n::tr("pages.users.err_load_teams");
    }
    // Checked before the outcome touches a member: a reply that a newer load has overtaken must
    // not replace its rows or set an error.
    if (!ticket.current())
        co_return;
    if (failure) {
        teamsError_ = failure;
        co_return;
    }
    teams_ = models::dataRows(reply, &UserTeam::fromJson);
    migrationPending_ = models::asBool(models::member(reply, "migration_pending"));
}

QCoro::Task<std::optional<QString>> TeamArea::removeUser(qint64 id)
{
    return api::reloadWhenTaken(api::refusalOf(ApiClient::instance().del(team::userPath(id))), this,
                                [this] { reloadUsers(); });
}

QCoro::Task<std::optional<QString>> TeamArea::removeTeam(qint64 id)
{
    QPointer self(this);
    const QString path = team::kUserTeams + u'/' + QString::number(id);
    std::optional<QString> refusal = co_await api::refusalOf(ApiClient::instance().del(path));
    // An empty text would still count as a refusal but tell the user nothing.
    if (refusal && refusal->isEmpty())
        refusal = i18n::tr("pages.users.err_delete_team");
    // A failure of this reload lands in `teamsError_`, not in the returned refusal, as the delete
    // itself went through.
    if (self && !refusal)
        co_await loadTeams();
    co_return refusal;
}

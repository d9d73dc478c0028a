#pragma once
// The company's users and user teams, as the team page shows them: the users
// list ("/users", one reply, no query), the user teams with the server's
// migration flag (asked only of a user who may read them), who may do what to
// a user's row, the chips of a user's teams, and the deletes.

#include "models/team.h"
#include "services/row_list.h"
#include "utils/latest_load.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

// One team chip of a user: a managed team (amber, crowned) or a team the user is in (blue).
struct TeamChip {
    QString name;
    QColor color;
    bool crown = false;

    bool operator==(const TeamChip &) const = default;
};

// What the signed-in user may do to one user's row.
struct UserRowRights {
    bool own = false;      // the signed-in user's own row
    bool edit = false;
    bool remove = false;
    bool operator==(const UserRowRights &) const = default;
};

namespace team {
inline const QString kUsers = QStringLiteral("/users");
inline const QString kUserTeams = QStringLiteral("/user-teams");
// "/users/<id>".
QString userPath(qint64 id);
// "users.view", else "users.edit", else "teams.manage".
bool canReadTeams();
bool canManageTeams();
// The signed-in user's id (0 when signed out).
qint64 signedInId();
UserRowRights rightsFor(const TeamUser &user);
// The view sheet offers editing: "users.edit", and the row is not the
// owner's or is the signed-in user's own.
bool mayEditFromView(const TeamUser &user);
// The managed teams first, then those the user is only a member of, each in list order.
QList<TeamChip> chipsOf(const QList<UserTeam> &teams, qint64 userId);
// The address of a stored picture: unchanged when it starts with "http",
// else on the server's origin; empty when there is none.
QUrl avatarAddress(const std::optional<QString> &avatarUrl);
// The Part's initials: first letters of the first and last name, "?" for neither.
QString initialsOf(const TeamUser &user);
} // namespace team

class TeamArea final : public QObject
{
    Q_OBJECT
public:
    explicit TeamArea(QObject *parent = nullptr);

    const QList<TeamUser> &users() const { return users_.rows(); }
    const ListLoader &usersList() const { return users_.loader(); }
    const QList<UserTeam> &teams() const { return teams_; }
    bool teamsLoading() const { return teamLoads_.isRunning(); }
    const std::optional<QString> &teamsError() const { return teamsError_; }
    bool migrationPending() const { return migrationPending_; }

    void reloadUsers();
    // GET "/user-teams" when the user may read teams; a failure keeps the
    // teams listed and sets teamsError(). Never throws.
    QCoro::Task<> loadTeams();
    void startTeams();
    // DELETE, then the users list again; the refusal leaves it as it was.
    QCoro::Task<std::optional<QString>> removeUser(qint64 id);
    // DELETE, then the teams again (awaited); a blank refusal gets the catalogue's text.
    QCoro::Task<std::optional<QString>> removeTeam(qint64 id);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetchTeams(utils::LatestLoad::Ticket ticket);

    RowList<TeamUser> users_;
    QList<UserTeam> teams_;
    std::optional<QString> teamsError_;
    bool migrationPending_ = false;
    utils::LatestLoad teamLoads_;
};

#pragma once
// The user team form's data: the company's users (sorted by name) to choose
// the manager and members from, the parent teams it may offer, and the save.
// The manager is never a member: choosing one unticks them, and the body
// leaves them out of `member_ids`. A team's parent is never the team itself
// nor one of the teams below it, so no team becomes its own ancestor.

#include "models/team.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class TeamFormArea final : public QObject
{
    Q_OBJECT
public:
    // `team` none: a new team; `teams` all the company's teams, for the parent.
    TeamFormArea(std::optional<UserTeam> team, QList<UserTeam> teams, QObject *parent = nullptr);

    bool isEdit() const { return team_.has_value(); }
    const std::optional<UserTeam> &team() const { return team_; }

    const QList<TeamUser> &users() const { return users_; }
    bool isLoading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }

    std::optional<qint64> managerId() const { return managerId_; }
    // Sets the manager and unticks them as a member; none adds nobody back.
    void setManager(std::optional<qint64> id);
    std::optional<qint64> parentId() const { return parentId_; }
    void setParent(std::optional<qint64> id) { parentId_ = id; }
    bool isMember(qint64 id) const { return id != managerId_ && members_.contains(id); }
    void setMember(qint64 id, bool member);
    // The members other than the manager, in the order they were ticked.
    QList<qint64> memberIds() const;
    // The users who may be ticked: not the manager, and matching `query`
    // (trimmed, any case) in the name or e-mail.
    QList<TeamUser> candidates(const QString &query) const;
    // The teams that may be the parent: not this team, nor any team below it.
    QList<UserTeam> parentChoices() const;

    // GET "/users"; a failure shows in the form's error box.
    QCoro::Task<> loadUsers();
    void start();

    Json body(const QString &name, const QString &description, bool isActive) const;
    QCoro::Task<std::optional<QString>> save(QString name, QString description, bool isActive);

Q_SIGNALS:
    void changed();

private:
    std::optional<UserTeam> team_;
    QList<UserTeam> teams_;
    QList<TeamUser> users_;
    bool loading_ = true;
    std::optional<QString> error_;
    std::optional<qint64> managerId_;
    std::optional<qint64> parentId_;
    QList<qint64> members_;   // in the order ticked
};

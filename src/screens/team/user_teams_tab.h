#pragma once
// The teams tab of the team page: an intro, then the user teams as a grid of
// cards (manager, parent, description, members), its empty, loading and
// failed states, and the add, edit and delete of teams for those who may
// manage them. The teams are the page's TeamArea's.

#include "models/team.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class QVBoxLayout;
class TeamArea;

namespace user_teams_tab {
// Cards per row at a width: one per 340 px, 1 to 4.
int columnsAt(int width);
} // namespace user_teams_tab

class UserTeamsTab final : public QWidget
{
    Q_OBJECT
public:
    explicit UserTeamsTab(TeamArea *area, QWidget *parent = nullptr);

    // The team form (none: a new team); after a save the teams again, then "team saved".
    QCoro::Task<> openForm(std::optional<UserTeam> team);
    QCoro::Task<> remove(UserTeam team);

private:
    void present();
    QWidget *body();
    QWidget *card(const UserTeam &team, bool mayManage);

    TeamArea *area_;
    QVBoxLayout *slot_;
    QWidget *body_ = nullptr;
};

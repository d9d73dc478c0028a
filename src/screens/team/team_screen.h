#pragma once
// The team page ("users"): the company's users and, for those who may read
// them, the user teams, in two tabs. The header's add and refresh buttons
// belong to the teams tab and show only while it is open. A user who may not
// read teams sees the users list alone, titled "nav.team", and the server is
// never asked for teams.

#include "models/team.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class ResponsiveTable;
class RowsPage;
class TeamArea;
class UserTeamsTab;

// The users list, bound to the page's TeamArea.
class UsersTab final : public QWidget
{
    Q_OBJECT
public:
    UsersTab(TeamArea *area, bool inTabs, QWidget *parent = nullptr);

    ResponsiveTable *table() const;
    QCoro::Task<> view(TeamUser user);
    // The form for a user (none: a new one); the list reloads after a save.
    QCoro::Task<> openForm(std::optional<TeamUser> user);
    QCoro::Task<> remove(TeamUser user);

private:
    void present();
    QWidget *card(const TeamUser &user);

    TeamArea *area_;
    RowsPage *page_;
};

class TeamScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit TeamScreen(QWidget *parent = nullptr);

    TeamArea *area() const { return area_; }
    UsersTab *usersTab() const { return users_; }
    UserTeamsTab *teamsTab() const { return teamsTab_; }
    QTabBar *tabs() const { return tabs_; }

private:
    void presentHeader();

    TeamArea *area_;
    UsersTab *users_ = nullptr;
    UserTeamsTab *teamsTab_ = nullptr;
    QTabBar *tabs_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    QPushButton *addTeam_ = nullptr;
    QToolButton *refresh_ = nullptr;
};

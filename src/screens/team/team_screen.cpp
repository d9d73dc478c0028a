/*
 * Shows the company's users as a table or cards and, for those who may read teams, puts that list
 * beside the teams tab. TeamScreen owns one TeamArea that both tabs share; its changed signal
 * makes UsersTab rebuild its table and the header refresh its count. Row buttons start coroutines
 * that open a dialog, wait for its result and then act on it, so they check that the tab still
 * exists after waiting. The signals are connected before the first load is requested.
 */
#include "screens/team/team_screen.h"

#include "areas/team/team_area.h"
#include "areas/team/user_form_area.h"
#include "i18n/i18n.h"
#include "screens/team/team_pieces.h"
#include "screens/team/user_sheets.h"
#include "screens/team/user_teams_tab.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/action_icon_btn.h"
#include "widgets/app_dialog.h"
#include "widgets/responsive_table.h"
#include "widgets/rows_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool userCan(const char *permission) { return AppState::userCan(QString::fromLatin1(permission)); }

// The label is translated when the column is made, and present() makes the columns anew each time
// it runs.
TableColumnDef<TeamUser> userColumn(const char *labelKey, std::function<TableCell(const TeamUser &)> cell)
{
    TableColumnDef<TeamUser> def;
    def.label = i18n::tr(labelKey);
    def.cell = std::move(cell);
    return def;
}

QString lastLogin(const TeamUser &user)
{
    return user.lastLogin ? i18n::fmtDate(*user.lastLogin) : i18n::tr("team.never");
}

QString youMark() { return u'(' + i18n::tr("team.you") + u')'; }

TableCell userCell(const TeamUser &user)
{
    TableCell cell = TableCell::of(user.fullName());
    cell.bold = true;
    CellPicture picture;
    picture.url = team::avatarAddress(user.avatarUrl);
    // Given along with the address, which may be empty for a user without a picture.
    picture.fallbackIcon = QStringLiteral("account_circle");
    picture.fallbackColor = T::accent;
    cell.picture = picture;
    // Marks the row of the signed-in user, the one for whom rightsFor() reports own.
    if (team::rightsFor(user).own)
        cell.tag = PillInfo{youMark(), T::muted, false};
    return cell;
}

TableCell roleCell(const TeamUser &user)
{
    const QString role = team_screen::roleText(user);
    // The "-" is what roleText() returns for no role, so it stays plain text instead of becoming a
    // pill. The two places must keep using the same mark.
    return role == u"-" ? TableCell::of(role) : TableCell::ofPill(PillInfo{role, T::accent, false});
}

// The first two chips as pills; every team's name in the tooltip.
TableCell chipsCell(const QList<UserTeam> &teams, qint64 userId)
{
    // With teams A, B and C the cell shows pills A and B, and the tooltip reads "A, B, C". One
    // team gives a single pill, and its name in the tooltip as well.
    const QList<TeamChip> chips = team::chipsOf(teams, userId);
    if (chips.isEmpty())
        return TableCell::of(QStringLiteral("-"));
    TableCell cell = TableCell::ofPill(PillInfo{chips.at(0).name, chips.at(0).color, false});
    if (chips.size() > 1)
        cell.nextPill = PillInfo{chips.at(1).name, chips.at(1).color, false};
    QStringList names;
    for (const TeamChip &c : chips)
        names << c.name;
    cell.tooltip = names.join(QStringLiteral(", "));
    return cell;
}

} // namespace

// ---- The users tab ------------------------------------------------------------

UsersTab::UsersTab(TeamArea *area, bool inTabs, QWidget *parent) : QWidget(parent), area_(area)
{
    setObjectName(QStringLiteral("usersTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    page_ = new RowsPage(QStringLiteral("users"), i18n::tr(inTabs ? "pages.users.tab_users" : "nav.team"),
                         [this] { area_->reloadUsers(); });
    column->addWidget(page_);
    // Asked once, while the tab is built: without the permission the button does not exist at all.
    if (userCan("users.create")) {
        QPushButton *add = page_->addAction(QStringLiteral("usersNew"), QStringLiteral("person_add"), i18n::tr("team.new"));
        // A click handler cannot wait for a coroutine, so the task is handed to utils::detached.
        // The row actions below do the same.
        connect(add, &QPushButton::clicked, this, [this] { utils::detached(openForm(std::nullopt), "user form"); });
    }
    connect(area_, &TeamArea::changed, this, &UsersTab::present);
    // The first call draws the state the area has now; later ones come through the signal.
    present();
}

ResponsiveTable *UsersTab::table() const { return page_->table(); }

// Builds the whole table set-up from the area's current state instead of patching it, so columns
// and row actions cannot lag behind the data.
void UsersTab::present()
{
    page_->follow(area_->usersList(), area_->users().size());
    // The team column's function captures this list by value and so keeps its own copy, whatever
    // the area holds by the time a cell is asked for.
    const QList<UserTeam> teams = area_->teams();
    TableSetup<TeamUser> setup;
    setup.rows = area_->users();
    setup.cardBuilder = [this](const TeamUser &user) { return card(user); };
    setup.onRowTap = [this](const TeamUser &user) { utils::detached(view(user), "user view"); };
    setup.rowName = [](const TeamUser &user) { return user.fullName(); };
    setup.columns = {
        userColumn("team.user", &userCell),
        userColumn("login.email", [](const TeamUser &u) { return TableCell::of(u.email); }),
        userColumn("contacts.phone", [](const TeamUser &u) {
            // An empty phone is shown like a missing one; the value is dereferenced only after
            // both tests pass.
            return TableCell::of(u.phone && !u.phone->isEmpty() ? *u.phone : QStringLiteral("-"));
        }),
        userColumn("team.role", &roleCell),
        userColumn("common.status", [](const TeamUser &u) { return TableCell::ofPill(team_screen::statusPill(u)); }),
        userColumn("team.lastLogin", [](const TeamUser &u) { return TableCell::of(lastLogin(u)); }),
    };
    // The column appears only once there are teams. For someone who may not read them the page
    // does not load any, so it stays away.
    if (!teams.isEmpty())
        setup.columns.append(userColumn("pages.users.col_team", [teams](const TeamUser &u) { return chipsCell(teams, u.id); }));
    setup.columns.append(userColumn("common.actions", [this](const TeamUser &u) {
        // Viewing is always offered, while editing and deleting depend on the rights for this row.
        // The actions capture the user by value, because the reference is good only during this
        // call.
        const UserRowRights rights = team::rightsFor(u);
        QList<CellAction> actions{{QStringLiteral("visibility"), team_screen::kViewTeal, i18n::tr("common.view"),
                                   [this, u] { utils::detached(view(u), "user view"); }}};
        if (rights.edit)
            actions.append({QStringLiteral("edit"), T::accent, i18n::tr("common.edit"),
                            [this, u] { utils::detached(openForm(u), "user form"); }});
        if (rights.remove)
            actions.append({QStringLiteral("delete_outline"), palette::red, i18n::tr("common.delete"),
                            [this, u] { utils::detached(remove(u), "user delete"); }});
        return TableCell::ofActions(actions);
    }));
    page_->table()->configure(std::move(setup));
}

// The narrow counterpart of a table row: it offers the same three actions under the same rights
// and leads to the same coroutines.
QWidget *UsersTab::card(const TeamUser &user)
{
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("userCard"));
    tile->setAccessibleName(user.fullName());
    auto *line = ui::paddedRow(tile, {14, 10, 12, 10}, 12);
    line->addWidget(team_screen::userAvatar(user, 40), 0, Qt::AlignTop);
    auto *texts = ui::columnIn(line, 2, 1);
    const UserRowRights rights = team::rightsFor(user);
    auto *titleRow = ui::rowIn(texts, 6);
    auto *title = new ElidedLabel(user.fullName());
    title->setFont(theme::font(14, QFont::DemiBold));
    titleRow->addWidget(title, 1);
    if (rights.own)
        titleRow->addWidget(mutedLabel(youMark(), 11.5));
    QStringList parts{user.email};
    // Unlike the table's role column, a user without a role gets no "-" here; the part is left out
    // so the subtitle has no empty place between its dots.
    const QString role = user.isOwner() ? i18n::tr("team.owner") : user.companyRoleName.value_or(QString());
    if (!role.isEmpty())
        parts << role;
    parts << i18n::tr(user.isActive ? "team.active" : "team.inactive");
    QLabel *subtitle = mutedLabel(parts.join(QStringLiteral(" · ")), 12.5);
    subtitle->setWordWrap(true);
    // Caps the wrapped subtitle at two lines plus 2 px. With a line spacing of 17 px that is 17 *
    // 2 + 2 = 36 px.
    subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(subtitle);
    // Tested first because userTeamChips() returns a "-" label for a user without teams, which
    // would add a pointless line to the card.
    if (!team::chipsOf(area_->teams(), user.id).isEmpty())
        texts->addWidget(user_teams_tab::userTeamChips(area_->teams(), user.id));
    const QString name = user.fullName();
    line->addWidget(new ActionIconBtn(QStringLiteral("visibility"), team_screen::kViewTeal,
                                      [this, user] { utils::detached(view(user), "user view"); }, i18n::tr("common.view"), name));
    if (rights.edit)
        line->addWidget(new ActionIconBtn(QStringLiteral("edit"), T::accent,
                                          [this, user] { utils::detached(openForm(user), "user form"); },
                                          i18n::tr("common.edit"), name));
    if (rights.remove)
        line->addWidget(new ActionIconBtn(QStringLiteral("delete_outline"), palette::red,
                                          [this, user] { utils::detached(remove(user), "user delete"); },
                                          i18n::tr("common.delete"), name));
    // A click on the card opens the details, as a tap on a table row does.
    connect(HoverFeedback::attach(tile, 10), &HoverFeedback::clicked, this,
            [this, user] { utils::detached(view(user), "user view"); });
    return tile;
}

// The user is taken by value: the coroutine's frame must own it, since a reference could dangle
// while the dialog is open.
QCoro::Task<> UsersTab::view(TeamUser user)
{
    // The tab can be destroyed while the dialog waits, for instance when the page is left. The
    // pointer then reads null and nothing of this object is touched after resuming.
    QPointer self(this);
    const bool mayEdit = team::mayEditFromView(user);
    const responsive::ContentBuilder build = [user, mayEdit](QWidget *parent) -> QWidget * {
        return new UserViewSheet(user, mayEdit, parent);
    };
    const std::optional<bool> edit = co_await responsive::showAppModal<bool>(this, build);
    // The sheet closes with true only from its edit button. A dialog dismissed without a result
    // counts as false, and nothing follows.
    if (self && edit.value_or(false))
        co_await openForm(user);
}

QCoro::Task<> UsersTab::openForm(std::optional<TeamUser> user)
{
    QPointer self(this);
    // The row as listed, for what the typed user does not carry.
    Json raw = Json::object();
    // Finds the user's row by id. The index found in users() is used in rows(), so both lists must
    // be in the same order. For a new user, or one no longer listed, raw stays an empty object.
    if (user) {
        for (qsizetype i = 0; i < area_->users().size(); ++i) {
            if (area_->users().at(i).id == user->id)
                raw = area_->usersList().rows().value(i);
        }
    }
    // Lent to the form; it says afterwards whether a user was created on the way.
    const QPointer<UserFormArea> lent(new UserFormArea(user, raw, this));
    // The form only borrows the area, which is parented to this tab and therefore still there to
    // be questioned when the dialog has closed.
    const responsive::ContentBuilder build = [lent](QWidget *parent) -> QWidget * {
        return new UserFormSheet(lent, parent);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 520;
    const std::optional<bool> saved = co_await responsive::showAppModal<bool>(this, build, options);
    // If the tab is gone, the lent area went with it as its child, so there is nothing left to
    // free or reload.
    if (!self)
        co_return;
    // A user created on the way (its picture refused) is in the list too.
    const bool created = lent && lent->hasCreated();
    // Released only after hasCreated() has been read. Without this the areas would pile up under
    // the tab, one for each form opened.
    if (lent)
        lent->deleteLater();
    // A plain cancel leaves the list as it is. A cancel after the user was created, but the save
    // was not completed, still reloads it.
    if (saved.value_or(false) || created)
        area_->reloadUsers();
}

QCoro::Task<> UsersTab::remove(TeamUser user)
{
    // Captures the area and the id rather than the tab, so the deletion itself does not depend on
    // this widget. It is passed on as a function and not started here.
    const app_dialog::Delete remove = [area = area_, id = user.id] { return area->removeUser(id); };
    const QString message = i18n::trv(QStringLiteral("team.deleteConfirm"), {{QStringLiteral("name"), user.fullName()}});
    co_await app_dialog::confirmedDelete(this, message, remove, i18n::tr("team.deleteTitle"));
}

// ---- The page -----------------------------------------------------------------

TeamScreen::TeamScreen(QWidget *parent) : QWidget(parent), area_(new TeamArea(this))
{
    setObjectName(QStringLiteral("teamScreen"));
    auto *column = ui::bareColumn(this);
    // Without the right to read teams the page ends here: tabs_, stack_, refresh_, addTeam_ and
    // teamsTab_ stay null, and their accessors return null. presentHeader() uses tabs_ and
    // refresh_ unchecked, so it must not be connected on this path.
    if (!team::canReadTeams()) {
        users_ = new UsersTab(area_, false);
        column->addWidget(users_);
        area_->reloadUsers();
        return;
    }
    auto *head = ui::rowIn(column);
    head->setContentsMargins(20, 16, 20, 4);
    QLabel *title = plainLabel(i18n::tr("nav.team"), 20, QFont::Bold);
    title->setObjectName(QStringLiteral("teamTitle"));
    head->addWidget(title, 1);
    // addTeam_ stays null for those who may not manage teams, which is why presentHeader() tests
    // it.
    if (team::canManageTeams()) {
        addTeam_ = ui::labelButton(QStringLiteral("teamAddTeam"), i18n::tr("pages.users.add_team"), QStringLiteral("add"),
                                   ui::ButtonFill::filled);
        // teamsTab_ is created further down. That is fine because the lambda reads the member when
        // clicked, not when connected.
        connect(addTeam_, &QPushButton::clicked, this,
                [this] { utils::detached(teamsTab_->openForm(std::nullopt), "team form"); });
        head->addWidget(addTeam_);
    }
    refresh_ = ui::iconButton(QStringLiteral("teamRefresh"), QStringLiteral("refresh"), i18n::tr("common.refresh"), &T::muted);
    connect(refresh_, &QToolButton::clicked, area_, &TeamArea::startTeams);
    head->addWidget(refresh_);

    tabs_ = new QTabBar;
    tabs_->setObjectName(QStringLiteral("teamTabs"));
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    tabs_->addTab(icons::icon(QStringLiteral("people"), &T::muted), i18n::tr("pages.users.tab_users"));
    tabs_->addTab(icons::icon(QStringLiteral("groups"), &T::muted), i18n::tr("pages.users.tab_teams"));
    tabs_->setAccessibleName(i18n::tr("nav.team"));
    ui::addLeading(column, tabs_, 16);

    stack_ = new QStackedWidget;
    users_ = new UsersTab(area_, true);
    teamsTab_ = new UserTeamsTab(area_);
    // The order must match the tabs added above, because the tab's index is used directly as the
    // page's index: 0 for users, 1 for teams.
    stack_->addWidget(users_);
    stack_->addWidget(teamsTab_);
    column->addWidget(stack_, 1);
    // Connected after the tabs are added: QTabBar emits currentChanged for its first tab, when the
    // stack did not exist yet.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        stack_->setCurrentIndex(index);
        presentHeader();
    });
    connect(area_, &TeamArea::changed, this, &TeamScreen::presentHeader);
    presentHeader();
    // Both loads are requested last, so that the changes they bring find the tabs and the header
    // connected.
    area_->reloadUsers();
    area_->startTeams();
}

void TeamScreen::presentHeader()
{
    // Index 1 is the teams tab, the second one added in the constructor.
    const bool onTeams = tabs_->currentIndex() == 1;
    if (addTeam_)
        addTeam_->setVisible(onTeams);
    refresh_->setVisible(onTeams);
    const qsizetype count = area_->teams().size();
    // The count goes into the tab's text: three teams give the translated title, two spaces and
    // "3". With none, or before they have arrived, the title stands alone rather than showing a
    // zero.
    tabs_->setTabText(1, count > 0 ? QString(i18n::tr("pages.users.tab_teams") + QStringLiteral("  ") + QString::number(count))
                                   : i18n::tr("pages.users.tab_teams"));
}

/*
 * Builds the teams tab from the TeamArea's current state and runs the dialogs that change it. Each
 * `changed` signal of the area makes `present` throw away the whole body and build a new one, so
 * no widget is updated in place and the state shown is what the area held at that moment. The edit
 * and delete buttons of a card carry their own copy of the team, as the list it came from may be
 * replaced while a dialog is open. The two coroutines hold a QPointer to the tab and test it after
 * waiting, because the tab can be destroyed meanwhile.
 */
#include "screens/team/user_teams_tab.h"

#include "areas/team/team_area.h"
#include "areas/team/team_form_area.h"
#include "i18n/i18n.h"
#include "screens/team/team_form.h"
#include "screens/team/team_pieces.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "ui/width_grid.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/pill.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every card has this height, whatever its content; a long member list scrolls inside the card
// instead of stretching it.
constexpr int kCardHeight = 250;
const QColor kManagerAmber(0xD97706);

// The rule is tied to the object name, so the fill and border stay on this frame and do not spread
// to the widgets inside it. The frame has no parent yet: the caller has to put it in a layout,
// which then takes it over.
QFrame *box(const QString &name, const QColor &fill, int radius, bool border)
{
    auto *frame = new QFrame;
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: %3px; border: %4; }")
                             .arg(name, theme::css(fill), QString::number(radius),
                                  border ? QStringLiteral("1px solid ") + theme::css(T::border) : QStringLiteral("none")));
    return frame;
}

// The effect covers the widget together with its children, so one call fades a whole pill or card.
// A widget holds a single graphics effect and owns it; setting a second one deletes the first.
void dim(QWidget *widget, double opacity)
{
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(opacity);
    widget->setGraphicsEffect(effect);
}

QWidget *intro()
{
    QFrame *frame = box(QStringLiteral("teamsIntro"), T::field, 10, false);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(iconLabel(QStringLiteral("info_outline"), T::accent, 17), 0, Qt::AlignTop);
    QLabel *text = mutedLabel(i18n::tr("pages.users.teams_intro"), 13);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return frame;
}

QWidget *memberPill(const TeamUser &member)
{
    QFrame *pill = box(QStringLiteral("teamMember"), T::field, 13, false);
    pill->setAccessibleName(member.fullName());
    // A 22 px avatar with 2 px above and below makes a row 26 px high, and the frame's radius of
    // 13 is half of that, which rounds the ends fully. Change these numbers together.
    auto *row = ui::paddedRow(pill, {3, 2, 10, 2}, 6);
    row->addWidget(team_screen::userAvatar(member, 22));
    QLabel *name = plainLabel(member.fullName(), 12);
    if (!member.isActive) {
        QFont struck = name->font();
        struck.setStrikeOut(true);
        name->setFont(struck);
        dim(pill, 0.55);
    }
    row->addWidget(name);
    return pill;
}

QWidget *managerBox(const UserTeam &team)
{
    QFrame *frame = box(QStringLiteral("teamManagerBox"), T::field, 8, false);
    auto *row = ui::paddedRow(frame, {10, 8, 10, 8}, 10);
    // Without a manager a 32 px disc (radius 16) takes the place of the 32 px avatar, so the texts
    // beside it start at the same position in either case.
    if (team.manager) {
        row->addWidget(team_screen::userAvatar(*team.manager, 32));
    } else {
        QFrame *none = box(QStringLiteral("teamNoManager"), T::border, 16, false);
        none->setFixedSize(32, 32);
        ui::centreOn(none, iconLabel(QStringLiteral("person_off"), T::muted, 15));
        row->addWidget(none);
    }
    auto *texts = ui::columnIn(row, 1, 1);
    auto *label = ui::rowIn(texts, 4);
    label->addWidget(iconLabel(QStringLiteral("workspace_premium"), kManagerAmber, 12));
    label->addWidget(mutedLabel(i18n::tr("pages.users.team_manager"), 11));
    label->addStretch(1);
    QLabel *name = team.manager ? plainLabel(team.manager->fullName(), 13, QFont::Medium)
                                : mutedLabel(i18n::tr("pages.users.no_manager"), 13);
    name->setObjectName(QStringLiteral("teamManagerName"));
    texts->addWidget(name);
    return frame;
}

} // namespace

namespace user_teams_tab {

// The division drops the remainder before the clamp: 1000 px gives 2 columns, 339 px gives 0,
// raised to 1, and 1700 px gives 5, cut to 4.
int columnsAt(int width) { return std::clamp(width / 340, 1, 4); }

} // namespace user_teams_tab

// The slot has to exist before the first `present`, which adds the body to it. The area is held as
// a plain pointer and must outlive every use the tab makes of it.
UserTeamsTab::UserTeamsTab(TeamArea *area, QWidget *parent) : QWidget(parent), area_(area)
{
    setObjectName(QStringLiteral("teamsTab"));
    auto *column = ui::paddedColumn(this, {20, 12, 20, 0}, 12);
    column->addWidget(intro());
    slot_ = ui::addSlot(column, 1);
    connect(area_, &TeamArea::changed, this, &UserTeamsTab::present);
    present();
}

void UserTeamsTab::present()
{
    // Deletion waits for the event loop, since the rebuild may be running under a signal from a
    // widget in the old body. Until then the old body is still in the slot, so it is hidden at
    // once to keep it from showing beside the new one.
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    body_ = body();
    slot_->addWidget(body_);
}

QWidget *UserTeamsTab::body()
{
    const QList<UserTeam> &teams = area_->teams();
    const bool mayManage = team::canManageTeams();
    // Loading and failure take over the tab only while there are no teams to show. During a
    // reload, or after one that failed, the cards already there stay. Loading is tested first, so
    // a new attempt shows the spinner even if an earlier error is still set.
    if (area_->teamsLoading() && teams.isEmpty()) {
        auto *spinner = new ProgressSpinner(32);
        spinner->setObjectName(QStringLiteral("teamsSpinner"));
        return spinner;
    }
    auto *content = new QWidget;
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("teamsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    if (area_->teamsError() && teams.isEmpty()) {
        auto *column = new QVBoxLayout(content);
        QLabel *error = wrappedLabel(*area_->teamsError(), 13);
        error->setObjectName(QStringLiteral("teamsError"));
        error->setAlignment(Qt::AlignCenter);
        error->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::red)));
        column->addWidget(error);
        column->addStretch(1);
    } else if (!teams.isEmpty()) {
        auto *grid = new WidthGridLayout(&user_teams_tab::columnsAt, 16, content);
        grid->setObjectName(QStringLiteral("teamsGrid"));
        grid->setContentsMargins(0, 8, 0, 20);
        for (const UserTeam &t : teams)
            grid->addWidget(card(t, mayManage));
    } else {
        auto *column = new QVBoxLayout(content);
        QFrame *empty = box(QStringLiteral("teamsEmpty"), T::card, 12, true);
        auto *inner = ui::paddedColumn(empty, {24, 24, 24, 24}, 8);
        inner->addWidget(iconLabel(QStringLiteral("groups"), theme::withOpacity(T::muted, 0.6), 40), 0, Qt::AlignHCenter);
        inner->addWidget(plainLabel(i18n::tr("pages.users.no_teams"), 15, QFont::Bold), 0, Qt::AlignHCenter);
        const bool pending = area_->migrationPending();
        QLabel *hint = mutedLabel(i18n::tr(pending ? "pages.users.team_migration_pending" : "pages.users.no_teams_hint"), 13);
        hint->setObjectName(QStringLiteral("teamsEmptyHint"));
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignCenter);
        hint->setMaximumWidth(460);
        inner->addWidget(hint, 0, Qt::AlignHCenter);
        // While the migration is pending the hint says so and no add button is offered, not even
        // to those who may manage teams.
        if (mayManage && !pending) {
            QPushButton *add = ui::labelButton(QStringLiteral("teamsEmptyAdd"), i18n::tr("pages.users.add_team"),
                                               QStringLiteral("add"), ui::ButtonFill::filled);
            connect(add, &QPushButton::clicked, this, [this] { utils::detached(openForm(std::nullopt), "team form"); });
            inner->addWidget(add, 0, Qt::AlignHCenter);
        }
        column->addWidget(empty);
        column->addStretch(1);
    }
    return scroll;
}

// Lays out one team from top to bottom within the fixed height: title row, description, manager,
// member count, members. Optional parts are left out when absent or empty, and what they would
// have used goes to the member list.
QWidget *UserTeamsTab::card(const UserTeam &team, bool mayManage)
{
    QFrame *frame = box(QStringLiteral("teamCard"), T::card, 12, true);
    frame->setAccessibleName(team.name);
    frame->setFixedHeight(kCardHeight);
    auto *column = ui::paddedColumn(frame, {14, 12, 14, 12}, 8);
    auto *head = ui::rowIn(column);
    auto *titles = ui::columnIn(head, 2, 1);
    auto *nameRow = ui::rowIn(titles, 6);
    auto *name = new ElidedLabel(team.name);
    name->setObjectName(QStringLiteral("teamCardName"));
    name->setFont(theme::font(16, QFont::DemiBold));
    nameRow->addWidget(name, 1);
    if (!team.isActive)
        nameRow->addWidget(new Pill(i18n::tr("pages.users.team_inactive"), palette::red));
    if (team.parentTeamName && !team.parentTeamName->isEmpty()) {
        QLabel *parent = mutedLabel(QStringLiteral("↳ ") + i18n::tr("pages.users.team_parent") + QStringLiteral(": ")
                                        + *team.parentTeamName, 12);
        parent->setObjectName(QStringLiteral("teamCardParent"));
        titles->addWidget(parent);
    }
    if (mayManage) {
        QToolButton *edit = ui::iconButton(QStringLiteral("teamEdit"), QStringLiteral("edit"), i18n::tr("common.edit"), &T::muted, 15);
        ui::nameForRow(edit, team.name);
        // The team is captured by value, because `team` refers to an entry of the area's list and
        // that reference may be gone by the time of the click. `openForm` takes its own copy in
        // turn, so it does not depend on this card, which a rebuild may delete while the form is
        // open.
        connect(edit, &QToolButton::clicked, this, [this, team] { utils::detached(openForm(team), "team form"); });
        QToolButton *del = ui::iconButton(QStringLiteral("teamDelete"), QStringLiteral("delete_outline"),
                                          i18n::tr("common.delete"), palette::red, 15);
        ui::nameForRow(del, team.name);
        connect(del, &QToolButton::clicked, this, [this, team] { utils::detached(remove(team), "team delete"); });
        head->addWidget(edit, 0, Qt::AlignTop);
        head->addWidget(del, 0, Qt::AlignTop);
    }
    if (team.description && !team.description->isEmpty()) {
        QLabel *description = mutedLabel(*team.description, 13);
        description->setWordWrap(true);
        // Room for two lines of text and 2 px to spare: with a line spacing of 17 px the limit is
        // 36 px. Longer descriptions are cut there so that the rest of the card keeps its space.
        description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 2);
        column->addWidget(description);
    }
    column->addWidget(managerBox(team));
    QLabel *count = mutedLabel(i18n::tr("pages.users.team_members") + QStringLiteral(" · ")
                                   + QString::number(team.members.size()), 12);
    count->setObjectName(QStringLiteral("teamMemberCount"));
    column->addWidget(count);
    if (team.members.isEmpty()) {
        column->addWidget(mutedLabel(i18n::tr("pages.users.no_members"), 12));
    } else {
        auto *members = new QWidget;
        auto *flow = ui::paddedFlow(members, {}, 6, 6);
        for (const TeamUser &member : team.members)
            flow->addWidget(memberPill(member));
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(members);
        // The stretch of 1 hands the list all the height left over in the card; pills that do not
        // fit are reached by scrolling.
        column->addWidget(scroll, 1);
    }
    // Takes up the slack when there are no members, keeping the rows at the top. With a member
    // list present, the list's stretch of 1 wins over this 0.
    column->addStretch(0);
    // Fades the whole card with its buttons, which keep working, so an inactive team can still be
    // edited or deleted.
    if (!team.isActive)
        dim(frame, 0.6);
    return frame;
}

// Shows the form as a modal and waits for its result. The form's area is created here as a child
// of the tab and only lent to the sheet, which gets a QPointer: if the tab goes, the area goes
// with it and the pointer turns null.
QCoro::Task<> UserTeamsTab::openForm(std::optional<UserTeam> team)
{
    QPointer self(this);
    const QPointer<TeamFormArea> lent(new TeamFormArea(team, area_->teams(), this));
    const responsive::ContentBuilder build = [lent](QWidget *parent) -> QWidget * {
        return new UserTeamFormSheet(lent, parent);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 640;
    options.dismissible = false;
    const std::optional<bool> saved = co_await responsive::showAppModal<bool>(this, build, options);
    // From here on members may be used only if the tab survived the wait. If it did not, the lent
    // area was deleted with it and nothing is left to clean up.
    if (!self)
        co_return;
    // Needed on cancel as well as on save, otherwise each opened form would leave its area behind
    // as a child for as long as the tab lives.
    if (lent)
        lent->deleteLater();
    // A modal closed without a result gives an empty optional, which counts as not saved.
    if (!saved.value_or(false))
        co_return;
    co_await area_->loadTeams();
    // Loading the teams was a second wait, so the tab is tested again before it is used to show
    // the message.
    if (self)
        SnackBar::enqueue(this, i18n::tr("pages.users.team_saved"));
}

QCoro::Task<> UserTeamsTab::remove(UserTeam team)
{
    QPointer self(this);
    // Captures the area and the id but not the tab, so the deletion itself does not need the tab
    // to be alive. The dialog decides when to call it.
    const app_dialog::Delete remove = [area = area_, id = team.id] { return area->removeTeam(id); };
    const QString message = i18n::tr("pages.users.delete_team_confirm") + QStringLiteral("\n«") + team.name + QStringLiteral("»");
    const bool deleted = co_await app_dialog::confirmedDelete(this, message, remove, i18n::tr("common.delete"));
    // The message appears only after a deletion that was reported as done; a refusal or a
    // cancelled dialog ends here without one.
    if (self && deleted)
        SnackBar::enqueue(this, i18n::tr("pages.users.team_deleted"));
}

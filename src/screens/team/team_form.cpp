/*
 * Builds the dialog that creates or edits a user team and keeps it in step with a TeamFormArea.
 * Name, description and the active flag stay in their widgets until saving, while parent, manager
 * and members go to the area as soon as they are picked. The area's changed signal runs present(),
 * which refills the manager box, the member count and the error, then lets showMembers() decide
 * whether the list must be rebuilt. The area is started last, when all the widgets these methods
 * touch exist.
 */
#include "screens/team/team_form.h"

#include "areas/team/team_form_area.h"
#include "i18n/i18n.h"
#include "screens/team/team_pieces.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/field_icons.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/rounded_box.h"
#include "ui/switch_toggle.h"
#include "widgets/form/field_problems.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Inactive users stay in the lists but are marked: an inactive Ann Lee reads "Ann Lee (" plus the
// translated word plus ")".
QString optionName(const TeamUser &user)
{
    return user.isActive ? user.fullName() : QString(user.fullName() + QStringLiteral(" (") + i18n::tr("team.inactive") + u')');
}

// The first entry of both boxes is added without data, so its currentData() is an invalid QVariant
// and comes back as "nothing chosen". Entries with data give their id.
std::optional<qint64> chosenId(const QComboBox *box)
{
    return box->currentData().isValid() ? std::optional<qint64>(box->currentData().toLongLong()) : std::nullopt;
}

// Selects the entry carrying the id, or the "none" entry at index 0. With entries none, 7, 9, the
// id 9 gives index 2; 12 is not found, gives -1 and so index 0. The area's own value is not
// touched by that fallback.
void showChoice(QComboBox *box, std::optional<qint64> id)
{
    const int at = id ? box->findData(*id) : -1;
    box->setCurrentIndex(at < 0 ? 0 : at);
}

} // namespace

// The base is built before area_, so isEdit() is asked of the parameter, which is moved from only
// afterwards. The save function runs later and reads the widgets as they are then; without an
// active switch it passes true.
UserTeamFormSheet::UserTeamFormSheet(QPointer<TeamFormArea> area, QWidget *parent)
    : FormFrame("teamForm",
                [this] { return area_->save(name_->text(), description_->text(), active_ ? active_->isChecked() : true); },
                area->isEdit(), parent, HeaderSave::none),
      area_(std::move(area))
{
    saveStep()->setQuietWhenSaved();
    const std::optional<UserTeam> &team = area_->team();
    auto *body = new QWidget;
    auto *column = ui::bareColumn(body, 12);

    name_ = new QLineEdit(team ? team->name : QString());
    name_->setObjectName(QStringLiteral("teamName"));
    parent_ = new QComboBox;
    parent_->setObjectName(QStringLiteral("teamParent"));
    parent_->addItem(i18n::tr("pages.users.no_parent"));
    // Filled once here: present() does not refill the parents, unlike the managers.
    for (const UserTeam &t : area_->parentChoices())
        parent_->addItem(t.name, t.id);
    showChoice(parent_, area_->parentId());
    connect(parent_, &QComboBox::activated, this, [this] { area_->setParent(chosenId(parent_)); });
    column->addWidget(form::sideBySide({ui::labeled(i18n::tr("pages.users.team_name_required"), name_),
                                        ui::labeled(i18n::tr("pages.users.team_parent"), parent_)}));

    manager_ = new QComboBox;
    manager_->setObjectName(QStringLiteral("teamManager"));
    // activated fires for the user's own picks only. With currentIndexChanged, the clear() and
    // refill in present() would write a wrong manager back to the area.
    connect(manager_, &QComboBox::activated, this, [this] { area_->setManager(chosenId(manager_)); });
    column->addWidget(ui::labeled(i18n::tr("pages.users.team_manager"), manager_));

    description_ = new QLineEdit(team ? team->description.value_or(QString()) : QString());
    description_->setObjectName(QStringLiteral("teamDescription"));
    column->addWidget(ui::labeled(i18n::tr("pages.users.team_description"), description_));

    auto *membersHead = ui::rowIn(column, 8);
    membersHead->addWidget(mutedLabel(i18n::tr("pages.users.team_members"), 13, QFont::Medium));
    count_ = plainLabel(QString(), 11, QFont::DemiBold);
    count_->setObjectName(QStringLiteral("teamMemberTotal"));
    count_->setStyleSheet(QStringLiteral("#teamMemberTotal { background: %1; border-radius: 10px; padding: 1px 8px; }")
                              .arg(theme::css(T::field)));
    membersHead->addWidget(count_);
    membersHead->addStretch(1);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("teamMemberSearch"));
    search_->setPlaceholderText(i18n::tr("pages.users.team_members_search"));
    search_->setAccessibleName(search_->placeholderText());
    ui::addLeadingIcon(search_, QStringLiteral("search"), search_->placeholderText());
    // Typing filters through showMembers(), which leaves the list standing while the filter yields
    // the same users.
    connect(search_, &QLineEdit::textChanged, this, &UserTeamFormSheet::showMembers);
    column->addWidget(search_);
    QFrame *membersBox = ui::roundedBox(QStringLiteral("teamMembersBox"), T::field, T::border, 8);
    // The fixed height keeps the dialog from jumping when spinner, note and list take each other's
    // place.
    membersBox->setFixedHeight(260);
    membersSlot_ = new QVBoxLayout(membersBox);
    membersSlot_->setContentsMargins(1, 1, 1, 1);
    column->addWidget(membersBox);

    // A new team gets no switch, so active_ stays null and the save function falls back to true.
    // Edit mode counts on team() holding a value.
    if (area_->isEdit()) {
        active_ = new SwitchToggle(i18n::tr("pages.users.team_active"));
        active_->setObjectName(QStringLiteral("teamActive"));
        active_->setChecked(team->isActive);
        column->addWidget(active_);
    }
    error_ = team_screen::errorBox(QStringLiteral("teamError"));
    column->addWidget(error_);

    connect(area_, &TeamFormArea::changed, this, &UserTeamFormSheet::present);
    // Fills the manager box and the member area once by hand, as no signal has come yet.
    present();
    setFrame(i18n::tr(area_->isEdit() ? "pages.users.edit_team" : "pages.users.add_team"), body, name_,
             cancelSaveFooter(QStringLiteral("team"), QString(), i18n::tr("pages.users.save_team")));
    area_->start();
}

// Runs on each change of the area, so it must be repeatable: the manager box is emptied, refilled
// and set back to the area's choice.
void UserTeamFormSheet::present()
{
    manager_->clear();
    manager_->addItem(i18n::tr("pages.users.select_manager"));
    for (const TeamUser &user : area_->users())
        manager_->addItem(optionName(user), user.id);
    showChoice(manager_, area_->managerId());
    // Counts all members of the team, not just those the search leaves visible.
    count_->setText(QString::number(area_->memberIds().size()));
    // An area without an error leaves the box alone, so a text put there by refused() outlasts
    // other changes; readyToSave() is what hides it.
    if (area_->error()) {
        error_->setText(*area_->error());
        error_->show();
    }
    showMembers();
}

void UserTeamFormSheet::showMembers()
{
    const QList<TeamUser> candidates = area_->candidates(search_->text());
    QList<qint64> ids;
    for (const TeamUser &user : candidates)
        ids.append(user.id);
    // A tick changes no row: the list stays, and the keyboard with it.
    if (members_ && ids == shownIds_ && area_->isLoading() == shownLoading_)
        return;
    shownIds_ = ids;
    shownLoading_ = area_->isLoading();
    // Hidden at once so the layout gives it no room beside its successor, and deleted later so
    // that a tick box whose signal led here is not destroyed while emitting.
    if (members_) {
        members_->hide();
        members_->deleteLater();
    }
    if (area_->isLoading()) {
        members_ = new ProgressSpinner(24);
    } else if (candidates.isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("team.none"), 12);
        none->setAlignment(Qt::AlignCenter);
        members_ = none;
    } else {
        auto *list = new QWidget;
        auto *rows = ui::paddedColumn(list, {8, 6, 8, 6}, 2);
        for (const TeamUser &user : candidates) {
            auto *row = ui::rowIn(rows, 8);
            auto *tick = new QCheckBox(optionName(user));
            tick->setObjectName(QStringLiteral("teamMemberOption"));
            // Set before toggled is connected, otherwise building the list would report each
            // existing member to the area as a new tick.
            tick->setChecked(area_->isMember(user.id));
            tick->setCursor(Qt::PointingHandCursor);
            const qint64 id = user.id;
            connect(tick, &QCheckBox::toggled, this, [this, id](bool on) { area_->setMember(id, on); });
            row->addWidget(team_screen::userAvatar(user, 28));
            row->addWidget(tick, 1);
            auto *email = new ElidedLabel(user.email);
            email->setFont(theme::font(11));
            row->addWidget(email, 1);
        }
        // Takes up the spare height, so a short list sits at the top instead of spreading out.
        rows->addStretch(1);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(list);
        members_ = scroll;
    }
    membersSlot_->addWidget(members_);
}

bool UserTeamFormSheet::readyToSave()
{
    form::FieldChecks checks;
    // A name of blanks alone counts as empty. The trimming serves this check only; save() receives
    // the text as typed.
    checks.add(name_, [this]() -> std::optional<QString> {
        if (name_->text().trimmed().isEmpty())
            return i18n::tr("pages.users.team_name_required");
        return std::nullopt;
    });
    // Clears the message of the previous attempt before the checks run, so an old refusal does not
    // stand beside a new field problem.
    error_->hide();
    return checks.run();
}

void UserTeamFormSheet::refused(const QString &text)
{
    error_->setText(text);
    error_->show();
}

/*
 * Builds the two dialogs for a single user: a read-only sheet of details and the form that creates
 * or edits one. The view sheet changes nothing itself; it closes with true to ask its opener for
 * the form. In the form, typed text stays in the widgets, the chosen role lives in the
 * UserFormArea, and the picture choice is held in three fields of the sheet. input() gathers all
 * of it for both checking and saving, while the area's changed signal refreshes the roles and the
 * email lock.
 */
#include "screens/team/user_sheets.h"

#include "areas/team/team_area.h"
#include "areas/team/user_form_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/team/team_pieces.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/field_icons.h"
#include "ui/file_dialogs.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/initials_avatar.h"
#include "ui/local_picture.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/switch_toggle.h"
#include "utils/detached.h"
#include "widgets/form/field_problems.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kPreview = 64;

QLabel *fieldHint(const QString &text)
{
    QLabel *hint = mutedLabel(text, 11);
    hint->setWordWrap(true);
    return hint;
}

// A field with its caption and a muted line under it.
QWidget *hinted(const QString &label, QWidget *input, const QString &hint)
{
    QWidget *group = ui::labeled(label, input);
    // Appends to the layout of the group that labeled() returns, so the hint lands under the
    // input. This needs the group to have a layout.
    group->layout()->addWidget(fieldHint(hint));
    return group;
}

QLineEdit *lineEdit(const char *name, const QString &text)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// One line of the view sheet: the label in a 150 px column, the value beside it.
QWidget *viewRow(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    QLabel *caption = mutedLabel(label, 13.5);
    caption->setFixedWidth(150);
    line->addWidget(caption);
    // The one place where empty values become "-", so the callers just pass an empty string for
    // what is missing.
    QLabel *shown = plainLabel(value.isEmpty() ? QStringLiteral("-") : value, 14.5, QFont::Medium);
    shown->setObjectName(QStringLiteral("userViewValue"));
    shown->setAccessibleName(label);
    shown->setWordWrap(true);
    line->addWidget(shown, 1);
    return row;
}

} // namespace

// ---- The view sheet -------------------------------------------------------------

UserViewSheet::UserViewSheet(const TeamUser &user, bool mayEdit, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("userView"));
    auto *column = ui::paddedColumn(this, {20, 20, 20, 20}, 10);
    auto *head = ui::rowIn(column, 14);
    head->addWidget(team_screen::userAvatar(user, 68));
    auto *names = ui::columnIn(head, ui::kOwnersSpacing, 1);
    QLabel *name = plainLabel(user.fullName(), 20, QFont::Bold);
    name->setObjectName(QStringLiteral("userViewName"));
    name->setWordWrap(true);
    names->addWidget(name);
    names->addWidget(mutedLabel(user.email, 13));
    auto *divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme::css(T::border)));
    column->addWidget(divider);
    // The owner's title wins over any company role. A user with neither passes an empty text,
    // which viewRow() shows as "-".
    const QString role = user.isOwner() ? i18n::tr("team.owner") : user.companyRoleName.value_or(QString());
    column->addWidget(viewRow(i18n::tr("team.role"), role));
    column->addWidget(viewRow(i18n::tr("common.status"), i18n::tr(user.isActive ? "team.active" : "team.inactive")));
    column->addWidget(viewRow(i18n::tr("contacts.phone"), user.phone.value_or(QString())));
    column->addWidget(viewRow(i18n::tr("team.pbx"), user.pbxExtension.value_or(QString())));
    column->addWidget(viewRow(i18n::tr("team.lastLogin"),
                              user.lastLogin ? i18n::fmtDateTime(*user.lastLogin) : i18n::tr("team.never")));
    // Whether editing is allowed is decided by the caller; without it the sheet has no button and
    // can only be dismissed.
    if (mayEdit) {
        QPushButton *edit = ui::labelButton(QStringLiteral("userViewEdit"), i18n::tr("common.edit"), QStringLiteral("edit"),
                                            ui::ButtonFill::filled);
        edit->setMinimumHeight(46);
        // UsersTab::view() waits for this value and opens the form when it is true.
        connect(edit, &QPushButton::clicked, this, [this] { responsive::closeRoute(this, true); });
        column->addSpacing(6);
        column->addWidget(edit);
    }
}

// ---- The form -------------------------------------------------------------------

UserFormSheet::UserFormSheet(QPointer<UserFormArea> area, QWidget *parent)
    : FormFrame("userForm", [this] { return area_->save(input()); }, area->isEdit(), parent, HeaderSave::none),
      area_(std::move(area))
{
    saveStep()->setQuietWhenSaved();
    const std::optional<TeamUser> &user = area_->user();
    // A working copy: removing the picture clears this one, while the area's user stays unchanged
    // until the form is saved.
    avatarUrl_ = user ? user->avatarUrl : std::nullopt;
    auto *body = new QWidget;
    auto *column = ui::bareColumn(body, 12);

    auto *avatarRow = ui::rowIn(column, 14);
    // Holds the current preview; showPreview() swaps the widget inside it.
    previewSlot_ = new QVBoxLayout;
    avatarRow->addLayout(previewSlot_);
    auto *avatarActions = ui::columnIn(avatarRow, ui::kOwnersSpacing, 1);
    auto *buttons = ui::rowIn(avatarActions);
    QPushButton *upload = ui::labelButton(QStringLiteral("userUpload"), i18n::tr("team.upload"), QStringLiteral("upload"),
                                          ui::ButtonFill::outlined);
    connect(upload, &QPushButton::clicked, this, [this] { utils::detached(pickAvatar(), "user picture"); });
    buttons->addWidget(upload);
    remove_ = new QPushButton(icons::icon(QStringLiteral("close"), palette::red), i18n::tr("team.remove"));
    remove_->setObjectName(QStringLiteral("userRemoveAvatar"));
    remove_->setAccessibleName(remove_->text());
    remove_->setProperty("variant", QStringLiteral("text"));
    remove_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::red)));
    connect(remove_, &QPushButton::clicked, this, &UserFormSheet::removeAvatar);
    buttons->addWidget(remove_);
    buttons->addStretch(1);
    avatarActions->addWidget(fieldHint(i18n::tr("team.avatarHint")));

    firstName_ = lineEdit("userFirstName", user ? user->firstName : QString());
    lastName_ = lineEdit("userLastName", user ? user->lastName : QString());
    // A name typed changes the initials only; the picture stays as it is.
    connect(firstName_, &QLineEdit::textChanged, this, &UserFormSheet::showInitials);
    connect(lastName_, &QLineEdit::textChanged, this, &UserFormSheet::showInitials);
    column->addWidget(form::sideBySide({ui::labeled(i18n::tr("contacts.firstName"), firstName_),
                                        ui::labeled(i18n::tr("contacts.lastName"), lastName_)}));

    email_ = lineEdit("userEmail", user ? user->email : QString());
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    QWidget *emailGroup = ui::labeled(i18n::tr("login.email") + QStringLiteral(" *"), email_);
    // Created for each form and merely shown or hidden later, because the email can become fixed
    // while the form is open.
    emailFixed_ = fieldHint(i18n::tr("team.emailCreated"));
    emailFixed_->setObjectName(QStringLiteral("userEmailLocked"));
    emailGroup->layout()->addWidget(emailFixed_);
    column->addWidget(emailGroup);

    // Starts empty even for an existing user, as there is no password to show. The star, marking
    // it as required, appears for a new user only.
    password_ = lineEdit("userPassword", QString());
    password_->setEchoMode(QLineEdit::Password);
    password_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    ui::addRevealIcon(password_)->setObjectName(QStringLiteral("userShowPassword"));
    column->addWidget(hinted(i18n::tr("team.password") + (area_->isEdit() ? QString() : QStringLiteral(" *")), password_,
                             i18n::tr(area_->isEdit() ? "team.passwordHint" : "team.min6")));

    phone_ = lineEdit("userPhone", user ? user->phone.value_or(QString()) : QString());
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    role_ = new QComboBox;
    role_->setObjectName(QStringLiteral("userRole"));
    role_->setPlaceholderText(i18n::tr("team.selectRole"));
    // The owner's role cannot be changed here, so the box is shown but locked.
    role_->setEnabled(!area_->isOwner());
    // activated reports the user's picks only. showRoles() empties and refills this box, and those
    // changes must not overwrite the role held by the area.
    connect(role_, &QComboBox::activated, this, [this] {
        area_->setRoleId(role_->currentData().isValid() ? std::optional<qint64>(role_->currentData().toLongLong())
                                                        : std::nullopt);
    });
    column->addWidget(form::sideBySide({ui::labeled(i18n::tr("contacts.phone"), phone_),
                                        ui::labeled(i18n::tr("team.role") + QStringLiteral(" *"), role_)}));

    pbx_ = lineEdit("userPbx", user ? user->pbxExtension.value_or(QString()) : QString());
    pbx_->setPlaceholderText(i18n::tr("team.pbxPlaceholder"));
    column->addWidget(hinted(i18n::tr("team.pbx"), pbx_, i18n::tr("team.pbxHint")));

    active_ = new SwitchToggle(i18n::tr("team.active"));
    active_->setObjectName(QStringLiteral("userActive"));
    // A new user starts as active; an existing one shows the stored state.
    active_->setChecked(user ? user->isActive : true);
    column->addWidget(active_);
    // When the switch is not offered, visible_ stays null and input() passes the initial value on,
    // so saving does not alter a setting the user never saw.
    if (area_->showAuthorVisible()) {
        visible_ = new SwitchToggle(i18n::tr("team.visibleToTeam"));
        visible_->setObjectName(QStringLiteral("userVisible"));
        visible_->setChecked(area_->initialAuthorVisible());
        column->addWidget(visible_);
        column->addWidget(fieldHint(i18n::tr("team.visibleToTeamHint")));
    }
    error_ = team_screen::errorBox(QStringLiteral("userError"));
    column->addWidget(error_);

    // The changed signal drives two independent refreshes. The preview is not among them, so news
    // from the area does not build the picture again.
    connect(area_, &UserFormArea::changed, this, &UserFormSheet::showRoles);
    connect(area_, &UserFormArea::changed, this, &UserFormSheet::showEmailFixed);
    // The first fill is done by hand, since no signal has arrived yet. showPreview() needs the
    // name fields, the slot and remove_, all created above.
    showRoles();
    showEmailFixed();
    showPreview();
    setFrame(i18n::tr(area_->isEdit() ? "team.editTitle" : "team.new"), body, firstName_,
             cancelSaveFooter(QStringLiteral("user"), QString(), i18n::tr("team.saveUser")));
    // Last, because a change it causes runs slots that touch the role box, the email field and its
    // hint.
    area_->start();
}

// Runs on each change, as a save can create the user and then fail on a later step, after which
// the address is settled although the form is still open.
void UserFormSheet::showEmailFixed()
{
    const bool fixed = area_->emailFixed();
    email_->setEnabled(!fixed);
    // Only a user this form created says why: an edited one never could change it here.
    emailFixed_->setVisible(fixed && !area_->isEdit());
}

// Can run before the roles have loaded and again afterwards. The choice is read back from the area
// each time, so it survives the box being emptied.
void UserFormSheet::showRoles()
{
    role_->clear();
    for (const RoleChoice &role : area_->roles())
        role_->addItem(role.name, role.id);
    const std::optional<qint64> chosen = area_->roleId();
    // With roles 3 and 5, the chosen 5 gives index 1. No choice, or an id not in the list, gives
    // -1, which selects nothing and lets the placeholder show.
    role_->setCurrentIndex(chosen ? role_->findData(*chosen) : -1);
}

// Picks the preview by priority: a file just chosen, then the stored picture's address, then the
// initials. The previous widget is replaced as a whole, so this is called when the picture changes
// and not while a name is typed.
void UserFormSheet::showPreview()
{
    if (preview_)
        preview_->deleteLater();
    auto *initials = new InitialsAvatar(QString(), kPreview, T::accent);
    initials->setObjectName(QStringLiteral("userPreviewInitials"));
    // Remembered so that showInitials() can update the letters in place, also while they serve as
    // the fallback of a network picture.
    initials_ = initials;
    showInitials();
    if (avatarPath_) {
        auto *local = new LocalPicture(*avatarPath_, QSize(kPreview, kPreview));
        local->setObjectName(QStringLiteral("userPreviewLocal"));
        local->setAccessibleName(i18n::tr("team.avatar"));
        // A local picture is given no fallback, and the initials have no parent yet that would
        // free them. showInitials() tests initials_ before using it, so that pointer has to read
        // null after this.
        delete initials;
        preview_ = local;
    } else if (const QUrl address = team::avatarAddress(avatarUrl_); !address.isEmpty()) {
        NetworkImageOptions options;
        options.circle = true;
        options.description = i18n::tr("team.avatar");
        auto *picture = new NetworkImage(address, QSize(kPreview, kPreview), options);
        picture->setObjectName(QStringLiteral("userPreviewPicture"));
        // The initials stand in for the picture, so in this branch they are passed to it instead
        // of being placed in the slot.
        picture->setFallback(initials);
        preview_ = picture;
    } else {
        preview_ = initials;
    }
    previewSlot_->addWidget(preview_);
    // Offered while there is something to remove: a chosen file or a non-empty address. After
    // removeAvatar() both are gone and the button hides.
    remove_->setVisible(avatarPath_ || (avatarUrl_ && !avatarUrl_->isEmpty()));
}

void UserFormSheet::showInitials()
{
    if (initials_)
        initials_->setInitials(models::initialsOf(firstName_->text(), lastName_->text(), QStringLiteral("??")));
}

QCoro::Task<> UserFormSheet::pickAvatar()
{
    // The form can be closed while the file dialog is open, so the pointer is checked before
    // anything is stored. An empty path means no file was chosen, and the present picture stays.
    QPointer self(this);
    const QString path = co_await file_dialogs::askOpenPath(this, i18n::tr("team.avatar"),
                                                            QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp)"));
    if (self && !path.isEmpty())
        pickAvatarAt(path);
}

void UserFormSheet::pickAvatarAt(const QString &path)
{
    avatarPath_ = path;
    // Choosing a file takes back an earlier removal. Without this, input() would carry both a new
    // path and the wish to remove.
    avatarRemoved_ = false;
    showPreview();
}

// Drops the chosen file as well as the stored address. The flag is needed because an empty path
// alone would look the same as a picture left untouched.
void UserFormSheet::removeAvatar()
{
    avatarPath_.reset();
    avatarUrl_.reset();
    avatarRemoved_ = true;
    showPreview();
}

// Takes a fresh snapshot of the form on each call; the checks and the save each make their own.
// Texts are passed on as typed, without trimming.
UserInput UserFormSheet::input() const
{
    UserInput in;
    in.email = email_->text();
    in.password = password_->text();
    in.firstName = firstName_->text();
    in.lastName = lastName_->text();
    in.phone = phone_->text();
    in.pbxExtension = pbx_->text();
    // Read from the area and not from the box, which may show nothing while the roles are still
    // missing.
    in.roleId = area_->roleId();
    in.isActive = active_->isChecked();
    // The pair tells three cases apart: no path and false leaves the picture alone, a path and
    // false replaces it, no path and true removes it.
    in.avatarPath = avatarPath_;
    in.avatarRemoved = avatarRemoved_;
    in.authorVisible = visible_ ? visible_->isChecked() : area_->initialAuthorVisible();
    return in;
}

bool UserFormSheet::readyToSave()
{
    const bool edit = area_->isEdit();
    form::FieldChecks checks;
    // The rules themselves live in UserFormArea and get the edit flag, so they can differ between
    // a new user and an existing one. Each check builds its input when it runs.
    checks.add(email_, [this, edit] { return UserFormArea::emailFault(input(), edit); });
    checks.add(password_, [this, edit] { return UserFormArea::passwordFault(input(), edit); });
    // The refusal of the last attempt is hidden before the fields are checked again, whatever the
    // result.
    error_->hide();
    return checks.run();
}

// Uses the box at the foot of the form, since a refusal arrives as one text and is not tied to a
// field.
void UserFormSheet::refused(const QString &text)
{
    error_->setText(text);
    error_->show();
}

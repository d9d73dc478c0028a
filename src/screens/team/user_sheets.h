#pragma once
// The user view sheet (read-only, with an edit button for those who may
// edit the user) and the user form, which creates or edits a user with their
// picture. The form is lent its UserFormArea by the users tab, which reads
// afterwards whether a user was created on the way.

#include "areas/team/user_form_area.h"
#include "models/team.h"
#include "widgets/form/form_frame.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class InitialsAvatar;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SwitchToggle;

class UserViewSheet final : public QWidget
{
    Q_OBJECT
public:
    UserViewSheet(const TeamUser &user, bool mayEdit, QWidget *parent = nullptr);
};

class UserFormSheet final : public FormFrame
{
    Q_OBJECT
public:
    UserFormSheet(QPointer<UserFormArea> area, QWidget *parent = nullptr);

    // Picks the picture at `path` as if chosen in the file dialog.
    void pickAvatarAt(const QString &path);

protected:
    bool readyToSave() override;
    void refused(const QString &text) override;

private:
    UserInput input() const;
    QCoro::Task<> pickAvatar();
    void removeAvatar();
    void showPreview();
    void showInitials();
    void showRoles();
    void showEmailFixed();

    QPointer<UserFormArea> area_;
    std::optional<QString> avatarUrl_;
    std::optional<QString> avatarPath_;
    bool avatarRemoved_ = false;
    QVBoxLayout *previewSlot_ = nullptr;
    QWidget *preview_ = nullptr;
    QPointer<InitialsAvatar> initials_;   // in the preview, when it shows initials
    QPushButton *remove_ = nullptr;
    QLineEdit *firstName_ = nullptr;
    QLineEdit *lastName_ = nullptr;
    QLineEdit *email_ = nullptr;
    QLabel *emailFixed_ = nullptr;   // why the e-mail of a created user cannot change
    QLineEdit *password_ = nullptr;
    QLineEdit *phone_ = nullptr;
    QLineEdit *pbx_ = nullptr;
    QComboBox *role_ = nullptr;
    SwitchToggle *active_ = nullptr;
    SwitchToggle *visible_ = nullptr;
    QLabel *error_ = nullptr;
};

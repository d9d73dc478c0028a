#pragma once
// The user team form: name, parent team, manager, description, members
// (searchable, the manager never among them) and, when editing, the active
// flag. Lent its TeamFormArea by the teams tab.

#include "areas/team/team_form_area.h"
#include "widgets/form/form_frame.h"

#include <QList>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class SwitchToggle;

class UserTeamFormSheet final : public FormFrame
{
    Q_OBJECT
public:
    UserTeamFormSheet(QPointer<TeamFormArea> area, QWidget *parent = nullptr);


protected:
    bool readyToSave() override;
    void refused(const QString &text) override;

private:
    void present();
    void showMembers();

    QPointer<TeamFormArea> area_;
    QLineEdit *name_ = nullptr;
    QLineEdit *description_ = nullptr;
    QLineEdit *search_ = nullptr;
    QComboBox *parent_ = nullptr;
    QComboBox *manager_ = nullptr;
    QLabel *count_ = nullptr;
    QVBoxLayout *membersSlot_ = nullptr;
    QWidget *members_ = nullptr;
    QList<qint64> shownIds_;   // the candidates the member list shows
    bool shownLoading_ = false;
    SwitchToggle *active_ = nullptr;
    QLabel *error_ = nullptr;
};

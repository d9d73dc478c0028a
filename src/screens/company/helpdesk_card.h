#pragma once
// The help desk of calls: the custom form it uses, what the call pop-up
// offers, the task made for a call and the callback of a missed call. The
// forms and the users that can be assigned are loaded when the card is made
// (forms first); each change is saved at once as the whole object of its
// setting, members the card does not know included.

#include "models/task_settings.h"
#include "screens/company/settings_card.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class CompanySettingsArea;
class QComboBox;
class QLineEdit;
class QVBoxLayout;
class SwitchListRow;

// The users that can be picked, as chips; "—" while there are none. Ids of
// users not shown stay in the list.
class UserChips final : public QWidget
{
    Q_OBJECT
public:
    UserChips(const QString &objectName, bool canManage, QWidget *parent = nullptr);

    void show(const QList<task_settings::Person> &users, const QList<qint64> &ids);

Q_SIGNALS:
    // A chip was turned: the ids with that user appended or taken out.
    void idsChanged(const QList<qint64> &ids);

private:
    QStringList selectedOf(const QList<qint64> &ids) const;

    bool canManage_;
    QVBoxLayout *slot_;
    QPointer<QWidget> chips_;
    QList<task_settings::Person> users_;
    QList<qint64> ids_;
};

class HelpdeskCard final : public SettingsCard
{
    Q_OBJECT
public:
    HelpdeskCard(CompanySettingsArea *area, bool canManage, QWidget *parent = nullptr);

    const helpdesk::Settings &state() const { return state_; }

private:
    QCoro::Task<> load();
    void present();
    void presentForms();
    void savePopup();
    void saveAuto();
    void saveMissed();
    void reread();
    SwitchListRow *switchRow(const QString &name, const QString &title, const QString &description,
                             std::function<void(bool)> changed);

    SettingsBinding *settings_;
    helpdesk::Settings state_;
    QList<helpdesk::Form> forms_;
    QList<task_settings::Person> users_;
    QComboBox *form_;
    SwitchListRow *popupTask_;
    SwitchListRow *popupForm_;
    SwitchListRow *autoTask_;
    QComboBox *mode_;
    QComboBox *priority_;
    UserChips *autoUsers_;
    SwitchListRow *missed_;
    QLineEdit *minutes_;
    UserChips *missedUsers_;
};

#pragma once
// The approval of tasks: the switch that turns approvals on (saved at once)
// and the default chain of approvers, built, reordered and then stored with
// the card's Save button. The users offered are loaded when the card is made.

#include "models/task_settings.h"
#include "screens/company/settings_card.h"

#include <QCoroTask>
#include <QList>

class CompanySettingsArea;
class QComboBox;
class QPushButton;
class QVBoxLayout;
class SwitchListRow;

class TasksApprovalCard final : public SettingsCard
{
    Q_OBJECT
public:
    TasksApprovalCard(CompanySettingsArea *area, bool canManage, QWidget *parent = nullptr);

    const QList<qint64> &chain() const { return chain_; }

private:
    QCoro::Task<> load();
    QCoro::Task<> save();
    void move(int index, int delta);
    void presentChain();
    void presentPicker();
    QWidget *chainRow(int index);

    SettingsBinding *settings_;
    QList<qint64> chain_;
    QList<task_settings::Person> users_;
    SwitchListRow *enabled_;
    QVBoxLayout *chainColumn_;
    QComboBox *pick_;
    QPushButton *add_;
    QPushButton *save_;
};

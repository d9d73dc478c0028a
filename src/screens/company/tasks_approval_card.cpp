/*
 * Builds a settings card that edits two things in different ways: a switch that is saved as soon
 * as it is turned, and an ordered list of approver ids that stays local until the Save button
 * sends it whole. Adding, removing, moving and the arrival of the users all end in presentChain,
 * which rebuilds the rows from chain_ and then the picker from the users left over. Rows carry the
 * index they were built with, so a change of chain_ has to be followed by that rebuild. Both
 * coroutines check a QPointer to the card after waiting, as the card may be gone by then.
 */
#include "screens/company/tasks_approval_card.h"

#include "areas/company/setting_card_loads.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char *const kApprovalsKey = "tasks_approvals_enabled";
const char *const kChainKey = "tasks_default_approvers";

// The rule is tied to the object name, because a bare QFrame rule would also reach the labels
// inside and draw a border round each of them.
QFrame *borderedBox(const QString &objectName)
{
    auto *box = new QFrame;
    box->setObjectName(objectName);
    box->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 8px; }")
                           .arg(objectName, theme::css(T::border)));
    return box;
}

// The radius of 11 is half the fixed side of 22, which turns the square label into a disc.
QLabel *positionBadge(int position)
{
    QLabel *badge = plainLabel(QString::number(position), 11, QFont::Bold);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(22, 22);
    badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 11px;").arg(theme::css(T::accent)));
    return badge;
}

} // namespace

// The binding has to be made before chain_ and enabled_, since both read their first values
// through it; the header declares the members in that order. Only the approvals key is handed over
// for rereading, so a refused save of the chain leaves the edited list on screen. The reread
// lambda uses enabled_ when it is called, not when it is made.
TasksApprovalCard::TasksApprovalCard(CompanySettingsArea *area, bool canManage, QWidget *parent)
    : SettingsCard(QStringLiteral("csetTaCard"), QStringLiteral("fact_check"), i18n::tr("cset.tasks_card"),
                   i18n::tr("cset.tasks_card_description"), parent),
      settings_(new SettingsBinding(area, canManage, this, {QString::fromLatin1(kApprovalsKey)}, [this] {
          enabled_->setValue(task_approval::enabledOf(settings_->at(kApprovalsKey)));
      })),
      chain_(task_approval::chainOf(settings_->at(kChainKey))),
      enabled_(new SwitchListRow(QStringLiteral("csetTaEnabled"), i18n::tr("cset.tasks_approvals_enable"),
                                 i18n::tr("cset.tasks_approvals_enable_description"),
                                 task_approval::enabledOf(settings_->at(kApprovalsKey)),
                                 canManage)),
      chainColumn_(new QVBoxLayout), pick_(new QComboBox),
      add_(ui::labelButton(QStringLiteral("csetTaAdd"), i18n::tr("cset.tasks_chain_add"), QStringLiteral("add"),
                           ui::ButtonFill::outlined)),
      save_(ui::labelButton(QStringLiteral("csetTaSave"), i18n::tr("common.save"), QStringLiteral("save"),
                            ui::ButtonFill::filled))
{
    body()->addWidget(enabled_);
    // Nobody awaits this save; when it is refused, the reread lambda above sets the switch to the
    // map's value again.
    connect(enabled_, &SwitchListRow::toggled, this,
            [this](bool on) { settings_->startSave(QString::fromLatin1(kApprovalsKey), on); });

    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::border)));
    body()->addWidget(line);
    body()->addWidget(plainLabel(i18n::tr("cset.tasks_default_chain"), 13, QFont::DemiBold));
    QLabel *hint = mutedLabel(i18n::tr("cset.tasks_default_chain_description"), 11.5);
    hint->setWordWrap(true);
    body()->addWidget(hint);
    chainColumn_->setContentsMargins(0, 0, 0, 0);
    chainColumn_->setSpacing(6);
    body()->addLayout(chainColumn_);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    pick_->setObjectName(QStringLiteral("csetTaPick"));
    pick_->setPlaceholderText(i18n::tr("cset.tasks_chain_pick"));
    pick_->setAccessibleName(i18n::tr("cset.tasks_chain_pick"));
    pick_->setEnabled(canManage);
    actions->addWidget(pick_, 1);
    actions->addWidget(add_);
    actions->addWidget(save_);
    body()->addLayout(actions);
    // QComboBox emits activated for a user's choice only, so presentPicker has to set the Add
    // button itself after it changes the index in code.
    connect(pick_, &QComboBox::activated, this, [this] { add_->setEnabled(settings_->canManage()); });
    connect(add_, &QPushButton::clicked, this, [this] {
        if (pick_->currentIndex() < 0)
            return;
        const qint64 id = pick_->currentData().toLongLong();
        // Keeps each id in the chain at most once, even if the picker still offered it.
        if (!chain_.contains(id))
            chain_.append(id);
        // Dropping the pick first lets presentPicker start with nothing to look for.
        pick_->setCurrentIndex(-1);
        presentChain();
    });
    connect(save_, &QPushButton::clicked, this, [this] { utils::detached(save(), "approval chain"); });
    save_->setEnabled(canManage);
    // Draws the stored chain before the users are known; load draws it again once it can resolve
    // names and fill the picker.
    presentChain();
    utils::detached(load(), "approvers");
}

QCoro::Task<> TasksApprovalCard::load()
{
    QPointer self(this);
    const Fetched<QList<task_settings::Person>> users = co_await setting_card_loads::approvers();
    if (!self)
        co_return;
    // Row names and the picker's entries both come from users_, so the whole chain is presented
    // again.
    users_ = users.value;
    presentChain();
}

// A delta of -1 moves the step one place up and 1 one place down.
void TasksApprovalCard::move(int index, int delta)
{
    chain_ = task_approval::moved(chain_, index, delta);
    presentChain();
}

void TasksApprovalCard::presentChain()
{
    // Rows are made anew instead of being shifted, because their badges, object names and click
    // handlers all contain the index.
    ui::clearLayout(chainColumn_);
    if (chain_.isEmpty()) {
        QFrame *empty = borderedBox(QStringLiteral("csetTaEmpty"));
        auto *line = new QHBoxLayout(empty);
        line->setContentsMargins(12, 10, 12, 10);
        line->addWidget(mutedLabel(i18n::tr("cset.tasks_default_chain_empty"), 12.5));
        chainColumn_->addWidget(empty);
    }
    for (int i = 0; i < chain_.size(); ++i)
        chainColumn_->addWidget(chainRow(i));
    presentPicker();
}

// The index must lie within chain_. Positions are shown from one, so index 0 gets the badge 1.
QWidget *TasksApprovalCard::chainRow(int index)
{
    const qint64 id = chain_.at(index);
    const QString name = task_approval::nameOf(users_, id);
    QFrame *row = borderedBox(QStringLiteral("csetTaStep%1").arg(index));
    auto *line = ui::paddedRow(row, {10, 6, 6, 6}, 10);
    line->addWidget(positionBadge(index + 1));
    QLabel *label = plainLabel(name, 13);
    label->setObjectName(QStringLiteral("csetTaName%1").arg(index));
    line->addWidget(label, 1);
    if (settings_->canManage()) {
        QToolButton *up = ui::iconButton(QStringLiteral("csetTaUp%1").arg(index), QStringLiteral("arrow_upward"),
                                         i18n::tr("cset.move_up"), ui::IconTone::muted, 18);
        QToolButton *down = ui::iconButton(QStringLiteral("csetTaDown%1").arg(index), QStringLiteral("arrow_downward"),
                                           i18n::tr("cset.move_down"), ui::IconTone::muted, 18);
        QToolButton *remove = ui::iconButton(QStringLiteral("csetTaRemove%1").arg(index), QStringLiteral("close"),
                                             i18n::tr("team.remove"), palette::red, 18);
        for (QToolButton *button : {up, down, remove}) {
            ui::nameForRow(button, name);
            line->addWidget(button);
        }
        // The ends have nowhere to go: in a chain of three, index 0 has no way up and index 2 no
        // way down (2 < 2 is false). A single step has both arrows disabled.
        up->setEnabled(index > 0);
        down->setEnabled(index < chain_.size() - 1);
        connect(up, &QToolButton::clicked, this, [this, index] { move(index, -1); });
        connect(down, &QToolButton::clicked, this, [this, index] { move(index, 1); });
        connect(remove, &QToolButton::clicked, this, [this, index] {
            // The captured index still fits, because the rows are rebuilt after every change of
            // the chain.
            chain_.removeAt(index);
            presentChain();
        });
    }
    return row;
}

void TasksApprovalCard::presentPicker()
{
    // Keeps the refill silent, as clearing, filling and choosing would otherwise report changes of
    // index that no user made.
    const QSignalBlocker quiet(pick_);
    // The user picked stays picked while still offered.
    const QVariant picked = pick_->currentData();
    pick_->clear();
    for (const task_settings::Person &user : users_) {
        if (!chain_.contains(user.id))
            pick_->addItem(user.name, user.id);
    }
    // With no earlier pick the index is -1, which shows the placeholder. findData also gives -1
    // when the picked user has since joined the chain.
    pick_->setCurrentIndex(picked.isValid() ? pick_->findData(picked) : -1);
    add_->setEnabled(settings_->canManage() && pick_->currentIndex() >= 0);
}

QCoro::Task<> TasksApprovalCard::save()
{
    QPointer self(this);
    // Stays disabled during the wait, so a second click cannot send the chain twice.
    save_->setEnabled(false);
    // The chain is copied before the wait, so steps moved meanwhile do not alter what this save
    // sends.
    const Json chain = Json(chain_);
    const bool stored = co_await settings_->save(QString::fromLatin1(kChainKey), chain);
    if (!self)
        co_return;
    save_->setEnabled(settings_->canManage());
    // A refusal has shown its own message.
    if (stored)
        SnackBar::enqueue(this, i18n::tr("cset.saved"));
}

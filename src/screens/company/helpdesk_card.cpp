/*
 * Keeps the help-desk settings in state_ and draws the controls from it. A user's change is first
 * written into state_; then the save method of that part redraws the card and sends the whole
 * object through settings_, while the form's id is sent directly. The forms and users arrive later
 * through load(), so the card is first drawn without them and again as each list comes. reread()
 * goes the other way and replaces state_ with what the settings map holds. Typed minutes stay in
 * their field until saveMissed() accepts them.
 */
#include "screens/company/helpdesk_card.h"

#include "areas/company/setting_card_loads.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/chips.h"
#include "ui/plain_label.h"
#include "utils/detached.h"
#include "widgets/form/field_problems.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QFrame *helpdeskDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::border)));
    return line;
}

// Selects the item of `value`, or the first one when none has it.
void showValue(QComboBox *box, const QVariant &value)
{
    // A selection made from code should not be reported as a change of the box. findData gives -1
    // for an unknown value, which qMax raises to index 0.
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(qMax(0, box->findData(value)));
}

} // namespace

UserChips::UserChips(const QString &objectName, bool canManage, QWidget *parent)
    : QWidget(parent), canManage_(canManage), slot_(new QVBoxLayout(this))
{
    setObjectName(objectName);
    slot_->setContentsMargins(0, 0, 0, 0);
}

// Turns ids into chip values, in the order of the users. Ids without a user are left out: with
// users 3 and 5, the ids 9 and 3 give just "3".
QStringList UserChips::selectedOf(const QList<qint64> &ids) const
{
    QStringList selected;
    for (const task_settings::Person &user : users_) {
        if (ids.contains(user.id))
            selected.append(QString::number(user.id));
    }
    return selected;
}

// Takes over the ids on each call but rebuilds the chips only when the users differ. Otherwise
// just the selection changes, so a clicked chip survives the redraw that its own click causes.
void UserChips::show(const QList<task_settings::Person> &users, const QList<qint64> &ids)
{
    ids_ = ids;
    // The test of chips_ matters on the first call: an empty list equals the still empty users_,
    // yet the dash has to be made. The cast fails for the dash label, which has no selection to
    // set.
    if (chips_ && users == users_) {
        if (auto *group = qobject_cast<ChipGroup *>(chips_.data()))
            group->setSelected(selectedOf(ids));
        return;
    }
    users_ = users;
    // deleteLater waits for the event loop, so the old widget is hidden at once and does not show
    // beside its replacement.
    if (chips_) {
        chips_->hide();
        chips_->deleteLater();
    }
    if (users.isEmpty()) {
        chips_ = mutedLabel(i18n::kDash, 12.5);
        chips_->setObjectName(objectName() + QStringLiteral("None"));
        slot_->addWidget(chips_);
        return;
    }
    QList<ChipOption> options;
    for (const task_settings::Person &user : users)
        options.append({QString::number(user.id), user.name});
    auto *group = new ChipGroup(options, ChipGroup::Mode::filter);
    group->setObjectName(objectName() + QStringLiteral("Group"));
    group->setSelected(selectedOf(ids));
    for (const task_settings::Person &user : users) {
        Chip *chip = group->chip(QString::number(user.id));
        chip->setEnabled(canManage_);
        const qint64 id = user.id;
        // Works on the full ids_ as it is at the click, not on the shown selection, so an id
        // without a chip is still in the list that is emitted.
        connect(chip, &QAbstractButton::clicked, this, [this, id](bool on) {
            ids_ = task_settings::toggledId(ids_, id, on);
            Q_EMIT idsChanged(ids_);
        });
    }
    chips_ = group;
    slot_->addWidget(chips_);
}

// settings_ is declared before state_ in the class and so is initialised first; state_ reads the
// map through it, so that order has to stay.
HelpdeskCard::HelpdeskCard(CompanySettingsArea *area, bool canManage, QWidget *parent)
    : SettingsCard(QStringLiteral("csetHdCard"), QStringLiteral("support_agent"), i18n::tr("cset.hd_card"),
                   i18n::tr("cset.hd_card_description"), parent),
      settings_(new SettingsBinding(area, canManage, this,
                                    {QStringLiteral("helpdesk_form_id"), QStringLiteral("helpdesk_popup"),
                                     QStringLiteral("helpdesk_auto_task"), QStringLiteral("helpdesk_missed_callback")},
                                    [this] { reread(); })),
      state_(helpdesk::Settings::fromMap(settings_->map())),
      form_(new QComboBox), mode_(new QComboBox), priority_(new QComboBox),
      autoUsers_(new UserChips(QStringLiteral("csetHdAutoUsers"), canManage)),
      minutes_(new QLineEdit), missedUsers_(new UserChips(QStringLiteral("csetHdMissedUsers"), canManage))
{
    QLabel *formLabel = plainLabel(i18n::tr("cset.hd_form"), 13, QFont::DemiBold);
    body()->addWidget(formLabel);
    QLabel *formHint = mutedLabel(i18n::tr("cset.hd_form_description"), 11.5);
    formHint->setWordWrap(true);
    body()->addWidget(formHint);
    form_->setObjectName(QStringLiteral("csetHdForm"));
    form_->setAccessibleName(formLabel->text());
    formLabel->setBuddy(form_);
    form_->setEnabled(canManage);
    body()->addWidget(form_);
    // The dash item carries 0, so picking it stores 0 as the form's id.
    connect(form_, &QComboBox::activated, this, [this](int index) {
        state_.formId = form_->itemData(index).toLongLong();
        settings_->startSave(QStringLiteral("helpdesk_form_id"), state_.formId);
    });

    popupTask_ = switchRow(QStringLiteral("csetHdPopupTask"), i18n::tr("cset.hd_popup_task"), QString(), [this](bool on) {
        state_.popup["task"] = on;
        savePopup();
    });
    popupForm_ = switchRow(QStringLiteral("csetHdPopupForm"), i18n::tr("cset.hd_popup_form"), QString(), [this](bool on) {
        state_.popup["form"] = on;
        savePopup();
    });

    body()->addWidget(helpdeskDivider());
    autoTask_ = switchRow(QStringLiteral("csetHdAuto"), i18n::tr("cset.hd_auto_task"),
                          i18n::tr("cset.hd_auto_task_description"), [this](bool on) {
                              state_.autoTask["enabled"] = on;
                              saveAuto();
                          });
    auto *choices = new QHBoxLayout;
    choices->setSpacing(8);
    mode_->setObjectName(QStringLiteral("csetHdMode"));
    mode_->setAccessibleName(i18n::tr("cset.hd_auto_task"));
    mode_->addItem(i18n::tr("cset.hd_mode_ai"), QStringLiteral("ai"));
    mode_->addItem(i18n::tr("cset.hd_mode_always"), QStringLiteral("always"));
    mode_->setEnabled(canManage);
    choices->addWidget(mode_, 1);
    priority_->setObjectName(QStringLiteral("csetHdPriority"));
    priority_->setAccessibleName(i18n::tr("tasks.priority"));
    for (const QString &priority : helpdesk::priorities())
        priority_->addItem(i18n::tr(QStringLiteral("priority.") + priority), priority);
    priority_->setFixedWidth(150);
    priority_->setEnabled(canManage);
    choices->addWidget(priority_);
    body()->addLayout(choices);
    connect(mode_, &QComboBox::activated, this, [this](int index) {
        state_.autoTask["mode"] = mode_->itemData(index).toString();
        saveAuto();
    });
    connect(priority_, &QComboBox::activated, this, [this](int index) {
        state_.autoTask["priority"] = priority_->itemData(index).toString();
        saveAuto();
    });
    body()->addWidget(mutedLabel(i18n::tr("cset.hd_assignees"), 12, QFont::DemiBold));
    body()->addWidget(autoUsers_);
    connect(autoUsers_, &UserChips::idsChanged, this, [this](const QList<qint64> &ids) {
        state_.autoTask["assignees"] = Json(ids);
        saveAuto();
    });

    body()->addWidget(helpdeskDivider());
    missed_ = switchRow(QStringLiteral("csetHdMissed"), i18n::tr("cset.hd_missed"), i18n::tr("cset.hd_missed_description"),
                        [this](bool on) {
                            state_.missed["enabled"] = on;
                            saveMissed();
                        });
    auto *minutesRow = new QHBoxLayout;
    minutesRow->setSpacing(8);
    minutes_->setObjectName(QStringLiteral("csetHdMinutes"));
    minutes_->setFixedWidth(110);
    minutes_->setInputMethodHints(Qt::ImhDigitsOnly);
    minutes_->setEnabled(canManage);
    QLabel *minutesUnit = mutedLabel(i18n::tr("cset.hd_minutes"), 12.5);
    minutes_->setAccessibleName(minutesUnit->text());
    minutesUnit->setBuddy(minutes_);
    minutesRow->addWidget(minutes_);
    minutesRow->addWidget(minutesUnit, 1);
    body()->addLayout(minutesRow);
    QLabel *problem = ui::errorLine(QStringLiteral("csetHdMinutesProblem"));
    form::setProblemLine(minutes_, problem);
    body()->addWidget(problem);
    // Enter or leaving the field saves, not each typed digit. The switch and the chips of this
    // part end in the same method, so a change there checks the minutes too.
    connect(minutes_, &QLineEdit::editingFinished, this, &HelpdeskCard::saveMissed);
    body()->addWidget(missedUsers_);
    connect(missedUsers_, &UserChips::idsChanged, this, [this](const QList<qint64> &ids) {
        state_.missed["assignees"] = Json(ids);
        saveMissed();
    });

    // The minutes are set here and in reread() but not in present(): saveMissed() calls present()
    // before it reads the field, and writing the old number there would wipe out what was typed.
    minutes_->setText(QString::number(state_.shownMinutes()));
    presentForms();
    present();
    utils::detached(load(), "help-desk lists");
}

SwitchListRow *HelpdeskCard::switchRow(const QString &name, const QString &title, const QString &description,
                                       std::function<void(bool)> changed)
{
    auto *row = new SwitchListRow(name, title, description, false, settings_->canManage());
    connect(row, &SwitchListRow::toggled, this, std::move(changed));
    body()->addWidget(row);
    return row;
}

// The card may be gone after either co_await, so the QPointer is tested before a member is touched
// again. The forms are shown as soon as they come, without waiting for the users.
QCoro::Task<> HelpdeskCard::load()
{
    QPointer self(this);
    const Fetched<QList<helpdesk::Form>> forms = co_await setting_card_loads::helpdeskForms();
    if (!self)
        co_return;
    forms_ = forms.value;
    presentForms();
    const Fetched<QList<task_settings::Person>> users = co_await setting_card_loads::callAssignees();
    if (!self)
        co_return;
    users_ = users.value;
    present();
}

// Rebuilds the list and selects the saved id anew. Before the forms have come, an id such as 7
// finds no item and the dash shows, but state_.formId stays 7, so the next call selects it once
// its form is listed.
void HelpdeskCard::presentForms()
{
    const QSignalBlocker quiet(form_);
    form_->clear();
    form_->addItem(i18n::kDash, qint64(0));
    for (const helpdesk::Form &form : forms_)
        form_->addItem(form.name, form.id);
    showValue(form_, state_.formId);
}

void HelpdeskCard::present()
{
    popupTask_->setValue(state_.popupOffers("task"));
    popupForm_->setValue(state_.popupOffers("form"));
    autoTask_->setValue(state_.autoEnabled());
    showValue(mode_, state_.autoMode());
    showValue(priority_, state_.autoPriority());
    autoUsers_->show(users_, state_.autoAssignees());
    missed_->setValue(state_.missedEnabled());
    missedUsers_->show(users_, state_.missedAssignees());
}

void HelpdeskCard::savePopup()
{
    present();
    settings_->startSave(QStringLiteral("helpdesk_popup"), state_.popup);
}

void HelpdeskCard::saveAuto()
{
    present();
    settings_->startSave(QStringLiteral("helpdesk_auto_task"), state_.autoTask);
}

// The change that led here is already in state_.missed. If the minutes are refused it stays there
// and is shown, but is not sent until a later call finds a valid number: a switch turned on beside
// the text "abc" waits for that, unless reread() replaces the state first.
void HelpdeskCard::saveMissed()
{
    present();
    if (!settings_->canManage())
        return;
    // A callback needs a whole number of minutes: anything else is refused at the field.
    const std::optional<qint64> minutes = helpdesk::minutesFrom(minutes_->text());
    if (!minutes) {
        form::showProblem(minutes_, i18n::tr("validate.number"));
        return;
    }
    form::clearProblem(minutes_);
    state_.missed["minutes"] = *minutes;
    settings_->startSave(QStringLiteral("helpdesk_missed_callback"), state_.missed);
}

// Drops minutes that were typed but not accepted, together with their problem line. presentForms()
// is needed beside present(), which does not touch the form box.
void HelpdeskCard::reread()
{
    state_ = helpdesk::Settings::fromMap(settings_->map());
    minutes_->setText(QString::number(state_.shownMinutes()));
    form::clearProblem(minutes_);
    presentForms();
    present();
}

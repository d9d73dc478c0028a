/*
 * Builds a modal sheet that works on a TaskDraft of its own and saves it through a TaskArea.
 * task_form::open() shows the sheet and turns its result into a bool. Boxes, date fields and
 * channel chips write into the draft as soon as the user changes them, while title and description
 * are copied only when a save is checked. submit() hands over to FormSave, which holds the check
 * and the save function; its saved signal closes the sheet with true, and its failed signal shows
 * the text and leaves the sheet open.
 */
#include "screens/tasks/task_form.h"

#include "areas/tasks/tasks_area.h"
#include "i18n/i18n.h"
#include "state/app_state.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/snack_bar.h"
#include "ui/responsive.h"
#include "widgets/form/date_time_field.h"
#include "widgets/form/field_problems.h"
#include "widgets/form/form_frame.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// These bounds apply to the due date and the reminder alike.
const QDate kFirstDay(2020, 1, 1);
const QDate kLastDay(2035, 1, 1);

// The lists hold stored values, not labels. optionBox() joins each one to a key prefix to find its
// text, as in "priority." and "high" giving "priority.high", so a new value also needs a
// translation under that key.
const QStringList kPriorities = {QStringLiteral("low"), QStringLiteral("medium"), QStringLiteral("high"),
                                 QStringLiteral("urgent")};
const QStringList kStatuses = {QStringLiteral("pending"), QStringLiteral("in_progress"), QStringLiteral("completed"),
                               QStringLiteral("cancelled")};
const QStringList kRelated = {QStringLiteral("none"), QStringLiteral("contact"), QStringLiteral("lead"),
                              QStringLiteral("deal"), QStringLiteral("marketing_post")};

QLabel *hintLabel(const QString &text)
{
    QLabel *label = mutedLabel(text, 11.5);
    label->setWordWrap(true);
    return label;
}

// Equal stretch shares the width evenly: a row of 412 pixels, less the spacing of 12, leaves 200
// for each side, as far as the widgets' size limits allow.
QHBoxLayout *pair(QWidget *left, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    return row;
}

} // namespace

namespace task_form {

QCoro::Task<bool> open(QWidget *context, std::optional<TaskItem> task)
{
    // The task is captured by value, so the builder does not depend on the caller's object while
    // the modal is open.
    const responsive::ContentBuilder build = [task](QWidget *parent) -> QWidget * {
        return new TaskFormSheet(task, parent);
    };
    const responsive::AppModalOptions options;
    const std::optional<bool> saved = co_await responsive::showAppModal<bool>(context, build, options);
    // A sheet closed without a result counts as not saved; true comes from the saved handler in
    // the constructor.
    co_return saved.value_or(false);
}

} // namespace task_form

// ---- TaskFormSheet ---------------------------------------------------------------

TaskFormSheet::TaskFormSheet(std::optional<TaskItem> task, QWidget *parent)
    : QWidget(parent), draft_(task_form::TaskDraft::from(task)), area_(new TaskArea(this)),
      saveStep_(new FormSave([this] { return area_->save(draft_); }, draft_.id.has_value(), this))
{
    // The initialiser order matters: draft_ is declared before saveStep_, whose construction
    // already asks whether the draft has an id. The save function reads draft_ when it runs, so it
    // sends the state at that moment and not the one the sheet opened with.
    setObjectName(QStringLiteral("taskForm"));
    auto *column = ui::paddedColumn(this, {22, 20, 22, 18}, 14);
    QLabel *heading = plainLabel(i18n::tr(draft_.id ? "tasks.editTitle" : "tasks.new"), 17, QFont::DemiBold);
    heading->setObjectName(QStringLiteral("taskFormHeading"));
    setRouteTitle(this, heading->text());
    column->addWidget(heading);
    column->addWidget(buildFields());
    column->addWidget(buildChannels());
    column->addWidget(buildButtons());
    // Only a new task starts with the focus in its title. This must follow buildFields(), which
    // creates title_.
    if (!draft_.id)
        form::focusOnFirstShow(this, title_);
    // save_ and cancel_ are null until buildButtons() has run, so the lock cannot be set up
    // earlier.
    form::lockWhileBusy(saveStep_, {save_, cancel_});
    // The check does more than validate: it also copies the title and the description into the
    // draft, so it has to run before the save function reads it.
    saveStep_->setCheck([this] { return readyToSave(); });
    connect(saveStep_, &FormSave::saved, this, [this] { responsive::closeRoute(this, true); });
    connect(saveStep_, &FormSave::failed, this, [this](const QString &text) { SnackBar::enqueue(this, text); });
}

// Each entry shows a translated label and carries the stored value as its item data. The handlers
// read that data, so neither the language nor the order of entries affects what is saved.
QComboBox *TaskFormSheet::optionBox(const char *name, const QString &label, const QStringList &values,
                                    const char *keyPrefix, const QString &current)
{
    auto *box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(label);
    QStringList shown = values;
    // A stored value outside the list ("rejected") is shown and kept until another is chosen.
    if (!shown.contains(current))
        shown.append(current);
    for (const QString &value : std::as_const(shown))
        box->addItem(i18n::tr(QString::fromLatin1(keyPrefix) + value), value);
    // The index is never -1, because a missing value was appended above. For priorities, "high"
    // gives 2; an unlisted value gives 4, the place after the four known ones.
    box->setCurrentIndex(int(shown.indexOf(current)));
    return box;
}

// Creates each input already filled from the draft and connects it afterwards. Title and
// description have no such connection; readyToSave() reads them.
QWidget *TaskFormSheet::buildFields()
{
    auto *fields = new QWidget;
    auto *column = ui::bareColumn(fields, 12);

    const QString titleLabel = i18n::tr("tasks.title") + QStringLiteral(" *");
    title_ = new QLineEdit(draft_.title);
    title_->setObjectName(QStringLiteral("taskTitle"));
    title_->setAccessibleName(titleLabel);
    QLabel *titleError = ui::errorLine(QStringLiteral("taskTitleError"));
    form::setProblemLine(title_, titleError);
    column->addWidget(ui::labeled(titleLabel, title_, titleError));

    description_ = new QPlainTextEdit(draft_.description);
    description_->setObjectName(QStringLiteral("taskDescription"));
    description_->setAccessibleName(i18n::tr("tasks.description"));
    // Tab moves on to the next field instead of typing a tab character, so the keyboard can leave
    // the description.
    description_->setTabChangesFocus(true);
    // Room for four lines of text and 22 pixels more: a line spacing of 17 gives 4 * 17 + 22 = 90.
    description_->setFixedHeight(QFontMetrics(description_->font()).lineSpacing() * 4 + 22);
    column->addWidget(ui::labeled(i18n::tr("tasks.description"), description_));

    QComboBox *priority = optionBox("taskPriority", i18n::tr("tasks.priority"), kPriorities, "priority.", draft_.priority);
    // activated is emitted for a choice by the user and not for setCurrentIndex(), so filling a
    // box cannot change the draft. The same holds for the other boxes of the form.
    connect(priority, &QComboBox::activated, this, [this, priority](int index) {
        draft_.priority = priority->itemData(index).toString();
    });
    QComboBox *status = optionBox("taskStatus", i18n::tr("common.status"), kStatuses, "status.", draft_.status);
    connect(status, &QComboBox::activated, this,
            [this, status](int index) { draft_.status = status->itemData(index).toString(); });
    column->addLayout(pair(ui::labeled(i18n::tr("tasks.priority"), priority), ui::labeled(i18n::tr("common.status"), status)));

    due_ = new DateTimeField(QStringLiteral("taskDueDate"), i18n::tr("tasks.dueDate"), i18n::tr("tasks.dateHint"),
                             draft_.dueDate, kFirstDay, kLastDay);
    connect(due_, &DateTimeField::changed, this, [this] { draft_.dueDate = due_->value(); });
    auto *assignee = new QComboBox;
    assignee->setObjectName(QStringLiteral("taskAssignee"));
    assignee->setAccessibleName(i18n::tr("contacts.assignedTo"));
    // This entry has no item data, which is how the handler below recognises the choice of nobody.
    assignee->addItem(i18n::tr("tasks.selectUser"));
    for (const User &user : AppState::companyUsers())
        assignee->addItem(user.fullName(), user.id);
    // An assignee who is not among the users shows the empty entry but is kept.
    const int shownAssignee = draft_.assignedTo ? assignee->findData(*draft_.assignedTo) : -1;
    // No assignee and an id that findData() does not find both give -1, which qMax turns into
    // entry 0. Setting the index does not emit activated, so the draft keeps the unknown id.
    assignee->setCurrentIndex(qMax(0, shownAssignee));
    connect(assignee, &QComboBox::activated, this, [this, assignee](int index) {
        const QVariant id = assignee->itemData(index);
        // An invalid QVariant means the first entry was chosen and clears the assignee; any other
        // entry holds a user id.
        draft_.assignedTo = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    column->addLayout(pair(ui::labeled(i18n::tr("tasks.dueDate"), due_), ui::labeled(i18n::tr("contacts.assignedTo"), assignee)));

    QComboBox *related = optionBox("taskRelated", i18n::tr("tasks.relatedTo"), kRelated, "tasks.related.",
                                   draft_.relatedType);
    connect(related, &QComboBox::activated, this,
            [this, related](int index) { draft_.relatedType = related->itemData(index).toString(); });
    reminder_ = new DateTimeField(QStringLiteral("taskReminder"), i18n::tr("tasks.reminder"),
                                  i18n::tr("tasks.dateHint"), draft_.reminderAt, kFirstDay, kLastDay);
    connect(reminder_, &DateTimeField::changed, this, [this] { draft_.reminderAt = reminder_->value(); });
    column->addLayout(pair(ui::labeled(i18n::tr("tasks.relatedTo"), related), ui::labeled(i18n::tr("tasks.reminder"), reminder_)));
    return fields;
}

// The handler keeps the pointer, so the flag must stay valid for as long as the chip can be
// toggled. The callers pass fields of draft_, a member of the sheet.
Chip *TaskFormSheet::channelChip(const char *name, const char *labelKey, bool *flag)
{
    auto *chip = new Chip(i18n::tr(labelKey), false);
    chip->setObjectName(QString::fromLatin1(name));
    // Set before the connection is made, so the starting state is not written back.
    chip->setChecked(*flag);
    connect(chip, &Chip::toggled, this, [flag](bool on) { *flag = on; });
    return chip;
}

QWidget *TaskFormSheet::buildChannels()
{
    auto *box = new QWidget;
    auto *column = ui::bareColumn(box, 8);
    column->addWidget(hintLabel(i18n::tr("a2.notifyChannels")));
    auto *chips = new QWidget;
    auto *flow = ui::paddedFlow(chips, {}, 8, 8);
    flow->addWidget(channelChip("taskNotifyBell", "a2.notifyBell", &draft_.notifyBell));
    flow->addWidget(channelChip("taskNotifySms", "a2.notifySms", &draft_.notifySms));
    flow->addWidget(channelChip("taskNotifyEmail", "a2.notifyEmail", &draft_.notifyEmail));
    column->addWidget(chips);
    column->addWidget(hintLabel(i18n::tr("a2.notifyHint")));
    return box;
}

QWidget *TaskFormSheet::buildButtons()
{
    auto *buttons = new QWidget;
    auto *row = ui::paddedRow(buttons, {0, 6, 0, 0}, 10);
    row->addStretch(1);
    cancel_ = new QPushButton(i18n::tr("common.cancel"));
    cancel_->setObjectName(QStringLiteral("taskCancel"));
    cancel_->setProperty("variant", QStringLiteral("outlined"));
    cancel_->setAccessibleName(cancel_->text());
    // In a QDialog, a push button may take the Enter key by default; this keeps Enter from
    // cancelling the form.
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    save_ = new QPushButton(i18n::tr(draft_.id ? "common.saveChanges" : "tasks.create"));
    save_->setObjectName(QStringLiteral("taskSave"));
    save_->setAccessibleName(save_->text());
    save_->setIcon(icons::icon(QStringLiteral("save"), Qt::white));
    setRoutePrimary(save_);
    connect(save_, &QPushButton::clicked, this, &TaskFormSheet::submit);
    row->addWidget(cancel_);
    row->addWidget(save_);
    return buttons;
}

bool TaskFormSheet::isSaving() const { return saveStep_->isBusy(); }

// Brings the draft up to date first and then judges the draft, so the text checked is exactly the
// text that gets saved.
bool TaskFormSheet::readyToSave()
{
    draft_.title = title_->text();
    draft_.description = description_->toPlainText();
    form::FieldChecks checks;
    checks.add(title_, [this]() -> std::optional<QString> {
        // Trimming serves the test only: a title of blanks is refused, while " Call back " passes
        // and stays in the draft with its spaces.
        if (!draft_.title.trimmed().isEmpty())
            return std::nullopt;
        return i18n::tr("tasks.titleRequired");
    });
    return checks.run();
}

// Goes through FormSave instead of calling the area directly, so the check, the locked buttons and
// the handling of the result apply to each save.
void TaskFormSheet::submit()
{
    saveStep_->submit();
}

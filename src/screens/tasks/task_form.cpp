#include "screens/tasks/task_form.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "i18n/strings_auto2.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/chips.h"
#include "ui/date_time_pickers.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "ui/responsive.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QDate kFirstDay(2020, 1, 1);
const QDate kLastDay(2035, 1, 1);

const QStringList kPriorities = {QStringLiteral("low"), QStringLiteral("medium"), QStringLiteral("high"),
                                 QStringLiteral("urgent")};
const QStringList kStatuses = {QStringLiteral("pending"), QStringLiteral("in_progress"), QStringLiteral("completed"),
                               QStringLiteral("cancelled")};
const QStringList kRelated = {QStringLiteral("none"), QStringLiteral("contact"), QStringLiteral("lead"),
                              QStringLiteral("deal"), QStringLiteral("marketing_post")};

// The "a2." texts live in the automations area dictionary.


QLabel *hintLabel(const QString &text)
{
    QLabel *label = mutedLabel(text, 11.5);
    label->setWordWrap(true);
    return label;
}

QHBoxLayout *pair(QWidget *left, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    return row;
}

// A stored flag is off only when it is 0.
bool flagOn(const std::optional<qint64> &flag) { return !flag || *flag != 0; }

QString timeText(const QDateTime &value) { return value.toLocalTime().toString(kTimeFormat); }

} // namespace

namespace task_form {

TaskDraft TaskDraft::from(const std::optional<TaskItem> &task)
{
    TaskDraft draft;
    if (!task)
        return draft;
    draft.id = task->id;
    draft.title = task->title;
    draft.description = task->description.value_or(QString());
    draft.priority = task->priority;
    draft.status = task->status;
    draft.assignedTo = task->assignedTo;
    // Times sent with a zone are edited, and sent back, as the models::localTime wall-clock time.
    draft.dueDate = models::localTime(task->dueDate);
    draft.reminderAt = models::localTime(task->reminderAt);
    draft.relatedType = task->relatedEntityType.value_or(QStringLiteral("none"));
    draft.notifyBell = flagOn(task->notifyBell);
    draft.notifySms = flagOn(task->notifySms);
    draft.notifyEmail = flagOn(task->notifyEmail);
    return draft;
}

Json body(const TaskDraft &draft)
{
    const QString description = draft.description.trimmed();
    Json body = Json::object();
    body["title"] = draft.title.trimmed();
    body["description"] = description.isEmpty() ? Json() : Json(description);
    body["priority"] = draft.priority;
    body["status"] = draft.status;
    body["related_entity_type"] = draft.relatedType == u"none" ? Json() : Json(draft.relatedType);
    body["assigned_to"] = models::orNull(draft.assignedTo);
    if (draft.dueDate)
        body["due_date"] = timeText(*draft.dueDate);
    body["reminder_at"] = draft.reminderAt ? Json(timeText(*draft.reminderAt)) : Json();
    body["notify_bell"] = draft.notifyBell ? 1 : 0;
    body["notify_sms"] = draft.notifySms ? 1 : 0;
    body["notify_email"] = draft.notifyEmail ? 1 : 0;
    return body;
}

QCoro::Task<std::optional<QDateTime>> pickDateTime(QWidget *context, std::optional<QDateTime> current)
{
    QPointer<QWidget> guard(context);
    const QDateTime start = current ? current->toLocalTime() : QDateTime::currentDateTime().addDays(1);
    const std::optional<QDate> day = co_await pickers::showDatePicker(context, start.date(), kFirstDay, kLastDay);
    if (!day || !guard)
        co_return std::nullopt;
    const QTime startTime(start.time().hour(), start.time().minute());
    const std::optional<QTime> time = co_await pickers::showTimePicker(context, startTime);
    const QTime chosen = time ? QTime(time->hour(), time->minute()) : QTime(0, 0);
    co_return QDateTime(*day, chosen);
}

QCoro::Task<bool> open(QWidget *context, std::optional<TaskItem> task)
{
    const responsive::ContentBuilder build = [task](QWidget *parent) -> QWidget * {
        return new TaskFormSheet(task, parent);
    };
    const responsive::AppModalOptions options;
    const std::optional<bool> saved = co_await responsive::showAppModal<bool>(context, build, options);
    co_return saved.value_or(false);
}

} // namespace task_form

// ---- TaskDateField ---------------------------------------------------------------

TaskDateField::TaskDateField(const QString &objectName, const QString &label, std::optional<QDateTime> value,
                             QWidget *parent)
    : QWidget(parent), value_(std::move(value))
{
    setObjectName(objectName);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    box_ = new QPushButton;
    box_->setObjectName(objectName + QStringLiteral("Box"));
    box_->setAccessibleName(label);
    box_->setAutoDefault(false);
    box_->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 9px;"
                                       " padding: 0 10px; min-height: 38px; text-align: left; }"
                                       "QPushButton:focus { border-color: %3; }")
                            .arg(theme::css(T::field), theme::css(T::border), theme::css(T::accent)));
    connect(box_, &QPushButton::clicked, this, [this] { utils::detached(pick(), "task date pick"); });
    row->addWidget(box_, 1);
    clear_ = new QPushButton;
    clear_->setObjectName(objectName + QStringLiteral("Clear"));
    clear_->setIcon(icons::icon(QStringLiteral("close"), &T::muted));
    clear_->setAccessibleName(i18n::tr(QStringLiteral("common.clearDate")) + QStringLiteral(": ") + label);
    clear_->setFlat(true);
    clear_->setAutoDefault(false);
    clear_->setFixedWidth(34);
    connect(clear_, &QPushButton::clicked, this, [this] { setValue(std::nullopt); });
    row->addWidget(clear_);
    present();
}

void TaskDateField::setValue(std::optional<QDateTime> value)
{
    value_ = std::move(value);
    present();
    Q_EMIT changed();
}

void TaskDateField::present()
{
    box_->setText(value_ ? i18n::fmtDateTime(*value_) : i18n::tr(QStringLiteral("tasks.dateHint")));
    box_->setIcon(value_ ? QIcon() : icons::icon(QStringLiteral("calendar_today"), &T::muted));
    box_->setAccessibleDescription(box_->text());
    clear_->setVisible(value_.has_value());
}

QCoro::Task<> TaskDateField::pick()
{
    QPointer self(this);
    const std::optional<QDateTime> picked = co_await task_form::pickDateTime(this, value_);
    if (!self || !picked)
        co_return;
    setValue(picked);
}

// ---- TaskFormSheet ---------------------------------------------------------------

TaskFormSheet::TaskFormSheet(std::optional<TaskItem> task, QWidget *parent)
    : QWidget(parent), draft_(task_form::TaskDraft::from(task))
{
    setObjectName(QStringLiteral("taskForm"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 18);
    column->setSpacing(14);
    QLabel *heading = plainLabel(strings_auto2::trAny(draft_.id ? "tasks.editTitle" : "tasks.new"), 17, QFont::DemiBold);
    heading->setObjectName(QStringLiteral("taskFormHeading"));
    column->addWidget(heading);
    column->addWidget(buildFields());
    column->addWidget(buildChannels());
    column->addWidget(buildButtons());
}

void TaskFormSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (focusedOnce_ || draft_.id)
        return;
    focusedOnce_ = true;
    // After the modal has given its own first focus.
    QTimer::singleShot(0, title_, [edit = title_] { edit->setFocus(Qt::OtherFocusReason); });
}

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
        box->addItem(strings_auto2::trAny(QString::fromLatin1(keyPrefix) + value), value);
    box->setCurrentIndex(int(shown.indexOf(current)));
    return box;
}

QWidget *TaskFormSheet::buildFields()
{
    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    const QString titleLabel = strings_auto2::trAny("tasks.title") + QStringLiteral(" *");
    title_ = new QLineEdit(draft_.title);
    title_->setObjectName(QStringLiteral("taskTitle"));
    title_->setAccessibleName(titleLabel);
    column->addWidget(labeled(titleLabel, title_));

    description_ = new QPlainTextEdit(draft_.description);
    description_->setObjectName(QStringLiteral("taskDescription"));
    description_->setAccessibleName(strings_auto2::trAny("tasks.description"));
    description_->setTabChangesFocus(true);
    description_->setFixedHeight(QFontMetrics(description_->font()).lineSpacing() * 4 + 22);
    column->addWidget(labeled(strings_auto2::trAny("tasks.description"), description_));

    QComboBox *priority = optionBox("taskPriority", strings_auto2::trAny("tasks.priority"), kPriorities, "priority.", draft_.priority);
    connect(priority, &QComboBox::activated, this, [this, priority](int index) {
        draft_.priority = priority->itemData(index).toString();
    });
    QComboBox *status = optionBox("taskStatus", strings_auto2::trAny("common.status"), kStatuses, "status.", draft_.status);
    connect(status, &QComboBox::activated, this,
            [this, status](int index) { draft_.status = status->itemData(index).toString(); });
    column->addLayout(pair(labeled(strings_auto2::trAny("tasks.priority"), priority), labeled(strings_auto2::trAny("common.status"), status)));

    due_ = new TaskDateField(QStringLiteral("taskDueDate"), strings_auto2::trAny("tasks.dueDate"), draft_.dueDate);
    connect(due_, &TaskDateField::changed, this, [this] { draft_.dueDate = due_->value(); });
    auto *assignee = new QComboBox;
    assignee->setObjectName(QStringLiteral("taskAssignee"));
    assignee->setAccessibleName(strings_auto2::trAny("contacts.assignedTo"));
    assignee->addItem(strings_auto2::trAny("tasks.selectUser"));
    for (const User &user : AppState::companyUsers())
        assignee->addItem(user.fullName(), user.id);
    // An assignee who is not among the users shows the empty entry but is kept.
    const int shownAssignee = draft_.assignedTo ? assignee->findData(*draft_.assignedTo) : -1;
    assignee->setCurrentIndex(qMax(0, shownAssignee));
    connect(assignee, &QComboBox::activated, this, [this, assignee](int index) {
        const QVariant id = assignee->itemData(index);
        draft_.assignedTo = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    column->addLayout(pair(labeled(strings_auto2::trAny("tasks.dueDate"), due_), labeled(strings_auto2::trAny("contacts.assignedTo"), assignee)));

    QComboBox *related = optionBox("taskRelated", strings_auto2::trAny("tasks.relatedTo"), kRelated, "tasks.related.",
                                   draft_.relatedType);
    connect(related, &QComboBox::activated, this,
            [this, related](int index) { draft_.relatedType = related->itemData(index).toString(); });
    reminder_ = new TaskDateField(QStringLiteral("taskReminder"), strings_auto2::trAny("tasks.reminder"), draft_.reminderAt);
    connect(reminder_, &TaskDateField::changed, this, [this] { draft_.reminderAt = reminder_->value(); });
    column->addLayout(pair(labeled(strings_auto2::trAny("tasks.relatedTo"), related), labeled(strings_auto2::trAny("tasks.reminder"), reminder_)));
    return fields;
}

Chip *TaskFormSheet::channelChip(const char *name, const char *labelKey, bool *flag)
{
    auto *chip = new Chip(strings_auto2::trAny(labelKey), false);
    chip->setObjectName(QString::fromLatin1(name));
    chip->setChecked(*flag);
    connect(chip, &Chip::toggled, this, [flag](bool on) { *flag = on; });
    return chip;
}

QWidget *TaskFormSheet::buildChannels()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(hintLabel(strings_auto2::trAny("a2.notifyChannels")));
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(channelChip("taskNotifyBell", "a2.notifyBell", &draft_.notifyBell));
    flow->addWidget(channelChip("taskNotifySms", "a2.notifySms", &draft_.notifySms));
    flow->addWidget(channelChip("taskNotifyEmail", "a2.notifyEmail", &draft_.notifyEmail));
    column->addWidget(chips);
    column->addWidget(hintLabel(strings_auto2::trAny("a2.notifyHint")));
    return box;
}

QWidget *TaskFormSheet::buildButtons()
{
    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(10);
    row->addStretch(1);
    cancel_ = new QPushButton(strings_auto2::trAny("common.cancel"));
    cancel_->setObjectName(QStringLiteral("taskCancel"));
    cancel_->setProperty("variant", QStringLiteral("outlined"));
    cancel_->setAccessibleName(cancel_->text());
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    save_ = new QPushButton(strings_auto2::trAny(draft_.id ? "common.saveChanges" : "tasks.create"));
    save_->setObjectName(QStringLiteral("taskSave"));
    save_->setAccessibleName(save_->text());
    save_->setIcon(icons::icon(QStringLiteral("save"), Qt::white));
    save_->setDefault(true);
    connect(save_, &QPushButton::clicked, this, &TaskFormSheet::submit);
    row->addWidget(cancel_);
    row->addWidget(save_);
    return buttons;
}

void TaskFormSheet::setSaving(bool saving)
{
    saving_ = saving;
    save_->setEnabled(!saving);
    cancel_->setEnabled(!saving);
}

void TaskFormSheet::submit()
{
    if (saving_)
        return;
    draft_.title = title_->text();
    draft_.description = description_->toPlainText();
    if (draft_.title.trimmed().isEmpty()) {
        SnackBar::enqueue(this, strings_auto2::trAny("tasks.titleRequired"));
        return;
    }
    setSaving(true);
    utils::detached(save(task_form::body(draft_)), "task save");
}

// The sheet closes only once the server has said yes; a refusal leaves
// everything in place for another try.
QCoro::Task<> TaskFormSheet::save(Json body)
{
    QPointer self(this);
    const std::optional<qint64> id = draft_.id;
    std::optional<ApiException> failure;
    try {
        if (id)
            co_await ApiClient::instance().put(QString(QStringLiteral("/tasks/") + QString::number(*id)), body);
        else
            co_await ApiClient::instance().post(QStringLiteral("/tasks"), body);
    } catch (const ApiException &e) {
        failure = e;
    }
    if (!self)
        co_return;
    if (!failure) {
        responsive::closeRoute(this, true);
        co_return;
    }
    setSaving(false);
    SnackBar::enqueue(this, failure->error);
}

/*
 * Runs one task page: status chips, filters and a calendar above the task list, all fed from one
 * TasksArea. Chips, drop-downs and the refresh button only call the area; its changed and
 * statsChanged signals lead to present() and presentStats(), which push the new state into the
 * widgets. Taps on rows and calendar entries come back through TaskRowActions and openTask() and
 * start detached coroutines. Such a coroutine can outlast the screen, so those that touch the
 * screen again after a wait test a QPointer first.
 */
#include "screens/tasks/tasks_screen.h"

#include "i18n/i18n.h"
#include "screens/tasks/task_form.h"
#include "screens/tasks/task_list.h"
#include "screens/tasks/task_view_sheet.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/clear_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/page_head.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

// A dense drop-down under its small label.
const char *titleKey(TaskView view)
{
    // There is no default label, so a compiler that checks enum switches can point out a view
    // added later without a title.
    switch (view) {
    case TaskView::my: return "nav.tasks.my";
    case TaskView::overdue: return "nav.tasks.overdue";
    case TaskView::completed: return "nav.tasks.completed";
    case TaskView::all: break;
    }
    return "nav.tasks.internal";
}

QString deleteMessage(const QString &title)
{
    return i18n::trv(QStringLiteral("tasks.deleteConfirm"), {{QStringLiteral("name"), title}});
}

} // namespace

// The clock is copied into clock_ and moved into area_. Members are initialised in the order the
// class declares them, so clock_ has to be declared before area_, or it would copy a moved-from
// value. The area must also exist before the build methods run, as they ask it for the view and
// the chips.
TasksScreen::TasksScreen(TaskView view, QWidget *parent, schedule_calendar::Clock clock)
    : QWidget(parent), clock_(clock), area_(new TasksArea(view, std::move(clock), this))
{
    setObjectName(QStringLiteral("tasksScreen"));
    auto *column = ui::paddedColumn(this, {20, 16, 20, 12}, 12);
    buildTitleBar(column);
    buildStatusChips(column);
    StatusViewOptions options;
    options.contentWhileLoading = true;   // the list spins in its own last row
    body_ = new StatusView(QStringLiteral("tasks"), buildContent(), [this] { area_->refreshAll(); }, options);
    column->addWidget(body_, 1);
    // Both signals are connected after buildContent() has created the calendar, the list and the
    // counter slot that the handlers use, and before the first load, so that no result of it is
    // missed.
    connect(area_, &TasksArea::changed, this, &TasksScreen::present);
    connect(area_, &TasksArea::statsChanged, this, &TasksScreen::presentStats);
    area_->refreshAll();
}

// An empty clock means system time; a supplied one also reaches the area and the calendar, so they
// all work from the same source.
QDateTime TasksScreen::now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

// ---- Actions -----------------------------------------------------------------------------

void TasksScreen::openTask(const TaskItem &task)
{
    // Without the edit right, or for a read-only task, a tap leads to the sheet instead of the
    // form.
    if (task.isReadOnly() || !AppState::userCan(QStringLiteral("tasks.edit")))
        utils::detached(viewTask(task), "task view");
    else
        utils::detached(openForm(task), "task form");
}

QCoro::Task<> TasksScreen::openForm(std::optional<TaskItem> task)
{
    // The screen may be destroyed while the form is open. The pointer then reads null and the
    // reload is skipped, as it is when the form closes without saving.
    QPointer self(this);
    const bool saved = co_await task_form::open(this, std::move(task));
    if (self && saved)
        refreshAll();
}

// The task is taken by value because a reference from the caller, such as one into a calendar
// event, may be gone once the coroutine has been suspended.
QCoro::Task<> TasksScreen::viewTask(TaskItem task)
{
    QPointer self(this);
    const TaskDetail detail = co_await area_->detail(std::move(task));
    if (!self)
        co_return;
    co_await task_view_sheet::show(this, detail);
}

QCoro::Task<> TasksScreen::setStatus(TaskItem task, QString status)
{
    QPointer self(this);
    // The result is a text only when the change was refused; an empty optional means there is
    // nothing to tell the user.
    const std::optional<QString> refusal = co_await area_->changeStatus(task.id, std::move(status));
    if (self && refusal)
        SnackBar::enqueue(this, *refusal);
}

QCoro::Task<> TasksScreen::remove(TaskItem task)
{
    const QString message = deleteMessage(task.title);
    const std::optional<QString> title = i18n::tr("tasks.deleteTitle");
    const qint64 id = task.id;
    // The deletion is passed on as a call bound to the area and the id, not made here, so that it
    // can wait for the answer to the question.
    const app_dialog::Delete remove = app_dialog::areaDelete(area_, &TasksArea::remove, id);
    co_await app_dialog::confirmedDelete(this, message, remove, title);
}

// ---- Building -------------------------------------------------------------------------------

void TasksScreen::buildTitleBar(QVBoxLayout *column)
{
    auto *head = new PageHead(QStringLiteral("tasks"), i18n::tr(titleKey(area_->view())));
    if (AppState::userCan(QStringLiteral("tasks.create"))) {
        auto *add = new QPushButton(i18n::tr("tasks.new"));
        add->setObjectName(QStringLiteral("tasksNew"));
        add->setAccessibleName(add->text());
        add->setIcon(icons::icon(QStringLiteral("add"), Qt::white));
        connect(add, &QPushButton::clicked, this,
                [this] { utils::detached(openForm(std::nullopt), "task form"); });
        head->addButton(add);
    }
    QToolButton *refresh = ui::iconButton(QStringLiteral("tasksRefresh"), QStringLiteral("refresh"), i18n::tr("common.refresh"));
    connect(refresh, &QToolButton::clicked, area_, &TasksArea::refreshAll);
    head->addButton(refresh);
    column->addWidget(head);
}

void TasksScreen::buildStatusChips(QVBoxLayout *column)
{
    if (!area_->hasStatusChips())
        return;
    auto *strip = new QWidget;
    auto *row = ui::bareRow(strip, 8);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    // The empty value stands for "all": it names its chip tasksStatus_all, starts out checked and
    // is sent to the area as no status filter.
    const QList<std::pair<QString, QString>> chips = {
        {i18n::tr("common.all"), QString()},
        {i18n::tr("status.pending"), QStringLiteral("pending")},
        {i18n::tr("status.in_progress"), QStringLiteral("in_progress")},
        {i18n::tr("status.completed"), QStringLiteral("completed")},
        {i18n::tr("status.cancelled"), QStringLiteral("cancelled")}};
    for (const auto &[label, value] : chips) {
        auto *chip = new Chip(label, false);
        chip->setObjectName(QStringLiteral("tasksStatus_") + (value.isEmpty() ? QStringLiteral("all") : value));
        chip->setChecked(value.isEmpty());
        group->addButton(chip);
        row->addWidget(chip);
        // Chosen again or anew: the list starts over; the counters stay.
        connect(chip, &Chip::clicked, this, [this, value] {
            area_->setStatus(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
        });
    }
    row->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("tasksStatusChips"));
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Measured after the chips have been added, since the size hint of an empty strip would make
    // the area too low.
    scroll->setFixedHeight(strip->sizeHint().height() + 4);
    column->addWidget(scroll);
}

QWidget *TasksScreen::buildFilterRow()
{
    auto *rowBox = new QWidget;
    auto *row = ui::bareRow(rowBox, 12);

    auto *priority = new QComboBox;
    priority->setObjectName(QStringLiteral("tasksPriorityFilter"));
    priority->setAccessibleName(i18n::tr("tasks.priority"));
    // This entry carries no item data, so choosing it yields an invalid QVariant and clears the
    // filter. Choosing the third entry, index 2, yields "high" and sets that priority. The handler
    // depends on this entry staying without data.
    priority->addItem(i18n::tr("tasks.allPriorities"));
    for (const char *value : {"urgent", "high", "medium", "low"})
        priority->addItem(i18n::tr(QStringLiteral("priority.") + QLatin1String(value)), QString::fromLatin1(value));
    // The activated signal comes only from the user's own choice, so filling the box does not set
    // off a load.
    connect(priority, &QComboBox::activated, this, [this, priority](int index) {
        const QVariant value = priority->itemData(index);
        area_->setPriority(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
    });
    row->addWidget(ui::labeled(i18n::tr("tasks.priority"), priority, nullptr, ui::Density::compact), 1);

    // The view of one's own tasks has no use for an assignee choice, so the filter is left out
    // there.
    if (area_->view() != TaskView::my) {
        auto *assignee = new QComboBox;
        assignee->setObjectName(QStringLiteral("tasksAssigneeFilter"));
        assignee->setAccessibleName(i18n::tr("contacts.assignedTo"));
        assignee->addItem(i18n::tr("tasks.allAssignees"));
        for (const User &user : AppState::companyUsers())
            assignee->addItem(user.fullName(), user.id);
        connect(assignee, &QComboBox::activated, this, [this, assignee](int index) {
            const QVariant value = assignee->itemData(index);
            area_->setAssignee(value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt);
        });
        row->addWidget(ui::labeled(i18n::tr("contacts.assignedTo"), assignee, nullptr, ui::Density::compact), 1);
    }
    return rowBox;
}

QWidget *TasksScreen::buildContent()
{
    auto *content = new QWidget;
    auto *column = ui::bareColumn(content, 12);
    statsSlot_ = ui::addSlot(column);

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("tasksFilterCard"));
    card->setProperty("kind", QStringLiteral("card"));
    auto *cardColumn = ui::paddedColumn(card, {12, 12, 12, 12}, 10);
    cardColumn->addWidget(buildFilterRow());
    calendar_ = new ScheduleCalendar({}, [this](const CalEvent &event) {
        // The pointer form of any_cast gives null when the event holds something other than a
        // TaskItem, and the click is then ignored instead of throwing.
        if (const auto *task = std::any_cast<TaskItem>(&event.source))
            openTask(*task);
    });
    calendar_->setObjectName(QStringLiteral("tasksCalendar"));
    if (clock_)
        calendar_->setClock(clock_);
    cardColumn->addWidget(calendar_);
    column->addWidget(card);

    TaskRowActions actions;
    actions.open = [this](const TaskItem &task) { openTask(task); };
    actions.view = [this](const TaskItem &task) { utils::detached(viewTask(task), "task view"); };
    actions.edit = [this](const TaskItem &task) { utils::detached(openForm(task), "task form"); };
    actions.setStatus = [this](const TaskItem &task, const QString &status) {
        utils::detached(setStatus(task, status), "task status");
    };
    actions.remove = [this](const TaskItem &task) { utils::detached(remove(task), "task delete"); };
    list_ = new TaskList(std::move(actions));
    connect(list_, &TaskList::moreWanted, this, [this] { fetch(false); });
    column->addWidget(list_, 1);
    return content;
}

// ---- Showing -----------------------------------------------------------------------------------

void TasksScreen::present()
{
    const std::optional<QString> error = area_->list().error();
    const QList<TaskItem> &tasks = area_->tasks();
    // An error takes over the content area only when there are no tasks to show. If, say, a later
    // page fails after 20 tasks have arrived, those stay visible and the list reports the failure
    // through body.failed.
    body_->present(false, tasks.isEmpty() ? error : std::nullopt);

    // Read once for the whole pass, so the calendar and the list judge overdue tasks against the
    // same moment.
    const QDateTime current = now();
    QList<CalEvent> events;
    for (const TaskItem &task : tasks) {
        // A task without a due date has no place in the calendar but stays in the list: of three
        // tasks with one undated, the calendar gets two events and the list three rows.
        if (!task.dueDate)
            continue;
        CalEvent event;
        event.when = *task.dueDate;
        event.title = task.title;
        event.icon = QStringLiteral("task_alt");
        event.done = task.status == u"completed";
        event.overdue = task.isOverdue(current);
        // The event carries a full copy of the task, which the click handler in buildContent()
        // unpacks again.
        event.source = task;
        events.append(event);
    }
    calendar_->setEvents(events);

    TaskListBody body;
    body.tasks = tasks;
    body.loading = area_->isLoading();
    body.hasMore = area_->list().hasMore();
    body.failed = error.has_value();
    body.canEdit = AppState::userCan(QStringLiteral("tasks.edit"));
    body.canDelete = AppState::userCan(QStringLiteral("tasks.delete"));
    body.showStatus = area_->view() != TaskView::completed;
    body.now = current;
    list_->present(std::move(body));
}

void TasksScreen::presentStats()
{
    const auto count = [this](const char *key) { return QString::number(area_->stats().value(QString::fromLatin1(key))); };
    // The order here is the order of the cards. Cancelled tasks have no card of their own,
    // although there is a chip for them.
    const QList<StatCard> cards = {
        {i18n::tr("stat.total"), count("total"), QStringLiteral("task_alt"), T::accent},
        {i18n::tr("stat.pending"), count("pending"), QStringLiteral("schedule"), palette::amber},
        {i18n::tr("stat.inProgress"), count("in_progress"), QStringLiteral("autorenew"), palette::violet},
        {i18n::tr("stat.completed"), count("completed"), QStringLiteral("check_circle"), palette::green}};
    // The returned row must be kept, because the next call needs it to know which row to replace.
    statsRow_ = StatCardsRow::replace(statsRow_, statsSlot_, cards, QStringLiteral("tasksStats"));
}

#include "screens/tasks/tasks_screen.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "nav/app_nav.h"
#include "screens/tasks/task_form.h"
#include "screens/tasks/task_item.h"
#include "screens/tasks/task_list.h"
#include "screens/tasks/task_view_sheet.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/chips.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/stat_cards.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

namespace {

const QString kTasksPath = QStringLiteral("/tasks");
const QString kPageLimit = QStringLiteral("50");
const QString kOverdueLimit = QStringLiteral("100");

QString taskPath(qint64 id) { return kTasksPath + QLatin1Char('/') + QString::number(id); }

// A dense drop-down under its small label.
const char *titleKey(TaskView view)
{
    switch (view) {
    case TaskView::my: return "nav.tasks.my";
    case TaskView::overdue: return "nav.tasks.overdue";
    case TaskView::completed: return "nav.tasks.completed";
    case TaskView::all: break;
    }
    return "nav.tasks.internal";
}

// The counters: their key, and the status each one counts (none: all).
const QList<std::pair<QString, QString>> &counterKinds()
{
    static const QList<std::pair<QString, QString>> kinds = {
        {QStringLiteral("total"), QString()},
        {QStringLiteral("pending"), QStringLiteral("pending")},
        {QStringLiteral("in_progress"), QStringLiteral("in_progress")},
        {QStringLiteral("completed"), QStringLiteral("completed")}};
    return kinds;
}

Query counterQuery(Query scope, const QString &status)
{
    if (!status.isEmpty())
        scope.append({QStringLiteral("status"), status});
    scope.append({QStringLiteral("limit"), QStringLiteral("1")});
    return scope;
}

QString deleteMessage(const QString &title)
{
    return i18n::trv(QStringLiteral("tasks.deleteConfirm"), {{QStringLiteral("name"), title}});
}

// A counter: the total of a one-row page; 0 when it cannot be read.
QCoro::Task<qint64> countTasks(Query query)
{
    try {
        const Json reply = co_await ApiClient::instance().get(kTasksPath, query);
        co_return models::asInt(models::member(models::member(reply, "pagination"), "total"));
    } catch (...) {
        co_return 0;
    }
}

} // namespace

TasksScreen::TasksScreen(TaskView view, QWidget *parent, schedule_calendar::Clock clock)
    : QWidget(parent), view_(view), clock_(std::move(clock)),
      // The overdue view reads every page of its scope at once; the others add page after page.
      loader_(kTasksPath, [this](int page) { return pageQuery(page); }, QStringLiteral("data"),
              view == TaskView::overdue ? ListLoader::Paging::every : ListLoader::Paging::append)
{
    setObjectName(QStringLiteral("tasksScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 12);
    column->setSpacing(12);
    buildTitleBar(column);
    buildStatusChips(column);
    stack_ = new QStackedWidget;
    stack_->addWidget(buildContent());
    stack_->addWidget(buildErrorView());
    column->addWidget(stack_, 1);
    loader_.changed = [this] {
        takeRows();
        present();
    };
    refreshAll();
}

// ---- The view and its query ----------------------------------------------------------

bool TasksScreen::showStatusChips() const { return view_ == TaskView::all || view_ == TaskView::my; }

std::optional<qint64> TasksScreen::myId() const
{
    const AppState *state = AppState::instance();
    return state && state->bootstrap() ? std::optional<qint64>(state->bootstrap()->user.id) : std::nullopt;
}

QDateTime TasksScreen::now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

Query TasksScreen::scopeQuery() const
{
    Query query;
    std::optional<qint64> assignee = assigneeFilter_;
    if (!assignee && view_ == TaskView::my)
        assignee = myId();
    if (assignee)
        query.append({QStringLiteral("assigned_to"), QString::number(*assignee)});
    if (priorityFilter_)
        query.append({QStringLiteral("priority"), *priorityFilter_});
    return query;
}

Query TasksScreen::pageQuery(int page) const
{
    Query query = scopeQuery();
    query.append({QStringLiteral("page"), QString::number(page)});
    query.append({QStringLiteral("limit"), view_ == TaskView::overdue ? kOverdueLimit : kPageLimit});
    if (view_ == TaskView::completed)
        query.append({QStringLiteral("status"), QStringLiteral("completed")});
    else if (showStatusChips() && statusFilter_)
        query.append({QStringLiteral("status"), *statusFilter_});
    return query;
}

// ---- Loading ------------------------------------------------------------------------------

void TasksScreen::refreshAll()
{
    fetch(true);
    statsLoads_.start([this](utils::LatestLoad::Ticket ticket) { return loadStats(std::move(ticket)); },
                      "task counters");
}

void TasksScreen::fetch(bool reset)
{
    if (reset)
        loader_.start(1);
    else
        loader_.startNext();
}

QCoro::Task<> TasksScreen::loadStats(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    const Query scope = scopeQuery();
    QHash<QString, qint64> counts;
    for (const auto &counter : counterKinds()) {
        const qint64 count = co_await countTasks(counterQuery(scope, counter.second));
        // A newer run (other filters) has the say.
        if (!self || !ticket.current())
            co_return;
        counts.insert(counter.first, count);
    }
    stats_ = counts;
    presentStats();
}

// ---- Actions -----------------------------------------------------------------------------

void TasksScreen::openTask(const TaskItem &task)
{
    if (task_item::isReadOnly(task) || !AppState::userCan(QStringLiteral("tasks.edit")))
        utils::detached(viewTask(task), "task view");
    else
        utils::detached(openForm(task), "task form");
}

QCoro::Task<> TasksScreen::openForm(std::optional<TaskItem> task)
{
    QPointer self(this);
    const bool saved = co_await task_form::open(this, std::move(task));
    if (self && saved)
        refreshAll();
}

QCoro::Task<> TasksScreen::viewTask(TaskItem task)
{
    QPointer self(this);
    Json detail = Json::object();
    try {
        const Json reply = co_await ApiClient::instance().get(taskPath(task.id));
        const Json &data = models::member(reply, "data");
        if (data.is_object())
            detail = data;
    } catch (...) {
        // The view shows the list's values.
    }
    if (!self)
        co_return;
    co_await task_view_sheet::show(this, task, detail);
}

QCoro::Task<> TasksScreen::setStatus(TaskItem task, QString status)
{
    QPointer self(this);
    Json body = Json::object();
    body["status"] = status;
    try {
        co_await ApiClient::instance().put(taskPath(task.id), body);
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, e.error);
        co_return;
    }
    if (self)
        refreshAll();
}

QCoro::Task<> TasksScreen::remove(TaskItem task)
{
    QPointer self(this);
    const QString message = deleteMessage(task.title);
    const std::optional<QString> title = i18n::tr("tasks.deleteTitle");
    const bool deleted = co_await app_dialog::confirmedDelete(this, message, taskPath(task.id), title);
    if (deleted && self)
        refreshAll();
}

// ---- Building -------------------------------------------------------------------------------

void TasksScreen::buildTitleBar(QVBoxLayout *column)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *title = new QLabel(i18n::tr(titleKey(view_)));
    title->setObjectName(QStringLiteral("tasksTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setProperty("kind", QStringLiteral("appBarTitle"));
    row->addWidget(title, 1);
    if (AppState::userCan(QStringLiteral("tasks.create"))) {
        auto *add = new QPushButton(i18n::tr("tasks.new"));
        add->setObjectName(QStringLiteral("tasksNew"));
        add->setAccessibleName(add->text());
        add->setIcon(icons::icon(QStringLiteral("add"), Qt::white));
        connect(add, &QPushButton::clicked, this,
                [this] { utils::detached(openForm(std::nullopt), "task form"); });
        row->addWidget(add);
    }
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("tasksRefresh"));
    refresh->setIcon(icons::icon(QStringLiteral("refresh"), &T::text));
    refresh->setIconSize(QSize(20, 20));
    const QString refreshText = i18n::tr("common.refresh");
    refresh->setToolTip(ui::plainToolTip(refreshText));
    refresh->setAccessibleName(refreshText);
    connect(refresh, &QToolButton::clicked, this, &TasksScreen::refreshAll);
    row->addWidget(refresh);
    column->addLayout(row);
}

void TasksScreen::buildStatusChips(QVBoxLayout *column)
{
    if (!showStatusChips())
        return;
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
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
            statusFilter_ = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
            fetch(true);
        });
    }
    row->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("tasksStatusChips"));
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(strip->sizeHint().height() + 4);
    column->addWidget(scroll);
}

QWidget *TasksScreen::buildErrorView()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("tasksError"));
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    errorText_ = new QLabel;
    errorText_->setObjectName(QStringLiteral("tasksErrorText"));
    errorText_->setTextFormat(Qt::PlainText);
    errorText_->setWordWrap(true);
    errorText_->setAlignment(Qt::AlignCenter);
    column->addWidget(errorText_);
    auto *retry = new QPushButton(i18n::tr("common.retry"));
    retry->setObjectName(QStringLiteral("tasksRetry"));
    retry->setAccessibleName(retry->text());
    connect(retry, &QPushButton::clicked, this, &TasksScreen::refreshAll);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

QWidget *TasksScreen::buildFilterRow()
{
    auto *rowBox = new QWidget;
    auto *row = new QHBoxLayout(rowBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto *priority = new QComboBox;
    priority->setObjectName(QStringLiteral("tasksPriorityFilter"));
    priority->setAccessibleName(i18n::tr("tasks.priority"));
    priority->addItem(i18n::tr("tasks.allPriorities"));
    for (const char *value : {"urgent", "high", "medium", "low"})
        priority->addItem(i18n::tr(QStringLiteral("priority.") + QLatin1String(value)), QString::fromLatin1(value));
    connect(priority, &QComboBox::activated, this, [this, priority](int index) {
        const QVariant value = priority->itemData(index);
        priorityFilter_ = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
        refreshAll();
    });
    row->addWidget(ui::labeled(i18n::tr("tasks.priority"), priority, nullptr, ui::Density::compact), 1);

    if (view_ != TaskView::my) {
        auto *assignee = new QComboBox;
        assignee->setObjectName(QStringLiteral("tasksAssigneeFilter"));
        assignee->setAccessibleName(i18n::tr("contacts.assignedTo"));
        assignee->addItem(i18n::tr("tasks.allAssignees"));
        for (const User &user : AppState::companyUsers())
            assignee->addItem(user.fullName(), user.id);
        connect(assignee, &QComboBox::activated, this, [this, assignee](int index) {
            const QVariant value = assignee->itemData(index);
            assigneeFilter_ = value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
            refreshAll();
        });
        row->addWidget(ui::labeled(i18n::tr("contacts.assignedTo"), assignee, nullptr, ui::Density::compact), 1);
    }
    return rowBox;
}

QWidget *TasksScreen::buildContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    statsSlot_ = new QVBoxLayout;
    statsSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(statsSlot_);

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("tasksFilterCard"));
    card->setProperty("kind", QStringLiteral("card"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(12, 12, 12, 12);
    cardColumn->setSpacing(10);
    cardColumn->addWidget(buildFilterRow());
    calendar_ = new ScheduleCalendar({}, [this](const CalEvent &event) {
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

void TasksScreen::takeRows()
{
    // The overdue view keeps only the tasks past due.
    const bool overdue = view_ == TaskView::overdue;
    const QDateTime current = now();
    tasks_.clear();
    for (const Json &row : loader_.rows()) {
        TaskItem task = task_item::fromServer(row);
        if (!overdue || task.isOverdue(current))
            tasks_.append(std::move(task));
    }
}

void TasksScreen::present()
{
    const std::optional<QString> error = loader_.error();
    const bool failedEmpty = error && tasks_.isEmpty();
    errorText_->setText(error.value_or(QString()));
    stack_->setCurrentIndex(failedEmpty ? 1 : 0);

    const QDateTime current = now();
    QList<CalEvent> events;
    for (const TaskItem &task : std::as_const(tasks_)) {
        if (!task.dueDate)
            continue;
        CalEvent event;
        event.when = *task.dueDate;
        event.title = task.title;
        event.icon = QStringLiteral("task_alt");
        event.done = task.status == u"completed";
        event.overdue = task.isOverdue(current);
        event.source = task;
        events.append(event);
    }
    calendar_->setEvents(events);

    TaskListBody body;
    body.tasks = tasks_;
    body.loading = loader_.isLoading();
    body.hasMore = loader_.hasMore();
    body.failed = error.has_value();
    body.canEdit = AppState::userCan(QStringLiteral("tasks.edit"));
    body.canDelete = AppState::userCan(QStringLiteral("tasks.delete"));
    body.showStatus = view_ != TaskView::completed;
    body.now = current;
    list_->present(std::move(body));
}

void TasksScreen::presentStats()
{
    const auto count = [this](const char *key) { return QString::number(stats_.value(QString::fromLatin1(key))); };
    const QList<StatCard> cards = {
        {i18n::tr("stat.total"), count("total"), QStringLiteral("task_alt"), T::accent},
        {i18n::tr("stat.pending"), count("pending"), QStringLiteral("schedule"), palette::amber},
        {i18n::tr("stat.inProgress"), count("in_progress"), QStringLiteral("autorenew"), palette::violet},
        {i18n::tr("stat.completed"), count("completed"), QStringLiteral("check_circle"), palette::green}};
    if (statsRow_) {
        statsRow_->hide();
        statsRow_->deleteLater();
    }
    statsRow_ = new StatCardsRow(cards);
    statsRow_->setObjectName(QStringLiteral("tasksStats"));
    statsSlot_->addWidget(statsRow_);
}

void registerTasksScreens()
{
    const QList<std::pair<QString, TaskView>> pages = {{QStringLiteral("tasks"), TaskView::all},
                                                       {QStringLiteral("tasks-my"), TaskView::my},
                                                       {QStringLiteral("tasks-overdue"), TaskView::overdue},
                                                       {QStringLiteral("tasks-completed"), TaskView::completed}};
    for (const auto &page : pages) {
        const TaskView view = page.second;
        app_nav::registerPage(page.first, [view](const std::optional<QString> &, QWidget *parent) -> QWidget * {
            return new TasksScreen(view, parent);
        });
    }
}

/*
 * Loads the tasks of one view, counts them by status and sends status changes, deletions and saves
 * to the server. The view and the filters are turned into query pairs: scopeQuery holds what the
 * list and the counters share, and pageQuery and counterQuery add their own status and limit.
 * Loaded rows pass through takeRows into tasks_ before changed() is raised, while the counters run
 * separately and raise statsChanged(). Changes to a task lead back to refreshAll, which starts
 * both.
 */
#include "areas/tasks/tasks_area.h"

#include "api/api_client.h"
#include "models/readers.h"
#include "state/app_state.h"

#include <QPointer>

namespace {

const QString kTasksPath = QStringLiteral("/tasks");
const QString kPageLimit = QStringLiteral("50");
const QString kOverdueLimit = QStringLiteral("100");

QString taskPath(qint64 id) { return kTasksPath + QLatin1Char('/') + QString::number(id); }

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
    // An empty status adds no filter, which is how "total" counts the whole scope.
    if (!status.isEmpty())
        scope.append({QStringLiteral("status"), status});
    scope.append({QStringLiteral("limit"), QStringLiteral("1")});
    return scope;
}

// A counter: the total of a one-row page; 0 when it cannot be read.
QCoro::Task<qint64> countTasks(Query query)
{
    try {
        const Json reply = co_await ApiClient::instance().get(kTasksPath, query);
        co_return models::asInt(models::member(models::member(reply, "pagination"), "total"));
    } catch (...) {
        // A failed counter ends as 0 instead of throwing, so the other counters of the run are
        // still read.
        co_return 0;
    }
}

} // namespace

using api::refusalOf;

TasksArea::TasksArea(TaskView view, Clock clock, QObject *parent)
    : QObject(parent), view_(view), clock_(std::move(clock)),
      // The overdue view reads every page of its scope at once; the others add page after page.
      list_(kTasksPath, [this](int page) { return pageQuery(page); }, &TaskItem::fromServer,
            view == TaskView::overdue ? ListLoader::Paging::every : ListLoader::Paging::append)
{
    list_.changed = [this] {
        // The rows must be taken before the signal, or listeners reading tasks() would see the
        // previous ones.
        takeRows();
        Q_EMIT changed();
    };
}

std::optional<qint64> TasksArea::myId() const
{
    const AppState *state = AppState::instance();
    // There is no id until the app state exists and has its bootstrap data.
    return state && state->bootstrap() ? std::optional<qint64>(state->bootstrap()->user.id) : std::nullopt;
}

Query TasksArea::scopeQuery() const
{
    // The chip's status is left out on purpose of the shared part: counterQuery adds a status of
    // its own, and both would otherwise end up in one query.
    Query query;
    std::optional<qint64> assignee = assignee_;
    // An assignee picked in the filter wins over the user's own id, even in the "my" view.
    if (!assignee && view_ == TaskView::my)
        assignee = myId();
    if (assignee)
        query.append({QStringLiteral("assigned_to"), QString::number(*assignee)});
    if (priority_)
        query.append({QStringLiteral("priority"), *priority_});
    return query;
}

Query TasksArea::pageQuery(int page) const
{
    Query query = scopeQuery();
    query.append({QStringLiteral("page"), QString::number(page)});
    query.append({QStringLiteral("limit"), view_ == TaskView::overdue ? kOverdueLimit : kPageLimit});
    // The completed view fixes its status, so a value in status_ has no effect there, nor in the
    // overdue view, which has no chips.
    if (view_ == TaskView::completed)
        query.append({QStringLiteral("status"), QStringLiteral("completed")});
    else if (hasStatusChips() && status_)
        query.append({QStringLiteral("status"), *status_});
    return query;
}

void TasksArea::takeRows()
{
    // The overdue view keeps only the tasks past due.
    const bool overdue = view_ == TaskView::overdue;
    // Read once for the whole pass, so that all tasks are measured against the same moment.
    const QDateTime now = clock_ ? clock_() : QDateTime::currentDateTime();
    // Rebuilt from all the rows the list holds, since appending to the old result would repeat the
    // earlier pages.
    tasks_.clear();
    for (const TaskItem &task : list_.rows()) {
        if (!overdue || task.isOverdue(now))
            tasks_.append(task);
    }
}

void TasksArea::refreshAll()
{
    fetch(true);
    statsLoads_.start([this](utils::LatestLoad::Ticket ticket) { return loadStats(std::move(ticket)); },
                      "task counters");
}

void TasksArea::fetch(bool reset)
{
    if (reset)
        list_.start(1);
    else
        list_.startNext();
}

void TasksArea::setStatus(std::optional<QString> status)
{
    status_ = std::move(status);
    fetch(true);
}

void TasksArea::setPriority(std::optional<QString> priority)
{
    priority_ = std::move(priority);
    refreshAll();
}

void TasksArea::setAssignee(std::optional<qint64> userId)
{
    assignee_ = userId;
    refreshAll();
}

QCoro::Task<> TasksArea::loadStats(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    // Taken once before the first await, so the four counts share the same filters even if these
    // change during the run.
    const Query scope = scopeQuery();
    QHash<QString, qint64> counts;
    for (const auto &counter : counterKinds()) {
        const qint64 count = co_await countTasks(counterQuery(scope, counter.second));
        // A newer run (other filters) has the say.
        if (!self || !ticket.current())
            co_return;
        counts.insert(counter.first, count);
    }
    // Published in one go after the last count; until then, or when the run is given up, the
    // earlier numbers stay.
    stats_ = counts;
    Q_EMIT statsChanged();
}

QCoro::Task<std::optional<QString>> TasksArea::changeStatus(qint64 id, QString status)
{
    Json body = Json::object();
    body["status"] = status;
    const QString path = taskPath(id);
    // The callback refreshes the counters along with the list, because a new status moves the task
    // from one count to another.
    return api::reloadWhenTaken(refusalOf(ApiClient::instance().put(path, body)), this, [this] { refreshAll(); });
}

QCoro::Task<std::optional<QString>> TasksArea::remove(qint64 id)
{
    const QString path = taskPath(id);
    return api::reloadWhenTaken(refusalOf(ApiClient::instance().del(path)), this, [this] { refreshAll(); });
}

QCoro::Task<TaskDetail> TasksArea::detail(TaskItem row) const
{
    // Stays an empty object when the request throws or "data" is no object, and the detail is then
    // built from the row alone.
    Json copy = Json::object();
    try {
        const QString path = taskPath(row.id);
        const Json reply = co_await ApiClient::instance().get(path);
        const Json &data = models::member(reply, "data");
        if (data.is_object())
            copy = data;
    } catch (...) {
        // The view shows the list's values.
    }
    co_return TaskDetail::of(row, copy);
}

TaskArea::TaskArea(QObject *parent) : QObject(parent) {}

QCoro::Task<std::optional<QString>> TaskArea::save(TaskDraft draft)
{
    // A draft with id 7 goes to "/tasks/7", one without an id to "/tasks". The verb and the path
    // hang on the same test of draft.id and must change together.
    return refusalOf(api::putOrPost(draft.id.has_value(), draft.id ? taskPath(*draft.id) : kTasksPath, draft.toJson()));
}

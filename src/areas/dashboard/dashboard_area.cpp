/*
 * Loads the dashboard's tasks and scheduled actions, each if the user may view it, and changes
 * their status or read mark. load() and start() share one LatestLoad, so of overlapping loads the
 * newest fills the page, whichever of the two began it. A task's status change is followed by a
 * new load, while an action is altered in place through its shared pointer.
 */
#include "areas/dashboard/dashboard_area.h"

#include "api/api_client.h"
#include "models/readers.h"
#include "state/app_state.h"
#include "utils/detached.h"

#include <QPointer>

namespace {

const QString kTasksView = QStringLiteral("tasks.view");
const QString kActionsView = QStringLiteral("customer_tasks.view");

// The "data" list of a reply, its objects only; anything else counts as empty.
template <typename Item>
QList<std::shared_ptr<Item>> itemsOf(const Json &reply)
{
    return models::dataRows(reply, [](const Json &element) { return std::make_shared<Item>(Item::fromJson(element)); });
}

// A failed call leaves its list empty, without a message.
QCoro::Task<QList<DashboardArea::TaskPtr>> fetchTasks()
{
    Query query;
    query.append({QStringLiteral("limit"), QStringLiteral("200")});
    // ApiException is the one type caught here, so an error of another type passes on to
    // fetchLists().
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/tasks"), query);
        co_return itemsOf<TaskItem>(reply);
    } catch (const ApiException &) {
        co_return QList<DashboardArea::TaskPtr>();
    }
}

QCoro::Task<QList<DashboardArea::ActionPtr>> fetchActions()
{
    Query query;
    query.append({QStringLiteral("type"), QStringLiteral("scheduled_action")});
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/customer-interactions/communications"),
                                                              query);
        co_return itemsOf<ScheduledAction>(reply);
    } catch (const ApiException &) {
        co_return QList<DashboardArea::ActionPtr>();
    }
}

// For id 7 and "read" this gives "/customer-interactions/communications/7/read".
QString actionPath(qint64 id, const char *what)
{
    return QStringLiteral("/customer-interactions/communications/") + QString::number(id) + QLatin1Char('/')
           + QLatin1String(what);
}

QCoro::Task<> markReadOnServer(qint64 id)
{
    // There is no result to hand back, so a refusal is dropped here. The action keeps its read
    // mark on the page until a load brings the server's state.
    try {
        const QString path = actionPath(id, "read");
        co_await ApiClient::instance().put(path);
    } catch (const ApiException &) {
    }
}

QCoro::Task<std::optional<QString>> putStatus(QString path, QString status)
{
    Json body = Json::object();
    body["status"] = status;
    co_return co_await api::refusalOf(ApiClient::instance().put(path, body));
}

} // namespace

DashboardArea::DashboardArea(QObject *parent) : QObject(parent) {}

QCoro::Task<> DashboardArea::load()
{
    return loads_.run([this](utils::LatestLoad::Ticket ticket) { return fetchLists(std::move(ticket)); });
}

void DashboardArea::start()
{
    // This is for callers that cannot await, such as the reload after a task's status change;
    // load() gives the same work as a task to await.
    loads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchLists(std::move(ticket)); }, "dashboard load");
}

QCoro::Task<> DashboardArea::fetchLists(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    loading_ = true;
    Q_EMIT changed();
    // Both lists are gathered in locals and stored together at the end, so the page does not show
    // new tasks beside old actions. The requests run one after the other.
    QList<TaskPtr> tasks;
    QList<ActionPtr> actions;
    // Without the permission no request is sent and the list stays empty, which also clears rows
    // from an earlier load.
    if (AppState::userCan(kTasksView)) {
        tasks = co_await fetchTasks();
        if (!self)
            co_return;
    }
    if (AppState::userCan(kActionsView)) {
        actions = co_await fetchActions();
        if (!self)
            co_return;
    }
    // A load started later (a status change, a refresh) owns the page.
    if (!ticket.current())
        co_return;
    tasks_ = tasks;
    actions_ = actions;
    loading_ = false;
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> DashboardArea::setTaskStatus(qint64 id, QString status)
{
    const QString path = QStringLiteral("/tasks/") + QString::number(id);
    // No task is altered here. The new status reaches the page through the load that the callback
    // starts, and `this` is passed along with the callback.
    return api::reloadWhenTaken(putStatus(path, std::move(status)), this, [this] { start(); });
}

QCoro::Task<std::optional<QString>> DashboardArea::setActionStatus(ActionPtr action, QString status)
{
    QPointer self(this);
    const QString path = actionPath(action->id, "status");
    const std::optional<QString> refusal = co_await putStatus(path, status);
    // The action changes once the server has agreed, so a refusal leaves it as it was. It is
    // changed even when the area is gone, because the caller may share it.
    if (!refusal) {
        action->status = status;
        if (self)
            Q_EMIT changed();
    }
    co_return refusal;
}

void DashboardArea::markRead(const ActionPtr &action)
{
    // An action already read sends no second request and emits no signal.
    if (action->isRead)
        return;
    action->isRead = true;
    Q_EMIT changed();
    // The mark shows at once and the request runs on unawaited. It is given just the id, so it
    // does not depend on the area staying alive.
    utils::detached(markReadOnServer(action->id), "mark action read");
}

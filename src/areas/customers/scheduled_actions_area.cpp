/*
 * Keeps the list of scheduled actions and applies changes to it around the server calls. The
 * actions are shared pointers, so a flag set here is seen by whoever holds the same action, and
 * changed() tells the views to look again. Methods that await guard the area with a QPointer,
 * since it may be destroyed before the reply comes.
 */
#include "areas/customers/scheduled_actions_area.h"

#include "api/api_client.h"
#include "models/readers.h"

#include <QPointer>

namespace {

const QString kActions = QStringLiteral("/customer-interactions/communications");

QString actionPath(qint64 id) { return kActions + QLatin1Char('/') + QString::number(id); }

// Built outside the coroutine (a GCC 12 fault).
Query actionsQuery() { return {{QStringLiteral("type"), QStringLiteral("scheduled_action")}}; }

Json completedBody()
{
    Json body = Json::object();
    body["status"] = "completed";
    return body;
}

} // namespace

ScheduledActionsArea::ScheduledActionsArea(QObject *parent) : QObject(parent) {}

QCoro::Task<> ScheduledActionsArea::load()
{
    return loads_.run([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); });
}

QCoro::Task<> ScheduledActionsArea::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    // The state is set and announced before the request, so views can show the loading while the
    // earlier actions stay in place.
    loading_ = true;
    error_.reset();
    Q_EMIT changed();
    std::optional<QList<ActionPtr>> loaded;
    std::optional<QString> failure;
    try {
        const Json reply = co_await ApiClient::instance().get(kActions, actionsQuery());
        loaded = models::dataRows(
            reply, [](const Json &element) { return std::make_shared<ScheduledAction>(ScheduledAction::fromJson(element)); });
    } catch (const std::exception &e) {
        failure = api::failureText(e);
    }
    // A replaced load leaves loading_ true on purpose: the newer one still runs and will clear it.
    // The pointer is tested first because the members below need a living area.
    if (!self || !ticket.current())
        co_return;   // gone, or a newer load is on its way
    if (loaded)
        actions_ = *loaded;
    error_ = failure;
    loading_ = false;
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> ScheduledActionsArea::markRead(ActionPtr action)
{
    QPointer self(this);
    action->isRead = true;
    Q_EMIT changed();
    const std::optional<QString> failure =
        co_await api::refusalOf(ApiClient::instance().put(actionPath(action->id) + QStringLiteral("/read")));
    // The coroutine holds its own shared pointer, so the flag is put back even when the area is
    // gone; the signal alone needs the area.
    if (failure) {
        // The server still counts it unread: show it so.
        action->isRead = false;
        if (self)
            Q_EMIT changed();
    }
    co_return failure;
}

QCoro::Task<std::optional<QString>> ScheduledActionsArea::complete(ActionPtr action)
{
    QPointer self(this);
    const Json body = completedBody();
    if (std::optional<QString> refusal =
            co_await api::refusalOf(ApiClient::instance().put(actionPath(action->id) + QStringLiteral("/status"), body)))
        co_return refusal;
    // Unlike the read mark, the status is set after the server has accepted it, so a refusal
    // leaves nothing to undo.
    action->status = QStringLiteral("completed");
    if (self)
        Q_EMIT changed();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ScheduledActionsArea::remove(qint64 id)
{
    QPointer self(this);
    if (std::optional<QString> refusal = co_await api::refusalOf(ApiClient::instance().del(actionPath(id))))
        co_return refusal;
    if (self) {
        // The match is by id because a load finishing during the await may have replaced the
        // objects in the list.
        actions_.removeIf([id](const ActionPtr &item) { return item->id == id; });
        Q_EMIT changed();
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ScheduledActionsArea::save(Json body, std::optional<qint64> id)
{
    // Being static, this neither touches the list nor emits changed(); the saved action shows
    // after a later load().
    const QString path = id ? actionPath(*id) : kActions;
    co_return co_await api::refusalOf(api::putOrPost(id.has_value(), path, std::move(body)));
}

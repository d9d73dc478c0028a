/*
 * Loads two server lists into one vector of rows and applies the user's marks to it. A load sends
 * both requests, replaces the rows in one step and raises a generation number; settled then ends
 * the loading state and runs a desktop poll if one was left for it. A single mark changes its row
 * before the request goes out, and compares generations to decide whether a refusal may still undo
 * it. Rows are looked up again by key after a wait, because the vector may have changed meanwhile.
 */
#include "areas/notifications/notifications_area.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "services/desktop_events.h"

#include <QLoggingCategory>
#include <QPointer>
#include <algorithm>

// Warnings and above are on by default, so the failed loads below, logged as info, appear only
// when a logging rule enables them.
Q_LOGGING_CATEGORY(lcNotificationsArea, "kelo.notifications", QtWarningMsg)

namespace {

const QString kActionsPath = QStringLiteral("/customer-interactions/communications");
const QString kNotificationsPath = QStringLiteral("/notifications");

Query actionsQuery() { return {{QStringLiteral("type"), QStringLiteral("scheduled_action")}}; }
Query notificationsQuery() { return {{QStringLiteral("limit"), QStringLiteral("100")}}; }

QString notificationPath(qint64 id) { return kNotificationsPath + u'/' + QString::number(id); }
QString actionPath(qint64 id) { return kActionsPath + u'/' + QString::number(id); }

// The reply of one load call, or none when it failed in any way: one missing
// reply must not stop the other.
QCoro::Task<std::optional<Json>> fetchData(QString path, Query query)
{
    // Path and query are taken by value so that the coroutine's frame owns them during the wait.
    // References to the caller's temporary query would dangle once the call expression ends.
    try {
        co_return co_await ApiClient::instance().get(path, query);
    } catch (const std::exception &e) {
        qCInfo(lcNotificationsArea) << "load of" << path << "failed:" << api::failureText(e);
    }
    co_return std::nullopt;
}

void appendRows(std::vector<NotificationRow> &rows, const std::optional<Json> &reply,
                NotificationRow (*read)(const Json &))
{
    if (!reply)
        return;
    const QList<NotificationRow> given = models::dataRows(*reply, read);
    rows.insert(rows.end(), given.begin(), given.end());
}

// One pass of the desktop poll, so the title bar's badge follows at once.
void refreshDesktopBadge() { DesktopEvents::instance().askRefresh(); }

} // namespace

NotificationsArea::NotificationsArea(QObject *parent) : QObject(parent), loads_([this] { settled(); })
{
    loads_.keep([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "notifications load");
}

// The pointer leads into the vector and holds only until the rows are replaced or one is erased.
// Don't keep it across a co_await or a reload.
const NotificationRow *NotificationsArea::find(const Key &key) const
{
    const auto it = std::find_if(rows_.begin(), rows_.end(), [&key](const Row &row) { return row.key() == key; });
    return it == rows_.end() ? nullptr : &*it;
}

// Reuses the const search. Casting the const away is valid because this method is not const, so
// the rows it reaches are modifiable.
NotificationRow *NotificationsArea::findRow(const Key &key) { return const_cast<Row *>(find(key)); }

int NotificationsArea::unreadCount() const
{
    return int(std::count_if(rows_.begin(), rows_.end(), [](const Row &row) { return !row.isRead; }));
}

int NotificationsArea::badgeCount() const
{
    // The window starts at local midnight and lasts 48 hours. On a Monday, with no clock change in
    // between, it runs from Monday 00:00 up to but not including Wednesday 00:00.
    const QDateTime from = QDate::currentDate().startOfDay();
    const QDateTime until = from.addSecs(kBadgeWindowSecs);
    return int(std::count_if(rows_.begin(), rows_.end(), [&](const Row &row) {
        if (row.isRead)
            return false;
        // Notifications count whatever their time. Scheduled rows without a time, or from before
        // today, do not count.
        if (row.isSystem())
            return true;
        return row.time && *row.time >= from && *row.time < until;
    }));
}

// ---- Loading -------------------------------------------------------------------------

void NotificationsArea::reload() { loads_.start(); }

QCoro::Task<> NotificationsArea::load() { return loads_.run(); }

QCoro::Task<> NotificationsArea::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    loading_ = true;
    error_.reset();
    Q_EMIT changed();
    // Both calls are in flight together; each failure only drops its own rows.
    QCoro::Task<std::optional<Json>> actions = fetchData(kActionsPath, actionsQuery());
    // A QCoro task starts when it is called, not when it is awaited, which is why both are created
    // before the first co_await.
    QCoro::Task<std::optional<Json>> notifications = fetchData(kNotificationsPath, notificationsQuery());
    const std::optional<Json> actionsReply = co_await actions;
    const std::optional<Json> notificationsReply = co_await notifications;
    // The guard is tested first, as nothing of the area may be touched once it is gone. A load
    // overtaken by a newer one leaves rows and error alone.
    if (!self || !ticket.current())
        co_return;
    // Only the loss of both replies is a failed load, and the former rows then stay. With one
    // reply the list is replaced by that reply's rows alone.
    if (!actionsReply && !notificationsReply) {
        error_ = i18n::tr("common.loadFailed");
        co_return;
    }
    std::vector<Row> rows;
    appendRows(rows, actionsReply, &Row::fromScheduledAction);
    appendRows(rows, notificationsReply, &Row::fromNotification);
    rows_ = std::move(rows);
    // Tells marks still waiting for their answer that the rows they changed are no longer the ones
    // on show.
    ++rowsGeneration_;
}

void NotificationsArea::settled()
{
    loading_ = false;
    Q_EMIT changed();
    // Cleared before the poll is asked for, so one request by markAllRead leads to one poll and
    // later loads run none.
    if (pollAfterLoad_) {
        pollAfterLoad_ = false;
        refreshDesktopBadge();
    }
}

// ---- Changes -------------------------------------------------------------------------

// Shown read at once. A refusal puts the row back to unread, unless a reload
// has replaced the rows meanwhile (they then show the server's state).
QCoro::Task<std::optional<QString>> NotificationsArea::markRead(Key key)
{
    QPointer self(this);
    Row *row = findRow(key);
    // An unknown or already read row sends no request, and the caller gets the same empty result
    // as after a success.
    if (!row || row->isRead)
        co_return std::nullopt;
    row->isRead = true;
    const int generation = rowsGeneration_;
    Q_EMIT changed();
    std::optional<QString> failure;
    try {
        if (key.system)
            co_await ApiClient::instance().post(notificationPath(key.id) + QStringLiteral("/read"));
        else
            co_await ApiClient::instance().put(actionPath(key.id) + QStringLiteral("/read"));
    } catch (const ApiException &e) {
        failure = e.error;
    }
    if (!self)
        co_return failure;
    if (!failure) {
        refreshDesktopBadge();
        co_return std::nullopt;
    }
    // The earlier pointer may dangle after the wait, hence the second lookup. If the mark was made
    // at generation 4 and a load has since made it 5, the refusal changes nothing here.
    if (Row *again = findRow(key); again && generation == rowsGeneration_) {
        again->isRead = false;
        Q_EMIT changed();
    }
    co_return failure;
}

// Shown at once; a refusal restores the former status.
QCoro::Task<std::optional<QString>> NotificationsArea::setStatus(Key key, QString status)
{
    QPointer self(this);
    Row *row = findRow(key);
    if (!row)
        co_return std::nullopt;
    const std::optional<QString> before = row->status;
    row->status = status;
    const int generation = rowsGeneration_;
    Q_EMIT changed();
    Json body = Json::object();
    body["status"] = status;
    std::optional<QString> failure;
    try {
        co_await ApiClient::instance().put(actionPath(key.id) + QStringLiteral("/status"), body);
    } catch (const ApiException &e) {
        failure = e.error;
    }
    if (!self || !failure)
        co_return failure;
    // The status comparison protects a later choice. If a row is set to A and then to B while A is
    // still waiting, a refusal of A finds B in the row and leaves it.
    if (Row *again = findRow(key); again && generation == rowsGeneration_ && again->status == status) {
        again->status = before;
        Q_EMIT changed();
    }
    co_return failure;
}

QCoro::Task<std::optional<QString>> NotificationsArea::dismiss(qint64 notificationId)
{
    QPointer self(this);
    // The isSystem test matters because a scheduled row may carry the same number. Erasing shifts
    // the rows behind it without raising the generation, so a waiting mark must find its row by
    // key.
    std::erase_if(rows_, [notificationId](const Row &row) { return row.isSystem() && row.id == notificationId; });
    Q_EMIT changed();
    std::optional<QString> failure;
    try {
        co_await ApiClient::instance().del(notificationPath(notificationId));
    } catch (const ApiException &e) {
        failure = e.error;
    }
    if (self && failure)
        reload();
    co_return failure;
}

QCoro::Task<std::optional<QString>> NotificationsArea::markAllRead()
{
    // A second call during a run sends nothing and ends like a success.
    if (markingAll_)
        co_return std::nullopt;
    QPointer self(this);
    markingAll_ = true;
    Q_EMIT changed();
    std::optional<QString> failure;
    try {
        co_await ApiClient::instance().post(kNotificationsPath + QStringLiteral("/read-all"));
    } catch (const ApiException &e) {
        failure = e.error;
    }
    if (!self)
        co_return failure;
    markingAll_ = false;
    // Set before the reload so that settled finds it when that load ends. Both happen after a
    // refusal too, which brings the rows back to what the server holds.
    pollAfterLoad_ = true;
    reload();
    co_return failure;
}

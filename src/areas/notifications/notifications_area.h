#pragma once
// The notifications page's rows: the user's scheduled follow-ups and the
// service's notifications, loaded together (one failed load drops only its
// own rows), the latest load winning. Marks show at once and are put back
// when the server refuses them, unless a reload replaced the rows meanwhile;
// each change ends with the server's refusal text or nothing. The desktop
// poll runs after a mark, so the title bar's badge follows.

#include "models/notification.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>
#include <vector>

class NotificationsArea final : public QObject
{
    Q_OBJECT
public:
    using Row = NotificationRow;
    using Key = NotificationRow::Key;

    // The unread count of the title covers scheduled rows up to this long after today's midnight.
    static constexpr qint64 kBadgeWindowSecs = 172800;

    explicit NotificationsArea(QObject *parent = nullptr);

    const std::vector<Row> &rows() const { return rows_; }
    const Row *find(const Key &key) const;
    // True from construction until the first load ends, and during every load.
    bool isLoading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }
    bool isMarkingAll() const { return markingAll_; }
    int unreadCount() const;
    // Unread notifications, and unread follow-ups due today or tomorrow.
    int badgeCount() const;

    // Both lists again; a reload asked for while one runs follows it.
    void reload();
    QCoro::Task<> load();

    QCoro::Task<std::optional<QString>> markRead(Key key);
    // Scheduled rows only.
    QCoro::Task<std::optional<QString>> setStatus(Key key, QString status);
    // The row leaves at once; a refused delete loads the rows again, which brings it back.
    QCoro::Task<std::optional<QString>> dismiss(qint64 notificationId);
    // Then the rows load again, and the desktop poll runs once that load is done.
    QCoro::Task<std::optional<QString>> markAllRead();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);
    void settled();
    Row *findRow(const Key &key);

    std::vector<Row> rows_;
    bool loading_ = true;
    std::optional<QString> error_;
    bool pollAfterLoad_ = false;
    bool markingAll_ = false;
    int rowsGeneration_ = 0;   // bumped whenever a load replaces the rows
    utils::LatestLoad loads_;
};

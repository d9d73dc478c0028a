#pragma once
// Notifications of the bell, and the rows of the notifications page.

#include "utils/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

struct AppNotification {
    qint64 id = 0;
    QString title;
    std::optional<QString> message;
    bool isRead = false;

    static AppNotification fromJson(const Json &object);
};


// One row of the notifications page: a notification of the service, or a
// scheduled customer follow-up (with a status).
struct NotificationRow {
    enum class Kind { system, scheduled };

    // Which row an asynchronous step belongs to: rows are found again by
    // kind and id, since a reload may have replaced them meanwhile.
    struct Key {
        bool system = false;
        qint64 id = 0;
        bool operator==(const Key &) const = default;
    };

    Kind kind = Kind::system;
    qint64 id = 0;
    QString title;
    QString message;
    QString channel;
    std::optional<QDateTime> time;
    bool isRead = false;
    std::optional<QString> status;
    QString contactName;
    QString actionUrl;

    static NotificationRow fromNotification(const Json &object);
    static NotificationRow fromScheduledAction(const Json &object);

    bool isSystem() const { return kind == Kind::system; }
    // Completed, cancelled or rejected: no status to change any more.
    bool isDone() const;
    Key key() const { return {isSystem(), id}; }
};

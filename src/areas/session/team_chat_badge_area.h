#pragma once
// The team-chat unread counter of the shell's badge: read once at start, and
// again when a burst of the socket's events that change it has been quiet for
// kRefreshDelayMs; the latest read wins and a failed one keeps the count. A new
// message from someone else comes out as a typed value for the shell to show.

#include "utils/json.h"
#include "utils/latest_load.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

// A message another member sent.
struct TeamChatNotice {
    QString senderName;   // empty when the event names nobody
    QString body;         // empty for a message without text
};

class TeamChatBadgeArea final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRefreshDelayMs = 600;
    static QString unreadPath();

    explicit TeamChatBadgeArea(QObject *parent = nullptr);

    int unread() const { return unread_; }
    bool isRefreshPending() const { return refresh_.isActive(); }

    void reload();
    // One event of the socket: schedules a read when it changes the count, and
    // gives the message to show for a new one from another member (none from
    // `me`, nor while the chat itself is open).
    std::optional<TeamChatNotice> onEvent(const QString &name, const Json &payload, qint64 me, bool chatOpen);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);

    int unread_ = 0;
    QTimer refresh_;
    utils::LatestLoad loads_;
};

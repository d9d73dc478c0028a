/*
 * Keeps the badge's unread count in step with the server by reading it again rather than by
 * counting events. onEvent() starts the timer, its timeout calls reload(), and fetch() stores the
 * count and emits changed(). A new message also goes back to the caller as a notice, apart from
 * the count.
 */
#include "areas/session/team_chat_badge_area.h"

#include "api/api_client.h"
#include "models/readers.h"

#include <QPointer>
#include <QStringList>

QString TeamChatBadgeArea::unreadPath() { return QStringLiteral("/company/team-chat/unread-count"); }

TeamChatBadgeArea::TeamChatBadgeArea(QObject *parent) : QObject(parent)
{
    refresh_.setSingleShot(true);
    refresh_.setInterval(kRefreshDelayMs);
    connect(&refresh_, &QTimer::timeout, this, &TeamChatBadgeArea::reload);
}

void TeamChatBadgeArea::reload()
{
    loads_.start([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "team chat unread");
}

QCoro::Task<> TeamChatBadgeArea::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    try {
        const Json reply = co_await ApiClient::instance().get(unreadPath(), {}, true);
        // During the wait the area may have been destroyed or a newer load may have begun.
        if (!self || !ticket.current())
            co_return;
        unread_ = int(models::asInt(models::member(reply, "total")));
        Q_EMIT changed();
    } catch (...) {
        // The badge keeps its count; the next event or poll tries again.
    }
}

std::optional<TeamChatNotice> TeamChatBadgeArea::onEvent(const QString &name, const Json &payload, qint64 me,
                                                         bool chatOpen)
{
    static const QStringList counting = {QStringLiteral("message:read"), QStringLiteral("conversation:bump"),
                                         QStringLiteral("conversation:created"), QStringLiteral("conversation:left")};
    if (counting.contains(name)) {
        // Starting a running timer restarts it, so events at 0, 400 and 900 ms lead to one read at
        // 1500 ms.
        refresh_.start();
        return std::nullopt;
    }
    if (name != u"message:new")
        return std::nullopt;
    refresh_.start();
    const Json &inner = models::member(payload, "message");
    // The message may sit under "message" or be the payload itself.
    const Json &message = inner.is_object() ? inner : payload;
    if (chatOpen || models::asInt(models::member(message, "sender_id")) == me)
        return std::nullopt;
    return TeamChatNotice{models::personName(message, "first_name", "last_name"), models::textAt(message, "body")};
}

/*
 * Keeps the requested page, the unread badge and the desktop switches in one shared instance, and
 * signals when either of the first two really changes.
 */
#include "services/desktop_events.h"

#include <utility>

DesktopEvents &DesktopEvents::instance()
{
    static DesktopEvents events;
    return events;
}

void DesktopEvents::setRequestedPage(const std::optional<QString> &pageId)
{
    if (requestedPage_ == pageId)
        return;
    requestedPage_ = pageId;
    Q_EMIT requestedPageChanged();
}

std::optional<QString> DesktopEvents::takeRequestedPage()
{
    // Emptied without a signal, so taking a page does not call the listeners again.
    return std::exchange(requestedPage_, std::nullopt);
}

void DesktopEvents::setUnreadBadge(std::optional<int> count)
{
    if (unreadBadge_ == count)
        return;
    unreadBadge_ = count;
    Q_EMIT unreadBadgeChanged();
}

void DesktopEvents::reset()
{
    setRequestedPage(std::nullopt);
    setUnreadBadge(std::nullopt);
    switches_ = DesktopSwitches();
}

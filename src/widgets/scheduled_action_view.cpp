/*
 * Turns scheduled actions into the calendar's events, with one title fallback shared by the events
 * and the row names.
 */
#include "widgets/scheduled_action_view.h"

#include "i18n/i18n.h"

namespace scheduled_action_view {

QString title(const ScheduledAction &action)
{
    return action.messageTitle.isEmpty() ? i18n::tr("ct.action") : action.messageTitle;
}

QString rowName(const ScheduledAction &action)
{
    return action.contactName.isEmpty() ? title(action) : title(action) + QStringLiteral(", ") + action.contactName;
}

void appendCalendarEvents(QList<CalEvent> &events, const QList<std::shared_ptr<ScheduledAction>> &actions,
                          const QDateTime &now)
{
    for (const std::shared_ptr<ScheduledAction> &action : actions) {
        // The shared pointer itself goes into the event's std::any, so a tap handler must cast it
        // back to std::shared_ptr<ScheduledAction>, not to the plain type.
        if (action->scheduledAt)
            events.append({*action->scheduledAt, title(*action), true, schedule_calendar::channelIcon(action->channel),
                           action->isDone(), action->isOverdue(now), !action->isRead, action});
    }
}

} // namespace scheduled_action_view

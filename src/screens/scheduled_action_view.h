#pragma once
// How the dashboard and the customer tasks page show a scheduled action.

#include "models/task.h"
#include "widgets/schedule_calendar.h"

#include <memory>

namespace scheduled_action_view {

// The action's title, "ct.action" when it has none.
QString title(const ScheduledAction &action);
// The action as a calendar entry at its scheduled time; none when it has no time.
std::optional<CalEvent> calendarEvent(const std::shared_ptr<ScheduledAction> &action, const QDateTime &now);

} // namespace scheduled_action_view

#pragma once
// How the dashboard and the customer tasks page show a scheduled action.

#include "models/task.h"
#include "widgets/schedule_calendar.h"

#include <QList>
#include <memory>

namespace scheduled_action_view {

// The action's title, "ct.action" when it has none.
QString title(const ScheduledAction &action);
// What names the action's row or tile to a reader: its title and, when it has
// one, its contact ("Invoice reminder, Emma Wilson"): actions of one title
// for several contacts stay told apart.
QString rowName(const ScheduledAction &action);
// Appends the actions as calendar entries at their scheduled times; those without a time are left out.
void appendCalendarEvents(QList<CalEvent> &events, const QList<std::shared_ptr<ScheduledAction>> &actions,
                          const QDateTime &now);

} // namespace scheduled_action_view

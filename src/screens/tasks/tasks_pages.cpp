/*
 * Ties four page ids to factories that build the same TasksScreen, each with its own TaskView, so
 * the pages differ only in that value.
 */
#include "screens/tasks/tasks_pages.h"

#include "nav/app_nav.h"
#include "screens/tasks/tasks_screen.h"

void registerTasksScreens()
{
    const QList<std::pair<QString, TaskView>> pages = {{QStringLiteral("tasks"), TaskView::all},
                                                       {QStringLiteral("tasks-my"), TaskView::my},
                                                       {QStringLiteral("tasks-overdue"), TaskView::overdue},
                                                       {QStringLiteral("tasks-completed"), TaskView::completed}};
    for (const auto &page : pages) {
        // Copied out so that the stored factory holds the value itself, not a reference into the
        // local list.
        const TaskView view = page.second;
        app_nav::registerPage(page.first, [view](const std::optional<QString> &, QWidget *parent) -> QWidget * {
            return new TasksScreen(view, parent);
        });
    }
}

/*
 * Registers the agents page and the run history as pages built on demand; the menu's history
 * covers all agents and has no back button.
 */
#include "screens/agents/agents_pages.h"

#include "nav/app_nav.h"
#include "screens/agents/agent_runs.h"
#include "screens/agents/agents_screen.h"

void registerAgentScreens()
{
    app_nav::registerPage(QStringLiteral("agents"),
                          [](const auto &, QWidget *parent) -> QWidget * { return new AgentsScreen(parent); });
    app_nav::registerPage(QStringLiteral("agent-runs"), [](const auto &, QWidget *parent) -> QWidget * {
        // No agent id means the runs of all agents.
        return new AgentRunHistoryScreen(std::nullopt, false, parent);
    });
}

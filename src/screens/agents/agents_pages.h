#pragma once

// The pages of this folder, by their page ids.
// Registers "agents" and "agent-runs" with the page map.
void registerAgentScreens();

#pragma once

// The pages of this folder, by their page ids.
// Registers "tasks", "tasks-my", "tasks-overdue" and "tasks-completed" with the page map.
void registerTasksScreens();

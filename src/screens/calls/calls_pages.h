#pragma once

// The pages of this folder, by their page ids.
// Registers "calls" with the page map.
void registerCallsScreens();

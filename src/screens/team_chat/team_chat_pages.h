#pragma once

// The pages of this folder, by their page ids.
// Registers "team-chat" with the page map.
void registerCommsScreens();

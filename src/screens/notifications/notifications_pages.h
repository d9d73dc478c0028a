#pragma once

// The pages of this folder, by their page ids.
// Registers "notifications" with the page map.
void registerNotificationsScreens();

#pragma once

// The pages of this folder, by their page ids.
// Registers "settings" with the page map.
void registerSettingsScreens();
